#pragma once

class QAbstractButton;
class QColor;

// Additions every button can use.
class ButtonAdditions {
public:
    ButtonAdditions() = delete;
    // Colours the button's whole title.
    static void setTitleTextColor(QAbstractButton *button, const QColor &color);
};
