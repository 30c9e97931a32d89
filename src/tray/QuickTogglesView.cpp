/*
 * Lays out the toggles in a grid of four columns and two rows, each with a button, an icon and a
 * caption, and keeps them in step with QuickToggles. Readings and clicks run on workers through
 * onWorker, one run slot per toggle. Their results come back on the main thread to show or
 * changed. usable_ and the button's enabled flag block clicks while a toggle has no reading yet or
 * a change is still running.
 */
#include "tray/QuickTogglesView.h"

#include "kit/AppearancePrompt.h"
#include "kit/PlainImageButton.h"
#include "platform/Bundle.h"

#include <QLabel>
#include <QPointer>
#include <QToolTip>

namespace {

using Toggle = QuickToggles::Toggle;

// The icon names for the on and off looks, and the caption under the button.
struct ToggleLook {
    const char *onIcon;
    const char *offIcon;
    const char *label;
};

// In the order of QuickToggles::Toggle.
constexpr ToggleLook looks[QuickToggles::count] = {
    {"ic_hide_desktop", "ic_desktop", "Hide Icons"}, {"ic_dark", "ic_light", "Dark Mode"},
    {"ic_unhide", "ic_hide", "Hidden Files"},        {"ic_screensaver", "ic_screensaver", "Screen Saver"},
    {"ic_nosleep", "ic_nosleep", "Stay Awake"},      {"ic_notice_close", "ic_notice", "Do Not Disturb"},
    {"ic_Nighton", "ic_Night", "Night Shift"},       {"ic_hidedock", "ic_dock", "Hide Dock"},
};

// 272 / 4 = 68 pixels per column.
constexpr int cellWidth = QuickTogglesView::viewWidth / 4;
constexpr int buttonSize = 40;
constexpr int iconSize = 22;
constexpr int labelMargin = 3;

} // namespace

QuickTogglesView::QuickTogglesView(const TrayDeps &deps, QuickTogglesViewDelegate *delegate, QWidget *parent)
    : QWidget(parent),
      delegate_(delegate),
      toggles_(std::make_shared<QuickToggles>(deps)),
      workspace_(deps.workspace),
      systemVersion_(deps.systemVersion)
{
    buildToggles();
    buildView();
}

void QuickTogglesView::buildToggles()
{
    resize(viewWidth, viewHeight);
    // Worked layout for i = 5: column 1 and row 1 give x = 68 and y = 76. The 40-pixel button then
    // sits at x = 68 + 14 = 82, y = 76.
    for (int i = 0; i < QuickToggles::count; ++i) {
        const int x = (i % 4) * cellWidth;
        const int y = 10 + (i / 4) * 66;
        auto *button = new PlainImageButton(this);
        button->setObjectName(QString("but_%1").arg(i + 1));
        button->setGeometry(x + (cellWidth - buttonSize) / 2, y, buttonSize, buttonSize);
        // i is captured by value, so each button reports its own toggle.
        connect(button, &QAbstractButton::clicked, this, [this, i] { clicked(Toggle(i)); });
        buttons_[i] = button;

        auto *icon = new QLabel(this);
        icon->setObjectName(QString("icon_%1").arg(i + 1));
        // QRect::center rounds down: a button spanning 82 to 121 has its centre at 101. The +1
        // then puts the 22-pixel icon at 91, leaving 9 pixels on each side.
        icon->setGeometry(button->geometry().center().x() - iconSize / 2 + 1,
                          button->geometry().center().y() - iconSize / 2 + 1, iconSize, iconSize);
        // Clicks on the icon fall through to the button beneath it.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);

        auto *label = new QLabel(QString::fromLatin1(looks[i].label), this);
        // Inside its own cell with a margin, so neighbours never touch and the last keeps off the
        // panel's edge; a label too long for one line takes two.
        label->setObjectName(QString("label_%1").arg(i + 1));
        // The caption starts 2 pixels under the button and is 62 pixels wide with a 3-pixel margin
        // on each side.
        label->setGeometry(x + labelMargin, y + buttonSize + 2, cellWidth - 2 * labelMargin, 24);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setWordWrap(true);
        QFont font = label->font();
        font.setPixelSize(10);
        label->setFont(font);
        label->setStyleSheet("color: rgb(51, 58, 72);");
        // icons_ and buttons_ must be filled before setLook, which reads both arrays.
        icons_[i] = icon;
        setLook(Toggle(i), false);
    }
}

void QuickTogglesView::buildView()
{
    // Every toggle starts unclickable until its reading arrives.
    for (int i = 0; i < QuickToggles::count; ++i) {
        usable_[i] = false;
        buttons_[i]->setEnabled(false);
    }
    // Kept by the process, so known at once; the others ask the desktop.
    show(QuickToggles::PreventSleep, toggles_->read(QuickToggles::PreventSleep));
    show(QuickToggles::ScreenSaver, toggles_->read(QuickToggles::ScreenSaver));
    show(QuickToggles::Dock, toggles_->read(QuickToggles::Dock));
    for (Toggle toggle : {QuickToggles::NightShift, QuickToggles::DesktopIcons, QuickToggles::HiddenFiles,
                          QuickToggles::DoNotDisturb, QuickToggles::DarkMode})
        readOnWorker(toggle);
}

// The worker lambda holds its own copy of toggles_, so the QuickToggles object lives until the
// work ends even if the view is gone. The view is reached only through the QPointer given to
// deliver.
template <typename Work, typename Then> void QuickTogglesView::onWorker(Toggle toggle, Work work, Then then)
{
    QPointer<QuickTogglesView> self(this);
    platform::Run::global(runs_[toggle].start(),
                          [self, slot = &runs_[toggle], toggles = toggles_, work, then](platform::Run &run) {
                              const auto result = work(*toggles);
                              // The result is copied into the main-thread call, so nothing the
                              // worker owns is touched after it returns.
                              slot->deliver(run, self, [self, then, result] { then(*self, result); });
                          });
}

void QuickTogglesView::readOnWorker(Toggle toggle)
{
    onWorker(
        toggle, [toggle](QuickToggles &toggles) { return toggles.read(toggle); },
        [toggle](QuickTogglesView &self, const QuickToggles::State &state) { self.show(toggle, state); });
}

QString QuickTogglesView::buttonImage(Toggle toggle) const
{
    return buttons_[toggle]->normalImageName();
}

QString QuickTogglesView::iconImage(Toggle toggle) const
{
    return icons_[toggle]->property("imageName").toString();
}

void QuickTogglesView::setLook(Toggle toggle, bool on)
{
    const QString image = on ? "Active" : "Disabled";
    buttons_[toggle]->setImageFromFileNormalName(image, image, image, image);
    buttons_[toggle]->resize(buttonSize, buttonSize);
    const QString icon = QString::fromLatin1(on ? looks[toggle].onIcon : looks[toggle].offIcon);
    // The icon name is kept as a property so iconImage can report what is shown.
    icons_[toggle]->setProperty("imageName", icon);
    icons_[toggle]->setPixmap(platform::Bundle::image(icon, QSize(iconSize, iconSize)));
}

void QuickTogglesView::show(Toggle toggle, const QuickToggles::State &state)
{
    setLook(toggle, state.on);
    usable_[toggle] = state.enabled;
    buttons_[toggle]->setEnabled(state.enabled);
    buttons_[toggle]->setToolTip(state.toolTip);
}

// Ignores clicks while a reading or change is pending, then locks the toggle until the worker's
// result comes. Most toggles flip their look at once from the current button image. When the
// outcome arrives, show replaces that look with the real state. For example, if Hidden Files flips
// to Active but the desktop still reads off, the button goes back to Disabled.
void QuickTogglesView::clicked(Toggle toggle)
{
    if (!usable_[toggle])
        return;
    usable_[toggle] = false;
    buttons_[toggle]->setEnabled(false);
    // The toggles that flip at once; dark mode waits for the desktop, the screen saver never shows on.
    if (toggle != QuickToggles::DarkMode && toggle != QuickToggles::ScreenSaver)
        setLook(toggle, buttonImage(toggle) != QLatin1String("Active"));
    onWorker(
        toggle, [toggle](QuickToggles &toggles) { return toggles.change(toggle); },
        [toggle](QuickTogglesView &self, const QuickToggles::Outcome &outcome) { self.changed(toggle, outcome); });
}

// A failed Dark Mode change opens the appearance prompt. Any other failure with a tooltip shows
// that text just under the button, at (20, 40) in the button's coordinates.
void QuickTogglesView::changed(Toggle toggle, const QuickToggles::Outcome &outcome)
{
    show(toggle, outcome.shown);
    if (toggle == QuickToggles::DarkMode && outcome.failed)
        showDarkModePrompt();
    else if (outcome.failed && !outcome.shown.toolTip.isEmpty())
        // A refusal the user would otherwise not notice (the screen saver that did not start).
        QToolTip::showText(buttons_[toggle]->mapToGlobal(QPoint(buttonSize / 2, buttonSize)), outcome.shown.toolTip,
                           buttons_[toggle]);
}

void QuickTogglesView::showDarkModePrompt()
{
    // The delegate is asked to close the panel before the prompt opens.
    if (delegate_)
        delegate_->closePanel();
    AppearancePrompt prompt(workspace_, systemVersion_);
    prompt.runModal();
}
