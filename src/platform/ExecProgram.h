#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// What a desktop entry's Exec line runs, decided only where the line proves it. The line is
// split as the freedesktop.org Desktop Entry rules say (double quotes with \" \` \$ \\ inside
// them; single quotes and backslashes as a shell takes them, which real entries use; the field
// codes removed, %% made %; a leading "~/" is the home, as launchers that expand it do), then:
// - "env NAME=value ... <rest>": the rest decides; any other env option leaves it undecided.
// - "flatpak run [--option=value | known flag ...] <id>": a Flatpak application id, never a file.
// - "sh -c '<one plain path>'" (also bash, dash): that program, when the string is one
//   absolute path or one name on the PATH, with nothing a shell would expand or split.
// - "<runner> [-options] <file>", where the runner is a program that runs the file it is given
//   (a shell, python3.11, node, wine, ...; "java -jar <file>"): when the first argument that is
//   not an option is an absolute path to an existing regular file, that file is the program
//   ("node ~/apps/tool/index.js"); a runner without such a file is undecided.
// - "<program> [arguments]": an absolute path or a name found on the PATH that is an
//   executable regular file, unless it is a runner or another launcher (java, xdg-open, ...),
//   which alone proves nothing about which application it is. Its file arguments are the data
//   it opens ("vlc ~/Videos/movie.mkv"), never the program.
// Anything else is undecided. Paths are canonical (links and ".." resolved), so a caller can
// tell whether the program lies in the home and compare it by device and inode.
struct ExecProgram {
    enum class Kind {
        Undecided,
        Program, // `program` is the file the entry runs
        Script,  // `program` is the file handed to `launcher`, which runs it
        Flatpak, // `flatpakId` is the application the entry runs
    };

    Kind kind = Kind::Undecided;
    std::string program;
    // For a script: the launcher's canonical path; empty when it is not an absolute path or a
    // name on the PATH.
    std::string launcher;
    std::string flatpakId;

    // `exec` is the Exec value as DesktopEntry::value gives it (its string escapes undone).
    // `home` expands "~/"; `path` is the list of program folders ($PATH) names are looked up in.
    static ExecProgram resolve(const std::string &exec, const std::string &home, const std::vector<std::string> &path);

    // The arguments of the line, field codes removed; nullopt when it breaks the quoting rules
    // or holds an unknown field code.
    static std::optional<std::vector<std::string>> split(const std::string &exec);

    // The interpreter a script's "#!" line runs it with: the program it names, or for
    // "#!/usr/bin/env NAME" the program NAME is on the PATH. Empty for a file that is no script.
    static std::string interpreterOf(const std::string &script, const std::vector<std::string> &path);
};

} // namespace platform
