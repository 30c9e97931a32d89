#pragma once

#include <QString>

#include <memory>
#include <string>

// One login item on the Startup Items page. Made on any thread: it carries the name of its
// icon, never the icon.
class LoginStartItem {
public:
    // A row for the login item at `path`: the application entry's name, else the last
    // component; the kind is the extension ("desktop", "sh"); the icon the entry's own.
    static std::shared_ptr<LoginStartItem> constructLoginItem(const std::string &path, bool hide);

    // A theme icon name or an image file; empty: the icon of the file at `path`.
    QString image;
    QString name;
    QString subName;
    std::string path;
    // Starts hidden; kept up to date, not shown.
    bool bIsSelected = false;
};
