#pragma once

class QLabel;
class QString;
class QWidget;

// One white panel of a tool page, covering the whole page; a page shows one panel at a time.
class ToolPanel {
public:
    ToolPanel() = delete;
    static QWidget *make(QWidget *page);
    // The page's bold title at the top left and the line below it that says what the tool does.
    static QLabel *addTitle(QWidget *panel, const QString &title, const QString &subtitle);
};
