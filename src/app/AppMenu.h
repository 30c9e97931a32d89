#pragma once

#include <QToolButton>

class AppDelegate;

// The application menu. Most Linux desktops have no global menu bar, so it opens from a
// button at the right end of the main window's title bar.
class AppMenu : public QToolButton {
    Q_OBJECT
public:
    AppMenu(AppDelegate *delegate, QWidget *titleBar);
};
