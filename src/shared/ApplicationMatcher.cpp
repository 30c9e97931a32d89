#include "shared/ApplicationMatcher.h"

#include "platform/DesktopEntry.h"
#include "platform/ExecProgram.h"
#include "platform/PackageDatabase.h"
#include "platform/ProcessTable.h"
#include "platform/TopWindows.h"

#include <algorithm>
#include <cctype>

namespace {

// Records that `key` proves `entry`; a key that two entries have proves neither.
template <typename Key> void prove(std::map<Key, int> &index, const Key &key, int entry)
{
    const auto [at, added] = index.emplace(key, entry);
    if (!added && at->second != entry)
        at->second = -1;
}

template <typename Key> int proven(const std::map<Key, int> &index, const Key &key)
{
    const auto found = index.find(key);
    return found == index.end() ? -1 : found->second;
}

// systemd's escapes in unit names ("\x2d" for "-") undone.
std::string unescapeUnit(const std::string &name)
{
    std::string text;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name.compare(i, 2, "\\x") == 0 && i + 3 < name.size() && std::isxdigit((unsigned char)name[i + 2])
            && std::isxdigit((unsigned char)name[i + 3])) {
            text += char(std::stoi(name.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            text += name[i];
        }
    }
    return text;
}

// The desktop-file id of the Snap app whose scope or daemon a unit is, as snapd names them:
// snap.<snap>.<app>-<uuid>.scope and snap.<snap>.<app>.service give "<snap>_<app>", a parallel
// install's snap.<snap>_<key>.<app>… gives "<snap>+<key>_<app>". Empty for another unit, a
// hook's among them.
std::string snapApplicationId(const std::string &unit)
{
    if (!unit.starts_with("snap."))
        return {};
    std::string tag = unit.substr(5); // <instance>.<app>
    if (tag.ends_with(".service")) {
        tag.resize(tag.size() - 8);
    } else if (tag.ends_with(".scope")) {
        tag.resize(tag.size() - 6);
        // An app's name may have dashes of its own: only a whole uuid is cut off.
        constexpr size_t uuidSize = 36;
        if (tag.size() <= uuidSize + 1 || tag[tag.size() - uuidSize - 1] != '-')
            return {};
        const std::string uuid = tag.substr(tag.size() - uuidSize);
        for (size_t i = 0; i < uuidSize; ++i)
            if (i == 8 || i == 13 || i == 18 || i == 23 ? uuid[i] != '-' : !std::isxdigit((unsigned char)uuid[i]))
                return {};
        tag.resize(tag.size() - uuidSize - 1);
    } else {
        return {};
    }
    // A hook's tag (snap.<snap>.hook.<hook>) has a second dot; an app's name has none.
    const size_t dot = tag.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == tag.size() || tag.find('.', dot + 1) != std::string::npos)
        return {};
    std::string instance = tag.substr(0, dot);
    if (const size_t key = instance.find('_'); key != std::string::npos) {
        if (key == 0 || key + 1 == instance.size() || instance.find('_', key + 1) != std::string::npos)
            return {};
        instance[key] = '+';
    }
    return instance + '_' + tag.substr(dot + 1);
}

} // namespace

ApplicationMatcher::ApplicationMatcher(const Places &places) : places_(places)
{
    if (!places_.packageRoot.empty())
        packages_ = platform::PackageDatabase::shared(places_.packageRoot, catalog_);
    std::set<std::string> seenIds;
    for (const std::string &dir : places_.applicationDirs)
        read(dir, seenIds);
}

ApplicationMatcher::~ApplicationMatcher() = default;

void ApplicationMatcher::read(const std::string &dir, std::set<std::string> &seenIds)
{
    std::vector<std::string> names;
    if (const auto folder = catalog_.open(dir, true))
        folder->readNames(names);
    std::erase_if(names, [](const std::string &name) { return name.size() <= 8 || !name.ends_with(".desktop"); });
    std::sort(names.begin(), names.end());
    for (const std::string &name : names) {
        if (!seenIds.insert(name).second)
            continue;
        const std::string path = dir + "/" + name;
        const auto entry = platform::DesktopEntry::read(path);
        if (!entry || entry->value("Type") != QLatin1String("Application") || entry->boolean("Hidden")
            || entry->boolean("NoDisplay"))
            continue;
        const int index = int(entries_.size());
        entries_.push_back({{entry->value("Name"), entry->value("Icon"), path, name.substr(0, name.size() - 8)}, {}});
        prove(entryById_, entries_.back().shown.id, index);
        if (const std::string wmClass = entry->value("StartupWMClass").toStdString(); !wmClass.empty())
            prove(entryByWindowClass_, wmClass, index);
        indexProgram(index, entry->value("Exec").toStdString());
    }
}

// What proves that a process runs the entry's program: the program file itself, the script
// and the interpreters that run it, the package that owns the entry.
void ApplicationMatcher::indexProgram(int index, const std::string &exec)
{
    const auto identify = [this](const std::string &path) -> std::optional<FileId> {
        platform::Catalog::Entry file;
        if (path.empty() || !catalog_.stat(path, file, true))
            return std::nullopt;
        return FileId{file.device, file.inode};
    };
    const auto program = platform::ExecProgram::resolve(exec, places_.home, places_.programFolders);
    if (program.kind == platform::ExecProgram::Kind::Flatpak) {
        prove(entryByFlatpak_, program.flatpakId, index);
        return;
    }
    const auto file = program.kind == platform::ExecProgram::Kind::Undecided ? std::nullopt : identify(program.program);
    if (!file)
        return; // no program, or one that is missing: nothing runs it
    Known &entry = entries_[size_t(index)];
    if (program.kind == platform::ExecProgram::Kind::Program) {
        prove(entryByProgram_, *file, index);
        if (const auto interpreter =
                identify(platform::ExecProgram::interpreterOf(program.program, places_.programFolders)))
            entry.runners.insert(*interpreter);
    } else if (const auto launcher = identify(program.launcher)) {
        entry.runners.insert(*launcher);
    }
    if (!entry.runners.empty()) {
        prove(entryByScript_, *file, index);
        runners_.insert(entry.runners.begin(), entry.runners.end());
    }
    if (packages_)
        if (const std::string package = packages_->ownerOf(platform::canonicalPath(entry.shown.path)); !package.empty())
            prove(entryByPackage_, package, index);
}

std::vector<std::string> ApplicationMatcher::unitApplicationIds(const std::string &unit)
{
    // The escapes are undone only after the name is split, so a "-" they stand for is the
    // id's own and never a separator.
    std::string middle;
    if (unit.starts_with("app-") && unit.ends_with(".scope")) {
        middle = unit.substr(4, unit.size() - 4 - 6);
        const size_t dash = middle.rfind('-');
        if (dash == std::string::npos)
            return {};
        middle.resize(dash);
    } else if (unit.starts_with("app-") && unit.ends_with(".service")) {
        middle = unit.substr(4, unit.size() - 4 - 8);
        middle = middle.substr(0, middle.find('@'));
    } else {
        return {};
    }
    if (middle.empty())
        return {};
    std::vector<std::string> ids = {unescapeUnit(middle)};
    // A launcher that does not escape the id leaves its dashes in place: after the launcher's
    // word the rest is the id, whole.
    if (const size_t dash = middle.find('-'); dash != std::string::npos && dash > 0 && dash + 1 < middle.size())
        ids.push_back(unescapeUnit(middle.substr(dash + 1)));
    return ids;
}

int ApplicationMatcher::entryOfId(const std::string &id) const
{
    return proven(entryById_, id);
}

int ApplicationMatcher::entryOfLaunch(const platform::ProcessFacts &process) const
{
    const std::string unit = process.systemdUnit();
    int entry = entryOfUnit(unit);
    if (entry < 0)
        entry = entryOfFlatpak(process.flatpakApplication());
    if (entry < 0)
        entry = entryOfSnap(unit);
    return entry;
}

int ApplicationMatcher::entryOfUnit(const std::string &unit) const
{
    for (const std::string &id : unitApplicationIds(unit))
        if (const int entry = entryOfId(id); entry >= 0)
            return entry;
    return -1;
}

int ApplicationMatcher::entryOfFlatpak(const std::string &application) const
{
    if (application.empty())
        return -1;
    const int entry = proven(entryByFlatpak_, application);
    return entry >= 0 ? entry : entryOfId(application);
}

int ApplicationMatcher::entryOfSnap(const std::string &unit) const
{
    // Only the app's own entry: a snap ships several apps, and a process of one that has no
    // entry is none of its siblings'.
    const std::string id = snapApplicationId(unit);
    return id.empty() ? -1 : entryOfId(id);
}

int ApplicationMatcher::entryOfWindow(const platform::TopWindow &window) const
{
    // StartupWMClass names the class or the instance; without one, the freedesktop rules let
    // either equal the desktop-file id.
    for (const std::string &name : {window.className, window.instance})
        if (const int entry = name.empty() ? -1 : proven(entryByWindowClass_, name); entry >= 0)
            return entry;
    for (const std::string &name : {window.className, window.instance})
        if (const int entry = name.empty() ? -1 : entryOfId(name); entry >= 0)
            return entry;
    return -1;
}

int ApplicationMatcher::entryOfExecutable(const platform::ProcessFacts &process,
                                          const std::vector<std::string> &arguments) const
{
    const auto executable = process.executable();
    if (!executable)
        return -1;
    if (const int entry = proven(entryByProgram_, *executable); entry >= 0)
        return entry;
    if (runners_.count(*executable))
        if (const int entry = entryOfScript(process, arguments, *executable); entry >= 0)
            return entry;
    if (const int entry = entryOfPackage(process); entry >= 0)
        return entry;
    return entryOfAppImage(process);
}

// An interpreter runs the script its command line names first after the interpreter's own
// options, as the kernel and the launchers put it ("/bin/sh /opt/game/run.sh", "python3 -u
// tool.py"); the name is taken in the process's own root and working folder.
int ApplicationMatcher::entryOfScript(const platform::ProcessFacts &process, const std::vector<std::string> &arguments,
                                      const FileId &runner) const
{
    if (arguments.empty())
        return -1;
    const auto named = std::find_if(arguments.begin() + 1, arguments.end(),
                                    [](const std::string &word) { return !word.starts_with('-'); });
    if (named == arguments.end())
        return -1;
    const auto script = process.fileNamed(*named);
    const int entry = script ? proven(entryByScript_, *script) : -1;
    return entry >= 0 && entries_[size_t(entry)].runners.count(runner) ? entry : -1;
}

// A program of the package that owns the entry: a wrapper script's real binary, or a helper.
int ApplicationMatcher::entryOfPackage(const platform::ProcessFacts &process) const
{
    if (!packages_ || entryByPackage_.empty())
        return -1;
    const std::string path = process.executablePath();
    return path.empty() ? -1 : proven(entryByPackage_, packages_->ownerOf(path));
}

// An AppImage's runtime tells every process it starts which image it came from.
int ApplicationMatcher::entryOfAppImage(const platform::ProcessFacts &process) const
{
    if (entryByProgram_.empty())
        return -1;
    const auto image = process.environment("APPIMAGE");
    if (!image || !image->starts_with('/'))
        return -1;
    const auto file = process.fileNamed(*image);
    return file ? proven(entryByProgram_, *file) : -1;
}
