/*
 * Reads and writes one on/off desktop preference by running gsettings or xfconf-query through a
 * CommandRunner. The factories set the tool and either an on/off value pair or a list member, and
 * requiring adds a schema that is checked with list-keys before each read. readValue returns the
 * tool's raw output or records a PathError. read turns that text into a boolean, and unknownText
 * turns the PathError into a message for the user. write builds the set command, re-reading the
 * current list first for list keys. Each run is limited to timeoutMs.
 */
#include "tray/DesktopSetting.h"

#include "platform/Log.h"

#include <cerrno>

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

DesktopSetting DesktopSetting::gsettingsMember(QString schema, QString key, QString member)
{
    // The on and off values stay empty; read and write use member_ instead.
    DesktopSetting setting(Tool::GSettings, std::move(schema), std::move(key), {}, {}, {});
    setting.member_ = std::move(member);
    return setting;
}

DesktopSetting DesktopSetting::xfconf(QString channel, QString property, QString type, QString onValue,
                                      QString offValue)
{
    return DesktopSetting(Tool::Xfconf, std::move(channel), std::move(property), std::move(type), std::move(onValue),
                          std::move(offValue));
}

DesktopSetting DesktopSetting::requiring(QString schema, QString why) const
{
    // Returns a changed copy and leaves this setting as it was.
    DesktopSetting setting = *this;
    setting.requiredSchema_ = std::move(schema);
    setting.requiredWhy_ = std::move(why);
    return setting;
}

QString DesktopSetting::program() const
{
    return tool_ == Tool::GSettings ? QStringLiteral("gsettings") : QStringLiteral("xfconf-query");
}

std::optional<QStringList> DesktopSetting::parseList(const QString &text)
{
    QString s = text.trimmed();
    // gsettings prefixes an empty string list with its type, as in "@as []".
    if (s.startsWith(QLatin1String("@as ")))
        s = s.mid(4).trimmed();
    if (!s.startsWith('[') || !s.endsWith(']'))
        return std::nullopt;
    QStringList list;
    // The scan runs between the brackets: i starts just after '[' and end is the index of ']'.
    qsizetype i = 1;
    const qsizetype end = s.size() - 1;
    while (true) {
        // Spaces and commas between items are skipped alike, so "['a',,'b']" also parses, as a and
        // b.
        while (i < end && (s[i] == ' ' || s[i] == ','))
            ++i;
        if (i >= end)
            return list;
        const QChar quote = s[i];
        // Only quoted items are accepted; a bare word makes the whole text count as no list.
        if (quote != '\'' && quote != '"')
            return std::nullopt;
        QString item;
        for (++i;; ++i) {
            if (i >= end)
                return std::nullopt;
            // A backslash takes the next character literally, so an escaped quote stays inside the
            // item.
            if (s[i] == '\\' && i + 1 < end) {
                item += s[++i];
                continue;
            }
            if (s[i] == quote)
                break;
            item += s[i];
        }
        list.append(item);
        ++i;
    }
}

QString DesktopSetting::listText(const QStringList &list)
{
    QStringList quoted;
    // item is taken by value, so the replacements leave the input list alone. Backslashes are
    // doubled before quotes are escaped, so the backslash added before a quote is not doubled
    // again: it's becomes 'it\'s', which parseList reads back as it's.
    for (QString item : list)
        quoted.append('\'' + item.replace('\\', QLatin1String("\\\\")).replace('\'', QLatin1String("\\'")) + '\'');
    return '[' + quoted.join(QLatin1String(", ")) + ']';
}

std::string DesktopSetting::keyText() const
{
    return QString("%1 %2").arg(group_, key_).toStdString();
}

std::optional<QString> DesktopSetting::readValue(CommandRunner &runner, platform::PathError *failure) const
{
    // Stores the error and where it happened, if the caller asked for it, and yields no value.
    const auto unknown = [&](int error, const std::string &at) -> std::optional<QString> {
        if (failure)
            *failure = {error, at};
        return std::nullopt;
    };
    const auto failed = [&](const CommandRunner::Result &result) {
        // A run that started reaches here only by timing out, hence ETIMEDOUT; a run that never
        // started is taken as the tool not being installed.
        return unknown(result.started ? ETIMEDOUT : ENOENT, program().toStdString());
    };
    if (!requiredSchema_.isEmpty()) {
        const CommandRunner::Result result = runner.run(program(), {"list-keys", requiredSchema_}, timeoutMs);
        if (!result.started || result.timedOut)
            return failed(result);
        // A non-zero exit from list-keys is read as the required schema being absent, and is
        // reported at the schema so unknownText can give requiredWhy_.
        if (result.exitCode != 0)
            return unknown(ENOENT, requiredSchema_.toStdString());
    }
    const QStringList arguments =
        tool_ == Tool::GSettings ? QStringList{"get", group_, key_} : QStringList{"-c", group_, "-p", key_};
    const CommandRunner::Result result = runner.run(program(), arguments, timeoutMs);
    if (!result.started || result.timedOut)
        return failed(result);
    if (result.exitCode != 0) {
        // xfconf-query fails on a property nobody has set yet: the desktop's default, off.
        if (tool_ == Tool::Xfconf)
            return offValue_;
        // For gsettings, a non-zero exit is reported at the group and key as ENOTSUP.
        return unknown(ENOTSUP, keyText());
    }
    // The raw output, with gsettings' quotes still around string values.
    return QString::fromUtf8(result.out).trimmed();
}

QString DesktopSetting::unknownText(const platform::PathError &failure) const
{
    // The path stored in the failure tells which step failed: the tool, the required schema, or
    // the group and key that keyText gives.
    const bool atTool = failure.path == program().toStdString();
    if (failure.error == ENOENT && atTool)
        return QString("Not available: %1 is not installed").arg(program());
    if (failure.error == ETIMEDOUT && atTool)
        return QString("Not available: %1 did not answer").arg(program());
    if (failure.error == ENOENT && failure.path == requiredSchema_.toStdString())
        return requiredWhy_;
    // Only read sets EBADMSG, for a list key whose value does not parse.
    if (failure.error == EBADMSG)
        return QString("Not available: %1 %2 is not a list").arg(group_, key_);
    return "Not available on this desktop";
}

std::optional<bool> DesktopSetting::read(CommandRunner &runner, platform::PathError *failure) const
{
    const std::optional<QString> text = readValue(runner, failure);
    if (!text)
        return std::nullopt;
    if (!member_.isEmpty()) {
        const std::optional<QStringList> list = parseList(*text);
        // failure is set only when parsing fails and the caller passed a place for it.
        if (!list && failure)
            *failure = {EBADMSG, keyText()};
        return list ? std::optional<bool>(list->contains(member_)) : std::nullopt;
    }
    QString value = *text;
    // gsettings prints strings in single quotes.
    if (value.size() >= 2 && value.startsWith('\'') && value.endsWith('\''))
        value = value.mid(1, value.size() - 2);
    // Any text other than onValue_ counts as off, including an unexpected one.
    return value == onValue_;
}

bool DesktopSetting::write(CommandRunner &runner, bool on) const
{
    QString value = on ? onValue_ : offValue_;
    if (!member_.isEmpty()) {
        // The rest of the list is the user's: read it afresh and change only our member.
        const std::optional<QString> text = readValue(runner, nullptr);
        std::optional<QStringList> list = text ? parseList(*text) : std::nullopt;
        // A failed read or an unparsable list stops the write, so the list is not overwritten with
        // guesses.
        if (!list)
            return false;
        // Removing first keeps the member from appearing twice when it is already in the list.
        list->removeAll(member_);
        if (on)
            list->append(member_);
        value = listText(*list);
    }
    const QStringList arguments = tool_ == Tool::GSettings
                                      ? QStringList{"set", group_, key_, value}
                                      : QStringList{"-c", group_, "-p", key_, "-n", "-t", type_, "-s", value};
    const CommandRunner::Result result = runner.run(program(), arguments, timeoutMs);
    // On failure the merged output is logged as the reason.
    if (!result.ok())
        platform::log(QString("Cannot set %1 %2: %3").arg(group_, key_, QString::fromUtf8(result.out).trimmed()));
    return result.ok();
}
