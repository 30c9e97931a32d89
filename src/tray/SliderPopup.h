#pragma once

#include "tray/PopupRoot.h"

#include <QObject>

class CustomSlider;
class PlainImageButton;

// What the brightness and volume popups share: a narrow view with a vertical slider over a
// range and one image button below it. Lives as long as the widget it is made in.
class SliderPopup : public QObject, public PopupRootDelegate {
    Q_OBJECT
public:
    static constexpr int width = 32;
    static constexpr int height = 130;

    PopupRoot *view() const { return view_; }
    CustomSlider *slider() const { return slider_; }
    PlainImageButton *closeSoundButton() const { return closeSoundButton_; }

protected:
    SliderPopup(double maximum, const QString &buttonToolTip, QWidget *parent);
    void setButtonImage(const QString &image);

private:
    PopupRoot *view_;
    CustomSlider *slider_;
    PlainImageButton *closeSoundButton_;
};
