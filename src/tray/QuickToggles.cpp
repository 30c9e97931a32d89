#include "tray/QuickToggles.h"

#include "shared/CommonUtilities.h"
#include "tray/CommandRunner.h"
#include "tray/QuickToggleState.h"
#include "tray/ScreenSaverBus.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/SettingsList.h"

namespace {

const QString notOnThisDesktop = QStringLiteral("Not available on this desktop");

enum class Desktop { Gnome, Xfce, Other };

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

QuickToggles::QuickToggles(PanelServices services)
    : services_(std::move(services)),
      systemVersion_(CommonUtilities::getSystemVersion()),
      settings_(platform::services().settings),
      nshift_(platform::Bundle::toolPath("nshift"))
{
}

std::optional<DesktopSetting> QuickToggles::desktopSetting(const QString &desktop, Toggle toggle)
{
    switch (desktopOf(desktop)) {
    case Desktop::Gnome:
        switch (toggle) {
        case DesktopIcons:
            return DesktopSetting::gsettings("org.gnome.desktop.background", "show-desktop-icons", "false", "true");
        case DarkMode:
            return DesktopSetting::gsettings("org.gnome.desktop.interface", "color-scheme", "prefer-dark", "default");
        case HiddenFiles:
            return DesktopSetting::gsettings("org.gtk.Settings.FileChooser", "show-hidden", "true", "false");
        case DoNotDisturb:
            return DesktopSetting::gsettings("org.gnome.desktop.notifications", "show-banners", "false", "true");
        default:
            return std::nullopt;
        }
    case Desktop::Xfce:
        switch (toggle) {
        case DesktopIcons:
            return DesktopSetting::xfconf("xfce4-desktop", "/desktop-icons/style", "int", "0", "2");
        case HiddenFiles:
            return DesktopSetting::xfconf("thunar", "/last-show-hidden", "bool", "true", "false");
        case DoNotDisturb:
            return DesktopSetting::xfconf("xfce4-notifyd", "/do-not-disturb", "bool", "true", "false");
        default:
            return std::nullopt;
        }
    case Desktop::Other:
        return std::nullopt;
    }
    return std::nullopt;
}

QuickToggles::State QuickToggles::readSetting(Toggle toggle) const
{
    const std::optional<DesktopSetting> setting = desktopSetting(services_.desktop, toggle);
    if (!setting)
        return {false, false, notOnThisDesktop};
    State state;
    const std::optional<bool> on = setting->read(*services_.commands, &state.toolTip);
    state.enabled = on.has_value();
    state.on = on.value_or(false);
    return state;
}

QuickToggles::State QuickToggles::read(Toggle toggle) const
{
    switch (toggle) {
    case ScreenSaver:
        return {};
    case PreventSleep:
        return {services_.state->isNotSeelp()};
    case NightShift:
        if (systemVersion_ < 1014)
            return {false, false, {}};
        return {settings_->readAll().value("openNight").toBool()};
    case Dock:
        return {services_.state->dockHidden()};
    default:
        return readSetting(toggle);
    }
}

QuickToggles::Outcome QuickToggles::changeSetting(Toggle toggle)
{
    const State now = readSetting(toggle);
    if (!now.enabled)
        return {now, true};
    if (!desktopSetting(services_.desktop, toggle)->write(*services_.commands, !now.on))
        return {now, true};
    return {{!now.on}};
}

QuickToggles::Outcome QuickToggles::changeNightLight()
{
    const bool wasOn = settings_->readAll().value("openNight").toBool();
    if (nshift_.isEmpty()) {
        platform::log("The bundle has no tool nshift");
        return {{wasOn}, true};
    }
    if (!settings_->write("openNight", !wasOn))
        platform::log("Cannot store openNight in the settings list");
    const CommandRunner::Result result = services_.commands->run(nshift_, {wasOn ? "0" : "50"}, toolTimeoutMs);
    if (result.ok())
        return {{!wasOn}};
    // The night light is as it was: so is what we remember of it.
    platform::log(QString("nshift failed: %1").arg(QString::fromUtf8(result.out).trimmed()));
    settings_->write("openNight", wasOn);
    return {{wasOn}, true};
}

QuickToggles::Outcome QuickToggles::change(Toggle toggle)
{
    switch (toggle) {
    case ScreenSaver: {
        const bool started = services_.screenSaver->setActive(true);
        return {{}, !started};
    }
    case PreventSleep: {
        QuickToggleState &state = *services_.state;
        const bool done = state.isNotSeelp() ? state.releasePreventObj(*services_.screenSaver)
                                             : state.preventSleep(*services_.screenSaver);
        return {{state.isNotSeelp()}, !done};
    }
    case NightShift:
        if (systemVersion_ < 1014)
            return {read(NightShift), true};
        return changeNightLight();
    case Dock: {
        const bool hide = !services_.state->dockHidden();
        services_.state->setDockHide(hide);
        return {{hide}};
    }
    default:
        return changeSetting(toggle);
    }
}
