#pragma once

class QWidget;

// Every tool page gets this size: right of the navigation column, the window's full content
// height.
inline constexpr int kToolPageWidth = 740;
inline constexpr int kToolPageHeight = 600;

// What every tool controller offers the page switcher. The switcher owns the controller and
// the controller owns its page: the window only shows the page, and lets the switcher
// release its controllers before the window itself goes.
class ToolPage {
public:
    virtual ~ToolPage() = default;
    // The tool's page, placed right of the navigation column.
    virtual QWidget *getView() = 0;
    // The tool id, 0 to 8.
    virtual int getViewID() const = 0;
    // false while the user must not leave this tool (while it deletes, say).
    virtual bool isCanClick() const { return true; }
};
