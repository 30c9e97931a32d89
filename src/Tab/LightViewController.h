#pragma once

#include "Tab/SliderPopup.h"

#include <memory>

class Backlight;

class LightVCDelegate {
public:
    virtual ~LightVCDelegate() = default;
    virtual void mouseExitForPopVC() {}
};

// The brightness popup: a slider over the displays' brightness (0 to 1) and a button that
// turns it down to 0.
class LightViewController : public SliderPopup {
    Q_OBJECT
public:
    LightViewController(LightVCDelegate *delegate, QWidget *parent);

    // Loads the current brightness into the slider.
    void changeLightValue();
    void changeLight(double value);
    void closeLightButtonAction();
    void mouseExitForPopView() override;

private:
    LightVCDelegate *delegate_;
    std::shared_ptr<Backlight> backlight_;
};
