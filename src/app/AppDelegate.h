#pragma once

#include "app/AppDeps.h"
#include "kit/ToolController.h"
#include "platform/Clock.h"
#include "tray/StatusBarView.h"

#include <QObject>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class AppMenu;
class NavigationPlaceholder;
class UpdateWindow;
class NavigationColumn;
class PageSwitcher;
class TrayHost;

namespace platform {
class WindowShell;
}

// Builds the main window (navigation column on the left, one page per tool on the right),
// gives it its look, opens the welcome page on the first launch and shows or hides the
// window on request. Quit (the menu, the tray icon's menu, Ctrl+Q) ends Pumicor; while a tool
// is busy the user is asked first, and a Quit stops the work before the application ends.
// While the desktop has a tray, Pumicor's icon sits in it and closing the window keeps Pumicor
// running there; without one (or once it goes) closing the window is a Quit, and a button in
// the title bar opens the panel instead. The tray is looked for again every few seconds, so a
// tray that starts after Pumicor gets the icon.
class AppDelegate : public QObject, public StatusBarViewDelegate {
    Q_OBJECT
public:
    static constexpr int mainWidth = 940;
    static constexpr int mainHeight = kToolPageHeight;
    static constexpr int trayPollMs = 3000;

    explicit AppDelegate(PageSwitcher *viewMan, AppDeps deps = {}, QObject *parent = nullptr);
    // Releases the tool controllers, and their pages, before the window goes.
    ~AppDelegate() override;

    // The desktop's tray, when it has one.
    static std::unique_ptr<TrayHost> systemTray();

    // Every tool's controller, by id; a tool gets a page once its controller exists here.
    static std::unique_ptr<ToolController> createViewWith(int id);

    // Stores the program's fonts, builds the column and the tool pages (each tool sets
    // itself up here, in id order) and shows tool 0.
    void buildView();
    // Window look and title bar, the first-launch page, then shows the window.
    void applicationDidFinishLaunching();

    // The main-window toggle: shows the window when it is not on screen, else closes it.
    void showMainWindow();
    // Shows the window and brings it to the front.
    void openMainWindow() override;
    // Ends Pumicor, asking first while a tool is at work.
    void quitApplication() override;
    // A later launch of Pumicor: toggles the window, but never closes the window that
    // would end the program (no tray icon yet); it is brought to the front instead.
    void applicationShouldHandleReopen();
    // The close button: closes the main window.
    void closeWindow();
    bool isOpenMainWindow() const;

    // The application menu's actions.
    void checkUpdateAction();
    void aboutAction();
    void supportCenterAction();
    void onlineHelp();
    void recoveryMenuItmeAction();
    void eraserMenuItemAction();
    void cloneHardDriveMenuItemAction();
    void formatHardDriveOnMacGuideMenu();

    platform::WindowShell *window() const { return window_.get(); }
    AppMenu *appMenu() const { return appMenu_; }
    // The Quit of the menu and of Ctrl+Q.
    QAction *quitMenuItem() const { return quitMenuItem_; }
    UpdateWindow *checkUpdateWindow() const { return checkUpdateWindow_.get(); }
    NavigationColumn *navigationColumn() const { return leftViewCtl_; }
    // The tray icon's panel, or the title-bar button's where there is no tray; null before launch.
    StatusBarView *statusBarView() const { return statusItem_ ? statusItem_.get() : panelButton_.get(); }
    // Whether Pumicor's icon sits in a tray now.
    bool hasTrayIcon() const { return statusItem_ != nullptr; }
    // The desktop's look changed: the tray image again.
    void darkModeChanged();
    QRect pageFrame() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // true when Pumicor may end now: no tool is busy, or the user said Quit (the work is then
    // told to stop).
    bool mayQuit();
    // Puts the icon in the tray when one is there now, else the button in the title bar.
    void followTray();
    std::unique_ptr<StatusBarView> makeStatusItem(std::unique_ptr<TrayHost> host);
    void buildMainWindow();
    void createLeftView();
    void creatrRightView();
    void setTitleBar();
    void setFontValue();
    void openFirstLaunchPage();
    void addMenuBar();
    void addAppMenu();
    void openPage(const QString &key);
    void bringToFront();

    PageSwitcher *viewMan_;
    AppDeps deps_;
    std::unique_ptr<platform::WindowShell> window_;
    NavigationPlaceholder *aLeftView_ = nullptr;
    NavigationColumn *leftViewCtl_ = nullptr;
    QLabel *lightLabel_ = nullptr;
    QLabel *regLabe_ = nullptr;
    QLabel *boldLabel_ = nullptr;
    AppMenu *appMenu_ = nullptr;
    std::unique_ptr<UpdateWindow> checkUpdateWindow_;
    std::unique_ptr<StatusBarView> statusItem_;
    std::unique_ptr<StatusBarView> panelButton_;
    platform::Repeat trayWatch_;
    QAction *quitMenuItem_ = nullptr;
};
