/*
 * Tests PackageDatabase, read from a root holding dpkg's status file and per-package .list files
 * under var/lib/dpkg. read() gathers the installed packages, each with its version, size,
 * programs, icons and whether it is a system package, and ownerOf maps a canonical path to the
 * package that lists it, with list paths resolved through links inside the tree. stillInstalled
 * checks names against the status file as it now stands. shared() hands out one reading until
 * dpkg's files change, and a root with no database gives an empty one.
 */
#include "platform/PackageDatabase.h"

#include "platform/Catalog.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <cstdio>

using platform::PackageDatabase;

namespace {

// Builds one status paragraph from the name, status, an optional Priority, Version 1.0-1 and any
// extra fields, ending in a blank line that separates it from the next paragraph.
std::string paragraph(const std::string &name, const std::string &status, const std::string &extra = {})
{
    return "Package: " + name + "\nStatus: " + status + "\nPriority: optional\nVersion: 1.0-1\n" + extra + "\n";
}

} // namespace

TEST(PackageDatabase, OwnersByCanonicalPathAndWhichPackagesAreTheSystems)
{
    TempTree tree;
    // A merged /usr: /bin is a link to usr/bin, and a package lists its program under /bin.
    tree.folder("usr/bin");
    // A relative link, so bin resolves to usr/bin inside the tree and not on the host.
    tree.link("bin", "usr/bin");
    tree.file("usr/bin/hello");
    tree.file("usr/share/applications/hello.desktop");
    tree.file("opt/usr/share/applications/hello.desktop");
    // gone's status is deinstall with its config files left, so its list later gives no owner.
    // libc6's extra adds a second Priority line, required, after the optional one.
    tree.file("var/lib/dpkg/status", paragraph("hello", "install ok installed", "Installed-Size: 120\n")
                                         + paragraph("libc6", "install ok installed", "Priority: required\n")
                                         + paragraph("coreutils", "install ok installed", "Essential: yes\n")
                                         + paragraph("gone", "deinstall ok config-files"));
    // From this list the test expects programs {hello}, from /bin/hello, and icons {hello,
    // hello-big}, the icon file names without .png or .xpm, while the folder entries /. and /bin
    // add nothing.
    tree.file("var/lib/dpkg/info/hello.list",
              "/.\n/bin\n/bin/hello\n/usr/share/applications/hello.desktop\n/usr/share/icons/hicolor/48x48\n"
              "/usr/share/icons/hicolor/48x48/apps/hello.png\n/usr/share/pixmaps/hello-big.xpm\n");
    // The list name carries an architecture suffix, libc6:amd64, while the status names the
    // package plain libc6.
    tree.file("var/lib/dpkg/info/libc6:amd64.list", "/usr/lib/libc.so.6\n");
    tree.file("var/lib/dpkg/info/gone.list", "/usr/bin/gone\n");
    tree.file("usr/bin/gone");

    platform::LinuxCatalog catalog;
    const PackageDatabase packages = PackageDatabase::read(tree.root(), catalog);
    // Queries must be canonical paths, so the root is canonicalised too, in case the temporary
    // folder itself sits behind a link.
    const std::string root = platform::canonicalPath(tree.root());
    EXPECT_EQ(packages.ownerOf(root + "/usr/bin/hello"), "hello");
    EXPECT_EQ(packages.ownerOf(root + "/usr/share/applications/hello.desktop"), "hello");
    EXPECT_EQ(packages.ownerOf(platform::canonicalPath(tree.path("bin/hello"))), "hello");
    // Never by a path suffix, never a package that is not installed.
    EXPECT_EQ(packages.ownerOf(root + "/opt/usr/share/applications/hello.desktop"), "");
    EXPECT_EQ(packages.ownerOf(root + "/usr/bin/gone"), "");
    EXPECT_EQ(packages.package("gone"), nullptr);

    ASSERT_NE(packages.package("hello"), nullptr);
    EXPECT_EQ(packages.package("hello")->version, "1.0-1");
    EXPECT_FALSE(packages.package("hello")->system);
    // Installed-Size 120 is read as KiB: 120 * 1024 = 122880 bytes.
    EXPECT_EQ(packages.package("hello")->installedBytes, 120u * 1024);
    EXPECT_EQ(packages.package("hello")->programs, std::vector<std::string>{"hello"});
    EXPECT_EQ(packages.package("hello")->icons, (std::vector<std::string>{"hello", "hello-big"}));
    // libc6 counts as system through Priority required and coreutils through Essential yes; hello,
    // at optional, does not.
    EXPECT_TRUE(packages.package("libc6")->system);
    EXPECT_TRUE(packages.package("coreutils")->system);

    // Asked again after a removal: a package left with its configuration is gone.
    tree.file("var/lib/dpkg/status",
              paragraph("hello", "deinstall ok config-files") + paragraph("libc6", "install ok installed"));
    // Reads the status as it is now: hello, left with only config files, and gone, with no
    // paragraph at all, drop out, leaving libc6.
    EXPECT_EQ(PackageDatabase::stillInstalled(tree.root(), {"hello", "libc6", "gone"}),
              std::unordered_set<std::string>{"libc6"});
}

// Each folder is resolved from its parent's resolution: a link at any depth, relative or
// absolute, leads where realpath leads; a folder that is gone keeps the path as spelled.
TEST(PackageDatabase, OwnersThroughLinksAtAnyDepth)
{
    TempTree tree;
    tree.file("usr/lib/real/libx.so.1");
    tree.file("usr/lib/real/sub/deep.so");
    // A relative link, read against its own folder, so alias leads to usr/lib/real.
    tree.link("usr/lib/alias", "real");
    tree.file("usr/share/doc/common/copyright");
    // An absolute link into the tree; both kinds must lead where realpath leads.
    tree.link("usr/share/doc/pkg", tree.path("usr/share/doc/common"));
    tree.file("var/lib/dpkg/status", paragraph("pkg", "install ok installed"));
    tree.file("var/lib/dpkg/info/pkg.list", "/usr/lib/alias/libx.so.1\n/usr/lib/alias/sub/deep.so\n"
                                            "/usr/share/doc/pkg/copyright\n/opt/gone/file\n/usr/lib/alias/gone/file\n");
    tree.file("usr/lib/real/unlisted.so");

    platform::LinuxCatalog catalog;
    const PackageDatabase packages = PackageDatabase::read(tree.root(), catalog);
    // Files listed only through the alias or the doc link are found under their real paths, and
    // paths that are gone still match. The unlisted file and the folders real and pkg have no
    // owner, since no list names them.
    const struct {
        const char *path;
        const char *owner;
    } cases[] = {
        {"usr/lib/real/libx.so.1", "pkg"},
        {"usr/lib/alias/libx.so.1", "pkg"},
        {"usr/lib/real/sub/deep.so", "pkg"},
        {"usr/share/doc/common/copyright", "pkg"},
        {"opt/gone/file", "pkg"},
        {"usr/lib/alias/gone/file", "pkg"},
        {"usr/lib/real/unlisted.so", ""},
        {"usr/lib/real", ""},
        {"usr/share/doc/pkg", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(packages.ownerOf(platform::canonicalPath(tree.path(c.path))), c.owner) << c.path;
}

// Every reader shares one reading until dpkg installs or removes a package: it rewrites its
// status file and renames a package's new list into its info folder.
TEST(PackageDatabase, SharedUntilDpkgChangesItsDatabase)
{
    TempTree tree;
    tree.file("usr/bin/hello");
    tree.file("usr/bin/later");
    tree.file("var/lib/dpkg/status", paragraph("hello", "install ok installed"));
    tree.file("var/lib/dpkg/info/hello.list", "/usr/bin/hello\n");

    platform::LinuxCatalog catalog;
    const auto first = PackageDatabase::shared(tree.root(), catalog);
    // While nothing has changed, the same pointer comes back.
    EXPECT_EQ(PackageDatabase::shared(tree.root(), catalog), first);

    // Mimics dpkg: the new list is written under a .list-new name and renamed into place, then the
    // status is rewritten.
    tree.file("var/lib/dpkg/info/later.list-new", "/usr/bin/later\n");
    ASSERT_EQ(std::rename(tree.path("var/lib/dpkg/info/later.list-new").c_str(),
                          tree.path("var/lib/dpkg/info/later.list").c_str()),
              0);
    tree.file("var/lib/dpkg/status",
              paragraph("hello", "install ok installed") + paragraph("later", "install ok installed"));
    const auto second = PackageDatabase::shared(tree.root(), catalog);
    // A fresh reading is made after the change, while the first is left as it was, so its holder
    // still finds no owner for later.
    EXPECT_NE(second, first);
    EXPECT_EQ(second->ownerOf(platform::canonicalPath(tree.path("usr/bin/later"))), "later");
    EXPECT_EQ(first->ownerOf(platform::canonicalPath(tree.path("usr/bin/later"))), "");
}

TEST(PackageDatabase, NoDatabaseIsAnEmptyOne)
{
    TempTree tree;
    platform::LinuxCatalog catalog;
    const PackageDatabase packages = PackageDatabase::read(tree.root(), catalog);
    // With no var/lib/dpkg at all, read still succeeds and owns nothing.
    EXPECT_EQ(packages.ownerOf(tree.root()), "");
    EXPECT_EQ(packages.package("hello"), nullptr);
}
