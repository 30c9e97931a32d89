/*
 * Lets the user set the output volume. loadVolume reads the current volume into the slider and the
 * button image. Slider moves and the silence button write the volume back, and a value of 0
 * becomes floorVolume. pointerLeft passes straight to the delegate.
 */
#include "tray/VolumePopup.h"

#include "kit/PlainImageButton.h"
#include "tray/CustomSlider.h"
#include "tray/MasterVolume.h"
#include "tray/TrayDeps.h"

namespace {

constexpr double floorVolume = 0.001;

} // namespace

VolumePopup::VolumePopup(const TrayDeps &deps, VolumePopupDelegate *delegate, QWidget *parent)
    : SliderPopup(100, "Silence", parent), delegate_(delegate), audio_(deps.audio)
{
    showSilenced(false);
    connect(slider(), &CustomSlider::moved, this, &VolumePopup::changeSound);
    connect(closeSoundButton(), &QAbstractButton::clicked, this, &VolumePopup::closeSoundButtonAction);
}

void VolumePopup::showSilenced(bool silenced)
{
    setButtonImage(silenced ? "ic_volume_disable" : "ic_volume");
}

void VolumePopup::loadVolume()
{
    double v = getMasterVolume(*audio_) * 100;
    // Readings below 1 percent show as 0 and silenced; the floor 0.001 reads as 0.1, so it shows
    // silenced.
    if (v < 1)
        v = 0;
    showSilenced(v == 0);
    slider()->setDoubleValue(v);
}

void VolumePopup::changeSound(double value)
{
    double volume = value / 100;
    // Example: the slider at 0 writes 0.001 and shows silenced. At 40 it writes 0.4 and shows
    // sound.
    if (volume == 0)
        volume = floorVolume;
    setMasterVolume(*audio_, volume);
    slider()->setDoubleValue(value);
    showSilenced(volume == floorVolume);
}

void VolumePopup::closeSoundButtonAction()
{
    setMasterVolume(*audio_, floorVolume);
    slider()->setDoubleValue(floorVolume);
    showSilenced(true);
}

void VolumePopup::pointerLeft()
{
    if (delegate_)
        delegate_->pointerLeftPopup();
}
