#pragma once

#include "internet/BrowserNode.h"
#include "internet/KindRules.h"

#include <QVariantMap>

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// Finds the installed browsers in the applications folders (desktop entries, and ".app"
// folders where someone keeps them) and gives each one a node per data kind that the path
// list names for it, with the kind's value read now. Widget-free: runs on a worker.
class BrowserScan {
public:
    struct Sources {
        std::vector<std::string> applicationFolders;
        QVariantMap eraserHistory; // browser word -> kind name -> path format
        KindRules::Home home;
        // The applications folders of the services' standard folders, the bundle's list and
        // the user of those folders.
        static Sources current();
    };

    static constexpr const char *browserWords[] = {"Safari", "Google Chrome", "Firefox", "Opera"};

    explicit BrowserScan(Sources sources);

    BrowserList getBrowserArr() const;
    // Appends the browsers found in the folder, searching plain folders below it depth first.
    void applicationsInPath(const std::string &folder, BrowserList &browsers) const;
    // The kinds of one browser, from the path list's entry for `word`.
    void getSubArrWithKey(const QString &word, BrowserNode &browser) const;

    static QString getIconWithKey(const QString &kind);

private:
    using Visiting = std::vector<std::pair<dev_t, ino_t>>;
    void search(const std::string &folder, BrowserList &browsers, Visiting &visiting) const;
    void addApplication(const QString &name, const std::string &path, const QString &icon, BrowserList &browsers) const;

    Sources sources_;
    KindRules rules_;
    std::shared_ptr<const platform::RemovalRoot> home_;
};
