/*
 * Builds the panel content by hand and wires each button to its action. The brightness and volume
 * popups each sit on a fresh backdrop held in a QPointer. Opening one deletes the previous
 * backdrop, and the popup lives only as long as the backdrop it was made in. A pointer leaving
 * either popup schedules both backdrops for deletion and rereads the volume image. Reading the
 * volume and running the IsOpen tool go to a worker through Dispatch::global, and results reach
 * the widgets on the main thread only while the view still exists.
 */
#include "Tab/StatusView.h"

#include "Public/ButtonAdditions.h"
#include "Public/CommUti.h"
#include "Public/Geometry.h"
#include "Public/TextImageButton.h"
#include "Public/ZKImageButton.h"
#include "Tab/CommandRunner.h"
#include "Tab/PanelServices.h"
#include "Tab/StatusPopBgView.h"
#include "Tab/WMMasterVolume.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/Services.h"
#include "platform/Workspace.h"

namespace {

// The open-main-window button: its label in the title colour its owner gives it.
class TitleColorButton : public TextImageButton {
public:
    using TextImageButton::TextImageButton;

protected:
    // The bool is ignored, so the label keeps the palette's button-text colour in every state.
    QColor labelColorFor(bool) const override { return palette().color(QPalette::ButtonText); }
};

ZKImageButton *imageButton(const QString &image, QWidget *parent)
{
    auto *button = new ZKImageButton(parent);
    // The same image is given for all four images the button takes, so its look never changes.
    button->setImageFromFileNormalName(image, image, image, image);
    return button;
}

} // namespace

StatusView::StatusView(StatusViewDelegate *delegate, QWidget *parent) : QWidget(parent), delegate_(delegate)
{
    // Layout must come first, because awakeFromNib styles and adds tooltips to the buttons
    // StatusViewView creates.
    StatusViewView();
    awakeFromNib();
}

void StatusView::StatusViewView()
{
    resize(viewWidth, viewHeight);
    settingBut_ = imageButton("ic_setting", this);
    // The four buttons sit in a row at y 13, at x 20, 62, 99 and 142; the popups later open at 62
    // and 99, over the brightness and volume buttons.
    settingBut_->setGeometry(flippedRect(viewHeight, 20, 13, 32, 32));
    lightBut_ = imageButton("ic_brightness", this);
    lightBut_->setGeometry(flippedRect(viewHeight, 62, 13, 32, 32));
    lightBut_->setToolTip("Brightness");
    sonderBut_ = imageButton("ic_volume", this);
    sonderBut_->setGeometry(flippedRect(viewHeight, 99, 13, 32, 32));
    sonderBut_->setToolTip("Volume");
    openMainButton_ = new TitleColorButton(this);
    openMainButton_->setImageFromFileNormalName("btn_main", "btn_main", "btn_main", "btn_main");
    openMainButton_->setGeometry(flippedRect(viewHeight, 142, 13, 112, 32));
    openMainButton_->setTextWithName("Open Pumicor");
    openMainButton_->setButtonEnabled(true);

    connect(openMainButton_, &QAbstractButton::clicked, this, &StatusView::openMainWindowAction);
    connect(settingBut_, &QAbstractButton::clicked, this, &StatusView::openSetButtonAction);
    connect(lightBut_, &QAbstractButton::clicked, this, &StatusView::lightButtonAction);
    connect(sonderBut_, &QAbstractButton::clicked, this, &StatusView::sonderButtonAction);
}

void StatusView::awakeFromNib()
{
    ButtonAdditions::setTitleTextColor(openMainButton_, Qt::white);
    // Only a getSystemVersion result above 1299 gets this tooltip; lower values leave the settings
    // button without one.
    if (CommUti::getSystemVersion() > 1299)
        settingBut_->setToolTip("System Settings");
    setNormalValue();
    addHightActionViewC();
}

void StatusView::setNormalValue()
{
    // The QPointer lets the main-thread step skip the update if the view was destroyed while the
    // worker was reading.
    QPointer<StatusView> self(this);
    platform::Dispatch::global([self, audio = panelServices().audio] {
        // Uses the same under-1-percent rule as the volume popup, so both show the same image for
        // the same volume.
        const bool silent = getMasterVolume(*audio) * 100 < 1;
        platform::Dispatch::mainAsync([self, silent] {
            if (!self)
                return;
            const QString image = silent ? "ic_volume_disable" : "ic_volume";
            self->sonderBut_->setImageFromFileNormalName(image, image, image, image);
        });
    });
}

void StatusView::addHightActionViewC()
{
    const QString isOpen = platform::Bundle::toolPath("IsOpen");
    // An empty tool path skips the run; the run's result and output are not used either way.
    if (!isOpen.isEmpty())
        platform::Dispatch::global([commands = panelServices().commands, isOpen] {
            commands->run(isOpen, {}, QuickToggles::toolTimeoutMs);
        });
    // The quick toggles are placed at y 57, with their own fixed size.
    hightAction_ = new HightActionViewController(this, this);
    hightAction_->setGeometry(flippedRect(viewHeight, 0, 57, HightActionViewController::viewWidth,
                                          HightActionViewController::viewHeight));
}

void StatusView::openMainWindowAction()
{
    if (delegate_)
        delegate_->showMainWindow();
}

void StatusView::openSetButtonAction()
{
    platform::services().workspace->openSystemSettings();
    if (delegate_)
        delegate_->cleanWindow();
}

StatusPopBgView *StatusView::addBackdrop(int x)
{
    auto *backdrop = new StatusPopBgView(this);
    backdrop->setGeometry(flippedRect(viewHeight, x, 13, SliderPopup::width, SliderPopup::height));
    return backdrop;
}

template <typename Popup>
Popup *StatusView::openPopup(QPointer<StatusPopBgView> &backdrop, int x)
{
    // Deleting a null backdrop does nothing. Deleting a real one ends the popup made in it, and
    // the QPointer is reassigned on the next line.
    delete backdrop;
    backdrop = addBackdrop(x);
    // The StatusView is passed as the popup's delegate, so leaving the popup reaches
    // mouseExitForPopVC.
    auto *popup = new Popup(this, backdrop);
    // raise puts the new backdrop above the buttons and the quick toggles, which were made before
    // it.
    backdrop->raise();
    backdrop->show();
    return popup;
}

void StatusView::lightButtonAction()
{
    lightVC_ = openPopup<LightViewController>(lightBgView_, 62);
    // The popup does not read the level by itself, so it is loaded here, once it exists.
    lightVC_->changeLightValue();
}

void StatusView::sonderButtonAction()
{
    sonderVC_ = openPopup<SonderViewController>(volumBgView_, 99);
    sonderVC_->changeSondValue();
}

void StatusView::mouseExitForPopVC()
{
    // Called from inside a popup's own event: it goes once that event is over.
    for (StatusPopBgView *backdrop : {lightBgView_.data(), volumBgView_.data()}) {
        if (backdrop) {
            backdrop->hide();
            // hide takes the backdrop off screen at once, before the deferred delete runs.
            backdrop->deleteLater();
        }
    }
    // Cleared now, because a QPointer would only read null once the deferred deletion has run.
    lightBgView_ = nullptr;
    volumBgView_ = nullptr;
    // The volume may have changed in the popup, so the button image is refreshed.
    setNormalValue();
}

void StatusView::closeWin()
{
    if (delegate_)
        delegate_->cleanWindow();
}
