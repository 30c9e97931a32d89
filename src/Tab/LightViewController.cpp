/*
 * Ties the shared Backlight to the popup's slider: dragging sets the brightness directly, the
 * button drops it to 0, and the delegate is told when the pointer leaves. The constructor does not
 * touch the slider, so changeLightValue must be called after it to load the current level.
 */
#include "Tab/LightViewController.h"

#include "Public/ZKImageButton.h"
#include "Tab/Backlight.h"
#include "Tab/CustomSlider.h"
#include "Tab/PanelServices.h"
#include "platform/Log.h"

LightViewController::LightViewController(LightVCDelegate *delegate, QWidget *parent)
    : SliderPopup(1, "Lowest brightness", parent), delegate_(delegate), backlight_(panelServices().backlight)
{
    setButtonImage("ic_light_off");
    connect(mySoundSlider(), &CustomSlider::moved, this, &LightViewController::changeLight);
    connect(closeSoundButton(), &QAbstractButton::clicked, this, &LightViewController::closeLightButtonAction);
}

void LightViewController::changeLightValue()
{
    const float value = backlight_->get_brightness();
    platform::logDebug(QString::asprintf("soundValue  ----  %f", double(value)));
    mySoundSlider()->setDoubleValue(value);
}

void LightViewController::changeLight(double value)
{
    backlight_->set_brightness(float(value));
}

void LightViewController::closeLightButtonAction()
{
    mySoundSlider()->setDoubleValue(0);
    backlight_->set_brightness(0);
}

void LightViewController::mouseExitForPopView()
{
    if (delegate_)
        delegate_->mouseExitForPopVC();
}
