/*
 * Shared list styling. apply gives a view a white palette whose selection highlight is transparent
 * and whose highlighted text keeps the normal text colour. It also removes the frame and editing
 * and selects whole rows. rowFill returns the pale fill for the highlighted row and white for all
 * others.
 */
#include "Public/ListLook.h"

#include "Public/CommUti.h"

#include <QAbstractItemView>

void ListLook::apply(QAbstractItemView *view)
{
    QPalette palette = view->palette();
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
    view->setAlternatingRowColors(false);
}

QColor ListLook::rowFill(bool highlighted)
{
    return highlighted ? getColor(246, 248, 252, 1) : getColor(255, 255, 255, 1);
}
