#pragma once

#include "tray/SliderPopup.h"

#include <memory>

struct TrayDeps;

class AudioDevice;

class VolumePopupDelegate {
public:
    virtual ~VolumePopupDelegate() = default;
    virtual void pointerLeftPopup() {}
};

// The volume popup: a slider of the output volume times 100 and a silence button. It never
// sets 0: the slider's bottom and the button give 0.001, near silent but not muted.
class VolumePopup : public SliderPopup {
    Q_OBJECT
public:
    VolumePopup(const TrayDeps &deps, VolumePopupDelegate *delegate, QWidget *parent);

    // Loads the current volume into the slider and the button.
    void loadVolume();
    void changeSound(double value);
    void closeSoundButtonAction();
    void pointerLeft() override;

private:
    void showSilenced(bool silenced);

    VolumePopupDelegate *delegate_;
    std::shared_ptr<AudioDevice> audio_;
};
