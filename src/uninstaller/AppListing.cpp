#include "uninstaller/AppListing.h"

#include "platform/Catalog.h"
#include "platform/ItemRemover.h"
#include "platform/Services.h"
#include "uninstaller/RelatedAppFilesScanner.h"

#include <algorithm>

namespace {

enum class Verdict { Skip, Enter, Take };
using Classify = std::function<Verdict(const std::string &path, const platform::Catalog::Entry &followed)>;

std::string extensionOf(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1)
        return {};
    return path.substr(dot + 1);
}

bool endsWith(const std::string &text, const std::string &suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// One folder of the walk: its entries, read whole, and the next one to look at.
struct Level {
    std::string path;
    std::vector<std::string> names;
    size_t next = 0;
    std::shared_ptr<const platform::RemovalRoot> root; // opened when the first item is found here
};

bool readLevel(platform::Catalog &catalog, const std::string &path, platform::IdentitySet &seen, Level &level)
{
    auto folder = catalog.open(path, true);
    if (!folder || !seen.insert({folder->device(), folder->inode()}).second)
        return false;
    level.path = path;
    std::vector<platform::Catalog::Entry> batch;
    while (folder->read(batch, 64) > 0) {
        for (platform::Catalog::Entry &entry : batch)
            level.names.push_back(std::move(entry.name));
        batch.clear();
    }
    return true;
}

// Depth first with a stack of its own, so that no depth of folders can exhaust the call stack.
void walk(const std::string &top, const Classify &classify, const AppListing::Found &found,
          const std::atomic<bool> *stop)
{
    platform::Catalog &catalog = *platform::services().catalog;
    platform::IdentitySet seen;
    std::vector<Level> stack(1);
    if (!readLevel(catalog, top, seen, stack.back()))
        return;
    while (!stack.empty()) {
        if (stop && stop->load())
            return;
        Level &level = stack.back();
        if (level.next == level.names.size()) {
            stack.pop_back();
            continue;
        }
        const std::string path = platform::joinPath(level.path, level.names[level.next++]);
        platform::Catalog::Entry entry;
        if (!catalog.stat(path, entry, true))
            continue;
        switch (classify(path, entry)) {
        case Verdict::Skip:
            break;
        case Verdict::Take:
            if (!level.root)
                if (auto root = platform::RemovalRoot::open(level.path))
                    level.root = std::make_shared<const platform::RemovalRoot>(std::move(*root));
            if (level.root)
                found(RelatedAppFilesScanner::constructItem(path, level.root));
            break;
        case Verdict::Enter: {
            Level child;
            if (readLevel(catalog, path, seen, child))
                stack.push_back(std::move(child));
            break;
        }
        }
    }
}

} // namespace

bool AppListing::isPackageManaged(const std::string &folder)
{
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    static const char *const managed[] = {"/usr/share/applications", "/flatpak/exports/share/applications",
                                          "/snapd/desktop/applications"};
    return std::any_of(std::begin(managed), std::end(managed), [&](const char *suffix) { return endsWith(path, suffix); });
}

void AppListing::applicationsInPath(const std::string &folder, const Found &found, const std::atomic<bool> *stop)
{
    const bool managed = isPackageManaged(folder);
    const auto classify = [managed](const std::string &path, const platform::Catalog::Entry &entry) {
        if (entry.isDirectory())
            return extensionOf(path) == "app" ? Verdict::Take : Verdict::Enter;
        if (entry.isRegular() && !managed && endsWith(path, ".desktop") && BundleInfo::isApplicationEntry(path))
            return Verdict::Take;
        return Verdict::Skip;
    };
    walk(folder, classify, [&found](AppItem item) {
        if (!item->isSystemApp)
            found(std::move(item));
    }, stop);
}

void AppListing::widgetsInPath(const std::string &folder, const Found &found, const std::atomic<bool> *stop)
{
    const auto classify = [](const std::string &path, const platform::Catalog::Entry &entry) {
        if (extensionOf(path) == "wdgt")
            return Verdict::Take;
        return entry.isDirectory() ? Verdict::Enter : Verdict::Skip;
    };
    walk(folder, classify, found, stop);
}

void AppListing::pluginsInPath(const std::string &folder, const Found &found, const std::atomic<bool> *stop)
{
    static const char *const extensions[] = {"app", "plugin", "webplugin", "component", "mdimporter",
                                             "qlgenerator", "dictionary", "safariextz"};
    const auto classify = [](const std::string &path, const platform::Catalog::Entry &entry) {
        const std::string extension = extensionOf(path);
        if (std::find(std::begin(extensions), std::end(extensions), extension) != std::end(extensions))
            return Verdict::Take;
        return entry.isDirectory() ? Verdict::Enter : Verdict::Skip;
    };
    walk(folder, classify, found, stop);
}
