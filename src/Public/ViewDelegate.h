#pragma once

class QWidget;

// What every tool controller offers the page switcher.
class ViewDelegate {
public:
    virtual ~ViewDelegate() = default;
    // The tool's page, placed right of the navigation column.
    virtual QWidget *getView() = 0;
    // The tool id, 0 to 8.
    virtual int getViewID() const = 0;
    // false while the user must not leave this tool (while it deletes, say).
    virtual bool isCanClick() const { return true; }
};
