/*
 * Wires the shared slider popup to a Backlight. The slider's moved signal sets every display's
 * brightness, and the button drops both slider and backlight to 0. loadBrightness fills the slider
 * from the first display that answers.
 */
#include "tray/BrightnessPopup.h"

#include "kit/PlainImageButton.h"
#include "platform/Log.h"
#include "tray/Backlight.h"
#include "tray/CustomSlider.h"
#include "tray/TrayDeps.h"

BrightnessPopup::BrightnessPopup(const TrayDeps &deps, BrightnessPopupDelegate *delegate, QWidget *parent)
    : SliderPopup(1, "Lowest brightness", parent), delegate_(delegate), backlight_(deps.backlight)
{
    setButtonImage("ic_light_off");
    connect(slider(), &CustomSlider::moved, this, &BrightnessPopup::changeLight);
    connect(closeSoundButton(), &QAbstractButton::clicked, this, &BrightnessPopup::closeLightButtonAction);
}

void BrightnessPopup::loadBrightness()
{
    const float value = backlight_->getBrightness();
    platform::logDebug(QString::asprintf("soundValue  ----  %f", double(value)));
    // When no display answers, getBrightness gives -1, and the slider clamps that to its range.
    slider()->setDoubleValue(value);
}

void BrightnessPopup::changeLight(double value)
{
    backlight_->setBrightness(float(value));
}

void BrightnessPopup::closeLightButtonAction()
{
    slider()->setDoubleValue(0);
    // Backlight::setBrightness turns 0 into the lowest lit level, so the panel stays on.
    backlight_->setBrightness(0);
}

void BrightnessPopup::pointerLeft()
{
    // The delegate is optional; with a null one nobody is told.
    if (delegate_)
        delegate_->pointerLeftPopup();
}
