/*
 * Builds one cell of the navigation column and repaints it from its item's cellSelected flag. The
 * controller is parented to its view, so it lives and dies with it. Clicks arrive from the view
 * through mouseDown, are checked with the page switcher, and are passed to the delegate.
 * refreshCellView must be called to show any change in the item.
 */
#include "app/NavigationCell.h"

#include "app/NavigationCellDelegate.h"
#include "app/NavigationCellView.h"
#include "app/NavigationItem.h"
#include "app/PageSwitcher.h"
#include "platform/Bundle.h"
#include "platform/FontName.h"
#include "shared/LabelStyle.h"

#include <QApplication>
#include <QLabel>

namespace {

constexpr int cellWidth = 200;
constexpr int cellHeight = 36;
constexpr int iconSize = 20;

QFont programFace(QFont::Weight weight)
{
    QFont font = QApplication::font();
    font.setWeight(weight);
    return font;
}

} // namespace

NavigationCell::NavigationCell(PageSwitcher *viewMan, QWidget *parent)
    : QObject(nullptr), viewMan_(viewMan), view_(new NavigationCellView(parent))
{
    // view_ is made in the initializer list, so it already exists when the controller is parented
    // to it.
    setParent(view_);
    buildLeftCellView();
}

void NavigationCell::buildLeftCellView()
{
    view_->resize(cellWidth, cellHeight);

    selectBgImageView_ = new QLabel(view_);
    selectBgImageView_->setGeometry(0, 0, cellWidth, cellHeight);
    selectBgImageView_->setScaledContents(true);
    selectBgImageView_->setPixmap(platform::Bundle::image("bg_left_select"));
    selectBgImageView_->hide();

    iconImageView_ = new QLabel(view_);
    // Centered vertically: (36 - 20) / 2 places the icon 8 points from the top.
    iconImageView_->setGeometry(22, (cellHeight - iconSize) / 2, iconSize, iconSize);
    iconImageView_->setScaledContents(true);

    nameLabel_ = new QLabel(view_);
    nameLabel_->setGeometry(50, 0, cellWidth - 52, cellHeight);
    nameLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    nameLabel_->setTextFormat(Qt::PlainText);
    nameLabel_->setFont(programFace(QFont::Normal));

    // Carries the face of the selected cell's name.
    selLabel_ = new QLabel(view_);
    selLabel_->setFont(programFace(QFont::Bold));
    selLabel_->hide();

    // The two face names are read once from the labels, then reapplied at size 14 by
    // refreshCellView.
    normalFont_ = platform::fontName(nameLabel_->font());
    selectFont_ = platform::fontName(selLabel_->font());
}

void NavigationCell::setItem(const std::shared_ptr<NavigationItem> &item)
{
    item_ = item;
    view_->setItem(item);
    view_->setDelegate(this);
    // item must not be null. setItem has to come before refreshCellView or mouseDown, since both
    // read item_.
    nameLabel_->setText(item->cellName);
}

void NavigationCell::refreshCellView()
{
    const bool selected = item_->cellSelected;
    selectBgImageView_->setVisible(selected);
    nameLabel_->setFont(platform::fontWithName(selected ? selectFont_ : normalFont_, 14));
    QPalette palette = nameLabel_->palette();
    // Green for the selected cell and grey for the others. The icon switches between the item's
    // two image names the same way.
    palette.setColor(QPalette::WindowText, selected ? getColor(78, 187, 71, 1) : getColor(153, 153, 153, 1));
    nameLabel_->setPalette(palette);
    iconImageView_->setPixmap(platform::Bundle::image(selected ? item_->selectCellIcon : item_->cellIcon));
    view_->update();
}

void NavigationCell::mouseDown(const std::shared_ptr<NavigationItem> &item)
{
    // Refused while some tool is busy; the click is then dropped, and the delegate is never told.
    if (!viewMan_->checkCanClick(item->cellID))
        return;
    if (delegate_)
        delegate_->selectCellView(item_);
}
