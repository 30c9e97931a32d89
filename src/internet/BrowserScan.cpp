#include "internet/BrowserScan.h"

#include "internet/BrowserFiles.h"
#include "shared/CommonUtilities.h"
#include "platform/Bundle.h"
#include "platform/DesktopEntry.h"
#include "platform/DisplayPath.h"
#include "platform/PropertyList.h"

#include <QFile>

#include <algorithm>
#include <sys/stat.h>

using BrowserFiles::endsWith;

BrowserScan::Sources BrowserScan::Sources::current()
{
    Sources sources;
    sources.applicationFolders = CommonUtilities::applicationPaths();
    sources.eraserHistory = platform::PropertyList::read(platform::Bundle::resourcePath("EraserHistory", "plist")).toMap();
    sources.home = KindRules::Home::current();
    return sources;
}

BrowserScan::BrowserScan(Sources sources) : sources_(std::move(sources)), rules_(sources_.home)
{
    if (auto root = platform::RemovalRoot::open(rules_.home().userHome()))
        home_ = std::make_shared<const platform::RemovalRoot>(std::move(*root));
}

BrowserList BrowserScan::getBrowserArr() const
{
    BrowserList browsers;
    browsers.reserve(100);
    for (const std::string &folder : sources_.applicationFolders)
        applicationsInPath(folder, browsers);
    return browsers;
}

void BrowserScan::applicationsInPath(const std::string &folder, BrowserList &browsers) const
{
    Visiting visiting;
    search(folder, browsers, visiting);
}

void BrowserScan::search(const std::string &folder, BrowserList &browsers, Visiting &visiting) const
{
    struct stat self {};
    if (stat(folder.c_str(), &self) != 0 || !S_ISDIR(self.st_mode))
        return;
    // A folder already being searched higher up (a link loop) is not searched again.
    const std::pair<dev_t, ino_t> id{self.st_dev, self.st_ino};
    if (std::find(visiting.begin(), visiting.end(), id) != visiting.end())
        return;
    visiting.push_back(id);
    for (const std::string &name : BrowserFiles::getAllFileWithPath(folder).value_or(std::vector<std::string>{})) {
        const std::string path = folder + '/' + name;
        struct stat st {};
        if (stat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            if (endsWith(name, ".app"))
                addApplication(platform::displayPath(name), path, {}, browsers);
            else
                search(path, browsers, visiting);
        } else if (S_ISREG(st.st_mode) && endsWith(name, ".desktop")) {
            const auto entry = platform::DesktopEntry::read(path);
            if (entry && entry->value("Type") == "Application" && !entry->boolean("Hidden"))
                addApplication(entry->value("Name"), path, entry->value("Icon"), browsers);
        }
    }
    visiting.pop_back();
}

void BrowserScan::addApplication(const QString &name, const std::string &path, const QString &icon,
                                 BrowserList &browsers) const
{
    // Independent tests: a name holding two of the words makes two browsers.
    for (const char *word : browserWords) {
        if (!name.contains(QLatin1String(word)))
            continue;
        auto browser = std::make_shared<BrowserNode>();
        browser->name = name;
        browser->isSelect = 1;
        browser->appPath = path;
        browser->appIcon = icon;
        getSubArrWithKey(QLatin1String(word), *browser);
        browsers.push_back(std::move(browser));
    }
}

void BrowserScan::getSubArrWithKey(const QString &word, BrowserNode &browser) const
{
    const QVariantMap kinds = sources_.eraserHistory.value(word).toMap();
    for (auto it = kinds.cbegin(); it != kinds.cend(); ++it) {
        auto kind = std::make_shared<BrowserNode>();
        kind->parObj = &browser;
        kind->name = it.key();
        kind->urlStr = it.value().toString();
        kind->iconName = getIconWithKey(it.key());
        kind->isSelect = 1;
        kind->target = rules_.target(browser.name, kind->name, kind->urlStr);
        kind->size = rules_.measure(kind->target);
        rules_.see(kind->target, home_);
        browser.chrArr.push_back(std::move(kind));
    }
}

QString BrowserScan::getIconWithKey(const QString &kind)
{
    if (kind == "Browsing History")
        return "icon_history";
    if (kind == "Session")
        return "icon_autofill";
    if (kind == "Caches")
        return "icon_caches";
    if (kind == "Cookies")
        return "icon_cookies";
    if (kind == "Download History" || kind == "Downloads History")
        return "icon_download";
    if (kind == "Save Password")
        return "icon_password";
    if (kind == "Form Values")
        return "icon_tabform";
    return {};
}
