/*
 * Draws a progress bar from two labels: a track image, and a bar image that is the track's child
 * so the track clips it. Progress is shown only by moving the bar sideways, never by cropping it,
 * and stop puts it at the track's origin so it shows full.
 */
#include "duplicates/ProgressAnimation.h"

#include "platform/Bundle.h"

#include <QLabel>

ProgressAnimation::ProgressAnimation(QWidget *parent) : QWidget(parent)
{
    const QPixmap bottomImage = platform::Bundle::image("bottom_prograss.png");
    const QPixmap prograssImage = platform::Bundle::image("animation_prograss.png");
    bottomView_ = new QLabel(this);
    bottomView_->setPixmap(bottomImage);
    bottomView_->setGeometry(QRect(QPoint(0, 0), bottomImage.deviceIndependentSize().toSize()));
    // The track clips the bar, so the part left of it is not drawn.
    prograssView_ = new QLabel(bottomView_);
    prograssView_->setPixmap(prograssImage);
    prograssView_->setGeometry(QRect(QPoint(-310, 0), prograssImage.deviceIndependentSize().toSize()));
    prograssView_->setScaledContents(true);
    resize(bottomView_->size());
}

void ProgressAnimation::baseNumberSetPrograss(uint64_t percent)
{
    const double w = bottomView_->width();
    // The bar moves left by the part still to do. For example, with w = 300 and percent = 40, x =
    // 120 - 300 = -180, so 120 pixels of the bar show. Values above 100 push it right of the
    // track's start.
    prograssView_->setGeometry(QRectF(double(percent) * w / 100 - w, 0, w, bottomView_->height()).toRect());
}

void ProgressAnimation::stop()
{
    if (!running_)
        return;
    running_ = false;
    prograssView_->setGeometry(0, 0, bottomView_->width(), bottomView_->height());
}

QRect ProgressAnimation::prograssFrame() const
{
    return prograssView_->geometry();
}
