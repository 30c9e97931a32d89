/*
 * Reads and changes the panel's toggles without any widgets. read and change dispatch by toggle.
 * Screen Saver has no state. Stay Awake and Dock come from the shared QuickToggleState. Night
 * Shift goes through the bundled nshift tool. The rest are desktop preferences, picked by
 * desktopSettings from the desktop name and read or written through the command runner. After
 * every change the desktop is read again, so an Outcome shows what the desktop really holds, and
 * failed marks a click that did not take.
 */
#include "tray/QuickToggles.h"

#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/SettingsList.h"
#include "shared/SystemFacts.h"
#include "tray/CommandRunner.h"
#include "tray/QuickToggleState.h"
#include "tray/ScreenSaverBus.h"

namespace {

const QString notOnThisDesktop = QStringLiteral("Not available on this desktop");

enum class Desktop { Gnome, Xfce, Other };

// Scans the colon-separated names in order and takes the first one it knows. For example,
// "ubuntu:GNOME" skips "ubuntu" and gives Gnome. Case is ignored, and Unity counts as GNOME. An
// empty or unknown list gives Other.
Desktop desktopOf(const QString &currentDesktop)
{
    for (const QString &name : currentDesktop.split(':', Qt::SkipEmptyParts)) {
        if (name.compare("GNOME", Qt::CaseInsensitive) == 0 || name.compare("Unity", Qt::CaseInsensitive) == 0)
            return Desktop::Gnome;
        if (name.compare("XFCE", Qt::CaseInsensitive) == 0)
            return Desktop::Xfce;
    }
    return Desktop::Other;
}

} // namespace

// The nshift path is looked up once, here. An empty path later means the tool is missing.
QuickToggles::QuickToggles(TrayDeps deps)
    : services_(std::move(deps)),
      systemVersion_(SystemFacts::versionNumber(*services_.systemVersion)),
      nshift_(platform::Bundle::toolPath("nshift"))
{
}

// An empty list means the desktop has no preference for this toggle, and callers show the toggle
// disabled. This covers Dark Mode on XFCE, every toggle on other desktops, and the process-kept
// toggles.
std::vector<DesktopSetting> QuickToggles::desktopSettings(const QString &desktop, Toggle toggle)
{
    switch (desktopOf(desktop)) {
    case Desktop::Gnome:
        switch (toggle) {
        case DesktopIcons:
            // GNOME Shell draws no desktop icons itself since 3.28: an extension does, and hiding
            // them is switching it off.
            return {DesktopSetting::gsettingsMember("org.gnome.shell", "disabled-extensions", "ding@rastersoft.com")
                        .requiring("org.gnome.shell.extensions.ding",
                                   "GNOME shows desktop icons only with the Desktop Icons NG extension, which is "
                                   "not installed")};
        case DarkMode:
            return {DesktopSetting::gsettings("org.gnome.desktop.interface", "color-scheme", "prefer-dark", "default")};
        case HiddenFiles:
            // GNOME Files 43 and later and GTK 4 dialogs read the first, GTK 3 dialogs the second.
            return {DesktopSetting::gsettings("org.gtk.gtk4.Settings.FileChooser", "show-hidden", "true", "false"),
                    DesktopSetting::gsettings("org.gtk.Settings.FileChooser", "show-hidden", "true", "false")};
        case DoNotDisturb:
            return {DesktopSetting::gsettings("org.gnome.desktop.notifications", "show-banners", "false", "true")};
        case NightShift:
            // Changed by nshift; read here to show what the desktop has, not what we last asked.
            return {DesktopSetting::gsettings("org.gnome.settings-daemon.plugins.color", "night-light-enabled", "true",
                                              "false")};
        default:
            return {};
        }
    case Desktop::Xfce:
        switch (toggle) {
        case DesktopIcons:
            return {DesktopSetting::xfconf("xfce4-desktop", "/desktop-icons/style", "int", "0", "2")};
        case HiddenFiles:
            return {DesktopSetting::xfconf("thunar", "/last-show-hidden", "bool", "true", "false")};
        case DoNotDisturb:
            return {DesktopSetting::xfconf("xfce4-notifyd", "/do-not-disturb", "bool", "true", "false")};
        default:
            return {};
        }
    case Desktop::Other:
        return {};
    }
    // Reached only for a Desktop value outside the enum.
    return {};
}

// Tries each preference in order and returns the first one that answers. If none answers, the
// toggle is shown disabled with the first failure's text. For Hidden Files on GNOME, when neither
// answers, the GTK 4 setting's failure is the one shown.
QuickToggles::State QuickToggles::readSetting(Toggle toggle) const
{
    const std::vector<DesktopSetting> settings = desktopSettings(services_.desktop, toggle);
    if (settings.empty())
        return {false, false, notOnThisDesktop};
    QString firstWhy;
    for (const DesktopSetting &setting : settings) {
        platform::PathError failure;
        if (const std::optional<bool> on = setting.read(*services_.commands, &failure))
            return {*on};
        if (firstWhy.isEmpty())
            firstWhy = setting.unknownText(failure);
    }
    return {false, false, firstWhy};
}

QuickToggles::State QuickToggles::readNightLight() const
{
    // Systems whose version number is below 1014 get a disabled toggle with no tooltip.
    if (systemVersion_ < 1014)
        return {false, false, {}};
    // The desktop is checked before the tool, so outside GNOME the user is told about the night
    // light even when nshift is also missing.
    if (desktopSettings(services_.desktop, NightShift).empty())
        return {false, false, "Night Shift needs the night light of GNOME"};
    if (nshift_.isEmpty())
        return {false, false, "Not available: the nshift tool is missing"};
    return readSetting(NightShift);
}

QuickToggles::State QuickToggles::read(Toggle toggle) const
{
    switch (toggle) {
    case ScreenSaver:
        return {};
    case PreventSleep:
        return {services_.state->isNotSeelp()};
    case NightShift:
        return readNightLight();
    case Dock:
        return {services_.state->dockHidden()};
    default:
        return readSetting(toggle);
    }
}

// A disabled reading returns at once as failed and writes nothing. Otherwise every preference that
// reads now is set to the opposite of the first answer. write comes first in the &&, so the
// remaining preferences are still written after one write fails, and written stays false from then
// on. Example: Hidden Files reads on, so wanted is false; if the reread still says on, the outcome
// is failed.
QuickToggles::Outcome QuickToggles::changeSetting(Toggle toggle)
{
    const State now = readSetting(toggle);
    if (!now.enabled)
        return {now, true};
    const bool wanted = !now.on;
    bool written = true;
    for (const DesktopSetting &setting : desktopSettings(services_.desktop, toggle)) {
        // One the desktop does not have (GTK 4 not installed, say) is left alone.
        if (setting.read(*services_.commands))
            written = setting.write(*services_.commands, wanted) && written;
    }
    // What the desktop has now, not what we asked for.
    const State after = readSetting(toggle);
    return {after, !written || after.on != wanted};
}

// Records the intended state as openNight in the settings list before running nshift. nshift gets
// "50" to turn on and "0" to turn off. If nshift fails, the old value is written back, so the list
// matches the tool.
QuickToggles::Outcome QuickToggles::changeNightLight()
{
    const State now = readNightLight();
    if (!now.enabled)
        return {now, true};
    // A failure to store is only logged; the tool still runs.
    if (!services_.settings->write("openNight", !now.on))
        platform::log("Cannot store openNight in the settings list");
    const CommandRunner::Result result = services_.commands->run(nshift_, {now.on ? "0" : "50"}, toolTimeoutMs);
    if (!result.ok()) {
        platform::log(QString("nshift failed: %1").arg(QString::fromUtf8(result.out).trimmed()));
        services_.settings->write("openNight", now.on);
    }
    const State after = readNightLight();
    // Failed when nshift failed or when the reread state has not moved from the one before the
    // click.
    return {after, !result.ok() || after.on == now.on};
}

// setActive asks GNOME's service and then the freedesktop one; logind's lock is the last resort.
// On failure the tooltip prefers loginctl's own output and otherwise falls back to the bus error
// text.
QuickToggles::Outcome QuickToggles::startScreenSaver()
{
    // GNOME's own screen saver first (it refuses the freedesktop one), then the freedesktop
    // one of the other desktops, then logind's lock.
    platform::PathError failure;
    if (services_.screenSaver->setActive(true, &failure))
        return {};
    const CommandRunner::Result lock = services_.commands->run("loginctl", {"lock-session"}, toolTimeoutMs);
    if (lock.ok())
        return {};
    const QString lockWhy = QString::fromUtf8(lock.out).trimmed();
    State shown;
    shown.toolTip = QString("The screen saver did not start: %1")
                        .arg(lockWhy.isEmpty() ? QString::fromStdString(failure.said) : lockWhy);
    platform::log(shown.toolTip);
    return {shown, true};
}

QuickToggles::Outcome QuickToggles::change(Toggle toggle)
{
    switch (toggle) {
    case ScreenSaver:
        return startScreenSaver();
    // Releases or takes the inhibition depending on the state held now, then shows that state read
    // back. A refused request leaves it unchanged and marks the outcome failed.
    case PreventSleep: {
        QuickToggleState &state = *services_.state;
        const bool done = state.isNotSeelp() ? state.releasePreventObj(*services_.screenSaver)
                                             : state.preventSleep(*services_.screenSaver);
        return {{state.isNotSeelp()}, !done};
    }
    case NightShift:
        return changeNightLight();
    // Dock only flips the flag in the shared state and cannot fail.
    case Dock: {
        const bool hide = !services_.state->dockHidden();
        services_.state->setDockHide(hide);
        return {{hide}};
    }
    default:
        return changeSetting(toggle);
    }
}
