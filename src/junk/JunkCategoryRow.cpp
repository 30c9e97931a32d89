/*
 * Lays out one junk-category row on fixed coordinates and forwards the clicks of its two buttons
 * to the delegate, together with the row's tag. The detail button sits just after the title's
 * text, so its place is found by measuring the title in the same font that draws it.
 */
#include "junk/JunkCategoryRow.h"

#include "junk/JunkCategoryRowDelegate.h"
#include "kit/PanelBackdrop.h"
#include "kit/PlainImageButton.h"
#include "kit/PlainLabel.h"
#include "kit/SpinningImage.h"
#include "platform/Bundle.h"
#include "shared/LabelStyle.h"

#include <QFontMetricsF>
#include <QLabel>

#include <cmath>

namespace {

// Shared by the title label and titleWidth, so the measured width matches the drawn text.
QFont titleFont()
{
    QFont font("Helvetica");
    font.setWeight(QFont::Light);
    font.setPixelSize(16);
    return font;
}

} // namespace

JunkCategoryRow::JunkCategoryRow(std::shared_ptr<platform::Clock> clock, QWidget *parent)
    : QWidget(parent),
      iconImageView_(new QLabel(this)),
      titleLabel_(PlainLabel::make(this, QRect(72, 14, 391, 20), 16, getColor(51, 51, 51, 1))),
      subTitleLabel_(PlainLabel::make(this, QRect(72, 40, 420, 18), 12, getColor(153, 153, 153, 1))),
      sizeLabel_(PlainLabel::make(this, QRect(480, 26, 150, 20), 15, getColor(78, 187, 71, 1),
                                  Qt::AlignRight | Qt::AlignVCenter)),
      checkBox_(new PlainImageButton(this)),
      detailButton_(new PlainImageButton(this)),
      loadingView_(new PanelBackdrop(this)),
      loadingImageView_(new SpinningImage(std::move(clock), loadingView_))
{
    loadView();
}

// The row's own layout, in the row's coordinates.
void JunkCategoryRow::loadView()
{
    resize(rowWidth, rowHeight);
    titleLabel_->setFont(titleFont());

    checkBox_->move(8, 28);
    setCheckBoxImage("checkbox-unsel");
    connect(checkBox_, &QAbstractButton::clicked, this, &JunkCategoryRow::checkBoxButtonAction);

    iconImageView_->setGeometry(32, 18, 36, 36);
    iconImageView_->setScaledContents(true);

    detailButton_->move(72, 15);
    detailButton_->hide();

    auto *line = new QWidget(this);
    // A one-pixel divider along the bottom edge, running from the icon's left edge to the row's
    // right edge (y 72, width 612).
    line->setGeometry(32, rowHeight - 1, rowWidth - 32, 1);
    line->setStyleSheet("background: #EEF0F3");

    loadingView_->setGeometry(480, 18, 150, 36);
    // The spinner sits at the right end of the backdrop (114 + 36 = 150), over the right-aligned
    // size column at x 480.
    loadingImageView_->setGeometry(114, 0, 36, 36);
    loadingImageView_->setPixmap(platform::Bundle::image("junk_loading"));
    loadingView_->hide();
}

void JunkCategoryRow::setCheckBoxImage(const QString &name)
{
    checkBoxImage_ = name;
    checkBox_->setImageFromFileNormalName(name, name, name, name);
}

qreal JunkCategoryRow::titleWidth(const QString &title)
{
    return QFontMetricsF(titleFont()).boundingRect(QRectF(0, 0, 391, 19), Qt::TextSingleLine, title).width();
}

void JunkCategoryRow::setDetailButtonFrame()
{
    detailButton_->setImageFromFileNormalName("btn_detail", "btn_detail_press", "btn_detail_press", "btn_detail");
    // E.g. a title 120 px wide puts the button at x 192; its y of 15 is kept.
    detailButton_->move(int(72 + titleWidth(titleLabel_->text())), detailButton_->y());
    // The flag keeps a second call from connecting the slot again, which would report each click
    // twice.
    if (!detailWired_) {
        connect(detailButton_, &QAbstractButton::clicked, this, &JunkCategoryRow::detailButtonAction);
        detailWired_ = true;
    }
}

void JunkCategoryRow::checkBoxButtonAction()
{
    // Without a delegate, the click is dropped.
    if (delegate_)
        delegate_->checkBoxButtonAction(tag_);
}

void JunkCategoryRow::detailButtonAction()
{
    if (delegate_)
        delegate_->detailButtonAction(tag_);
}
