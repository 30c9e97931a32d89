// srm: overwrites a file and removes it, so that its former content cannot be read back.
//
//   srm [-sEmzfvr] [--progress] [--in=FDEV:FINO:FMNT:DEV:INO:MNT] [--] PATH
//
//   -s  one pass          -E  three passes        -m  seven passes     (none: 35 passes)
//   -z  a last pass of zeros        -f  a missing PATH is not an error
//   -v  one line per pass, and what was done instead of overwriting, on standard error
//   -r  PATH may be a folder: everything in it is erased, then the emptied folders removed
//   --progress  "progress BYTES" on standard output each time a block is on the disk; the
//               lines of -v go there too, so that standard error holds only what went wrong
//   --in  who the folder holding PATH (device, inode, mount id) and PATH itself were when
//         they were chosen: anything else found there now is left alone, and a missing PATH
//         is an error even with -f
//
// PATH is absolute, of any length. "-" reads it from standard input instead, up to a NUL byte
// or the end: a name that is not valid text still arrives byte for byte.
//
// Only the allocated parts of a file are overwritten (the holes of a sparse file stay holes),
// so erasing never needs more room than the file already holds. A file that its rights or an
// immutable mark keep from being written is made writable on itself, and put back as it was
// whenever the file stays. A file that changes under the passes (data appended, written into
// a hole or written in place) is overwritten again; one that keeps changing is left as it is
// ("changed while shredding"). A link is removed as a link, its target untouched; a file with
// other names (hard links) is left whole, since overwriting it would destroy the content under
// its other names, and a name that appears while it is shredded is reported ("another name
// appeared while shredding"); other kinds of file (FIFOs, sockets, devices) are refused.
// Nothing is reached through a link, and a folder walk never enters another mount. Exit
// status: 0 done, 1 a failure, 2 bad usage. SIGTERM ends the work between two blocks.
#include "Eraser.h"
#include "Options.h"
#include "Say.h"
#include "StopRequest.h"

#include "platform/Fd.h"
#include "platform/OpenBelow.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

int usage()
{
    std::fputs("usage: srm [-sEmzfvr] [--progress] [--in=FDEV:FINO:FMNT:DEV:INO:MNT] [--] PATH\n", stderr);
    return 2;
}

bool parse(int argc, char **argv, Options &options)
{
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!optionsEnd && arg == "--") {
            optionsEnd = true;
        } else if (!optionsEnd && arg == "--keep-for-tests") {
            options.keep = true;
        } else if (!optionsEnd && arg == "--progress") {
            options.progress = true;
        } else if (!optionsEnd && arg.rfind("--in=", 0) == 0) {
            options.expected = ItemPlace::fromToolOption(arg);
            if (!options.expected)
                return false;
        } else if (!optionsEnd && arg.size() > 1 && arg[0] == '-') {
            for (const char letter : arg.substr(1)) {
                switch (letter) {
                case 's':
                    options.passes = 1;
                    break;
                case 'E':
                    options.passes = 3;
                    break;
                case 'm':
                    options.passes = 7;
                    break;
                case 'z':
                    options.zeroPass = true;
                    break;
                case 'f':
                    options.force = true;
                    break;
                case 'v':
                    options.verbose = true;
                    break;
                case 'r':
                    options.recurse = true;
                    break;
                default:
                    return false;
                }
            }
        } else if (options.path.empty() && !arg.empty()) {
            options.path = arg;
        } else {
            return false;
        }
    }
    return !options.path.empty();
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    if (!parse(argc, argv, options))
        return usage();
    if (options.path == "-") {
        options.path.clear();
        for (int c; (c = std::getchar()) != EOF && c != '\0';)
            options.path += static_cast<char>(c);
        if (options.path.empty())
            return usage();
    }
    stopOnTerminate();

    std::string name;
    struct stat seen {};
    // With --in, only through the folder it was chosen in, while it and the item are the ones chosen.
    platform::Fd parent(options.expected ? options.expected->openFolder(options.path, name, seen)
                                         : platform::openParentNoFollow(options.path, name));
    if (parent.get() < 0) {
        const int error = errno;
        if (error == ENOENT && options.force && !options.expected)
            return 0;
        if (error == ENOENT && options.expected)
            say("%s: gone before its turn", options.path.c_str());
        else if (error == ESTALE)
            say("%s: changed since it was chosen (moved, replaced or mounted over), left alone", options.path.c_str());
        else if (error == EXDEV && options.expected)
            say("%s: another file system is mounted there now, left alone", options.path.c_str());
        else if (error == EINVAL)
            say("%s: give an absolute path without \".\" or \"..\" parts", options.path.c_str());
        else
            say("%s: %s%s", options.path.c_str(), std::strerror(error),
                error == ELOOP || error == ENOTDIR ? " (a link among its folders is not followed)" : "");
        return 1;
    }
    Eraser eraser(options);
    return eraser.eraseEntry(parent.get(), name, options.path, options.expected ? &*options.expected : nullptr) ? 0 : 1;
}
