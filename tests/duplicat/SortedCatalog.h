#pragma once

#include "platform/Catalog.h"
#include "platform/Services.h"

#include <functional>

// The real catalog with every folder's entries in name order, so that list order (which
// decides the order inside a group) is the same on every file system. `onOpen` sees the path
// of every folder opened by path and the name of every sub-folder opened.
class SortedCatalog : public platform::Catalog {
public:
    std::unique_ptr<Folder> open(const std::string &path, bool followLink) override;
    bool stat(const std::string &path, Entry &entry, bool followLink) override;
    std::string readLink(const std::string &path) override { return real_.readLink(path); }

    std::function<void(const std::string &)> onOpen;

private:
    platform::LinuxCatalog real_;
};

struct SortedCatalogScope {
    SortedCatalogScope() { platform::services().catalog = catalog; }
    ~SortedCatalogScope() { platform::services().catalog = std::make_shared<platform::LinuxCatalog>(); }
    std::shared_ptr<SortedCatalog> catalog = std::make_shared<SortedCatalog>();
};
