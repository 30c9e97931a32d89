#include "platform/ExecProgram.h"

#include "platform/Fd.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

using Words = std::vector<std::string>;

std::string baseName(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> canonical(const std::string &path)
{
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
    if (!resolved)
        return std::nullopt;
    return std::string(resolved.get());
}

bool isRegularFile(const std::string &path, bool executable)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (!executable || (st.st_mode & 0111) != 0);
}

// An absolute path, or a name looked up in the program folders, that is an executable file.
std::optional<std::string> findProgram(const std::string &word, const std::vector<std::string> &path)
{
    if (word.empty())
        return std::nullopt;
    if (word.find('/') != std::string::npos)
        return word[0] == '/' && isRegularFile(word, true) ? canonical(word) : std::nullopt;
    for (const std::string &folder : path) {
        // An empty or relative entry means the working folder, which a menu does not fix.
        if (folder.empty() || folder[0] != '/')
            continue;
        const std::string candidate = folder + (folder.ends_with('/') ? "" : "/") + word;
        if (isRegularFile(candidate, true))
            return canonical(candidate);
    }
    return std::nullopt;
}

// Strips a version from a program's name: "python3.11" -> "python", "wine64" -> "wine".
std::string unversioned(std::string name)
{
    while (!name.empty() && ((name.back() >= '0' && name.back() <= '9') || name.back() == '.'))
        name.pop_back();
    return name;
}

// Programs that run the file they are given: only after one of these is a file argument the
// program of the entry ("node ~/apps/tool/index.js"). After any other program a file argument
// is the data it opens ("vlc ~/Videos/movie.mkv"), never the application. Names are exact; the
// versioned ones also with the version suffix real systems install them under.
bool runsTheFileItIsGiven(const std::string &name)
{
    static const std::set<std::string> exact = {"sh",   "bash", "dash", "zsh",  "ksh",    "mksh",
                                                "fish", "csh",  "tcsh", "node", "nodejs", "Rscript",
                                                "deno", "bun",  "gjs",  "mono", "dotnet", "luajit"};
    static const std::set<std::string> versioned = {"python", "pypy",  "perl", "ruby", "php",
                                                    "lua",    "tclsh", "wish", "wine", "electron"};
    if (exact.count(name) > 0 || versioned.count(name) > 0)
        return true;
    const std::string base = unversioned(name);
    return base.size() < name.size() && name[base.size()] != '.' && versioned.count(base) > 0;
}

// Programs that run other programs or open files: alone they say nothing about which
// application an entry is.
bool provesNothingAlone(const std::string &name)
{
    static const std::set<std::string> launchers = {"env",      "flatpak",  "snap",      "java",     "javaw",
                                                    "sudo",     "pkexec",   "doas",      "kdesu",    "gio",
                                                    "xdg-open", "kde-open", "kioclient", "exo-open", "gnome-open"};
    return runsTheFileItIsGiven(name) || runsTheFileItIsGiven(unversioned(name))
           || launchers.count(unversioned(name)) > 0;
}

bool isAssignment(const std::string &word)
{
    const size_t equals = word.find('=');
    if (equals == 0 || equals == std::string::npos || (word[0] >= '0' && word[0] <= '9'))
        return false;
    return std::all_of(word.begin(), word.begin() + long(equals), [](char c) {
        return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

// Three or more elements of letters, digits, "_" and "-", none starting with a digit.
bool isFlatpakId(const std::string &id)
{
    if (id.empty() || id.size() > 255)
        return false;
    int elements = 0;
    size_t start = 0;
    while (start <= id.size()) {
        size_t end = id.find('.', start);
        if (end == std::string::npos)
            end = id.size();
        const std::string_view element(id.data() + start, end - start);
        if (element.empty() || (element[0] >= '0' && element[0] <= '9'))
            return false;
        for (char c : element)
            if (!(c == '_' || c == '-' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
                return false;
        ++elements;
        start = end + 1;
    }
    return elements >= 3;
}

// "flatpak run" options that take no value; one that does is written "--name=value" in every
// exported entry, and one written apart from its value cannot be told from the id.
bool isFlatpakFlag(const std::string &word)
{
    static const std::set<std::string> flags = {"--file-forwarding",
                                                "--user",
                                                "--system",
                                                "--devel",
                                                "-d",
                                                "--log-session-bus",
                                                "--log-system-bus",
                                                "--log-a11y-bus",
                                                "--no-a11y-bus",
                                                "--a11y-bus",
                                                "--no-documents-portal",
                                                "--die-with-parent",
                                                "-p",
                                                "--sandbox",
                                                "--no-session-bus",
                                                "--session-bus",
                                                "--parent-expose-pids",
                                                "--parent-share-pids",
                                                "--verbose",
                                                "-v",
                                                "--ostree-verbose"};
    return flags.count(word) > 0 || (word.starts_with("--") && word.find('=') != std::string::npos);
}

// One path a shell would run as it stands: nothing it expands, splits, redirects or assigns.
bool isPlainCommand(const std::string &text)
{
    if (text.empty() || text[0] == '-')
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x80 || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
               || std::string_view("/._+-,:@%").find(c) != std::string_view::npos;
    });
}

// The file a runner is handed: the first argument that is not an option, or for java the
// one after "-jar"; only an absolute path to an existing regular file counts.
std::optional<std::string> scriptOf(const Words &words, size_t next, bool waitingForJar)
{
    while (next < words.size() && words[next].starts_with('-')) {
        const bool jarFollows = waitingForJar && words[next] == "-jar";
        ++next;
        if (jarFollows) {
            waitingForJar = false;
            break;
        }
    }
    if (waitingForJar || next >= words.size() || !words[next].starts_with('/') || !isRegularFile(words[next], false))
        return std::nullopt;
    return canonical(words[next]);
}

ExecProgram plainProgram(const std::string &word, const std::vector<std::string> &path)
{
    ExecProgram result;
    const std::optional<std::string> program = findProgram(word, path);
    if (!program || provesNothingAlone(baseName(word)) || provesNothingAlone(baseName(*program)))
        return result;
    result.kind = ExecProgram::Kind::Program;
    result.program = *program;
    return result;
}

ExecProgram resolveWords(const Words &words, size_t first, const std::vector<std::string> &path)
{
    ExecProgram undecided;
    if (first >= words.size())
        return undecided;
    const std::string &command = words[first];
    const std::string name = baseName(command);

    if (name == "env") {
        size_t next = first + 1;
        while (next < words.size() && isAssignment(words[next]))
            ++next;
        if (next < words.size() && words[next].starts_with('-'))
            return undecided;
        return resolveWords(words, next, path);
    }

    if (name == "flatpak") {
        if (first + 1 >= words.size() || words[first + 1] != "run")
            return undecided;
        for (size_t next = first + 2; next < words.size(); ++next) {
            if (isFlatpakFlag(words[next]))
                continue;
            if (!isFlatpakId(words[next]))
                return undecided;
            ExecProgram result;
            result.kind = ExecProgram::Kind::Flatpak;
            result.flatpakId = words[next];
            return result;
        }
        return undecided;
    }

    if ((name == "sh" || name == "bash" || name == "dash") && first + 2 < words.size() && words[first + 1] == "-c")
        return isPlainCommand(words[first + 2]) ? plainProgram(words[first + 2], path) : undecided;

    // The runner by the name written or the name of the file it resolves to ("mynode" -> node).
    const std::optional<std::string> runner = findProgram(command, path);
    const std::string runnerName = runner ? baseName(*runner) : name;
    const bool java = name == "java" || runnerName == "java";
    if (java || runsTheFileItIsGiven(name) || runsTheFileItIsGiven(runnerName)) {
        const std::optional<std::string> file = scriptOf(words, first + 1, java);
        if (!file)
            return undecided;
        ExecProgram result;
        result.kind = ExecProgram::Kind::Script;
        result.program = *file;
        result.launcher = runner.value_or(std::string());
        return result;
    }
    return plainProgram(command, path);
}

} // namespace

std::optional<std::vector<std::string>> ExecProgram::split(const std::string &exec)
{
    static constexpr std::string_view fieldCodes = "fFuUdDnNickvm";
    Words words;
    std::string word;
    bool kept = false; // the word has a character or quotes of its own, not only field codes
    enum class Quote { None, Double, Single } quote = Quote::None;
    for (size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (c == '%') {
            if (i + 1 == exec.size())
                return std::nullopt;
            const char code = exec[++i];
            if (code == '%') {
                word += '%';
                kept = true;
            } else if (fieldCodes.find(code) == std::string_view::npos) {
                return std::nullopt;
            }
            continue;
        }
        switch (quote) {
        case Quote::Double:
            if (c == '"')
                quote = Quote::None;
            else if (c == '\\' && i + 1 < exec.size()
                     && std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos)
                word += exec[++i];
            else
                word += c;
            break;
        case Quote::Single:
            if (c == '\'')
                quote = Quote::None;
            else
                word += c;
            break;
        case Quote::None:
            if (c == ' ' || c == '\t' || c == '\n') {
                if (kept)
                    words.push_back(word);
                word.clear();
                kept = false;
            } else if (c == '"' || c == '\'') {
                quote = c == '"' ? Quote::Double : Quote::Single;
                kept = true;
            } else if (c == '\\') {
                if (i + 1 == exec.size())
                    return std::nullopt;
                word += exec[++i];
                kept = true;
            } else {
                word += c;
                kept = true;
            }
            break;
        }
    }
    if (quote != Quote::None)
        return std::nullopt;
    if (kept)
        words.push_back(word);
    return words;
}

ExecProgram ExecProgram::resolve(const std::string &exec, const std::string &home, const std::vector<std::string> &path)
{
    std::optional<Words> words = split(exec);
    if (!words)
        return {};
    if (!home.empty())
        for (std::string &word : *words)
            if (word.starts_with("~/"))
                word = home + word.substr(1);
    return resolveWords(*words, 0, path);
}

std::string ExecProgram::interpreterOf(const std::string &script, const std::vector<std::string> &path)
{
    char head[256];
    const Fd file(openRegularFile(script));
    const ssize_t got = file.ok() ? ::read(file.get(), head, sizeof head) : -1;
    if (got < 2 || head[0] != '#' || head[1] != '!')
        return {};
    const std::string line(head + 2, size_t(got) - 2);
    std::istringstream words(line.substr(0, line.find('\n')));
    std::string interpreter, word;
    words >> interpreter;
    if (baseName(interpreter) != "env")
        return interpreter;
    // "env [-options] [NAME=value ...] program"
    while (words >> word && (word[0] == '-' || word.find('=') != std::string::npos))
        word.clear();
    if (word.empty() || word.find('/') != std::string::npos)
        return {};
    for (const std::string &folder : path)
        if (folder.starts_with('/') && ::access((folder + '/' + word).c_str(), X_OK) == 0)
            return folder + '/' + word;
    return {};
}

} // namespace platform
