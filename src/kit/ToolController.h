#pragma once

class QWidget;

// Every tool page gets this size: right of the navigation column, the window's full content
// height.
inline constexpr int kToolPageWidth = 740;
inline constexpr int kToolPageHeight = 600;

// What every tool controller offers the page switcher. The switcher owns the controller and
// the controller owns its page: the window only shows the page, and lets the switcher
// release its controllers before the window itself goes.
class ToolController {
public:
    virtual ~ToolController() = default;
    // The tool's page, placed right of the navigation column.
    virtual QWidget *pageWidget() = 0;
    // The tool id, 0 to 8.
    virtual int toolId() const = 0;
    // false while the user must not leave this tool (while it deletes, say).
    virtual bool canLeave() const { return true; }
};
