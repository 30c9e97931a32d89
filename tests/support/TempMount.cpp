#include "support/TempMount.h"

#include "platform/Services.h"
#include "support/FakeFolders.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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
    other.mounted_ = false;
}

TempMount::~TempMount()
{
    if (mounted_)
        ::umount2(where_.c_str(), MNT_DETACH);
}

WalkHazards::WalkHazards(const std::string &pseudo, const std::string &source, const std::string &again, size_t bytes)
    : pseudoPath_(pseudo), pseudo_(TempMount::tmpfs(pseudo)), bind_(pseudo_.mounted() ? TempMount::bind(source, again) : TempMount())
{
    if (!pseudo_.mounted())
        return;
    const int fd = ::open((pseudo + "/status").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) {
        if (ftruncate(fd, static_cast<off_t>(bytes)) != 0)
            std::perror("ftruncate");
        ::close(fd);
    }
}

void WalkHazards::declarePseudo() const
{
    auto mounts = std::make_shared<FakeMountTable>();
    mounts->addPseudo(pseudoPath_);
    platform::services().mounts = mounts;
}
