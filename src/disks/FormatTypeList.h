#pragma once

#include "disks/FormatTypeRow.h"

#include <QWidget>

class FormatTypeListDelegate {
public:
    virtual ~FormatTypeListDelegate() = default;
    // true when the pointer left the list, false when it entered.
    virtual void pointerExited(bool) {}
    virtual void selectFormat(int) {}
};

// The list of file-system types the format dialog offers, one row per type.
class FormatTypeList : public QWidget, public FormatTypeRowDelegate {
    Q_OBJECT
public:
    explicit FormatTypeList(QWidget *parent = nullptr);

    void setDelegate(FormatTypeListDelegate *delegate) { delegate_ = delegate; }
    FormatTypeRow *row(int index) const { return rows_[index]; }
    void selectSortType(FormatTypeRow *row) override;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    FormatTypeListDelegate *delegate_ = nullptr;
    FormatTypeRow *rows_[3] = {};
};
