/*
 * Maps the shared audio device's master volume (0 to 1) onto a slider from 0 to 100 and keeps the
 * button's image showing whether it is silenced. Zero is never written to the device: the floor
 * 0.001 stands for silence, and readings under 1 percent count as silent.
 */
#include "Tab/SonderViewController.h"

#include "Public/ZKImageButton.h"
#include "Tab/CustomSlider.h"
#include "Tab/PanelServices.h"
#include "Tab/WMMasterVolume.h"

namespace {

// Written in place of 0; changeSound compares against it exactly to tell silence.
constexpr double floorVolume = 0.001;

} // namespace

SonderViewController::SonderViewController(SonderVCDelegate *delegate, QWidget *parent)
    : SliderPopup(100, "Silence", parent), delegate_(delegate), audio_(panelServices().audio)
{
    showSilenced(false);
    connect(mySoundSlider(), &CustomSlider::moved, this, &SonderViewController::changeSound);
    connect(closeSoundButton(), &QAbstractButton::clicked, this, &SonderViewController::closeSoundButtonAction);
}

void SonderViewController::showSilenced(bool silenced)
{
    setButtonImage(silenced ? "ic_volume_disable" : "ic_volume");
}

void SonderViewController::changeSondValue()
{
    // A volume of 0.004 reads as 0.4, under 1, so the slider shows 0 and the button shows the
    // silenced image.
    double v = getMasterVolume(*audio_) * 100;
    if (v < 1)
        v = 0;
    showSilenced(v == 0);
    mySoundSlider()->setDoubleValue(v);
}

void SonderViewController::changeSound(double value)
{
    double volume = value / 100;
    // The slider at 0 gives 0 / 100 = 0, which is replaced by the floor; at 50 it gives 0.5.
    if (volume == 0)
        volume = floorVolume;
    setMasterVolume(*audio_, volume);
    mySoundSlider()->setDoubleValue(value);
    showSilenced(volume == floorVolume);
}

void SonderViewController::closeSoundButtonAction()
{
    setMasterVolume(*audio_, floorVolume);
    mySoundSlider()->setDoubleValue(floorVolume);
    showSilenced(true);
}

void SonderViewController::mouseExitForPopView()
{
    if (delegate_)
        delegate_->mouseExitForPopVC();
}
