/*
 * Reads the user's dictionary file and sets an unreadable one aside. setValue reads first, inserts
 * the key and writes the whole dictionary back. It refuses to write when a bad file could not be
 * moved, so that file is never overwritten.
 */
#include "platform/UserPropertyList.h"

#include "platform/Log.h"
#include "platform/PropertyList.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace platform {

namespace {

// "<path>.bad-<date>", with a number added when a file of that name is already there.
QString asideName(const QString &path)
{
    const QString base = path + ".bad-" + QDateTime::currentDateTimeUtc().toString("yyyyMMdd-HHmmss");
    QString name = base;
    // Tries base, then base-2, base-3 and so on until a name is free; a dangling link also counts
    // as taken.
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = base + '-' + QString::number(n);
    return name;
}

} // namespace

QVariantMap UserPropertyList::read(State *state) const
{
    const auto done = [state](State value, QVariantMap map = {}) {
        if (state)
            *state = value;
        return map;
    };
    const QFileInfo info(path_);
    // A dangling link is not treated as absent: it is read and, when that fails, set aside like
    // any bad file.
    if (!info.exists() && !info.isSymLink())
        return done(State::Read);
    QString why;
    const QVariant root = PropertyList::read(path_, &why);
    if (root.typeId() == QMetaType::QVariantMap)
        return done(State::Read, root.toMap());
    // A valid root of another type gets this reason in place of what the reader reported.
    if (root.isValid())
        why = QStringLiteral("its root is not a dictionary");
    const QString aside = asideName(path_);
    if (!QFile::rename(path_, aside)) {
        log(QStringLiteral("Cannot read %1 (%2) and cannot set it aside; it is left as it is").arg(path_, why));
        return done(State::Stuck);
    }
    log(QStringLiteral("Cannot read %1 (%2); set aside as %3, defaults used").arg(path_, why, aside));
    return done(State::SetAside);
}

bool UserPropertyList::setValue(const QString &key, const QVariant &value) const
{
    State state = State::Read;
    QVariantMap map = read(&state);
    if (state == State::Stuck)
        return false;
    map.insert(key, value);
    return PropertyList::write(path_, map);
}

} // namespace platform
