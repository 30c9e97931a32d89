#include "RegistryDouble.h"

RegistryDouble::RegistryDouble()
{
    LoginItemRegistry::Backend &backend = LoginItemRegistry::backend();
    backend.copyLoginItems = [this](std::optional<std::vector<LoginItem>> &out) {
        ++reads;
        const OSStatus status = statuses.front();
        if (statuses.size() > 1)
            statuses.pop_front();
        if (status == 0)
            out = items;
        return status;
    };
    backend.addURLAtEnd = [this](const QUrl &url, bool hide) {
        added.emplace_back(url, hide);
        return OSStatus(0);
    };
    backend.remove = [this](int64_t index) {
        removedIndexes.push_back(index);
        return OSStatus(0);
    };
    backend.removeItem = [this](const LoginItem &item) {
        removedItems.push_back(item);
        return removeStatus;
    };
    backend.sleepOneSecond = [this] { ++sleeps; };
}

RegistryDouble::~RegistryDouble()
{
    LoginItemRegistry::resetBackend();
}

void RegistryDouble::listPaths(const std::vector<std::string> &paths)
{
    items.clear();
    for (const std::string &path : paths) {
        LoginItem item;
        item.URL = autostartFileUrl(path);
        item.fileName = path.substr(path.rfind('/') + 1) + ".desktop";
        items.push_back(item);
    }
}
