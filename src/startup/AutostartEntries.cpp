#include "startup/AutostartEntries.h"

#include "platform/DesktopEntry.h"
#include "platform/DisplayPath.h"
#include "platform/Fd.h"
#include "platform/Log.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cctype>
#include <dirent.h>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr OSStatus noErr = 0;
constexpr OSStatus ioErr = -36;
constexpr OSStatus fnfErr = -43;
constexpr OSStatus permErr = -54;
constexpr OSStatus dskFulErr = -34;
constexpr OSStatus errAENoSuchObject = -1728;
constexpr OSStatus cannotMake = -4960;

// An autostart entry larger than this is not a desktop entry anyone wrote.
constexpr off_t maxEntrySize = 1 << 20;

#define LIAE_REQUIRE(condition)                                                                                    \
    do {                                                                                                           \
        if (!(condition))                                                                                          \
            qFatal("%s: %s:%d: assertion failed: %s", __func__, __FILE__, __LINE__, #condition);                   \
    } while (false)

OSStatus statusFor(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
        return fnfErr;
    case EACCES:
    case EPERM:
    case EROFS:
        return permErr;
    case ENOSPC:
    case EDQUOT:
        return dskFulErr;
    default:
        return ioErr;
    }
}

bool endsWith(const std::string &text, const std::string &end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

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

std::optional<QByteArray> readEntry(int folder, const std::string &name, int flags = 0)
{
    // Non-blocking, so that a FIFO linked in as an entry cannot hold the read.
    platform::Fd file(::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | flags));
    struct stat info;
    if (!file.ok() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > maxEntrySize)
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
    const std::optional<QByteArray> text = readEntry(folder, name, O_NOFOLLOW);
    if (!text)
        return std::nullopt;
    return QCryptographicHash::hash(*text, QCryptographicHash::Sha256);
}

QUrl urlOf(const platform::DesktopEntry &entry, const std::string &folder, const std::string &name)
{
    if (const QString path = entry.value("X-Pumicor-Path"); !path.isEmpty())
        return LIAEFileURL(QFile::encodeName(path).toStdString());
    if (const std::string application = platform::DesktopEntry::findApplication(name); !application.empty())
        return LIAEFileURL(application);
    return LIAEFileURL(folder + '/' + name);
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

// The chosen application entry with our keys in its [Desktop Entry] group, and without
// Hidden, which would mean the entry is deleted.
QByteArray copiedEntry(const QByteArray &original, const QByteArray &ourKeys)
{
    QByteArray copy;
    bool inEntry = false;
    for (const QByteArray &line : original.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith('[')) {
            inEntry = trimmed == "[Desktop Entry]";
            copy += line + '\n';
            if (inEntry)
                copy += ourKeys;
            continue;
        }
        const QByteArray key = line.left(line.indexOf('=')).trimmed();
        if (inEntry && (key == "Hidden" || key.startsWith("X-Pumicor-")))
            continue;
        copy += line + '\n';
    }
    while (copy.endsWith("\n\n"))
        copy.chop(1);
    return copy;
}

// The text of the new autostart entry for `path`, and the base of its file name.
OSStatus entryFor(const std::string &path, const struct stat &info, bool hideIt, QByteArray &text, std::string &base)
{
    const QByteArray bytes = QByteArray::fromStdString(path);
    const QString shown = QString::fromUtf8(bytes);
    if (shown.toUtf8() != bytes)
        return cannotMake; // a desktop entry holds UTF-8 only
    QByteArray ourKeys = "X-Pumicor-Path=" + platform::DesktopEntry::escapeValue(shown).toUtf8() + '\n';
    if (hideIt)
        ourKeys += "X-Pumicor-StartHidden=true\n";

    if (S_ISREG(info.st_mode) && endsWith(path, ".desktop")) {
        const std::optional<QByteArray> original = readEntry(AT_FDCWD, path);
        std::optional<platform::DesktopEntry> entry;
        if (original)
            entry = platform::DesktopEntry::parse(*original);
        if (entry && entry->value("Type") == QLatin1String("Application")) {
            text = copiedEntry(*original, ourKeys);
            base = baseNameFor(path, true);
            return noErr;
        }
    }
    const QString quoted = platform::DesktopEntry::quoteExecArgument(shown);
    const bool executable = S_ISREG(info.st_mode) && (info.st_mode & 0111);
    const QString exec = executable ? quoted : QStringLiteral("xdg-open ") + quoted;
    text = "[Desktop Entry]\nType=Application\nName="
        + platform::DesktopEntry::escapeValue(QString::fromUtf8(lastComponent(path))).toUtf8() + "\nExec="
        + platform::DesktopEntry::escapeValue(exec).toUtf8() + '\n' + ourKeys;
    base = baseNameFor(path, false);
    return noErr;
}

// Writes `text` into the folder under the first free name base.desktop, base-2.desktop...;
// the entry appears whole or not at all, and an existing file is never replaced.
OSStatus writeNewEntry(int folder, const QByteArray &text, const std::string &base)
{
    static std::atomic<unsigned> counter{0};
    const std::string temporary =
        ".pumicor-" + std::to_string(::getpid()) + '-' + std::to_string(counter.fetch_add(1)) + ".tmp";
    {
        platform::Fd file(::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (!file.ok())
            return statusFor(errno);
        for (qsizetype written = 0; written < text.size();) {
            const ssize_t put = ::write(file.get(), text.constData() + written, size_t(text.size() - written));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0) {
                const int error = errno;
                ::unlinkat(folder, temporary.c_str(), 0);
                return statusFor(error);
            }
            written += put;
        }
        if (::fsync(file.get()) != 0) {
            const int error = errno;
            ::unlinkat(folder, temporary.c_str(), 0);
            return statusFor(error);
        }
    }
    OSStatus status = ioErr;
    for (int n = 1; n <= 1000; ++n) {
        const std::string name = base + (n == 1 ? std::string() : '-' + std::to_string(n)) + ".desktop";
        if (::linkat(folder, temporary.c_str(), folder, name.c_str(), 0) == 0) {
            status = noErr;
            break;
        }
        if (errno != EEXIST) {
            status = statusFor(errno);
            break;
        }
    }
    ::unlinkat(folder, temporary.c_str(), 0);
    ::fsync(folder);
    return status;
}

} // namespace

std::string LIAEAutostartFolder()
{
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    const std::string base = config.startsWith('/') ? config.toStdString() : qgetenv("HOME").toStdString() + "/.config";
    return base + "/autostart";
}

QUrl LIAEFileURL(const std::string &path)
{
    struct stat info;
    const bool directory = endsWith(path, "/") || (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode));
    QString text = platform::displayPath(path);
    if (directory && !text.endsWith('/'))
        text += '/';
    return QUrl::fromLocalFile(text);
}

std::string LIAEPath(const QUrl &url)
{
    QUrl local(url);
    if (local.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        local.setHost(QString());
    return QFile::encodeName(local.toLocalFile()).toStdString();
}

OSStatus LIAECopyLoginItems(std::optional<std::vector<LoginItem>> &items)
{
    LIAE_REQUIRE(!items);
    const std::string folder = LIAEAutostartFolder();
    platform::Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.ok()) {
        if (errno != ENOENT)
            return statusFor(errno);
        items.emplace();
        return noErr;
    }
    struct stat folderInfo;
    if (::fstat(dir.get(), &folderInfo) != 0)
        return statusFor(errno);

    std::vector<std::string> names;
    {
        const int listing = ::dup(dir.get());
        DIR *stream = listing < 0 ? nullptr : ::fdopendir(listing);
        if (!stream) {
            const int error = errno;
            if (listing >= 0)
                ::close(listing);
            return statusFor(error);
        }
        errno = 0;
        while (const dirent *entry = ::readdir(stream)) {
            const std::string name = entry->d_name;
            if (endsWith(name, ".desktop"))
                names.push_back(name);
        }
        const int error = errno;
        ::closedir(stream);
        if (error != 0)
            return statusFor(error);
    }
    std::sort(names.begin(), names.end());

    std::vector<LoginItem> found;
    for (const std::string &name : names) {
        struct stat info;
        if (::fstatat(dir.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0
            || !(S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)))
            continue; // gone meanwhile, or a folder or device that merely has the name
        const QString shown = platform::displayPath(folder + '/' + name);
        const std::optional<QByteArray> text = readEntry(dir.get(), name);
        const std::optional<platform::DesktopEntry> entry = text ? platform::DesktopEntry::parse(*text) : std::nullopt;
        if (!entry) {
            platform::log(QString("Skipping malformed autostart entry %1").arg(shown));
            continue;
        }
        if (entry->boolean("Hidden")) {
            platform::log(QString("Skipping deleted autostart entry %1").arg(shown));
            continue;
        }
        LoginItem item;
        item.URL = urlOf(*entry, folder, name);
        if (!item.URL.isValid())
            return cannotMake;
        item.Hidden = entry->boolean("X-Pumicor-StartHidden");
        item.fileName = name;
        item.folderDevice = folderInfo.st_dev;
        item.folderInode = folderInfo.st_ino;
        item.device = info.st_dev;
        item.inode = info.st_ino;
        item.type = info.st_mode & S_IFMT;
        const std::optional<QByteArray> signature = signatureOf(dir.get(), name, info.st_mode);
        if (!signature)
            continue; // replaced since it was read
        item.signature = *signature;
        found.push_back(std::move(item));
    }
    items = std::move(found);
    return noErr;
}

OSStatus LIAEAddURLAtEnd(const QUrl &item, bool hideIt)
{
    LIAE_REQUIRE(!item.isEmpty());
    if (!item.isLocalFile())
        return fnfErr;
    const std::string path = LIAEPath(item);
    struct stat info;
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return fnfErr;
    return LIAEAddRefAtEnd(path, hideIt);
}

OSStatus LIAEAddRefAtEnd(const std::string &path, bool hideIt)
{
    LIAE_REQUIRE(!path.empty());
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return fnfErr;
    QByteArray text;
    std::string base;
    if (const OSStatus status = entryFor(path, info, hideIt, text, base); status != noErr)
        return status;
    const std::string folder = LIAEAutostartFolder();
    if (!makeFolders(folder))
        return statusFor(errno);
    platform::Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.ok())
        return statusFor(errno);
    return writeNewEntry(dir.get(), text, base);
}

OSStatus LIAERemove(int64_t index)
{
    LIAE_REQUIRE(index >= 0);
    std::optional<std::vector<LoginItem>> items;
    if (const OSStatus status = LIAECopyLoginItems(items); status != noErr)
        return status;
    if (index >= int64_t(items->size()))
        return errAENoSuchObject;
    return LIAERemoveItem((*items)[size_t(index)]);
}

OSStatus LIAERemoveItem(const LoginItem &item)
{
    LIAE_REQUIRE(!item.fileName.empty() && item.fileName.find('/') == std::string::npos);
    platform::Fd dir(::open(LIAEAutostartFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat folderInfo;
    if (!dir.ok() || ::fstat(dir.get(), &folderInfo) != 0)
        return statusFor(errno);
    if (folderInfo.st_dev != item.folderDevice || folderInfo.st_ino != item.folderInode)
        return fnfErr; // another folder took the autostart folder's place
    struct stat info;
    if (::fstatat(dir.get(), item.fileName.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return statusFor(errno);
    if (info.st_dev != item.device || info.st_ino != item.inode || (info.st_mode & S_IFMT) != item.type
        || signatureOf(dir.get(), item.fileName, info.st_mode) != item.signature)
        return fnfErr; // not the entry that was listed
    if (::unlinkat(dir.get(), item.fileName.c_str(), 0) != 0)
        return statusFor(errno);
    ::fsync(dir.get());
    return noErr;
}
