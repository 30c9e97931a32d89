#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <functional>

// What the update window shows once the check is over.
struct UpdateAnswer {
    enum Panel { NoNetwork, UpToDate, NewVersion, NoUpdateList };
    Panel panel = NoNetwork;
    QString version;   // the newest version's name, for a new version
    QStringList notes; // its release notes, in order
};

// The update check: fetches the remote version list named by "IniURL" and compares its
// version number with the installed one. No widgets, so it runs on a worker.
class UpdateCheck {
public:
    static constexpr int timeoutMs = 15000;
    // A version list larger than this is not one.
    static constexpr qint64 maxListBytes = 1024 * 1024;

    // The whole check; blocks for up to `timeoutMs`. Call it off the main thread.
    static UpdateAnswer getVersionChange();
    // The check against the list at `address` (empty: this build has none), asking `reachable`
    // first whether its site answers at all.
    static UpdateAnswer versionChangeAt(const QString &address, const std::function<bool()> &reachable,
                                        qint64 localVersion);

    // The remote list at `address` as a dictionary, or an invalid value when it cannot be
    // fetched or read. Only https is used, and plain http to this machine itself.
    static QVariant fetchVersionList(const QUrl &address, int timeout = timeoutMs);
    // The decision over a fetched list (invalid: it could not be had) and the installed
    // version number.
    static UpdateAnswer whatIsNewVersionDiff(const QVariant &remote, qint64 localVersion);
    // "VersionCheck" as an integer or a text holding one; 0 when it is neither.
    static qint64 versionNumber(const QVariant &value);
};
