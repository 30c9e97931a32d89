#pragma once

#include "tray/TrayHost.h"

// A tray whose icon frame and pointer the test sets, and which clicks and crosses the icon on
// the test's word.
class FakeTrayHost : public TrayHost {
    Q_OBJECT
public:
    QRect iconFrame{1000, 0, 24, 24};
    QPoint pointerAt{500, 500};
    int iconsSet = 0;
    bool shown = false;
    bool present = true;

    void setIcon(const QPixmap &image) override { iconsSet += image.isNull() ? 0 : 1; }
    void show() override { shown = true; }
    QRect geometry() const override { return iconFrame; }
    QPoint pointer() const override { return pointerAt; }
    bool isPresent() const override { return present; }

    void click() { emit clicked(); }
    void enter() { emit entered(); }
    void leave() { emit exited(); }
    void chooseOpen() { emit openRequested(); }
    void chooseQuit() { emit quitRequested(); }
};
