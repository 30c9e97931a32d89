#pragma once

#include "shredder/ItemPlace.h"

#include <optional>
#include <string>

// How the tool was asked to erase (see main.cpp for the options).
struct Options {
    int passes = 35;
    bool zeroPass = false;
    bool force = false;
    bool verbose = false;
    bool recurse = false;
    bool keep = false; // overwrite only, for tests that read the result
    bool progress = false;
    std::optional<ItemPlace> expected;
    std::string path;
};
