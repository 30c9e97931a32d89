/*
 * Builds the navigation column: three bold section headers at fixed heights, then nine cells whose
 * names and icons come from cellSpecs. Each cell gets a NavigationItem that points back to its
 * NavigationCell, and cell 0 starts selected. getNextRect stacks the cells under the headers.
 * selectCellView marks only the given item selected, redraws every cell, and asks the page
 * switcher to show the page whose tool id equals the item's cellID, which is its index in
 * cellSpecs.
 */
#include "app/NavigationColumn.h"

#include "app/NavigationCell.h"
#include "app/NavigationCellView.h"
#include "app/NavigationItem.h"
#include "app/PageSwitcher.h"
#include "kit/ToolController.h"
#include "shared/LabelStyle.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>

namespace {

constexpr int cellHeight = 36;
constexpr int cellSpacing = 2;
constexpr int sectionGap = 14; // between a section header and its first cell
constexpr int headerHeight = 20;

struct CellSpec {
    const char *name;
    const char *icon;
    const char *selectIcon;
};

// The index is the cell id and so the tool id sent to the page switcher; the order also decides
// which section a cell falls in.
constexpr CellSpec cellSpecs[9] = {
    {"Junk Cleaner", "ic_junk@2x.png", "icon_junk_cleaner@2x.png"},
    {"Uninstaller", "ic_uninstall@2x.png", "uninstall@2x.png"},
    {"Duplicate Cleaner", "ic_duplicates@2x.png", "duplicates@2x.png"},
    {"Large File Cleaner", "ic_large_file@2x.png", "large_file@2x.png"},
    {"Disk Manager", "ic_disk_usage@2x.png", "disk_usage@2x.png"},
    {"Quit APPs", "ic_app@2x.png", "quit_apps@2x.png"},
    {"Startup Items", "ic_login@2x.png", "login_items@2x.png"},
    {"Internet Cleanup", "ic_internet@2x.png", "internet@2x.png"},
    {"File Shredder", "ic_shredder@2x.png", "shredder@2x.png"},
};

int bottomOf(const QWidget *view)
{
    return view->y() + view->height();
}

} // namespace

NavigationColumn::NavigationColumn(PageSwitcher *viewMan, QWidget *parent) : QWidget(parent), viewMan_(viewMan)
{
    // The headers must exist before the cells, since each cell frame is measured from a header's
    // bottom.
    buildNavigationColumn();
    createCellView();
}

void NavigationColumn::buildNavigationColumn()
{
    resize(columnWidth, kToolPageHeight);
    cleanupView_ = sectionHeader("CLEANUP", 24, cleanupLabel_);
    viewTools_ = sectionHeader("TOOLS", 232, toolLabel_);
    privacyView_ = sectionHeader("PRIVACY", 402, privacyLabel_);
}

QWidget *NavigationColumn::sectionHeader(const QString &title, int y, QLabel *&label)
{
    auto *header = new QWidget(this);
    header->setGeometry(0, y, columnWidth, headerHeight);
    label = new QLabel(title, header);
    label->setGeometry(22, 0, columnWidth - 22, headerHeight);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont font = QApplication::font();
    font.setPixelSize(11);
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    label->setFont(font);
    QPalette palette = label->palette();
    // Dark enough for 3:1 against the column, as small capitals need.
    palette.setColor(QPalette::WindowText, getColor(136, 140, 148, 1));
    label->setPalette(palette);
    return header;
}

void NavigationColumn::createCellView()
{
    // Cells hang below their section header; frames here are top-left based.
    QRect rect(cleanupView_->x(), bottomOf(cleanupView_) + sectionGap, cleanupView_->width(), cellHeight);
    // With the CLEANUP header at y 24 and 20 pixels high, the first cell's top is 24 + 20 + 14 =
    // 58, and every cell takes the header's full width.
    for (int id = 0; id < 9; ++id) {
        auto item = std::make_shared<NavigationItem>();
        item->cellName = QString::fromLatin1(cellSpecs[id].name);
        item->cellIcon = QString::fromLatin1(cellSpecs[id].icon);
        item->selectCellIcon = QString::fromLatin1(cellSpecs[id].selectIcon);
        item->cellID = id;
        item->cellSelected = id == 0;

        auto *cell = new NavigationCell(viewMan_, this);
        cell->setItem(item);
        cell->setDelegate(this);
        cell->refreshCellView();
        cell->view()->setGeometry(rect);
        rect = getNextRect(rect, id);

        // The item keeps a raw pointer back to its cell so that selectCellView can reach each
        // cell's refreshCellView.
        item->cellController = cell;
        cells_.push_back(item);
    }
}

QRect NavigationColumn::getNextRect(const QRect &rect, int id) const
{
    QRect next = rect;
    // Worked stack: cells 0-3 sit at 58, 96, 134 and 172 (36 high, 2 apart). After cell 3 the next
    // jumps to 232 + 20 + 14 = 266 under TOOLS, giving 266, 304 and 342. After cell 6 it jumps to
    // 402 + 20 + 14 = 436 under PRIVACY, giving 436 and 474.
    if (id == 3)
        next.moveTop(bottomOf(viewTools_) + sectionGap);
    else if (id == 6)
        next.moveTop(bottomOf(privacyView_) + sectionGap);
    else
        next.moveTop(rect.y() + cellHeight + cellSpacing);
    return next;
}

void NavigationColumn::selectCellView(const std::shared_ptr<NavigationItem> &item)
{
    // Items are compared by pointer, so only the very item passed in ends up selected; an item not
    // in cells_ leaves none selected, but its page is still shown.
    for (const auto &cell : cells_)
        cell->cellSelected = cell == item;
    for (const auto &cell : cells_)
        cell->cellController->refreshCellView();
    viewMan_->showView(item->cellID);
}

void NavigationColumn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A light background, with a one-pixel darker strip down the rightmost column of pixels.
    painter.fillRect(rect(), getColor(248, 249, 250, 1));
    painter.fillRect(QRect(width() - 1, 0, 1, height()), getColor(232, 234, 237, 1));
}
