/*
 * Builds dependencies whose lambdas capture the double by `this` and record every call in its
 * public fields; `removeItem` answers `removeError`. `listPaths` replaces the items with file URLs
 * and entry file names.
 */
#include "RegistryDouble.h"

StartupItemsDeps RegistryDouble::deps()
{
    StartupItemsDeps deps;
    deps.clock = clock;
    deps.copyLoginItems = [this](const AutostartFolders &, std::optional<std::vector<LoginItem>> &out) {
        ++reads;
        // `errors` must hold at least one value, since its front is read on every call.
        const int error = errors.front();
        if (errors.size() > 1)
            errors.pop_front();
        // On an error the output is left untouched.
        if (error == 0)
            out = items;
        return platform::PathError{error, {}};
    };
    deps.addURLAtEnd = [this](const AutostartFolders &, const QUrl &url, bool hide) {
        added.emplace_back(url, hide);
        return platform::PathError{};
    };
    deps.remove = [this](const AutostartFolders &, int64_t index) {
        removedIndexes.push_back(index);
        return platform::PathError{};
    };
    deps.removeItem = [this](const AutostartFolders &, const LoginItem &item) {
        removedItems.push_back(item);
        return removeError;
    };
    return deps;
}

void RegistryDouble::listPaths(const std::vector<std::string> &paths)
{
    items.clear();
    for (const std::string &path : paths) {
        LoginItem item;
        item.url = autostartFileUrl(path);
        // The file name is the last path part plus .desktop, so /opt/b gives b.desktop. A path
        // with no slash gives npos + 1 == 0 and keeps the whole path.
        item.fileName = path.substr(path.rfind('/') + 1) + ".desktop";
        items.push_back(item);
    }
}
