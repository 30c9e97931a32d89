#pragma once

#include "DiskManager/SortSelectBgView.h"

#include <QWidget>

class FormatTypeVCDelegate {
public:
    virtual ~FormatTypeVCDelegate() = default;
    // true when the pointer left the list, false when it entered.
    virtual void mouseEixtView(bool) {}
    virtual void selectFormatbyType(int) {}
};

// The list of file-system types the format dialog offers, one row per type.
class FormatTypeViewController : public QWidget, public SortSelectBgViewDelegate {
    Q_OBJECT
public:
    explicit FormatTypeViewController(QWidget *parent = nullptr);

    void setDelegate(FormatTypeVCDelegate *delegate) { delegate_ = delegate; }
    SortSelectBgView *row(int index) const { return rows_[index]; }
    void selectSortType(SortSelectBgView *row) override;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    FormatTypeVCDelegate *delegate_ = nullptr;
    SortSelectBgView *rows_[3] = {};
};
