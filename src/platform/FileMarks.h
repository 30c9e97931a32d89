#pragma once

namespace platform {

// Clears the marks `marks` (FS_IMMUTABLE_FL, FS_APPEND_FL) of the file open at `fd`, which
// keep even root from changing it; `before` gets the flags it had, for restoreMarks(). True
// when a mark was cleared; false otherwise, with errno set when clearing failed and 0 when
// none of the marks was set or the file system keeps no such marks. Plain POSIX, so the erase tool uses it too.
bool clearImmutable(int fd, int marks, int &before);
// Puts back the flags clearImmutable() found; false with errno set when that failed.
bool restoreMarks(int fd, int before);

} // namespace platform
