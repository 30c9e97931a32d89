/*
 * Builds a popup list with one SortSelectBgView row per format type, stacked on a PopBgView
 * background. Row clicks come back through selectSortType and reach the delegate as the row's
 * index; pointer entry and exit are passed on as false and true.
 */
#include "DiskManager/FormatTypeViewController.h"

#include "DiskManager/PopBgView.h"
#include "DiskManager/VolumeCommands.h"

namespace {

constexpr int rowWidth = 160;
constexpr int rowHeight = 28;
constexpr int inset = 6;

} // namespace

FormatTypeViewController::FormatTypeViewController(QWidget *parent) : QWidget(parent)
{
    const QStringList &types = VolumeCommands::formatTypes();
    // With 3 types this gives 172 by 96 pixels: 160 + 2·6 wide, 3·28 + 2·6 high.
    resize(rowWidth + 2 * inset, int(types.size()) * rowHeight + 2 * inset);
    auto *background = new PopBgView(this);
    background->setGeometry(rect());
    for (int n = 0; n < types.size(); ++n) {
        rows_[n] = new SortSelectBgView(n, types[n], this);
        rows_[n]->setGeometry(inset, inset + n * rowHeight, rowWidth, rowHeight);
        rows_[n]->setDelegate(this);
    }
}

void FormatTypeViewController::selectSortType(SortSelectBgView *row)
{
    if (delegate_)
        delegate_->selectFormatbyType(row->identifier());
}

void FormatTypeViewController::enterEvent(QEnterEvent *)
{
    if (delegate_)
        delegate_->mouseEixtView(false);
}

void FormatTypeViewController::leaveEvent(QEvent *)
{
    if (delegate_)
        delegate_->mouseEixtView(true);
}
