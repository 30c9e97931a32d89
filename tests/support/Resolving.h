#pragma once

#include "platform/OpenBelow.h"

#include <gtest/gtest.h>

#include <string>

// For cases that run twice: as the kernel resolves a path below a folder in one call, and part
// by part as on kernels without that call (or where a filter refuses it).
inline const auto bothResolves = ::testing::Values(platform::Resolve::InOneCall, platform::Resolve::PartByPart);

inline std::string resolveName(const ::testing::TestParamInfo<platform::Resolve> &resolve)
{
    return resolve.param == platform::Resolve::InOneCall ? "InOneCall" : "PartByPart";
}
