#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

// The name Firefox gives one installation in its profiles.ini ("[Install<hash>]"): CityHash64,
// in its version 1.0 form, of the installation folder's path as UTF-16LE code units, printed
// as 16 upper-case hex digits.
namespace InstallHash {

uint64_t cityHash64(const char *data, size_t length);
// `folder` is the path's bytes as the file system gave them.
QString of(const std::string &folder);

} // namespace InstallHash
