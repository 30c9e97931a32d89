#include "startup/LoginItemRegistry.h"

#include "platform/Log.h"

#include <QThread>

namespace {

constexpr OSStatus timedOut = -1712;

LoginItemRegistry::Backend realBackend()
{
    LoginItemRegistry::Backend backend;
    backend.sleepOneSecond = [] { QThread::sleep(1); };
    return backend;
}

// The first item of a fresh listing with that URL; nullopt without a listing or a match.
std::optional<std::pair<int32_t, LoginItem>> firstWithURL(const QUrl &url)
{
    const std::optional<std::vector<LoginItem>> items = LoginItemRegistry::allLoginItems();
    if (!items)
        return std::nullopt;
    for (size_t i = 0; i < items->size(); ++i)
        if ((*items)[i].URL == url)
            return std::make_pair(int32_t(i), (*items)[i]);
    return std::nullopt;
}

bool succeeded(OSStatus status, const char *what)
{
    if (status != 0)
        platform::log(QString("Couldn't %1 login item error %2").arg(QLatin1String(what)).arg(status));
    return status == 0;
}

} // namespace

LoginItemRegistry::Backend &LoginItemRegistry::backend()
{
    static Backend instance = realBackend();
    return instance;
}

void LoginItemRegistry::resetBackend()
{
    backend() = realBackend();
}

std::optional<std::vector<LoginItem>> LoginItemRegistry::allLoginItems()
{
    std::optional<std::vector<LoginItem>> items;
    OSStatus status = backend().copyLoginItems(items);
    for (int retries = 0; status == timedOut; ++retries) {
        platform::log(QString("Get login items error %1 occur.").arg(status));
        if (retries == maxRetries) {
            platform::log(QString("Get login items error %1 and timeout.").arg(status));
            return std::nullopt;
        }
        backend().sleepOneSecond();
        items.reset();
        status = backend().copyLoginItems(items);
    }
    if (status != 0) {
        platform::log(QString("Couldn't list login items error %1").arg(status));
        return std::nullopt;
    }
    return items;
}

bool LoginItemRegistry::addLoginItemWithURL(const QUrl &url, bool hideIt)
{
    return succeeded(backend().addURLAtEnd(url, hideIt), "add");
}

bool LoginItemRegistry::removeLoginItemAtIndex(int32_t index)
{
    return succeeded(backend().remove(index), "remove");
}

int32_t LoginItemRegistry::indexForLoginItemWithURL(const QUrl &url)
{
    const auto found = firstWithURL(url);
    return found ? found->first : -1;
}

int32_t LoginItemRegistry::indexForLoginItemWithPath(const std::string &path)
{
    return indexForLoginItemWithURL(autostartFileUrl(path));
}

bool LoginItemRegistry::removeLoginItemWithPath(const std::string &path)
{
    const auto found = firstWithURL(autostartFileUrl(path));
    return found && succeeded(backend().removeItem(found->second), "remove");
}
