/*
 * Wraps the login-item store functions held in StartupItemsDeps. allLoginItems reads the list and
 * retries a read that timed out, sleeping between tries. Adds and removes go straight to the
 * store, and any error is logged through logged. Lookups by URL or path take a fresh listing each
 * time through firstWithURL, so an index is only as current as that listing.
 */
#include "startup/LoginItemRegistry.h"

#include "platform/DisplayPath.h"
#include "platform/Log.h"

#include <cerrno>

namespace {

// "<errno>: <errno text>", then the path where there is one.
QString described(const platform::PathError &error)
{
    // %1 gets the errno number and %2 its text; the display form of the path follows only when one
    // is set.
    QString text = QStringLiteral("%1: %2").arg(error.error).arg(platform::errnoText(error.error));
    if (!error.path.empty())
        text += ' ' + platform::displayPath(error.path);
    return text;
}

// Logs only when the error is set, by its bool conversion, and returns it unchanged so callers can
// return it as their result.
platform::PathError logged(platform::PathError error, const char *what)
{
    if (error)
        platform::log(QString("Couldn't %1 login item error %2").arg(QLatin1String(what), described(error)));
    return error;
}

} // namespace

LoginItemRegistry::LoginItemRegistry(StartupItemsDeps deps) : deps_(std::move(deps)) {}

// The default stop flag for allLoginItems is never set. A function-local static gives one instance
// that outlives every call.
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
    // A linear search, so the first of several items sharing a URL wins.
    for (size_t i = 0; i < items->size(); ++i)
        if ((*items)[i].url == url)
            return std::make_pair(int32_t(i), (*items)[i]);
    return std::nullopt;
}

std::optional<std::vector<LoginItem>> LoginItemRegistry::allLoginItems(const std::atomic<bool> &stop) const
{
    std::optional<std::vector<LoginItem>> items;
    platform::PathError error = deps_.copyLoginItems(deps_.folders, items);
    // Only ETIMEDOUT is retried. With maxRetries 60 the loop makes at most 61 reads and 60 sleeps
    // of 1000 ms before giving up at retries == 60.
    for (int retries = 0; error.error == ETIMEDOUT; ++retries) {
        platform::log(QString("Get login items error %1 occur.").arg(error.error));
        if (retries == maxRetries) {
            platform::log(QString("Get login items error %1 and timeout.").arg(error.error));
            return std::nullopt;
        }
        // The sleep is handed the stop flag, and the flag is checked afterwards, so a stop ends
        // the read with nullopt instead of another attempt.
        deps_.clock->sleep(retryMilliseconds, stop);
        if (stop.load())
            return std::nullopt;
        // Each attempt starts from an empty optional, so nothing from the timed-out read is kept.
        items.reset();
        error = deps_.copyLoginItems(deps_.folders, items);
    }
    // Any error other than a time-out is logged once and yields nothing. On success the read
    // returns whatever the store put in items.
    if (error) {
        platform::log(QString("Couldn't list login items error %1").arg(described(error)));
        return std::nullopt;
    }
    return items;
}

platform::PathError LoginItemRegistry::addLoginItemWithURL(const QUrl &url, bool hideIt) const
{
    return logged(deps_.addURLAtEnd(deps_.folders, url, hideIt), "add");
}

platform::PathError LoginItemRegistry::removeLoginItemAtIndex(int32_t index) const
{
    return logged(deps_.remove(deps_.folders, index), "remove");
}

int32_t LoginItemRegistry::indexForLoginItemWithURL(const QUrl &url) const
{
    const auto found = firstWithURL(url);
    // -1 covers both a failed listing and a listing with no match.
    return found ? found->first : -1;
}

int32_t LoginItemRegistry::indexForLoginItemWithPath(const std::string &path) const
{
    return indexForLoginItemWithURL(autostartFileUrl(path));
}

platform::PathError LoginItemRegistry::removeLoginItemWithPath(const std::string &path) const
{
    const auto found = firstWithURL(autostartFileUrl(path));
    // With no match ENOENT is returned with the given path, unlogged, since it bypasses logged.
    if (!found)
        return {ENOENT, path};
    return logged(deps_.removeItem(deps_.folders, found->second), "remove");
}
