/*
 * Creates a child of the given page at its origin, sized to the whole tool page and filled white
 * through its palette.
 */
#include "Public/ToolPanel.h"

#include "Public/ViewDelegate.h"

#include <QWidget>

QWidget *ToolPanel::make(QWidget *page)
{
    auto *panel = new QWidget(page);
    panel->setGeometry(0, 0, kToolPageWidth, kToolPageHeight);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);
    return panel;
}
