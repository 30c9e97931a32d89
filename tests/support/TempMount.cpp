/*
 * Mounts for single tests. Each TempMount records whether mount() succeeded, and why not, and
 * detaches the mount in its destructor. ext4() sizes an image, runs mkfs.ext4, attaches the image
 * to a free loop device and mounts that device; any failing step returns an unmounted TempMount
 * carrying the reason. WalkHazards stacks a tmpfs and a bind mount and can install a mount table
 * that names the tmpfs a pseudo file system.
 */
#include "support/TempMount.h"

#include "platform/Services.h"
#include "support/FakeFolders.h"

#include <QProcess>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

TempMount TempMount::tmpfs(const std::string &where)
{
    return TempMount(where, "pumicor-test", "tmpfs", 0);
}

TempMount TempMount::bind(const std::string &source, const std::string &where)
{
    return TempMount(where, source.c_str(), nullptr, MS_BIND);
}

TempMount TempMount::ext4(const std::string &image, const std::string &where, int megabytes, const QStringList &options)
{
    TempMount refused;
    const auto refuse = [&refused, &where](const std::string &why) {
        refused.refusal_ = "no ext4 loop volume on " + where + ": " + why;
        return std::move(refused);
    };
    const int file = ::open(image.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    // The image is sized in mebibytes: 16 gives 16 << 20 = 16777216 bytes.
    if (file < 0 || ftruncate(file, off_t(megabytes) << 20) != 0) {
        const std::string why = std::strerror(errno);
        if (file >= 0)
            ::close(file);
        return refuse(why);
    }
    QProcess mkfs;
    mkfs.start("mkfs.ext4", QStringList{"-q", "-F"} + options + QStringList{"--", QString::fromStdString(image)});
    if (!mkfs.waitForFinished(60000) || mkfs.exitStatus() != QProcess::NormalExit || mkfs.exitCode() != 0) {
        ::close(file);
        return refuse("mkfs.ext4 failed or is missing");
    }
    const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    const int number = control >= 0 ? ioctl(control, LOOP_CTL_GET_FREE) : -1;
    if (control >= 0)
        ::close(control);
    if (number < 0) {
        ::close(file);
        return refuse(std::string("no free loop device: ") + std::strerror(errno));
    }
    const std::string device = "/dev/loop" + std::to_string(number);
    const int loop = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
    loop_config config{};
    config.fd = static_cast<uint32_t>(file);
    config.info.lo_flags = LO_FLAGS_AUTOCLEAR; // the device lets go of the image at the unmount
    const bool attached = loop >= 0 && ioctl(loop, LOOP_CONFIGURE, &config) == 0;
    const std::string why = std::strerror(errno);
    ::close(file);
    if (!attached) {
        if (loop >= 0)
            ::close(loop);
        return refuse("cannot attach " + device + ": " + why);
    }
    TempMount mounted(where, device.c_str(), "ext4", 0);
    ::close(loop);
    return mounted;
}

TempMount::TempMount(const std::string &where, const char *source, const char *type, unsigned long flags)
    : where_(where)
{
    mounted_ = ::mount(source, where.c_str(), type, flags, nullptr) == 0;
    if (!mounted_)
        refusal_ = "cannot mount on " + where + ": " + std::strerror(errno);
}

TempMount::TempMount(TempMount &&other) noexcept
    : where_(std::move(other.where_)), mounted_(other.mounted_), refusal_(std::move(other.refusal_))
{
    // The moved-from object no longer unmounts, so exactly one destructor detaches the mount.
    other.mounted_ = false;
}

TempMount::~TempMount()
{
    if (mounted_)
        ::umount2(where_.c_str(), MNT_DETACH);
}

WalkHazards::WalkHazards(const std::string &pseudo, const std::string &source, const std::string &again, size_t bytes)
    : pseudoPath_(pseudo),
      pseudo_(TempMount::tmpfs(pseudo)),
      bind_(pseudo_.mounted() ? TempMount::bind(source, again) : TempMount())
{
    if (!pseudo_.mounted())
        return;
    const int fd = ::open((pseudo + "/status").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) {
        // The file gets its size without any data written to it.
        if (ftruncate(fd, static_cast<off_t>(bytes)) != 0)
            std::perror("ftruncate");
        ::close(fd);
    }
}

void WalkHazards::declarePseudo() const
{
    auto mounts = std::make_shared<FakeMountTable>();
    // The table holds only this pseudo mount, with no volumes, and replaces whatever table the
    // services had, including FakeFolders' table.
    mounts->addPseudo(pseudoPath_);
    platform::services().mounts = mounts;
}
