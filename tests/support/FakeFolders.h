#pragma once

#include "platform/MountTable.h"
#include "platform/StandardFolders.h"

#include <memory>

class TempTree;

// A mount table the test fills by hand.
class FakeMountTable : public platform::MountTable {
public:
    struct Volume {
        Mount mount;
        Space space;
        Disk disk;
    };
    std::vector<Volume> volumes;
    std::vector<Mount> pseudo;

    // Adds a volume of 1 GB with 0.5 GB free.
    void add(const std::string &root, const std::string &fsType = "ext4", Disk disk = {});
    // Adds a pseudo file system (proc by default) on the device of an existing folder.
    void addPseudo(const std::string &root, const std::string &fsType = "proc");

    std::vector<Mount> mounts() const override;
    bool space(const std::string &root, Space &space) const override;
    Disk disk(unsigned major, unsigned minor) const override;
    std::vector<Mount> pseudoMounts() const override { return pseudo; }
};

// Standard folders of user "u" (uid 1000) that all lie inside `tree`: the home is
// <tree>/home/u, the system root <tree>/system; one volume, "/".
// Installs them and the mount table into the services (a ServicesScope puts the real ones back).
struct FakeFolders {
    explicit FakeFolders(const TempTree &tree);

    platform::StandardFolders::Roots roots;
    std::shared_ptr<FakeMountTable> mounts;

    // Installs `roots` again after the test changed them.
    void apply();
};
