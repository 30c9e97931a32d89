/*
 * Keeps the last mount table as a map from mount id to root. Each time the notifier fires on the
 * open mountinfo file it reads the table again and diffs the maps: ids gone emit onVolumeUnmount,
 * new ids emit onVolumeMount, both with the root's display path.
 */
#include "disks/MountWatcher.h"

#include "platform/DisplayPath.h"
#include "platform/MountTable.h"

#include <QFile>
#include <QSocketNotifier>

#include <fcntl.h>

// Members initialise in declaration order, so table_ is set before mounts_ reads from it; if the
// file cannot be opened the first snapshot is still taken, but no notifier is made.
MountWatcher::MountWatcher(std::shared_ptr<platform::MountTable> mounts, const QString &mountInfoPath, QObject *parent)
    : QObject(parent),
      table_(std::move(mounts)),
      fd_(::open(QFile::encodeName(mountInfoPath).constData(), O_RDONLY | O_CLOEXEC)),
      mounts_(read())
{
    if (!fd_.ok())
        return;
    // A change shows as an exceptional condition (POLLPRI) on the open file.
    notifier_ = new QSocketNotifier(fd_.get(), QSocketNotifier::Exception, this);
    connect(notifier_, &QSocketNotifier::activated, this, &MountWatcher::mountTableChanged);
}

MountWatcher::~MountWatcher()
{
    delete notifier_; // before the descriptor it watches closes
}

std::map<int, std::string> MountWatcher::read() const
{
    std::map<int, std::string> mounts;
    for (const platform::MountTable::Mount &mount : table_->mounts())
        mounts.emplace(mount.id, mount.root);
    return mounts;
}

void MountWatcher::mountTableChanged()
{
    std::map<int, std::string> now = read();
    for (const auto &[id, root] : mounts_) {
        if (!now.count(id))
            emit onVolumeUnmount(platform::displayPath(root));
    }
    for (const auto &[id, root] : now) {
        if (!mounts_.count(id))
            emit onVolumeMount(platform::displayPath(root));
    }
    mounts_ = std::move(now);
}
