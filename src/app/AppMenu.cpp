/*
 * Builds the title-bar menu button: an icon-only tool button that opens its menu on press, with
 * entries wired to the delegate's actions.
 */
#include "app/AppMenu.h"

#include "app/AppDelegate.h"
#include "platform/Bundle.h"

#include <QMenu>

AppMenu::AppMenu(AppDelegate *delegate, QWidget *titleBar) : QToolButton(titleBar)
{
    setObjectName("appMenu");
    setToolTip(tr("Menu"));
    setIcon(platform::Bundle::image("btn_menu", QSize(16, 16)));
    setIconSize(QSize(16, 16));
    setAutoRaise(true);
    // InstantPopup opens the menu on press rather than after a hold. The stylesheet hides the
    // drop-down arrow, so only the icon shows.
    setPopupMode(QToolButton::InstantPopup);
    setStyleSheet(QStringLiteral("QToolButton { border: none; } QToolButton::menu-indicator { image: none; }"));
    // Keeps a click on the button from taking keyboard focus away from the current page.
    setFocusPolicy(Qt::NoFocus);

    auto *menu = new QMenu(this);
    menu->addAction(tr("About Pumicor"), delegate, &AppDelegate::aboutAction);
    menu->addAction(tr("Check for Updates…"), delegate, &AppDelegate::checkUpdateAction);
    menu->addSeparator();
    menu->addAction(tr("Support Center"), delegate, &AppDelegate::supportCenterAction);
    menu->addAction(tr("Online Help"), delegate, &AppDelegate::onlineHelp);
    menu->addSeparator();
    menu->addAction(tr("Recovering Deleted Files"), delegate, &AppDelegate::recoveryMenuItmeAction);
    menu->addAction(tr("Erasing Data for Good"), delegate, &AppDelegate::eraserMenuItemAction);
    menu->addAction(tr("Cloning a Disk"), delegate, &AppDelegate::cloneHardDriveMenuItemAction);
    menu->addAction(tr("Formatting a Drive"), delegate, &AppDelegate::formatHardDriveOnMacGuideMenu);
    menu->addSeparator();
    // The delegate's own Quit action, so this entry and Ctrl+Q share one QAction. buildMainWindow
    // must have created it first.
    menu->addAction(delegate->quitMenuItem());
    setMenu(menu);
}
