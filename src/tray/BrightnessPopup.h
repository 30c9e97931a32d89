#pragma once

#include "tray/SliderPopup.h"

#include <memory>

struct TrayDeps;

class Backlight;

class BrightnessPopupDelegate {
public:
    virtual ~BrightnessPopupDelegate() = default;
    virtual void pointerLeftPopup() {}
};

// The brightness popup: a slider over the displays' brightness (0 to 1) and a button that
// turns it down to 0.
class BrightnessPopup : public SliderPopup {
    Q_OBJECT
public:
    BrightnessPopup(const TrayDeps &deps, BrightnessPopupDelegate *delegate, QWidget *parent);

    // Loads the current brightness into the slider.
    void loadBrightness();
    void changeLight(double value);
    void closeLightButtonAction();
    void pointerLeft() override;

private:
    BrightnessPopupDelegate *delegate_;
    std::shared_ptr<Backlight> backlight_;
};
