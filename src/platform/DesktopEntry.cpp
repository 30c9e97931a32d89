/*
 * Reads the [Desktop Entry] group of desktop files strictly, refusing anything it cannot account
 * for, and keeps the values raw. Their escapes are undone only when read, by value() for strings
 * and list() for lists. escapeValue and quoteExecArgument go the other way, for writing Exec
 * lines. applicationFolders and findApplication look an entry up by its desktop-file id.
 */
#include "platform/DesktopEntry.h"

#include "platform/RegularFile.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringConverter>

#include <sys/stat.h>

namespace platform {

namespace {

bool isValidUtf8(const QByteArray &text)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() is lazy: only its conversion to a string decodes and so finds a bad sequence.
    const QString decoded = decoder.decode(text);
    return !decoder.hasError();
}

// Only an absolute value counts: an empty or relative one gives the fallback.
std::string environmentFolder(const char *name, const std::string &fallback)
{
    const QByteArray value = qgetenv(name);
    return value.startsWith('/') ? value.toStdString() : fallback;
}

} // namespace

std::optional<DesktopEntry> DesktopEntry::parse(const QByteArray &text)
{
    if (!isValidUtf8(text))
        return std::nullopt;
    // Only blanks around "=" are layout; any other character is part of the key or value.
    // Never destroyed: a worker may still read an entry while the process exits.
    static const QRegularExpression &keyLine =
        *new QRegularExpression(QStringLiteral("^([A-Za-z0-9-]+(?:\\[[^\\]=]+\\])?)[ \\t]*=[ \\t]*(.*)$"));
    DesktopEntry entry;
    // Lines before the first header may only be comments or blanks; lines of groups other than
    // [Desktop Entry] are checked for form but not kept.
    enum { BeforeGroups, InEntry, InOtherGroup } where = BeforeGroups;
    for (const QString &raw : QString::fromUtf8(text).split('\n')) {
        const QString line = raw.endsWith('\r') ? raw.chopped(1) : raw;
        if (line.trimmed().isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            if (!line.endsWith(']'))
                return std::nullopt;
            // The header must match exactly, so "[Desktop Entry] " with a trailing space opens
            // another group, and in first place that refuses the file.
            const bool isEntry = line == QLatin1String("[Desktop Entry]");
            if (where == BeforeGroups && !isEntry)
                return std::nullopt;
            if (where != BeforeGroups && isEntry)
                return std::nullopt; // a second [Desktop Entry]
            where = isEntry ? InEntry : InOtherGroup;
            continue;
        }
        const QRegularExpressionMatch match = keyLine.match(line);
        // A key line is checked even in other groups, so a malformed line anywhere refuses the
        // whole file.
        if (where == BeforeGroups || !match.hasMatch())
            return std::nullopt;
        if (where == InEntry) {
            // A repeated key refuses the file instead of one value silently winning.
            if (entry.values_.contains(match.captured(1)))
                return std::nullopt;
            entry.values_.insert(match.captured(1), match.captured(2));
        }
    }
    // Type and Name are looked at with escapes undone, so a value of only "\s" still counts as
    // present.
    if (where == BeforeGroups || entry.value("Type").isEmpty() || entry.value("Name").isEmpty())
        return std::nullopt;
    return entry;
}

std::optional<DesktopEntry> DesktopEntry::read(const std::string &path)
{
    constexpr qint64 kMostBytes = 1 << 20; // far above any real entry
    const std::optional<QByteArray> text = readRegularFile(path, kMostBytes, LastLink::Follow);
    return text ? parse(*text) : std::nullopt;
}

// Only "\;" is undone here; other escapes stay as written. For example, "a\;b;;c" gives "a;b", ""
// and "c".
QStringList DesktopEntry::list(const QString &key) const
{
    QStringList items;
    QString item;
    const QString raw = values_.value(key);
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == ';') {
            item += ';';
            ++i;
        } else if (raw[i] == ';') {
            items << item;
            item.clear();
        } else {
            item += raw[i];
        }
    }
    // A last item without a closing ";" is kept, but the empty tail after a final ";" is dropped,
    // so "GNOME;KDE;" gives two items.
    if (!item.isEmpty())
        items << item;
    return items;
}

bool DesktopEntry::shownIn(const QStringList &desktops) const
{
    const auto named = [&](const QStringList &list) {
        for (const QString &desktop : desktops)
            if (list.contains(desktop))
                return true;
        return false;
    };
    // A missing OnlyShowIn imposes nothing, but one present and empty names no desktop and so
    // hides the entry everywhere.
    if (values_.contains(QStringLiteral("OnlyShowIn")) && !named(list(QStringLiteral("OnlyShowIn"))))
        return false;
    return !named(list(QStringLiteral("NotShowIn")));
}

QStringList DesktopEntry::currentDesktops()
{
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(':', Qt::SkipEmptyParts);
}

QString DesktopEntry::value(const QString &key) const
{
    const QString raw = values_.value(key);
    QString text;
    text.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // A backslash as the last character has nothing to escape and is kept as it is.
        if (raw[i] != '\\' || i + 1 == raw.size()) {
            text += raw[i];
            continue;
        }
        switch (raw[++i].unicode()) {
        case 's':
            text += ' ';
            break;
        case 'n':
            text += '\n';
            break;
        case 't':
            text += '\t';
            break;
        case 'r':
            text += '\r';
            break;
        case '\\':
            text += '\\';
            break;
        default:
            text += '\\';
            text += raw[i];
            break; // not a string escape: kept for the reader of the value
        }
    }
    return text;
}

QString DesktopEntry::escapeValue(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        switch (text[i].unicode()) {
        case '\\':
            escaped += QLatin1String("\\\\");
            break;
        case '\n':
            escaped += QLatin1String("\\n");
            break;
        case '\t':
            escaped += QLatin1String("\\t");
            break;
        case '\r':
            escaped += QLatin1String("\\r");
            break;
        case ' ':
            // Spaces around the value are trimmed by readers unless escaped.
            escaped += i == 0 ? QLatin1String("\\s") : QLatin1String(" ");
            break;
        default:
            escaped += text[i];
        }
    }
    return escaped;
}

QString DesktopEntry::quoteExecArgument(const QString &argument)
{
    // For example, the argument a"b%c becomes "a\"b%%c", quotes included.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
        if (c == '%')
            quoted += '%';
    }
    quoted += '"';
    return quoted;
}

std::vector<std::string> DesktopEntry::applicationFolders()
{
    // With HOME unset and no absolute XDG_DATA_HOME, the first folder is
    // "/.local/share/applications".
    const std::string home = qgetenv("HOME").toStdString();
    std::vector<std::string> folders{environmentFolder("XDG_DATA_HOME", home + "/.local/share") + "/applications"};
    QByteArray dirs = qgetenv("XDG_DATA_DIRS");
    // An unset or empty XDG_DATA_DIRS takes this default; relative entries in a set value are
    // skipped below.
    if (dirs.isEmpty())
        dirs = "/usr/local/share:/usr/share";
    for (const QByteArray &dir : dirs.split(':'))
        if (dir.startsWith('/'))
            folders.push_back(dir.toStdString() + "/applications");
    return folders;
}

std::string DesktopEntry::findApplication(const std::string &desktopFileId)
{
    // An id with "/" is refused, so it always names a file directly inside one of the folders.
    if (desktopFileId.empty() || desktopFileId.find('/') != std::string::npos)
        return {};
    for (const std::string &folder : applicationFolders()) {
        const std::string candidate = folder + '/' + desktopFileId;
        struct stat info;
        // The folders are searched in order, so $XDG_DATA_HOME's entry wins over a system one;
        // stat follows links, so a link to a regular file counts.
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            return candidate;
    }
    return {};
}

} // namespace platform
