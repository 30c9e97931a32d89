/*
 * Checks ExecProgram's two steps on desktop-entry Exec lines: split turns a line into words or
 * refuses it, and resolve then names what the line launches. The split table pins quoting, escapes
 * and field codes, with nullopt for a line that cannot be split. The resolve table builds a home
 * and a usr/bin inside a temporary tree and writes Exec lines with placeholders. Each line must
 * yield a Kind plus program, launcher and flatpak id, with the fields left empty wherever the line
 * does not prove its target.
 */
#include "platform/ExecProgram.h"

#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using platform::ExecProgram;
using Kind = ExecProgram::Kind;

namespace {

// Replaces every occurrence of name with value. The next search starts just past the inserted
// value, so a value that contains name is not expanded again: for "{home}/a {home}" with "/h", the
// hit at 0 gives "/h/a {home}" and the next search starts at 2.
std::string replaced(std::string text, const std::string &name, const std::string &value)
{
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size()))
        text.replace(at, name.size(), value);
    return text;
}

} // namespace

// The expected words show the rules. Double and single quotes group words, and a backslash inside
// double quotes keeps only the next character. An empty quoted word is kept and %% becomes %.
// Field codes such as %U, %F, %i, %c and %k are dropped, or cut from the word that holds them. An
// unterminated quote, an unknown code, a lone trailing % or a trailing backslash refuses the whole
// line.
TEST(ExecProgram, SplitsAsTheDesktopEntryRulesSay)
{
    const struct {
        std::string exec;
        // nullopt, not an empty vector, marks a line split must refuse.
        std::optional<std::vector<std::string>> words;
    } cases[] = {
        {R"(a "b c" 'd e' f\ g "h\"i \$x \\ \`" "" %U x%%y --file=%f)",
         std::vector<std::string>{"a", "b c", "d e", "f g", "h\"i $x \\ `", "", "x%y", "--file="}},
        {"  tool\t%F  %i %c %k ", std::vector<std::string>{"tool"}},
        {"tool \"unterminated", std::nullopt},
        {"tool 'unterminated", std::nullopt},
        {"tool %z", std::nullopt},
        {"tool 100%", std::nullopt},
        {"tool \\", std::nullopt},
    };
    // Each expectation streams the Exec line into its failure message, so a failure names the case
    // that broke.
    for (const auto &c : cases)
        EXPECT_EQ(ExecProgram::split(c.exec), c.words) << c.exec;
}

// Files made with mode 0755 count as programs, while the script, jar, notes and other plain files
// are only data.
TEST(ExecProgram, DecidesTheProgramOnlyWhereTheLineProvesIt)
{
    TempTree tree;
    const std::string home = tree.folder("home/u");
    const std::string usrBin = tree.folder("usr/bin");
    // Writes a shell script and marks it executable, returning its absolute path so that path
    // lookup and resolve can find it as a program.
    const auto program = [&](const std::string &relative) {
        const std::string path = tree.file(relative, "#!/bin/sh\n");
        ::chmod(path.c_str(), 0755);
        return path;
    };
    for (const char *name : {"git", "python3", "python3.11", "env", "sh", "bash", "java", "flatpak", "xdg-open", "vlc"})
        program(std::string("usr/bin/") + name);
    const std::string node = program("home/u/.local/bin/node");
    // Links are relative to their own folder, so mynode points at node. The expected launcher is
    // the link's target, not the link.
    tree.link("home/u/.local/bin/mynode", "node");
    const std::string tool = program("home/u/bin/tool");
    tree.link("home/u/bin/tool-link", "tool");
    // Climbs from home/u/bin past home/u and home to the tree root and down into usr/bin, so
    // resolving it leaves home and ends at git.
    tree.link("home/u/bin/outside-link", "../../../usr/bin/git");
    const std::string appImage = program("home/u/Applications/Foo-1.0.AppImage");
    const std::string script = tree.file("home/u/apps/mytool/index.js", "console.log(1)\n");
    const std::string spaced = tree.file("home/u/My Apps/run me.py", "print(1)\n");
    const std::string jar = tree.file("home/u/x.jar");
    const std::string notes = tree.file("home/u/notes.txt");
    const std::string myTool = program("home/u/.local/bin/mytool");
    const std::string runSh = tree.file("home/u/run.sh", "echo\n");
    const std::string pyScript = tree.file("home/u/x.py", "print(1)\n");
    tree.file("home/u/Videos/movie.mkv");
    tree.file("home/u/.toolrc");
    tree.folder("home/u/Documents");
    // The search path mixes an empty entry, a relative entry and an entry with a trailing slash
    // among the real folders. The expectations show that "tool" is still found in home/u/bin,
    // while "nothere" and "bin/tool" stay Undecided.
    const std::vector<std::string> path = {"", "relative/bin", home + "/.local/bin", home + "/bin/", usrBin};

    // Fields a case leaves out default to empty, so only Script results name a launcher and only
    // Flatpak results name an id.
    const struct {
        std::string exec;
        Kind kind;
        std::string program;
        std::string launcher = {};
        std::string flatpakId = {};
    } cases[] = {
        // Plain programs, by absolute path or on the PATH, links resolved.
        {"git gui", Kind::Program, usrBin + "/git"},
        {"{usr}/git gui %U", Kind::Program, usrBin + "/git"},
        {"tool --size=50%% %F", Kind::Program, tool},
        {"{home}/bin/tool-link", Kind::Program, tool},
        {"~/bin/outside-link", Kind::Program, usrBin + "/git"},
        {"{home}/notes.txt", Kind::Undecided, ""},
        {"bin/tool", Kind::Undecided, ""},
        {"nothere", Kind::Undecided, ""},
        {"{home}/bin/tool \"unterminated", Kind::Undecided, ""},
        {"{home}/bin/tool %z", Kind::Undecided, ""},
        // A runner and a file: the file is the program.
        {"node ~/apps/mytool/index.js", Kind::Script, script, node},
        {"{home}/.local/bin/mynode {home}/apps/mytool/index.js", Kind::Script, script, node},
        {"python3 -u \"{home}/My Apps/run me.py\" %F", Kind::Script, spaced, usrBin + "/python3"},
        {"python3.11 ~/x.py", Kind::Script, pyScript, usrBin + "/python3.11"},
        {"java -jar ~/x.jar", Kind::Script, jar, usrBin + "/java"},
        {"java -Xmx1g -jar ~/x.jar", Kind::Script, jar, usrBin + "/java"},
        {"bash ~/run.sh", Kind::Script, runSh, usrBin + "/bash"},
        {"node-red ~/run.sh", Kind::Undecided, ""},
        // Any other program: its file arguments are data, never the program.
        {"vlc ~/Videos/movie.mkv", Kind::Program, usrBin + "/vlc"},
        {"~/.local/bin/mytool --config ~/.toolrc", Kind::Program, myTool},
        {"tool {home}/notes.txt", Kind::Program, tool},
        {"unknown-launcher {home}/notes.txt", Kind::Undecided, ""},
        {"java ~/x.jar", Kind::Undecided, ""},
        {"java -cp ~/x.jar Main", Kind::Undecided, ""},
        {"xdg-open ~/notes.txt", Kind::Undecided, ""},
        // An interpreter without a file proves nothing; neither does a folder.
        {"node ~/apps/mytool/missing.js", Kind::Undecided, ""},
        {"node", Kind::Undecided, ""},
        {"{home}/.local/bin/mynode", Kind::Undecided, ""},
        {"python3 -m http.server", Kind::Undecided, ""},
        {"xdg-open https://example.org", Kind::Undecided, ""},
        {"xdg-open {home}/Documents", Kind::Undecided, ""},
        // sh -c only with one plain path.
        {"sh -c \"{home}/bin/tool\"", Kind::Program, tool},
        {"bash -c tool", Kind::Program, tool},
        {"sh -c \"{home}/bin/tool; rm -rf ~\"", Kind::Undecided, ""},
        {"sh -c \"tool \\$HOME\"", Kind::Undecided, ""},
        {"sh -c \"~/bin/tool\"", Kind::Program, tool},
        {"sh -c 'FOO=1'", Kind::Undecided, ""},
        {"sh -c 'python3'", Kind::Undecided, ""},
        // env only with NAME=value words before the program.
        {"env GDK_BACKEND=x11 APPIMAGE_SILENT=1 {home}/Applications/Foo-1.0.AppImage %U", Kind::Program, appImage},
        {"{usr}/env FOO=1 node {home}/apps/mytool/index.js", Kind::Script, script, node},
        {"env -i tool", Kind::Undecided, ""},
        {"env FOO=1", Kind::Undecided, ""},
        {"env 1X=2 tool", Kind::Undecided, ""},
        // flatpak run: an id, never a file.
        {"{usr}/flatpak run --branch=stable --arch=x86_64 --command=gnome-maps --file-forwarding org.gnome.Maps @@u %U "
         "@@",
         Kind::Flatpak, "", "", "org.gnome.Maps"},
        {"flatpak run org.videolan.VLC", Kind::Flatpak, "", "", "org.videolan.VLC"},
        {"flatpak run --command maps org.gnome.Maps", Kind::Undecided, ""},
        {"flatpak run org.gnome", Kind::Undecided, ""},
        {"flatpak run ../../x.y.z", Kind::Undecided, ""},
        {"flatpak install org.gnome.Maps", Kind::Undecided, ""},
    };
    for (const auto &c : cases) {
        // {home} is expanded before {usr}. A leading ~ is left in the line for resolve, which
        // expands it against the home folder passed to it.
        const std::string exec = replaced(replaced(c.exec, "{home}", home), "{usr}", usrBin);
        // All four fields are checked for every case, so an Undecided result must also leave
        // program, launcher and flatpakId empty.
        const ExecProgram found = ExecProgram::resolve(exec, home, path);
        EXPECT_EQ(found.kind, c.kind) << exec;
        EXPECT_EQ(found.program, c.program) << exec;
        EXPECT_EQ(found.launcher, c.launcher) << exec;
        EXPECT_EQ(found.flatpakId, c.flatpakId) << exec;
    }
}
