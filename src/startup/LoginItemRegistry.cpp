#include "startup/LoginItemRegistry.h"

#include "platform/Log.h"

namespace {

constexpr OSStatus timedOut = -1712;
constexpr OSStatus errAENoSuchObject = -1728;

bool succeeded(OSStatus status, const char *what)
{
    if (status != 0)
        platform::log(QString("Couldn't %1 login item error %2").arg(QLatin1String(what)).arg(status));
    return status == 0;
}

} // namespace

LoginItemRegistry::LoginItemRegistry(StartupItemsDeps deps) : deps_(std::move(deps)) {}

const std::atomic<bool> &LoginItemRegistry::neverStopped()
{
    static const std::atomic<bool> never{false};
    return never;
}

// The first item of a fresh listing with that URL; nullopt without a listing or a match.
std::optional<std::pair<int32_t, LoginItem>> LoginItemRegistry::firstWithURL(const QUrl &url) const
{
    const std::optional<std::vector<LoginItem>> items = allLoginItems();
    if (!items)
        return std::nullopt;
    for (size_t i = 0; i < items->size(); ++i)
        if ((*items)[i].URL == url)
            return std::make_pair(int32_t(i), (*items)[i]);
    return std::nullopt;
}

std::optional<std::vector<LoginItem>> LoginItemRegistry::allLoginItems(const std::atomic<bool> &stop) const
{
    std::optional<std::vector<LoginItem>> items;
    OSStatus status = deps_.copyLoginItems(deps_.folders, items);
    for (int retries = 0; status == timedOut; ++retries) {
        platform::log(QString("Get login items error %1 occur.").arg(status));
        if (retries == maxRetries) {
            platform::log(QString("Get login items error %1 and timeout.").arg(status));
            return std::nullopt;
        }
        deps_.clock->sleep(retryMilliseconds, stop);
        if (stop.load())
            return std::nullopt;
        items.reset();
        status = deps_.copyLoginItems(deps_.folders, items);
    }
    if (status != 0) {
        platform::log(QString("Couldn't list login items error %1").arg(status));
        return std::nullopt;
    }
    return items;
}

bool LoginItemRegistry::addLoginItemWithURL(const QUrl &url, bool hideIt, OSStatus *status) const
{
    const OSStatus answer = deps_.addURLAtEnd(deps_.folders, url, hideIt);
    if (status)
        *status = answer;
    return succeeded(answer, "add");
}

bool LoginItemRegistry::removeLoginItemAtIndex(int32_t index) const
{
    return succeeded(deps_.remove(deps_.folders, index), "remove");
}

int32_t LoginItemRegistry::indexForLoginItemWithURL(const QUrl &url) const
{
    const auto found = firstWithURL(url);
    return found ? found->first : -1;
}

int32_t LoginItemRegistry::indexForLoginItemWithPath(const std::string &path) const
{
    return indexForLoginItemWithURL(autostartFileUrl(path));
}

bool LoginItemRegistry::removeLoginItemWithPath(const std::string &path, OSStatus *status) const
{
    const auto found = firstWithURL(autostartFileUrl(path));
    const OSStatus answer = found ? deps_.removeItem(deps_.folders, found->second) : errAENoSuchObject;
    if (status)
        *status = answer;
    return found && succeeded(answer, "remove");
}
