/*
 * Builds one FormatTypeRow per entry of VolumeCommands::formatTypes on a rounded background sized
 * to fit them, acting as each row's delegate. A click on a row and the pointer entering or leaving
 * the list are passed on to its own delegate, the row's identifier serving as the type's index.
 */
#include "disks/FormatTypeList.h"

#include "disks/VolumeCommands.h"
#include "kit/RoundedBox.h"
#include "shared/LabelStyle.h"

namespace {

constexpr int rowWidth = 160;
constexpr int rowHeight = 28;
constexpr int inset = 6;

} // namespace

FormatTypeList::FormatTypeList(QWidget *parent) : QWidget(parent)
{
    const QStringList &types = VolumeCommands::formatTypes();
    // Three types give 160 + 2 × 6 = 172 by 3 × 28 + 12 = 96 pixels.
    resize(rowWidth + 2 * inset, int(types.size()) * rowHeight + 2 * inset);
    auto *background = new RoundedBox(10, getColor(249, 249, 249, 1), getColor(255, 255, 255, 0.8f), this);
    background->setGeometry(rect());
    for (int n = 0; n < types.size(); ++n) {
        rows_[n] = new FormatTypeRow(n, types[n], this);
        rows_[n]->setGeometry(inset, inset + n * rowHeight, rowWidth, rowHeight);
        rows_[n]->setDelegate(this);
    }
}

void FormatTypeList::selectSortType(FormatTypeRow *row)
{
    if (delegate_)
        delegate_->selectFormat(row->identifier());
}

void FormatTypeList::enterEvent(QEnterEvent *)
{
    if (delegate_)
        delegate_->pointerExited(false);
}

void FormatTypeList::leaveEvent(QEvent *)
{
    if (delegate_)
        delegate_->pointerExited(true);
}
