#pragma once

class QWidget;

// One white panel of a tool page, covering the whole page; a page shows one panel at a time.
class ToolPanel {
public:
    ToolPanel() = delete;
    static QWidget *make(QWidget *page);
};
