/*
 * Builds and runs the main window. The constructor makes an empty shell and watches its events.
 * buildView fills it with the navigation column and a page for each tool that deps_.tools makes.
 * applicationDidFinishLaunching adds the title bar, the menu and tray handling, then shows the
 * window. Every Close of the window passes through eventFilter, which lets it through when a tray
 * icon exists or no tool is busy, and otherwise sends it to mayQuit. followTray runs at launch and
 * then on a timer, switching between the tray icon and a title-bar button and deciding whether
 * closing the window ends the program.
 */
#include "app/AppDelegate.h"

#include "about/AboutWindow.h"
#include "about/UpdateWindow.h"
#include "about/WebAddresses.h"
#include "app/AppMenu.h"
#include "app/NavigationColumn.h"
#include "app/NavigationPlaceholder.h"
#include "app/PageSwitcher.h"
#include "app/ToolTipStyle.h"
#include "disks/DiskManagerPage.h"
#include "duplicates/DuplicateCleanerPage.h"
#include "internet/InternetCleanupPage.h"
#include "junk/JunkCleanerPage.h"
#include "kit/ConfirmDialog.h"
#include "largefiles/LargeFilesPage.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/Run.h"
#include "platform/SettingsList.h"
#include "platform/TitleBar.h"
#include "platform/UserDefaults.h"
#include "platform/WindowShell.h"
#include "platform/Workspace.h"
#include "quitapps/QuitAppsPage.h"
#include "shared/FontSettings.h"
#include "shredder/ShredderPage.h"
#include "startup/StartupItemsPage.h"
#include "tray/TrayHost.h"
#include "uninstaller/UninstallerPage.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>

// pageFrame starts each page where the column ends, so the column and a tool page must together
// fill the window width exactly.
static_assert(AppDelegate::mainWidth == NavigationColumn::columnWidth + kToolPageWidth);

AppDelegate::AppDelegate(PageSwitcher *viewMan, AppDeps deps, QObject *parent)
    : QObject(parent), viewMan_(viewMan), deps_(std::move(deps))
{
    // The window exists as soon as the delegate does. The filter on the window is what catches its
    // Close events.
    buildMainWindow();
    window_->installEventFilter(this);
}

AppDelegate::~AppDelegate()
{
    // window_ is a member and is destroyed only after this body runs, so the pages it parents are
    // still alive when the switcher lets go of them.
    viewMan_->removeAll();
}

bool AppDelegate::eventFilter(QObject *watched, QEvent *event)
{
    // Application events reach this filter only after addMenuBar installs it on qApp. A theme
    // change refreshes the tray image, and the event is not consumed.
    if (watched == qApp && event->type() == QEvent::ThemeChange)
        darkModeChanged();
    if (watched != window_.get() || event->type() != QEvent::Close)
        return QObject::eventFilter(watched, event);
    // Whether closing quits is decided by the tray as it is now, not at the last look.
    if (trayWatch_.isActive())
        followTray();
    // With a tray icon closing only hides the window: the work goes on. Without one an idle
    // window closes and Pumicor ends with it; a busy one asks first.
    if (statusItem_ || viewMan_->checkCanClick(-1))
        return QObject::eventFilter(watched, event);
    // With no tray and a busy tool, the close is always refused here. If the user chooses Quit,
    // deps_.quit ends the program instead of the close.
    if (mayQuit())
        deps_.quit();
    event->ignore();
    return true;
}

bool AppDelegate::mayQuit()
{
    // Navigation is held only while a tool removes something: that must not be cut off.
    if (viewMan_->checkCanClick(-1))
        return true;
    // Quit stops the work and ends Pumicor; Cancel keeps it going.
    ConfirmDialog dialog(tr("Pumicor is still working. Quit anyway?"), tr("Quit"), window_.get());
    // Any answer other than Accepted, including dismissing the dialog, keeps the work running and
    // the program open.
    if (dialog.runModal() != QDialog::Accepted)
        return false;
    // The item in hand is finished, the rest left as it is; the quit waits for that.
    platform::Run::stopAll();
    return true;
}

void AppDelegate::quitApplication()
{
    // Shared by the Quit action (menu entry and Ctrl+Q) and the tray panel's delegate call.
    if (mayQuit())
        deps_.quit();
}

std::unique_ptr<ToolController> AppDelegate::createViewWith(int id)
{
    // creatrRightView asks for ids 0 to 8. An id that matches no case gets null, and so gets no
    // page.
    switch (id) {
    case 0:
        return std::make_unique<JunkCleanerPage>();
    case UninstallerPage::viewID:
        return std::make_unique<UninstallerPage>();
    case 2:
        return std::make_unique<DuplicateCleanerPage>();
    case LargeFilesPage::viewID:
        return std::make_unique<LargeFilesPage>();
    case DiskManagerPage::viewID: {
        auto disks = std::make_unique<DiskManagerPage>();
        disks->model().refresh(); // the page itself starts empty
        return disks;
    }
    case QuitAppsPage::viewID:
        return std::make_unique<QuitAppsPage>();
    case StartupItemsPage::viewID:
        return std::make_unique<StartupItemsPage>();
    case InternetCleanupPage::viewID:
        return std::make_unique<InternetCleanupPage>();
    case ShredderPage::viewID:
        return std::make_unique<ShredderPage>();
    default:
        return nullptr;
    }
}

void AppDelegate::buildMainWindow()
{
    // The window owns the content view that the placeholder, the hidden face labels and the tool
    // pages are all parented to.
    window_ = std::make_unique<platform::WindowShell>();
    window_->setWindowTitle("Pumicor");
    window_->setContentSize(QSize(mainWidth, mainHeight));
    QWidget *content = window_->contentView();

    // Holds the column's place until createLeftView swaps in the real column at the same geometry.
    aLeftView_ = new NavigationPlaceholder(content);
    aLeftView_->setGeometry(0, 0, NavigationColumn::columnWidth, mainHeight);

    // Hidden labels that carry the program's light, regular and bold faces.
    const auto faceLabel = [content](QFont::Weight weight) {
        auto *label = new QLabel(content);
        QFont font = QApplication::font();
        font.setWeight(weight);
        label->setFont(font);
        label->hide();
        return label;
    };
    // setFontValue reads these labels' fonts, so they must exist before buildView runs.
    lightLabel_ = faceLabel(QFont::Light);
    regLabe_ = faceLabel(QFont::Normal);
    boldLabel_ = faceLabel(QFont::Bold);

    quitMenuItem_ = new QAction(tr("Quit"), window_.get());
    quitMenuItem_->setObjectName("quit");
    // Ctrl+Q itself: the standard Quit binding is empty under some platform themes.
    quitMenuItem_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // WindowShortcut makes Ctrl+Q fire only while the main window is active, not inside separate
    // windows such as modal dialogs.
    quitMenuItem_->setShortcutContext(Qt::WindowShortcut);
    connect(quitMenuItem_, &QAction::triggered, this, &AppDelegate::quitApplication);
    // Added to the window so the shortcut works without the menu being open. AppMenu reuses this
    // same action as its Quit entry.
    window_->addAction(quitMenuItem_);
}

void AppDelegate::buildView()
{
    // Before any page exists, so every page finds the fonts on the first launch too.
    setFontValue();
    // The column must exist before the pages, because pageFrame reads its width.
    createLeftView();
    creatrRightView();
    viewMan_->showView(0);
}

void AppDelegate::createLeftView()
{
    leftViewCtl_ = new NavigationColumn(viewMan_, window_->contentView());
    leftViewCtl_->setGeometry(aLeftView_->geometry());
    // The placeholder is deleted once the column has taken its frame. The pointer is cleared so
    // nothing reaches the freed widget.
    delete aLeftView_;
    aLeftView_ = nullptr;
}

QRect AppDelegate::pageFrame() const
{
    QRect frame = window_->contentView()->rect();
    // The content rect minus the column on the left. By the static_assert, that leaves exactly
    // kToolPageWidth across for each page.
    frame.setLeft(leftViewCtl_->width());
    return frame;
}

void AppDelegate::creatrRightView()
{
    const QRect frame = pageFrame();
    for (int id = 0; id < 9; ++id) {
        // Ids with no controller are skipped. A controller without a page widget is still handed
        // to the switcher.
        std::unique_ptr<ToolController> controller = deps_.tools(id);
        if (!controller)
            continue;
        if (QWidget *page = controller->pageWidget()) {
            page->setParent(window_->contentView());
            page->setGeometry(frame);
        }
        viewMan_->addView(std::move(controller));
    }
}

void AppDelegate::applicationDidFinishLaunching()
{
    // The style is set only once. A ToolTipStyle that is already in place is kept.
    if (!qobject_cast<ToolTipStyle *>(QApplication::style()))
        QApplication::setStyle(new ToolTipStyle);
    setTitleBar();
    openFirstLaunchPage();
    addAppMenu();
    addMenuBar();
    bringToFront();
}

void AppDelegate::setTitleBar()
{
    window_->setTitleBarHeight(20);
    platform::TitleBar *titleBar = window_->titleBar();
    titleBar->setButtonOffset(-3);
    auto *background = new QLabel(titleBar);
    background->setGeometry(0, 0, mainWidth, 20);
    background->setScaledContents(true);
    background->setPixmap(platform::Bundle::image("bg_top"));
    // Stretched over the whole 20-point bar and lowered, so it sits behind the title bar's
    // buttons.
    background->lower();
    // The close button goes through closeWindow, so it ends in the same Close event that
    // eventFilter judges.
    connect(titleBar, &platform::TitleBar::closeClicked, this, &AppDelegate::closeWindow);
    window_->centerOnScreen();
}

void AppDelegate::setFontValue()
{
    FontSettings::storeLight(lightLabel_->font());
    FontSettings::storeRegular(regLabe_->font());
    FontSettings::storeBold(boldLabel_->font());
}

void AppDelegate::openFirstLaunchPage()
{
    // The flag is written before the page opens, so the page is never offered again, even if no
    // address is found.
    if (platform::UserDefaults::value("FristLoad").toString() == QLatin1String("YES"))
        return;
    platform::UserDefaults::setValue("FristLoad", "YES");
    // Looked up with "en" as the language, so the user's own language table is never consulted
    // here.
    const QString address = WebAddresses::urlIn(platform::SettingsList::read(), "en", "InstallURL");
    if (!address.isEmpty())
        deps_.workspace->openUrl(QUrl(address));
}

std::unique_ptr<TrayHost> AppDelegate::systemTray()
{
    // Null when the desktop has no tray. followTray then falls back to the title-bar button.
    if (!SystemTrayHost::isAvailable())
        return nullptr;
    return std::make_unique<SystemTrayHost>();
}

void AppDelegate::addMenuBar()
{
    qApp->installEventFilter(this);
    // Called once right away, so a panel exists before the first timer tick, then every trayPollMs
    // (3000 ms) for the rest of the run.
    followTray();
    trayWatch_ = deps_.clock->every(trayPollMs, this, [this] { followTray(); });
}

std::unique_ptr<StatusBarView> AppDelegate::makeStatusItem(std::unique_ptr<TrayHost> host)
{
    auto item = std::make_unique<StatusBarView>(std::move(host), deps_.tray);
    item->setTabBarIconImage("menuBar");
    item->setDelegate(this);
    item->updateTrayIcon();
    return item;
}

void AppDelegate::followTray()
{
    // A tray icon whose host has vanished is dropped, so the steps below can look for a new tray
    // or fall back to the button.
    if (statusItem_ && !statusItem_->host()->isPresent())
        statusItem_.reset();
    if (!statusItem_) {
        // An empty deps_.trayHost counts the same as a null host: no tray icon is made.
        if (std::unique_ptr<TrayHost> host = deps_.trayHost ? deps_.trayHost() : nullptr)
            statusItem_ = makeStatusItem(std::move(host));
    }
    if (statusItem_) {
        // After this step at most one of the two panels exists. Having a tray icon removes the
        // title-bar button.
        panelButton_.reset();
    } else if (!panelButton_) {
        // Left of the menu button.
        const QRect frame(mainWidth - 52, 0, 24, window_->titleBar()->height());
        // With mainWidth 940 the frame spans x 888 to 912, ending where the menu button (912 to
        // 936) begins.
        panelButton_ = makeStatusItem(std::make_unique<TitleBarButtonHost>(window_->titleBar(), frame));
    }
    // Without a tray the window is the only way back, so closing it quits.
    QApplication::setQuitOnLastWindowClosed(!statusItem_);
}

void AppDelegate::darkModeChanged()
{
    // Returns early when no panel exists yet.
    StatusBarView *item = statusBarView();
    if (!item)
        return;
    platform::log("Dark mode changed");
    item->setTabBarIconImage("menuBar");
    item->updateTrayIcon();
}

void AppDelegate::addAppMenu()
{
    appMenu_ = new AppMenu(this, window_->titleBar());
    // 24 points wide, ending 4 points short of the right edge: 912 to 936 of 940.
    appMenu_->setGeometry(mainWidth - 28, 0, 24, window_->titleBar()->height());
    appMenu_->show();
}

void AppDelegate::checkUpdateAction()
{
    // Made on first use and then kept, so reopening shows the earlier check's outcome instead of
    // checking again.
    if (!checkUpdateWindow_)
        checkUpdateWindow_ = std::make_unique<UpdateWindow>(deps_.workspace);
    checkUpdateWindow_->runModal();
    // The main window is raised again once the modal window returns.
    bringToFront();
}

void AppDelegate::aboutAction()
{
    AboutWindow about(deps_.workspace);
    about.runModal();
    bringToFront();
}

void AppDelegate::openPage(const QString &key)
{
    // An unknown key, or a missing table, gives an empty address, and then nothing opens.
    const QString address = WebAddresses::getUrl(key);
    if (!address.isEmpty())
        deps_.workspace->openUrl(QUrl(address));
}

void AppDelegate::supportCenterAction()
{
    openPage("SupportTeam");
}

void AppDelegate::onlineHelp()
{
    openPage("OnlineHelp");
}

void AppDelegate::recoveryMenuItmeAction()
{
    openPage("RecoveryURL");
}

void AppDelegate::eraserMenuItemAction()
{
    openPage("EraserURL");
}

void AppDelegate::cloneHardDriveMenuItemAction()
{
    openPage("CloneURL");
}

void AppDelegate::formatHardDriveOnMacGuideMenu()
{
    openPage("FormatGuideURL");
}

bool AppDelegate::isOpenMainWindow() const
{
    // A hidden window and a minimized window both count as not open.
    return window_->isVisible() && !window_->isMinimized();
}

void AppDelegate::showMainWindow()
{
    // Closing here goes through eventFilter, so with no tray it may ask before quitting, or end
    // the program.
    if (isOpenMainWindow())
        window_->close();
    else
        bringToFront();
}

void AppDelegate::applicationShouldHandleReopen()
{
    // With no tray, closing would end the program, so a visible window is only raised.
    if (isOpenMainWindow() && QApplication::quitOnLastWindowClosed())
        bringToFront();
    else
        showMainWindow();
}

void AppDelegate::openMainWindow()
{
    bringToFront();
}

void AppDelegate::closeWindow()
{
    window_->close();
}

void AppDelegate::bringToFront()
{
    // showNormal also restores a minimized window. raise and activateWindow then bring it forward.
    window_->showNormal();
    window_->raise();
    window_->activateWindow();
}
