/*
 * Builds the panel's content. The constructor lays out four buttons at fixed places in a 272 x 200
 * widget and wires them, then reads the volume on a worker and starts the quick toggles. The
 * brightness and volume buttons each open a popup on a fresh PopupBackdrop; pointerLeftPopup
 * removes those backdrops and reads the volume again. Requests for the settings, the main window
 * and closing go up to the StatusViewDelegate.
 */
#include "tray/StatusView.h"

#include "kit/ButtonAdditions.h"
#include "kit/Geometry.h"
#include "kit/PlainImageButton.h"
#include "kit/TextImageButton.h"
#include "platform/Bundle.h"
#include "platform/Workspace.h"
#include "shared/SystemFacts.h"
#include "tray/CommandRunner.h"
#include "tray/MasterVolume.h"
#include "tray/PopupBackdrop.h"

namespace {

// The open-main-window button: its label in the title colour its owner gives it.
class TitleColorButton : public TextImageButton {
public:
    using TextImageButton::TextImageButton;

protected:
    // The label takes the palette's ButtonText colour whatever the flag says, so the colour
    // buildView sets shows in every state.
    QColor labelColorFor(bool) const override { return palette().color(QPalette::ButtonText); }
};

PlainImageButton *imageButton(const QString &image, QWidget *parent)
{
    auto *button = new PlainImageButton(parent);
    // The one image name serves all four states of the button.
    button->setImageFromFileNormalName(image, image, image, image);
    return button;
}

} // namespace

StatusView::StatusView(const TrayDeps &deps, StatusViewDelegate *delegate, QWidget *parent)
    : QWidget(parent), deps_(deps), delegate_(delegate)
{
    statusViewView();
    buildView();
}

void StatusView::statusViewView()
{
    resize(viewWidth, viewHeight);
    settingBut_ = imageButton("ic_setting", this);
    settingBut_->setGeometry(flippedRect(viewHeight, 20, 13, 32, 32));
    lightBut_ = imageButton("ic_brightness", this);
    lightBut_->setGeometry(flippedRect(viewHeight, 62, 13, 32, 32));
    lightBut_->setToolTip("Brightness");
    volumeButton_ = imageButton("ic_volume", this);
    volumeButton_->setGeometry(flippedRect(viewHeight, 99, 13, 32, 32));
    volumeButton_->setToolTip("Volume");
    openMainButton_ = new TitleColorButton(this);
    openMainButton_->setImageFromFileNormalName("btn_main", "btn_main", "btn_main", "btn_main");
    openMainButton_->setGeometry(flippedRect(viewHeight, 142, 13, 112, 32));
    openMainButton_->setTextWithName("Open Pumicor");
    openMainButton_->setButtonEnabled(true);

    connect(openMainButton_, &QAbstractButton::clicked, this, &StatusView::openMainWindowAction);
    connect(settingBut_, &QAbstractButton::clicked, this, &StatusView::openSetButtonAction);
    connect(lightBut_, &QAbstractButton::clicked, this, &StatusView::lightButtonAction);
    connect(volumeButton_, &QAbstractButton::clicked, this, &StatusView::volumeButtonAction);
}

void StatusView::buildView()
{
    ButtonAdditions::setTitleTextColor(openMainButton_, Qt::white);
    // Above version 1299 the settings button gets its tooltip; at or below that number it has
    // none.
    if (SystemFacts::versionNumber(*deps_.systemVersion) > 1299)
        settingBut_->setToolTip("System Settings");
    setNormalValue();
    addQuickTogglesView();
}

void StatusView::setNormalValue()
{
    QPointer<StatusView> self(this);
    // The worker captures a QPointer and the audio device, not this. A reading below 1 percent
    // counts as silent: a volume of 0.005 gives 0.5, so the button shows the disabled image.
    platform::Run::global(volumeReads_.start(), [self, slot = &volumeReads_, audio = deps_.audio](platform::Run &run) {
        const bool silent = getMasterVolume(*audio) * 100 < 1;
        slot->deliver(run, self, [self, silent] {
            const QString image = silent ? "ic_volume_disable" : "ic_volume";
            self->volumeButton_->setImageFromFileNormalName(image, image, image, image);
        });
    });
}

void StatusView::addQuickTogglesView()
{
    // The tool runs only when the bundle gives a path for it. It is run with the toggles' timeout
    // and its result is not used.
    const QString isOpen = platform::Bundle::toolPath("IsOpen");
    if (!isOpen.isEmpty())
        platform::Run::global(openings_.start(), [commands = deps_.commands, isOpen](platform::Run &) {
            commands->run(isOpen, {}, QuickToggles::toolTimeoutMs);
        });
    // The toggles view gets this view both as its delegate and as its parent, and sits below the
    // button row.
    quickToggles_ = new QuickTogglesView(deps_, this, this);
    quickToggles_->setGeometry(
        flippedRect(viewHeight, 0, 57, QuickTogglesView::viewWidth, QuickTogglesView::viewHeight));
}

void StatusView::openMainWindowAction()
{
    if (delegate_)
        delegate_->showMainWindow();
}

void StatusView::openSetButtonAction()
{
    // The settings open first, then the panel is asked to close.
    deps_.workspace->openSystemSettings();
    if (delegate_)
        delegate_->closePanel();
}

PopupBackdrop *StatusView::addBackdrop(int x)
{
    auto *backdrop = new PopupBackdrop(this);
    // A backdrop sits at x over the button row, at the buttons' y of 13, and has the slider
    // popup's size.
    backdrop->setGeometry(flippedRect(viewHeight, x, 13, SliderPopup::width, SliderPopup::height));
    return backdrop;
}

template <typename Popup> Popup *StatusView::openPopup(QPointer<PopupBackdrop> &backdrop, int x)
{
    // The popup is made as a child of the backdrop. Deleting the old backdrop therefore deletes
    // the earlier popup too, and its QPointer clears; when the backdrop is null, nothing is
    // deleted.
    delete backdrop;
    backdrop = addBackdrop(x);
    auto *popup = new Popup(deps_, this, backdrop);
    backdrop->raise();
    backdrop->show();
    return popup;
}

void StatusView::lightButtonAction()
{
    // 62 is the brightness button's x, so the popup covers that button.
    brightnessPopup_ = openPopup<BrightnessPopup>(lightBgView_, 62);
    brightnessPopup_->loadBrightness();
}

void StatusView::volumeButtonAction()
{
    // 99 is the volume button's x.
    volumePopup_ = openPopup<VolumePopup>(volumeBackground_, 99);
    volumePopup_->loadVolume();
}

void StatusView::pointerLeftPopup()
{
    // Called from inside a popup's own event: it goes once that event is over.
    for (PopupBackdrop *backdrop : {lightBgView_.data(), volumeBackground_.data()}) {
        if (backdrop) {
            backdrop->hide();
            backdrop->deleteLater();
        }
    }
    lightBgView_ = nullptr;
    volumeBackground_ = nullptr;
    // The volume is read again so the button shows whatever the popup may have set.
    setNormalValue();
}

void StatusView::closePanel()
{
    // The request passes straight up, and it is dropped when there is no delegate.
    if (delegate_)
        delegate_->closePanel();
}
