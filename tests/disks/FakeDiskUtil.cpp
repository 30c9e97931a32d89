#include "FakeDiskUtil.h"

#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/Services.h"
#include "support/Doubles.h"

#include <QDir>
#include <QFile>

namespace {

// The escape is a separate literal between two raw strings, and adjacent literals join into one
// array. Each argument is logged followed by the separator, so the log line ends with one. For
// list and info, show exits, so their out, err, hold and status files are never read. For info,
// the third argument loses its "/dev/" prefix to name the file, and an unknown device exits 3.
// Other verbs print out, then err, then spin while hold.<verb> exists, then exit with
// status.<verb>, or 0 if that file is missing.
const char script[] = R"(#!/bin/sh
# Answers "list" and "info" with the shell's own built-ins and no subshell: on a loaded
# machine starting a program costs more than the whole answer, and the listing-time test
# counts every run. The argument separator is a literal unit separator.
dir=${0%/*}
show() {
    [ -f "$1" ] || { echo "cannot read $1" >&2; exit 1; }
    while IFS= read -r l || [ -n "$l" ]; do printf '%s\n' "$l"; done < "$1"
    exit 0
}
sep=)"
                      "\x1f"
                      R"(
line=
for a in "$@"; do line="$line$a$sep"; done
printf '%s\n' "$line" >> "$dir/argv.log"
case "$1" in
list) show "$dir/list.plist" ;;
info)
    id=${3#/dev/}
    if [ ! -f "$dir/info/$id.plist" ]; then echo "no such device: $3" >&2; exit 3; fi
    [ -f "$dir/info/$id.delay" ] && read -r delay < "$dir/info/$id.delay" && sleep "$delay"
    show "$dir/info/$id.plist" ;;
esac
[ -f "$dir/out.$1" ] && cat "$dir/out.$1"
[ -f "$dir/err.$1" ] && cat "$dir/err.$1" >&2
while [ -f "$dir/hold.$1" ]; do sleep 0.01; done
exit $(cat "$dir/status.$1" 2>/dev/null || echo 0)
)";

// A file that fails to open is skipped without a report. Truncate makes each call replace the
// earlier contents. An empty array still creates the file, and holdUntilReleased depends on that.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(data);
}

} // namespace

// saved_ is taken in the initializer, before the body replaces the bundle, so the destructor can
// restore it. setDisks({}) writes an empty listing, so "list" answers before any test sets disks.
// The owner-only execute bit lets the script run directly.
FakeDiskUtil::FakeDiskUtil() : saved_(platform::services().bundle)
{
    QDir(dir_.path()).mkpath(QStringLiteral("info"));
    const QString program = dir_.path() + QStringLiteral("/diskutil");
    writeFile(program, script);
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setDisks({});
    platform::services().bundle = std::make_shared<FixedBundle>(saved_->resources(), dir_.path());
}

FakeDiskUtil::~FakeDiskUtil()
{
    platform::services().bundle = saved_;
}

// For "sdb1" the defaults give DeviceNode "/dev/sdb1", VolumeName "SDB1", MountPoint
// "/media/u/SDB1" and DiskUUID "sdb1-uuid". Keys in extra override these defaults.
QVariantMap FakeDiskUtil::volume(const QString &identifier, const QVariantMap &extra)
{
    QVariantMap info{
        {QStringLiteral("DeviceIdentifier"), identifier},
        {QStringLiteral("DeviceNode"), QStringLiteral("/dev/") + identifier},
        {QStringLiteral("Ejectable"), false},
        {QStringLiteral("FilesystemName"), QStringLiteral("ExFAT")},
        {QStringLiteral("VolumeName"), identifier.toUpper()},
        {QStringLiteral("MountPoint"), QStringLiteral("/media/u/") + identifier.toUpper()},
        {QStringLiteral("TotalSize"), qint64(64'000'000'000)},
        {QStringLiteral("FreeSpace"), qint64(32'000'000'000)},
        {QStringLiteral("DiskUUID"), identifier + QStringLiteral("-uuid")},
    };
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        if (it->isValid())
            info.insert(it.key(), *it);
        else
            info.remove(it.key()); // an invalid value takes the key away
    }
    return info;
}

// The disks go under AllDisksAndPartitions, the only key the listing carries.
void FakeDiskUtil::setDisks(const QVariantList &disks)
{
    writeFile(dir_.path() + QStringLiteral("/list.plist"),
              platform::PropertyList::toData(QVariantMap{{QStringLiteral("AllDisksAndPartitions"), disks}}));
}

void FakeDiskUtil::setInfo(const QString &identifier, const QVariantMap &info)
{
    writeFile(dir_.path() + QStringLiteral("/info/") + identifier + QStringLiteral(".plist"),
              platform::PropertyList::toData(info));
}

// The script hands this text to sleep, so 0.5 delays the answer by half a second.
void FakeDiskUtil::delayInfo(const QString &identifier, double seconds)
{
    writeFile(dir_.path() + QStringLiteral("/info/") + identifier + QStringLiteral(".delay"),
              QByteArray::number(seconds));
}

// All three files are rewritten, so a later call leaves nothing from an earlier one; an empty out
// or err gives an empty file that prints nothing.
void FakeDiskUtil::setAnswer(const QString &verb, int status, const QByteArray &out, const QByteArray &err)
{
    writeFile(dir_.path() + QStringLiteral("/status.") + verb, QByteArray::number(status));
    writeFile(dir_.path() + QStringLiteral("/out.") + verb, out);
    writeFile(dir_.path() + QStringLiteral("/err.") + verb, err);
}

// The script checks for this file every 0.01 seconds, after its output and before it exits.
void FakeDiskUtil::holdUntilReleased(const QString &verb)
{
    writeFile(dir_.path() + QStringLiteral("/hold.") + verb, {});
}

void FakeDiskUtil::release(const QString &verb)
{
    QFile::remove(dir_.path() + QStringLiteral("/hold.") + verb);
}

// A missing log gives an empty list. Blank lines are skipped, and the empty field after each
// line's final separator is dropped, so rename, U and X, each followed by the separator, give
// {"rename", "U", "X"}.
QList<QStringList> FakeDiskUtil::runs() const
{
    QFile file(dir_.path() + QStringLiteral("/argv.log"));
    QList<QStringList> list;
    if (!file.open(QIODevice::ReadOnly))
        return list;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        QStringList arguments = QString::fromUtf8(line).split(QChar(0x1f));
        arguments.removeLast(); // after the last separator
        list.append(arguments);
    }
    return list;
}

// value(0) gives an empty string for an empty run, so such a run matches no verb.
QList<QStringList> FakeDiskUtil::runsOf(const QString &verb) const
{
    QList<QStringList> list;
    for (const QStringList &run : runs()) {
        if (run.value(0) == verb)
            list.append(run);
    }
    return list;
}
