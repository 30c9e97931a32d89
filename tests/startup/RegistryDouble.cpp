#include "RegistryDouble.h"

StartupItemsDeps RegistryDouble::deps()
{
    StartupItemsDeps deps;
    deps.clock = clock;
    deps.copyLoginItems = [this](const AutostartFolders &, std::optional<std::vector<LoginItem>> &out) {
        ++reads;
        const OSStatus status = statuses.front();
        if (statuses.size() > 1)
            statuses.pop_front();
        if (status == 0)
            out = items;
        return status;
    };
    deps.addURLAtEnd = [this](const AutostartFolders &, const QUrl &url, bool hide) {
        added.emplace_back(url, hide);
        return OSStatus(0);
    };
    deps.remove = [this](const AutostartFolders &, int64_t index) {
        removedIndexes.push_back(index);
        return OSStatus(0);
    };
    deps.removeItem = [this](const AutostartFolders &, const LoginItem &item) {
        removedItems.push_back(item);
        return removeStatus;
    };
    return deps;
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
