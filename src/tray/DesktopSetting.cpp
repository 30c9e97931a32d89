#include "tray/DesktopSetting.h"

#include "platform/Log.h"

DesktopSetting::DesktopSetting(Tool tool, QString group, QString key, QString type, QString onValue, QString offValue)
    : tool_(tool),
      group_(std::move(group)),
      key_(std::move(key)),
      type_(std::move(type)),
      onValue_(std::move(onValue)),
      offValue_(std::move(offValue))
{
}

DesktopSetting DesktopSetting::gsettings(QString schema, QString key, QString onValue, QString offValue)
{
    return DesktopSetting(Tool::GSettings, std::move(schema), std::move(key), {}, std::move(onValue),
                          std::move(offValue));
}

DesktopSetting DesktopSetting::xfconf(QString channel, QString property, QString type, QString onValue,
                                      QString offValue)
{
    return DesktopSetting(Tool::Xfconf, std::move(channel), std::move(property), std::move(type), std::move(onValue),
                          std::move(offValue));
}

QString DesktopSetting::program() const
{
    return tool_ == Tool::GSettings ? QStringLiteral("gsettings") : QStringLiteral("xfconf-query");
}

std::optional<bool> DesktopSetting::read(CommandRunner &runner, QString *why) const
{
    const QStringList arguments = tool_ == Tool::GSettings ? QStringList{"get", group_, key_}
                                                           : QStringList{"-c", group_, "-p", key_};
    const CommandRunner::Result result = runner.run(program(), arguments, timeoutMs);
    const auto unknown = [&](const QString &reason) -> std::optional<bool> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    if (!result.started)
        return unknown(QString("Not available: %1 is not installed").arg(program()));
    if (result.timedOut)
        return unknown(QString("Not available: %1 did not answer").arg(program()));
    if (result.exitCode != 0) {
        // xfconf-query fails on a property nobody has set yet: the desktop's default, off.
        if (tool_ == Tool::Xfconf)
            return false;
        return unknown("Not available on this desktop");
    }
    QString value = QString::fromUtf8(result.out).trimmed();
    // gsettings prints strings in single quotes.
    if (value.size() >= 2 && value.startsWith('\'') && value.endsWith('\''))
        value = value.mid(1, value.size() - 2);
    return value == onValue_;
}

bool DesktopSetting::write(CommandRunner &runner, bool on) const
{
    const QString &value = on ? onValue_ : offValue_;
    const QStringList arguments = tool_ == Tool::GSettings
                                      ? QStringList{"set", group_, key_, value}
                                      : QStringList{"-c", group_, "-p", key_, "-n", "-t", type_, "-s", value};
    const CommandRunner::Result result = runner.run(program(), arguments, timeoutMs);
    if (!result.ok())
        platform::log(QString("Cannot set %1 %2: %3").arg(group_, key_, QString::fromUtf8(result.out).trimmed()));
    return result.ok();
}
