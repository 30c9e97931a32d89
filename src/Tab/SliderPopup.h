#pragma once

#include "Tab/PopBaseView.h"

#include <QObject>

class CustomSlider;
class ZKImageButton;

// What the brightness and volume popups share: a narrow view with a vertical slider over a
// range and one image button below it. Lives as long as the widget it is made in.
class SliderPopup : public QObject, public PopBaseViewDelegate {
    Q_OBJECT
public:
    static constexpr int width = 32;
    static constexpr int height = 130;

    PopBaseView *view() const { return view_; }
    CustomSlider *mySoundSlider() const { return mySoundSlider_; }
    ZKImageButton *closeSoundButton() const { return closeSoundButton_; }

protected:
    SliderPopup(double maximum, const QString &buttonToolTip, QWidget *parent);
    void setButtonImage(const QString &image);

private:
    PopBaseView *view_;
    CustomSlider *mySoundSlider_;
    ZKImageButton *closeSoundButton_;
};
