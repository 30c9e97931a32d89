#pragma once

#include "platform/Fd.h"
#include "platform/MountTable.h"

#include <QObject>
#include <QString>

#include <map>
#include <memory>

class QSocketNotifier;

// Turns changes of the mount table into "onVolumeMount" and "onVolumeUnmount", each with the
// mount point. The kernel marks the mountinfo file when a mount comes or goes; nothing is
// polled while the table stays as it is.
class MountWatcher : public QObject {
    Q_OBJECT
public:
    // Watches `mountInfoPath` for changes; the mounts themselves come from `mounts`.
    MountWatcher(std::shared_ptr<platform::MountTable> mounts, const QString &mountInfoPath, QObject *parent = nullptr);
    ~MountWatcher() override;

    // Compares the mount table with the one seen last and posts what changed.
    void mountTableChanged();

signals:
    void onVolumeMount(const QString &mountPoint);
    void onVolumeUnmount(const QString &mountPoint);

private:
    std::map<int, std::string> read() const;

    std::shared_ptr<platform::MountTable> table_;
    platform::Fd fd_;
    QSocketNotifier *notifier_ = nullptr;
    std::map<int, std::string> mounts_; // mount id -> where
};
