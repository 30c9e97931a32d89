#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <string>
#include <vector>

namespace platform {

// The desktop around Pumicor: the browser, the file manager and the settings application.
// Answers say whether the request was handed over; nothing waits for the other program.
class Workspace {
public:
    virtual ~Workspace() = default;
    // Opens a web address in the user's browser.
    virtual bool openUrl(const QUrl &url) = 0;
    // Opens a file or folder with its default application.
    virtual bool openPath(const std::string &path) = 0;
    // Shows the items selected in the file manager, or at least opens the folder that holds
    // the first of them.
    virtual bool revealInFileManager(const std::vector<std::string> &paths) = 0;
    // Starts the desktop's settings application.
    virtual bool openSystemSettings() = 0;
};

class LinuxWorkspace : public Workspace {
public:
    bool openUrl(const QUrl &url) override;
    bool openPath(const std::string &path) override;
    bool revealInFileManager(const std::vector<std::string> &paths) override;
    bool openSystemSettings() override;

    // A file URL that keeps every byte of the path, valid UTF-8 or not.
    static QUrl fileUrl(const std::string &path);
    // The settings program of the desktops named in $XDG_CURRENT_DESKTOP ("ubuntu:GNOME"),
    // else the first known one that `find` locates; empty when none is installed.
    static QString settingsProgram(const QString &currentDesktop, const std::function<QString(const QString &)> &find);
};

} // namespace platform
