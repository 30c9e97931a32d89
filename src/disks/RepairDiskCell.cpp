#include "disks/RepairDiskCell.h"

#include "shared/CommonUtilities.h"
#include "kit/RoundedTextImageButton.h"
#include "kit/PlainLabel.h"

#include <QPainter>

namespace {

constexpr int lineHeight = 44;
constexpr int textLeft = 64;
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
    view->image_ = new QLabel(view);
    view->image_->setGeometry(20, 6, 32, 32);
    view->name_ = PlainLabel::make(view, QRect(textLeft, 0, 260, lineHeight), 14, getColor(51, 51, 51, 1));
    view->type_ = PlainLabel::make(view, QRect(textLeft + 270, 0, 130, lineHeight), 12, getColor(123, 133, 148, 1));
    view->size_ = new QLabel(view);
    view->size_->setGeometry(width - 230, 0, 210, lineHeight);
    view->size_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    view->size_->setTextFormat(Qt::RichText); // only our own size texts go in
    QFont font = view->size_->font();
    font.setPixelSize(12);
    view->size_->setFont(font);
    if (selected) {
        for (int n = 0; n < ButtonCount; ++n) {
            auto *button = new RoundedTextImageButton(view);
            button->setGeometry(textLeft + n * (buttonWidth + buttonGap), lineHeight + 4, buttonWidth, buttonHeight);
            button->setImageFromFileNormalName("btn_format", "btn_format_press", "btn_format_hover", "btn_format_disable");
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
