#include "kit/ListLook.h"

#include "platform/LightPalette.h"
#include "shared/LabelStyle.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QScrollBar>

void ListLook::apply(QAbstractItemView *view)
{
    // Complete, so that a list shows the same whether or not it sits in one of our windows.
    QPalette palette = platform::lightPalette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, Qt::white);
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, Qt::transparent);
        palette.setColor(group, QPalette::HighlightedText, palette.color(group, QPalette::Text));
    }
    view->setPalette(palette);
    view->setFrameShape(QFrame::NoFrame);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Our highlight is the owner's row: the platform's selection would tint icons blue and
    // draw a second band, and keyboard focus a frame around the clicked cell.
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setFocusPolicy(Qt::NoFocus);
    view->setAlternatingRowColors(false);
    styleScrollBars(view);
}

void ListLook::styleScrollBars(QAbstractScrollArea *area)
{
    // A slim grey handle on a pale track: the platform's white handle vanished on our lists.
    static const char sheet[] =
        "QScrollBar { background: #F4F5F8; border: none; margin: 0; }"
        "QScrollBar:vertical { width: 10px; }"
        "QScrollBar:horizontal { height: 10px; }"
        "QScrollBar::handle { background: #878D97; border-radius: 3px; margin: 2px; }"
        "QScrollBar::handle:vertical { min-height: 24px; }"
        "QScrollBar::handle:horizontal { min-width: 24px; }"
        "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: #5F6670; }"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: none; }";
    for (QScrollBar *bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
        bar->setStyleSheet(QLatin1String(sheet));
}

QColor ListLook::rowFill(bool highlighted)
{
    return highlighted ? getColor(246, 248, 252, 1) : getColor(255, 255, 255, 1);
}

RowHighlight::RowHighlight(IndexOfRow indexOfRow, RowOfIndex rowOfIndex)
    : indexOfRow_(std::move(indexOfRow)), rowOfIndex_(std::move(rowOfIndex))
{
}

RowHighlight::~RowHighlight()
{
    disconnect();
}

void RowHighlight::disconnect()
{
    QObject::disconnect(layoutChanged_);
    QObject::disconnect(reset_);
}

void RowHighlight::setRow(int64_t row)
{
    row_ = row;
    item_ = row >= 0 ? QPersistentModelIndex(indexOfRow_(row)) : QPersistentModelIndex();
}

void RowHighlight::watch(QAbstractItemModel *model)
{
    disconnect();
    item_ = QPersistentModelIndex();
    if (!model)
        return;
    layoutChanged_ = QObject::connect(model, &QAbstractItemModel::layoutChanged, [this] {
        if (item_.isValid())
            row_ = rowOfIndex_(item_);
    });
    // A reload makes every index anew; the item is then the one now on the row.
    reset_ = QObject::connect(model, &QAbstractItemModel::modelReset, [this] { setRow(row_); });
}
