#pragma once

#include "platform/Run.h"
#include "tray/BrightnessPopup.h"
#include "tray/PopupBackdrop.h"
#include "tray/QuickTogglesView.h"
#include "tray/TrayDeps.h"
#include "tray/VolumePopup.h"

#include <QPointer>
#include <QWidget>

class TextImageButton;
class PlainImageButton;

class StatusViewDelegate {
public:
    virtual ~StatusViewDelegate() = default;
    virtual void showMainWindow() {}
    virtual void closePanel() {}
};

// The panel's content: the quick toggles above, and below them the settings, brightness and
// volume buttons and the button that shows or hides the main window. The brightness and
// volume popups open over it and go when the pointer leaves them.
class StatusView : public QWidget,
                   public BrightnessPopupDelegate,
                   public VolumePopupDelegate,
                   public QuickTogglesViewDelegate {
    Q_OBJECT
public:
    static constexpr int viewWidth = 272;
    static constexpr int viewHeight = 200;

    StatusView(const TrayDeps &deps, StatusViewDelegate *delegate, QWidget *parent = nullptr);

    TextImageButton *openMainButton() const { return openMainButton_; }
    PlainImageButton *lightBut() const { return lightBut_; }
    PlainImageButton *volumeButton() const { return volumeButton_; }
    PlainImageButton *settingBut() const { return settingBut_; }
    PopupBackdrop *lightBgView() const { return lightBgView_; }
    PopupBackdrop *volumeBackground() const { return volumeBackground_; }
    BrightnessPopup *brightnessPopup() const { return brightnessPopup_; }
    VolumePopup *volumePopup() const { return volumePopup_; }
    QuickTogglesView *quickToggles() const { return quickToggles_; }

    void openMainWindowAction();
    void openSetButtonAction();
    void lightButtonAction();
    void volumeButtonAction();
    // The volume button's image from the current volume, read on a worker.
    void setNormalValue();
    void addQuickTogglesView();
    void pointerLeftPopup() override;
    void closePanel() override;

private:
    void statusViewView();
    void buildView();
    PopupBackdrop *addBackdrop(int x);
    // A popup on a new backdrop at x over the panel, in place of the one `backdrop` held.
    template <typename Popup> Popup *openPopup(QPointer<PopupBackdrop> &backdrop, int x);

    TrayDeps deps_;
    StatusViewDelegate *delegate_;
    platform::RunSlot volumeReads_;
    platform::RunSlot openings_; // the opening tool, started as the panel opens
    TextImageButton *openMainButton_ = nullptr;
    PlainImageButton *lightBut_ = nullptr;
    PlainImageButton *volumeButton_ = nullptr;
    PlainImageButton *settingBut_ = nullptr;
    QPointer<PopupBackdrop> lightBgView_;
    QPointer<PopupBackdrop> volumeBackground_;
    QPointer<BrightnessPopup> brightnessPopup_;
    QPointer<VolumePopup> volumePopup_;
    QuickTogglesView *quickToggles_ = nullptr;
};
