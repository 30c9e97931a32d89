/*
 * Formats each message into one string made of "srm: ", the text and a newline, and writes it to a
 * descriptor; say() and sayOn() differ only in which descriptor.
 */
#include "Say.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

void writeLine(int fd, const char *format, std::va_list args)
{
    std::va_list again;
    va_copy(again, args);
    // This sizing call uses up `args`, so the copy made above is the one the real format gets.
    const int length = std::vsnprintf(nullptr, 0, format, args);
    std::string line = "srm: ";
    if (length > 0) {
        const size_t at = line.size();
        // One byte more for the NUL that vsnprintf writes, trimmed off afterwards.
        line.resize(at + size_t(length) + 1);
        std::vsnprintf(line.data() + at, size_t(length) + 1, format, again);
        line.resize(at + size_t(length));
    }
    va_end(again);
    line += '\n';
    std::fflush(stdout); // what stdio holds comes first
    for (size_t done = 0; done < line.size();) {
        const ssize_t written = ::write(fd, line.data() + done, line.size() - done);
        if (written <= 0)
            break;
        done += size_t(written);
    }
}

} // namespace

void say(const char *format, ...)
{
    std::va_list args;
    va_start(args, format);
    writeLine(STDERR_FILENO, format, args);
    va_end(args);
}

void sayOn(int fd, const char *format, ...)
{
    std::va_list args;
    va_start(args, format);
    writeLine(fd, format, args);
    va_end(args);
}
