/*
 * Builds the rows of a volume table through two factories: header makes a grey row with a bold
 * grey title, and volume makes a row with name, type and size cells and, when selected, a second
 * 44-pixel line holding a strip of action buttons. paintEvent only fills the background, tinted
 * for headers and selected rows. setIsSelect changes the tint but adds or removes no buttons;
 * these exist only if the row was made selected.
 */
#include "disks/RepairDiskCell.h"

#include "disks/VolumeDetailView.h"
#include "disks/VolumeIconTitleCell.h"
#include "disks/VolumeTextCell.h"
#include "kit/PlainLabel.h"
#include "kit/RoundedTextImageButton.h"
#include "shared/LabelStyle.h"

#include <QPainter>

namespace {

constexpr int lineHeight = 44;
constexpr int nameLeft = 20;
// Lines the buttons up with the title text: past the left margin, the icon strip and the title's
// inset.
constexpr int textLeft = nameLeft + VolumeIconTitleCell::stripWidth + VolumeIconTitleCell::titleInset;
constexpr int buttonWidth = 92;
constexpr int buttonHeight = 28;
constexpr int buttonGap = 10;

} // namespace

RepairDiskCell *RepairDiskCell::header(const QString &title)
{
    auto *view = new RepairDiskCell;
    view->isHeader_ = true;
    view->header_ = PlainLabel::make(view, QRect(20, 0, 300, lineHeight), 13, getColor(123, 133, 148, 1),
                                     Qt::AlignLeft | Qt::AlignVCenter, title);
    PlainLabel::style(view->header_, 13, getColor(123, 133, 148, 1), QFont::Bold);
    return view;
}

RepairDiskCell *RepairDiskCell::volume(int width, bool selected)
{
    auto *view = new RepairDiskCell;
    view->isSelect_ = selected;
    view->name_ = new VolumeIconTitleCell(view);
    view->name_->setGeometry(nameLeft, 0, 300, lineHeight);
    QFont nameFont = view->name_->font();
    nameFont.setPixelSize(14);
    view->name_->setFont(nameFont);
    view->name_->setTitleColor(getColor(51, 51, 51, 1));
    view->type_ = new VolumeTextCell(view);
    view->type_->setGeometry(nameLeft + 310, 0, 130, lineHeight);
    QFont typeFont = view->type_->font();
    typeFont.setPixelSize(12);
    view->type_->setFont(typeFont);
    QPalette typePalette = view->type_->palette();
    typePalette.setColor(QPalette::Text, getColor(123, 133, 148, 1));
    view->type_->setPalette(typePalette);
    view->size_ = new QLabel(view);
    // The size column ends 20 pixels short of the given width: a 700-pixel row puts it at x 470 to
    // 680.
    view->size_->setGeometry(width - 230, 0, 210, lineHeight);
    view->size_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    view->size_->setTextFormat(Qt::RichText); // only our own size texts go in
    QFont font = view->size_->font();
    font.setPixelSize(12);
    view->size_->setFont(font);
    if (selected) {
        view->detail_ = new VolumeDetailView(view);
        // The strip is as wide as ButtonCount buttons each followed by a 10-pixel gap, and it sits
        // on the second line, y 44 to 88, so it shows only when the row is given that height.
        view->detail_->setGeometry(textLeft, lineHeight, ButtonCount * (buttonWidth + buttonGap), lineHeight);
        for (int n = 0; n < ButtonCount; ++n) {
            auto *button = new RoundedTextImageButton(view->detail_);
            // Each button is 28 high and 4 pixels down from the strip's top; button n starts at n
            // × 102.
            button->setGeometry(n * (buttonWidth + buttonGap), 4, buttonWidth, buttonHeight);
            button->setImageFromFileNormalName("btn_format", "btn_format_press", "btn_format_hover",
                                               "btn_format_disable");
            view->buttons_[n] = button;
        }
    }
    return view;
}

void RepairDiskCell::setIsSelect(bool select)
{
    isSelect_ = select;
    update();
}

void RepairDiskCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (isHeader_)
        painter.fillRect(rect(), getColor(248, 248, 250, 1));
    else
        painter.fillRect(rect(), isSelect_ ? getColor(246, 248, 252, 1) : Qt::white);
}
