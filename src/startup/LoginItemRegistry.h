#pragma once

#include "startup/StartupItemsDeps.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The login items as the Startup Items page sees them: listed, appended, found and removed,
// with failures turned into log lines and a read that times out waited for. No state of its
// own beyond its dependencies; every operation may run on any thread.
class LoginItemRegistry {
public:
    explicit LoginItemRegistry(StartupItemsDeps deps);

    // Reads retried after a time-out before giving up.
    static constexpr int maxRetries = 60;
    static constexpr int retryMilliseconds = 1000;

    // A read ends, with nothing, once `stop` is set while it waits to retry.
    std::optional<std::vector<LoginItem>> allLoginItems(const std::atomic<bool> &stop = neverStopped()) const;
    // What failed and where; a refusal is told apart by its error.
    platform::PathError addLoginItemWithURL(const QUrl &url, bool hideIt) const;
    platform::PathError removeLoginItemAtIndex(int32_t index) const;
    // The position of the first login item with that URL in a fresh listing, else -1.
    int32_t indexForLoginItemWithURL(const QUrl &url) const;
    int32_t indexForLoginItemWithPath(const std::string &path) const;
    // Switches off the first login item with that path, as one listing showed it (its own
    // entry deleted, a system item hidden by the user's entry): a list changed meanwhile
    // never makes it remove another item.
    platform::PathError removeLoginItemWithPath(const std::string &path) const;

    const StartupItemsDeps &deps() const { return deps_; }

private:
    static const std::atomic<bool> &neverStopped();
    std::optional<std::pair<int32_t, LoginItem>> firstWithURL(const QUrl &url) const;

    StartupItemsDeps deps_;
};
