#pragma once

#include "startup/AutostartEntries.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The login items as the Startup Items page sees them: listed, appended, found and removed,
// with failures turned into log lines and a read that times out waited for. No state of its
// own; every operation may run on any thread.
class LoginItemRegistry {
public:
    LoginItemRegistry() = delete;

    // What the registry calls; tests replace members (before any worker starts).
    struct Backend {
        std::function<OSStatus(std::optional<std::vector<LoginItem>> &)> copyLoginItems = copyAutostartItems;
        std::function<OSStatus(const QUrl &, bool)> addURLAtEnd = addAutostartUrlAtEnd;
        std::function<OSStatus(int64_t)> remove = removeAutostartItemAt;
        std::function<OSStatus(const LoginItem &)> removeItem = removeAutostartItem;
        std::function<void()> sleepOneSecond;
    };
    static Backend &backend();
    static void resetBackend();

    // Reads retried after a time-out before giving up.
    static constexpr int maxRetries = 60;

    static std::optional<std::vector<LoginItem>> allLoginItems();
    static bool addLoginItemWithURL(const QUrl &url, bool hideIt);
    static bool removeLoginItemAtIndex(int32_t index);
    // The position of the first login item with that URL in a fresh listing, else -1.
    static int32_t indexForLoginItemWithURL(const QUrl &url);
    static int32_t indexForLoginItemWithPath(const std::string &path);
    // Switches off the first login item with that path, as one listing showed it (its own
    // entry deleted, a system item hidden by the user's entry): a list changed meanwhile
    // never makes it remove another item.
    static bool removeLoginItemWithPath(const std::string &path);
};
