#include "startup/AutostartEntries.h"

#include "platform/Catalog.h"
#include "platform/DesktopEntry.h"
#include "platform/DisplayPath.h"
#include "platform/Fd.h"
#include "platform/Log.h"
#include "platform/RegularFile.h"
#include "platform/StandardFolders.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An autostart entry larger than this is not a desktop entry anyone wrote.
constexpr off_t maxEntrySize = 1 << 20;

#define AUTOSTART_REQUIRE(condition)                                                                                   \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            qFatal("%s: %s:%d: assertion failed: %s", __func__, __FILE__, __LINE__, #condition);                       \
    } while (false)

std::string lastComponent(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Creates the folder and its parents as needed (private to the user, as XDG asks).
bool makeFolders(const std::string &folder)
{
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

std::optional<QByteArray> readEntry(int folder, const std::string &name,
                                    platform::LastLink link = platform::LastLink::Follow)
{
    // Through the regular-file reader, so that a FIFO linked in as an entry cannot hold the read.
    platform::Fd file(platform::openRegularFile(name, link, folder));
    struct stat info;
    if (!file.ok() || ::fstat(file.get(), &info) != 0 || info.st_size > maxEntrySize)
        return std::nullopt;
    QByteArray text;
    char buffer[8192];
    for (ssize_t got; (got = ::read(file.get(), buffer, sizeof buffer)) != 0;) {
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        text.append(buffer, got);
        if (text.size() > maxEntrySize)
            return std::nullopt;
    }
    return text;
}

// What tells this entry from another that later got its name and inode number: the digest of
// a file's text, or a link's target.
std::optional<QByteArray> signatureOf(int folder, const std::string &name, mode_t type)
{
    if (S_ISLNK(type)) {
        char target[PATH_MAX];
        const ssize_t length = ::readlinkat(folder, name.c_str(), target, sizeof target);
        if (length < 0)
            return std::nullopt;
        return "link:" + QByteArray(target, length);
    }
    const std::optional<QByteArray> text = readEntry(folder, name, platform::LastLink::Refuse);
    if (!text)
        return std::nullopt;
    return QCryptographicHash::hash(*text, QCryptographicHash::Sha256);
}

QUrl urlOf(const platform::DesktopEntry &entry, const std::string &folder, const std::string &name)
{
    if (const QString path = entry.value("X-Pumicor-Path"); !path.isEmpty())
        return autostartFileUrl(QFile::encodeName(path).toStdString());
    if (const std::string application = platform::DesktopEntry::findApplication(name); !application.empty())
        return autostartFileUrl(application);
    return autostartFileUrl(folder + '/' + name);
}

// The desktop-file id of a new entry: the chosen entry's own, else one made of the name.
std::string baseNameFor(const std::string &path, bool isApplicationEntry)
{
    std::string name = lastComponent(path);
    if (isApplicationEntry)
        return name.substr(0, name.size() - std::string(".desktop").size());
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_')
            c = '_';
    return name.empty() || name.front() == '.' ? "item" + name : name;
}

// The entry with `keys` at the top of its [Desktop Entry] group, in place of the lines there
// whose key `replaced` names; every other line stays as it was.
QByteArray withKeys(const QByteArray &original, const QByteArray &keys,
                    const std::function<bool(const QByteArray &)> &replaced)
{
    QByteArray copy;
    bool inEntry = false;
    for (const QByteArray &line : original.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith('[')) {
            inEntry = trimmed == "[Desktop Entry]";
            copy += line + '\n';
            if (inEntry)
                copy += keys;
            continue;
        }
        const QByteArray key = line.left(line.indexOf('=')).trimmed();
        if (inEntry && line.contains('=') && replaced(key))
            continue;
        copy += line + '\n';
    }
    while (copy.endsWith("\n\n"))
        copy.chop(1);
    return copy;
}

// The chosen application entry with our keys, and without Hidden, which would mean the entry
// is deleted.
QByteArray copiedEntry(const QByteArray &original, const QByteArray &ourKeys)
{
    return withKeys(original, ourKeys,
                    [](const QByteArray &key) { return key == "Hidden" || key.startsWith("X-Pumicor-"); });
}

// The text of the new autostart entry for `path`, and the base of its file name.
platform::PathError entryFor(const std::string &path, const struct stat &info, bool hideIt, QByteArray &text,
                             std::string &base)
{
    const QByteArray bytes = QByteArray::fromStdString(path);
    const QString shown = QString::fromUtf8(bytes);
    if (shown.toUtf8() != bytes)
        return {EILSEQ, path}; // a desktop entry holds UTF-8 only
    QByteArray ourKeys = "X-Pumicor-Path=" + platform::DesktopEntry::escapeValue(shown).toUtf8() + '\n';
    if (hideIt)
        ourKeys += "X-Pumicor-StartHidden=true\n";

    if (S_ISREG(info.st_mode) && path.ends_with(".desktop")) {
        const std::optional<QByteArray> original = readEntry(AT_FDCWD, path);
        std::optional<platform::DesktopEntry> entry;
        if (original)
            entry = platform::DesktopEntry::parse(*original);
        if (entry && entry->value("Type") == QLatin1String("Application")) {
            text = copiedEntry(*original, ourKeys);
            base = baseNameFor(path, true);
            return {};
        }
    }
    const QString quoted = platform::DesktopEntry::quoteExecArgument(shown);
    const bool executable = S_ISREG(info.st_mode) && (info.st_mode & 0111);
    const QString exec = executable ? quoted : QStringLiteral("xdg-open ") + quoted;
    text = "[Desktop Entry]\nType=Application\nName="
           + platform::DesktopEntry::escapeValue(QString::fromUtf8(lastComponent(path))).toUtf8()
           + "\nExec=" + platform::DesktopEntry::escapeValue(exec).toUtf8() + '\n' + ourKeys;
    base = baseNameFor(path, false);
    return {};
}

// Writes `text` to a new temporary file of the folder, synced; its name goes to `temporary`.
// Returns the errno that stopped it, else 0.
int writeTemporary(int folder, const QByteArray &text, std::string &temporary)
{
    static std::atomic<unsigned> counter{0};
    temporary = ".pumicor-" + std::to_string(::getpid()) + '-' + std::to_string(counter.fetch_add(1)) + ".tmp";
    platform::Fd file(::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!file.ok())
        return errno;
    for (qsizetype written = 0; written < text.size();) {
        const ssize_t put = ::write(file.get(), text.constData() + written, size_t(text.size() - written));
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0) {
            const int error = errno;
            ::unlinkat(folder, temporary.c_str(), 0);
            return error;
        }
        written += put;
    }
    if (::fsync(file.get()) != 0) {
        const int error = errno;
        ::unlinkat(folder, temporary.c_str(), 0);
        return error;
    }
    return 0;
}

// Writes `text` into the folder under the first free name base.desktop, base-2.desktop...;
// the entry appears whole or not at all, and an existing file is never replaced.
platform::PathError writeNewEntry(int folder, const std::string &folderPath, const QByteArray &text,
                                  const std::string &base)
{
    std::string temporary;
    if (const int error = writeTemporary(folder, text, temporary))
        return {error, folderPath};
    platform::PathError status{EEXIST, folderPath + '/' + base + ".desktop"}; // every name taken
    for (int n = 1; n <= 1000; ++n) {
        const std::string name = base + (n == 1 ? std::string() : '-' + std::to_string(n)) + ".desktop";
        if (::linkat(folder, temporary.c_str(), folder, name.c_str(), 0) == 0) {
            status = {};
            break;
        }
        if (errno != EEXIST) {
            status = {errno, folderPath + '/' + name};
            break;
        }
    }
    ::unlinkat(folder, temporary.c_str(), 0);
    ::fsync(folder);
    return status;
}

// Puts `text` whole under `name` in the folder: in place of the file there when `replace`,
// else only while no file has the name.
platform::PathError putEntry(int folder, const std::string &folderPath, const std::string &name, const QByteArray &text,
                             bool replace)
{
    std::string temporary;
    if (const int error = writeTemporary(folder, text, temporary))
        return {error, folderPath};
    const int put = replace ? ::renameat(folder, temporary.c_str(), folder, name.c_str())
                            : ::linkat(folder, temporary.c_str(), folder, name.c_str(), 0);
    const int error = errno;
    ::unlinkat(folder, temporary.c_str(), 0);
    ::fsync(folder);
    if (put != 0) // EEXIST: a user entry came meanwhile, not what was listed
        return {error == EEXIST ? ESTALE : error, folderPath + '/' + name};
    return {};
}

// The user's autostart folder, opened once for a change that is then made through `dir`. A
// folder that is one of the system's (a link to /etc/xdg/autostart, say) or that another user
// owns is refused: writing there would change every user's startup items. A link into the
// user's own dotfiles is their folder like any other.
platform::PathError openUserFolder(const AutostartFolders &folders, bool create, platform::Fd &dir)
{
    if (create && !makeFolders(folders.user))
        return {errno, folders.user};
    dir.reset(::open(folders.user.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat info;
    if (!dir.ok() || ::fstat(dir.get(), &info) != 0)
        return {errno, folders.user};
    QString why;
    if (info.st_uid != ::geteuid())
        why = QStringLiteral("it is owned by uid %1").arg(info.st_uid);
    for (const std::string &system : folders.system) {
        struct stat systemInfo;
        if (::stat(system.c_str(), &systemInfo) == 0 && systemInfo.st_dev == info.st_dev
            && systemInfo.st_ino == info.st_ino)
            why = QStringLiteral("it is the system autostart folder %1").arg(platform::displayPath(system));
    }
    if (why.isEmpty())
        return {};
    platform::log(
        QString("Refusing to change the autostart folder %1: %2").arg(platform::displayPath(folders.user), why));
    dir.reset();
    return {autostartFolderRefused, folders.user};
}

// Whether the program of a TryExec value is there to be run: a path as it stands, a name in
// $PATH.
bool installed(const QString &program, const std::vector<std::string> &programFolders)
{
    const std::string name = QFile::encodeName(program).toStdString();
    if (name.find('/') != std::string::npos)
        return ::access(name.c_str(), X_OK) == 0;
    for (const std::string &dir : programFolders)
        if (::access((dir + '/' + name).c_str(), X_OK) == 0)
            return true;
    return false;
}

// Why an entry does not start in this desktop; nothing when it does.
const char *whyOff(const platform::DesktopEntry &entry, const std::vector<std::string> &programFolders)
{
    if (entry.boolean("Hidden"))
        return "deleted";
    if (entry.value("X-GNOME-Autostart-enabled") == QLatin1String("false"))
        return "disabled";
    if (!entry.shownIn(platform::DesktopEntry::currentDesktops()))
        return "not shown in this desktop";
    if (const QString tryExec = entry.value("TryExec"); !tryExec.isEmpty() && !installed(tryExec, programFolders))
        return "missing its program";
    return nullptr;
}

// The .desktop names of a folder, opened as `dir`; a missing folder has none.
platform::PathError desktopNames(const std::string &folder, std::unique_ptr<platform::Catalog::Folder> &dir,
                                 std::vector<std::string> &names)
{
    dir = platform::LinuxCatalog().open(folder, true);
    if (!dir && errno == ENOENT)
        return {};
    if (!dir)
        return {errno, folder};
    const int read = dir->readNames(names);
    std::erase_if(names, [](const std::string &name) { return !name.ends_with(".desktop"); });
    if (read < 0)
        return {-read, folder};
    return {};
}

} // namespace

AutostartFolders AutostartFolders::of(const platform::StandardFolders &standard)
{
    const platform::StandardFolders::Roots &roots = standard.roots();
    AutostartFolders folders;
    folders.user = roots.configHome + "/autostart";
    for (const std::string &dir : roots.configDirs)
        folders.system.push_back(dir + "/autostart");
    if (folders.system.empty())
        folders.system.push_back("/etc/xdg/autostart");
    folders.programs = roots.programFolders;
    return folders;
}

QUrl autostartFileUrl(const std::string &path)
{
    struct stat info;
    const bool directory = path.ends_with('/') || (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode));
    QString text = platform::displayPath(path);
    if (directory && !text.endsWith('/'))
        text += '/';
    return QUrl::fromLocalFile(text);
}

std::string autostartPath(const QUrl &url)
{
    QUrl local(url);
    if (local.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        local.setHost(QString());
    return QFile::encodeName(local.toLocalFile()).toStdString();
}

platform::PathError copyAutostartItems(const AutostartFolders &folders, std::optional<std::vector<LoginItem>> &items)
{
    AUTOSTART_REQUIRE(!items);
    std::vector<std::string> paths{folders.user};
    paths.insert(paths.end(), folders.system.begin(), folders.system.end());
    std::vector<std::unique_ptr<platform::Catalog::Folder>> opened(paths.size());
    // File id -> the most important folder that has it; and the ids a system folder has.
    std::map<std::string, size_t> effective;
    std::set<std::string> inSystem;
    for (size_t i = 0; i < paths.size(); ++i) {
        std::vector<std::string> names;
        if (const platform::PathError error = desktopNames(paths[i], opened[i], names)) {
            if (i == 0)
                return error;
            // One unreadable system folder does not hide the others.
            platform::log(QString("Skipping unreadable autostart folder %1").arg(platform::displayPath(paths[i])));
            continue;
        }
        for (const std::string &name : names) {
            effective.emplace(name, i);
            if (i > 0)
                inSystem.insert(name);
        }
    }

    std::vector<LoginItem> found;
    for (const auto &[name, index] : effective) {
        const int dir = opened[index]->descriptor();
        struct stat info;
        if (::fstatat(dir, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0
            || !(S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)))
            continue; // gone meanwhile, or a folder or device that merely has the name
        const QString shown = platform::displayPath(paths[index] + '/' + name);
        const std::optional<QByteArray> text = readEntry(dir, name);
        const std::optional<platform::DesktopEntry> entry = text ? platform::DesktopEntry::parse(*text) : std::nullopt;
        if (!entry) {
            platform::log(QString("Skipping malformed autostart entry %1").arg(shown));
            continue;
        }
        if (const char *why = whyOff(*entry, folders.programs)) {
            platform::log(QString("Skipping %1 autostart entry %2").arg(QLatin1String(why), shown));
            continue;
        }
        LoginItem item;
        item.url = urlOf(*entry, paths[index], name);
        if (!item.url.isValid())
            return {EINVAL, paths[index] + '/' + name};
        item.hidden = entry->boolean("X-Pumicor-StartHidden");
        item.fileName = name;
        item.folder = paths[index];
        item.system = index > 0;
        item.overridesSystem = index == 0 && inSystem.count(name) > 0;
        item.folderDevice = opened[index]->device();
        item.folderInode = opened[index]->inode();
        item.device = info.st_dev;
        item.inode = info.st_ino;
        item.type = info.st_mode & S_IFMT;
        const std::optional<QByteArray> signature = signatureOf(dir, name, info.st_mode);
        if (!signature)
            continue; // replaced since it was read
        item.signature = *signature;
        found.push_back(std::move(item));
    }
    items = std::move(found);
    return {};
}

platform::PathError addAutostartUrlAtEnd(const AutostartFolders &folders, const QUrl &item, bool hideIt)
{
    AUTOSTART_REQUIRE(!item.isEmpty());
    if (!item.isLocalFile())
        return {ENOENT, item.toString().toStdString()};
    const std::string path = autostartPath(item);
    struct stat info;
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return {path.empty() ? ENOENT : errno, path};
    return addAutostartPathAtEnd(folders, path, hideIt);
}

platform::PathError addAutostartPathAtEnd(const AutostartFolders &folders, const std::string &path, bool hideIt)
{
    AUTOSTART_REQUIRE(!path.empty());
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return {errno, path};
    QByteArray text;
    std::string base;
    if (platform::PathError error = entryFor(path, info, hideIt, text, base))
        return error;
    platform::Fd dir;
    if (platform::PathError error = openUserFolder(folders, true, dir))
        return error;
    return writeNewEntry(dir.get(), folders.user, text, base);
}

platform::PathError removeAutostartItemAt(const AutostartFolders &folders, int64_t index)
{
    AUTOSTART_REQUIRE(index >= 0);
    std::optional<std::vector<LoginItem>> items;
    if (platform::PathError error = copyAutostartItems(folders, items))
        return error;
    if (index >= int64_t(items->size()))
        return {ENOENT, folders.user};
    return removeAutostartItem(folders, (*items)[size_t(index)]);
}

platform::PathError removeAutostartItem(const AutostartFolders &folders, const LoginItem &item)
{
    AUTOSTART_REQUIRE(!item.fileName.empty() && item.fileName.find('/') == std::string::npos && !item.folder.empty());
    const std::string path = item.folder + '/' + item.fileName;
    // A user entry is changed in the user's folder, opened once; a system entry is only read.
    platform::Fd dir;
    if (item.system)
        dir.reset(::open(item.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    else if (platform::PathError error = openUserFolder(folders, false, dir))
        return error;
    struct stat folderInfo;
    if (!dir.ok() || ::fstat(dir.get(), &folderInfo) != 0)
        return {errno, item.folder};
    if (folderInfo.st_dev != item.folderDevice || folderInfo.st_ino != item.folderInode)
        return {ESTALE, item.folder}; // another folder took the listed folder's place
    struct stat info;
    if (::fstatat(dir.get(), item.fileName.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return {errno, path};
    if (info.st_dev != item.device || info.st_ino != item.inode || (info.st_mode & S_IFMT) != item.type
        || signatureOf(dir.get(), item.fileName, info.st_mode) != item.signature)
        return {ESTALE, path}; // not the entry that was listed
    if (!item.system && !item.overridesSystem) {
        if (::unlinkat(dir.get(), item.fileName.c_str(), 0) != 0)
            return {errno, path};
        ::fsync(dir.get());
        return {};
    }
    // Deleting would let the system's entry start again: the user's entry says it is off. It
    // takes the name's place whole (a link there goes, never what it points to).
    const std::optional<QByteArray> text = readEntry(dir.get(), item.fileName);
    if (!text)
        return {ESTALE, path};
    const QByteArray hidden = withKeys(*text, "Hidden=true\n", [](const QByteArray &key) { return key == "Hidden"; });
    if (!item.system)
        return putEntry(dir.get(), item.folder, item.fileName, hidden, true);
    platform::Fd user;
    if (platform::PathError error = openUserFolder(folders, true, user))
        return error;
    return putEntry(user.get(), folders.user, item.fileName, hidden, false);
}
