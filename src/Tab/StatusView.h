#pragma once

#include "Tab/HightActionViewController.h"
#include "Tab/LightViewController.h"
#include "Tab/SonderViewController.h"
#include "Tab/StatusPopBgView.h"

#include <QPointer>
#include <QWidget>


class TextImageButton;
class ZKImageButton;

class StatusViewDelegate {
public:
    virtual ~StatusViewDelegate() = default;
    virtual void showMainWindow() {}
    virtual void cleanWindow() {}
};

// The panel's content: the quick toggles above, and below them the settings, brightness and
// volume buttons and the button that shows or hides the main window. The brightness and
// volume popups open over it and go when the pointer leaves them.
class StatusView : public QWidget,
                   public LightVCDelegate,
                   public SonderVCDelegate,
                   public HightActionViewControllerDelegate {
    Q_OBJECT
public:
    static constexpr int viewWidth = 272;
    static constexpr int viewHeight = 200;

    explicit StatusView(StatusViewDelegate *delegate, QWidget *parent = nullptr);

    TextImageButton *openMainButton() const { return openMainButton_; }
    ZKImageButton *lightBut() const { return lightBut_; }
    ZKImageButton *sonderBut() const { return sonderBut_; }
    ZKImageButton *settingBut() const { return settingBut_; }
    StatusPopBgView *lightBgView() const { return lightBgView_; }
    StatusPopBgView *volumBgView() const { return volumBgView_; }
    LightViewController *lightVC() const { return lightVC_; }
    SonderViewController *sonderVC() const { return sonderVC_; }
    HightActionViewController *hightAction() const { return hightAction_; }

    void openMainWindowAction();
    void openSetButtonAction();
    void lightButtonAction();
    void sonderButtonAction();
    // The volume button's image from the current volume, read on a worker.
    void setNormalValue();
    void addHightActionViewC();
    void mouseExitForPopVC() override;
    void closeWin() override;

private:
    void StatusViewView();
    void awakeFromNib();
    StatusPopBgView *addBackdrop(int x);
    // A popup on a new backdrop at x over the panel, in place of the one `backdrop` held.
    template <typename Popup>
    Popup *openPopup(QPointer<StatusPopBgView> &backdrop, int x);

    StatusViewDelegate *delegate_;
    TextImageButton *openMainButton_ = nullptr;
    ZKImageButton *lightBut_ = nullptr;
    ZKImageButton *sonderBut_ = nullptr;
    ZKImageButton *settingBut_ = nullptr;
    QPointer<StatusPopBgView> lightBgView_;
    QPointer<StatusPopBgView> volumBgView_;
    QPointer<LightViewController> lightVC_;
    QPointer<SonderViewController> sonderVC_;
    HightActionViewController *hightAction_ = nullptr;
};
