/*
 * Paints its title in dark grey, or in white on a blue fill while isMouseIn_ is set by the enter
 * and leave events, and reports a press to its delegate.
 */
#include "disks/FormatTypeRow.h"

#include "shared/LabelStyle.h"

#include <QPainter>

FormatTypeRow::FormatTypeRow(int identifier, const QString &title, QWidget *parent)
    : QWidget(parent), identifier_(identifier), title_(title)
{
    // WA_Hover has Qt send hover events and repaint the widget as the pointer comes and goes.
    setAttribute(Qt::WA_Hover);
}

void FormatTypeRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (isMouseIn_)
        painter.fillRect(rect(), getColor(10, 132, 255, 1));
    QFont font = painter.font();
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(isMouseIn_ ? Qt::white : getColor(51, 51, 51, 1));
    painter.drawText(rect().adjusted(12, 0, -12, 0), Qt::AlignLeft | Qt::AlignVCenter, title_);
}

void FormatTypeRow::enterEvent(QEnterEvent *)
{
    isMouseIn_ = true;
    update();
}

void FormatTypeRow::leaveEvent(QEvent *)
{
    isMouseIn_ = false;
    update();
}

void FormatTypeRow::mousePressEvent(QMouseEvent *)
{
    if (delegate_)
        delegate_->selectSortType(this);
}
