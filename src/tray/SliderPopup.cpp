/*
 * Builds what the brightness and volume popups share. A 32-by-130 PopupRoot is created in the
 * parent, with a 20-pixel-wide slider centred near the top and an image button below it. The popup
 * itself is the root's delegate for the pointer leaving.
 */
#include "tray/SliderPopup.h"

#include "kit/PlainImageButton.h"
#include "tray/CustomSlider.h"

// Members are built in declaration order, so view_ exists before the slider and the button are
// parented to it.
SliderPopup::SliderPopup(double maximum, const QString &buttonToolTip, QWidget *parent)
    : QObject(parent),
      view_(new PopupRoot(parent)),
      slider_(new CustomSlider(view_)),
      closeSoundButton_(new PlainImageButton(view_))
{
    view_->resize(width, height);
    view_->setDelegate(this);
    // The slider centred, 85 high: its progress rises from its bottom line.
    slider_->setRange(0, maximum);
    // x = (32 − 20) / 2 = 6. The slider runs from y 10 to 95.
    slider_->setGeometry((width - 20) / 2, 10, 20, 85);
    closeSoundButton_->setToolTip(buttonToolTip);
}

void SliderPopup::setButtonImage(const QString &image)
{
    closeSoundButton_->setImageFromFileNormalName(image, image, image, image);
    // The button is re-centred from its new width: a 24-pixel-wide image goes to x 4, at y 100,
    // just under the slider.
    closeSoundButton_->move((width - closeSoundButton_->width()) / 2, 100);
}
