#pragma once

#include "startup/LoginItemRegistry.h"

#include <deque>

// Puts a scripted backend in the registry for one test: each read answers the next status
// of `statuses` (the last one again when they run out) with `items`, and every call is
// counted; the real backend comes back at the end.
class RegistryDouble {
public:
    RegistryDouble();
    ~RegistryDouble();

    // Items of these paths, in this order.
    void listPaths(const std::vector<std::string> &paths);

    std::deque<OSStatus> statuses{0};
    std::vector<LoginItem> items;
    int reads = 0;
    int sleeps = 0;
    std::vector<std::pair<QUrl, bool>> added;
    std::vector<int64_t> removedIndexes;
    std::vector<LoginItem> removedItems;
    // What removing an item answers.
    OSStatus removeStatus = 0;
};
