/*
 * Builds the white panel that covers a tool page and its title block: make sizes and whitens the
 * panel, and addTitle puts a bold title and a grey subtitle in its top left.
 */
#include "kit/ToolPanel.h"

#include "kit/PlainLabel.h"
#include "kit/ToolController.h"
#include "shared/LabelStyle.h"

#include <QWidget>

QWidget *ToolPanel::make(QWidget *page)
{
    auto *panel = new QWidget(page);
    // 740 × 600 from the page's top-left corner, the full page size.
    panel->setGeometry(0, 0, kToolPageWidth, kToolPageHeight);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);
    return panel;
}

QLabel *ToolPanel::addTitle(QWidget *panel, const QString &title, const QString &subtitle)
{
    constexpr int margin = 24;
    // Only the title label is returned; the subtitle sits 32 points lower and is not kept.
    auto *label = PlainLabel::make(panel, QRect(margin, 22, 400, 30), 22, getColor(51, 51, 51, 1));
    label->setText(title);
    QFont bold = label->font();
    bold.setWeight(QFont::Bold);
    label->setFont(bold);
    PlainLabel::make(panel, QRect(margin, 54, 560, 20), 13, getColor(123, 133, 148, 1),
                     Qt::AlignLeft | Qt::AlignVCenter, subtitle);
    return label;
}
