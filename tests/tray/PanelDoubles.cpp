/*
 * Implements the panel doubles. FakeCommandRunner::run locks, records the call by file name and
 * picks a result. It tries the canned answers newest first, then the settings store for gsettings,
 * then the real runner for programs given with a folder. Otherwise it returns a default Result.
 * After a successful command it runs the `effect` hook. The screen saver hands out cookies
 * counting up from 7. The audio device and brightness bus record each set as a line of text.
 * PanelScope::deps builds a new Backlight over the scope's sysfs on every call.
 */
#include "PanelDoubles.h"

#include "tray/Backlight.h"
#include "tray/QuickToggleState.h"

#include <QFileInfo>

CommandRunner::Result FakeCommandRunner::output(const QByteArray &text, int exitCode)
{
    Result result;
    result.started = true;
    result.exitCode = exitCode;
    result.out = text;
    return result;
}

void FakeCommandRunner::answer(const QString &program, const QStringList &prefix, Result result)
{
    std::lock_guard lock(mutex_);
    entries_.push_back({program, prefix, std::move(result)});
}

CommandRunner::Result FakeCommandRunner::run(const QString &program, const QStringList &arguments, int timeoutMs)
{
    // The mutex is recursive because `effect` typically calls addKey on this runner while the lock
    // is still held.
    std::lock_guard lock(mutex_);
    const Result result = answerFor(program, arguments, timeoutMs);
    // Only successful commands change the desktop, so a failed or unanswered command leaves the
    // store as it was.
    if (result.ok() && effect)
        effect(*this, QFileInfo(program).fileName(), arguments);
    return result;
}

CommandRunner::Result FakeCommandRunner::answerFor(const QString &program, const QStringList &arguments, int timeoutMs)
{
    const QString name = QFileInfo(program).fileName();
    calls_.push_back({name, arguments});
    // Searching from the back makes the latest `answer` for a command win. The prefix compares
    // only the first prefix.size() arguments, so an empty prefix matches any arguments.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (it->program == name && arguments.mid(0, it->prefix.size()) == it->prefix)
            return it->result;
    // An empty store means gsettings is not installed, and the call falls through to a default
    // result.
    if (name == QLatin1String("gsettings") && !store_.empty())
        return gsettings(arguments);
    if (tools && program.contains('/'))
        return tools->run(program, arguments, timeoutMs);
    // A default Result is what the class treats as a command that is not installed.
    return {};
}

void FakeCommandRunner::addKey(const QString &schema, const QString &key, const QString &value)
{
    std::lock_guard lock(mutex_);
    store_[schema][key] = value;
}

QString FakeCommandRunner::value(const QString &schema, const QString &key) const
{
    std::lock_guard lock(mutex_);
    const auto found = store_.find(schema);
    // A missing schema or key reads as an empty string.
    return found == store_.end() ? QString() : found->second.count(key) ? found->second.at(key) : QString();
}

CommandRunner::Result FakeCommandRunner::gsettings(const QStringList &arguments)
{
    const QString verb = arguments.value(0);
    const auto schema = store_.find(arguments.value(1));
    if (schema == store_.end())
        return output("No such schema “" + arguments.value(1).toUtf8() + "”\n", 1);
    // list-keys prints the keys in the map's sorted order, one per line.
    if (verb == QLatin1String("list-keys") && arguments.size() == 2) {
        QByteArray keys;
        for (const auto &[key, unused] : schema->second)
            keys += key.toUtf8() + '\n';
        return output(keys);
    }
    const auto key = schema->second.find(arguments.value(2));
    if (key == schema->second.end())
        return output("No such key “" + arguments.value(2).toUtf8() + "”\n", 1);
    // The stored text is printed as is, followed by a newline, as gsettings prints a value.
    if (verb == QLatin1String("get") && arguments.size() == 3)
        return output(key->second.toUtf8() + '\n');
    if (verb == QLatin1String("set") && arguments.size() == 4) {
        // The lock-down check comes after the schema and key checks, so an unknown key reports "No
        // such key" even when it is listed in readOnly.
        if (readOnly.contains(arguments[1] + ' ' + arguments[2]))
            return output("The key is not writable\n", 1);
        QString value = arguments[3];
        // A value stored quoted gets quotes on `set`: setting prefer-dark over "'default'" stores
        // "'prefer-dark'".
        if (key->second.startsWith('\'') && !value.startsWith('\''))
            value = '\'' + value + '\'';
        key->second = value;
        return output("");
    }
    // Any other verb, or the wrong argument count, fails with exit code 1.
    return output("Usage error\n", 1);
}

std::vector<FakeCommandRunner::Call> FakeCommandRunner::calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

QStringList FakeCommandRunner::lines() const
{
    QStringList lines;
    // calls() takes the lock again and returns a copy, so the lines are built from a snapshot.
    for (const Call &call : calls())
        lines.append((QStringList{call.program} + call.arguments).join(' '));
    return lines;
}

bool FakeScreenSaver::setActive(bool active, platform::PathError *failure)
{
    std::lock_guard lock(mutex_);
    // Only activation requests are counted; a request to deactivate adds nothing.
    activations_ += active ? 1 : 0;
    if (refuse && failure)
        *failure = {0, "org.freedesktop.ScreenSaver", "Not supported"};
    return !refuse;
}

std::optional<quint32> FakeScreenSaver::inhibit(const QString &, const QString &)
{
    std::lock_guard lock(mutex_);
    if (refuse)
        return std::nullopt;
    held_.push_back(next_);
    // Cookies count up from 7, so the first two grants are 7 and 8.
    return next_++;
}

bool FakeScreenSaver::unInhibit(quint32 cookie)
{
    std::lock_guard lock(mutex_);
    if (refuse)
        return false;
    // Releasing a cookie that is not held still returns true.
    std::erase(held_, cookie);
    return true;
}

int FakeScreenSaver::activations() const
{
    std::lock_guard lock(mutex_);
    return activations_;
}

std::vector<quint32> FakeScreenSaver::held() const
{
    std::lock_guard lock(mutex_);
    return held_;
}

bool FakeAudioDevice::hasProperty(quint32 device, Property property)
{
    return device == id && (property == Property::Volume ? hasVolume : hasMute);
}

bool FakeAudioDevice::getVolume(quint32, float &value)
{
    value = volume;
    return true;
}

bool FakeAudioDevice::setVolume(quint32, float value)
{
    // The set is recorded before `volumeFails` is checked, so failed attempts show in `sets` too.
    sets.append(QString("volume %1").arg(value));
    if (volumeFails)
        return false;
    volume = value;
    return true;
}

bool FakeAudioDevice::setMute(quint32, bool mute)
{
    sets.append(QString("mute %1").arg(mute ? 1 : 0));
    return true;
}

int FakeBrightnessBus::setBrightness(const QString &subsystem, const QString &name, quint32 value)
{
    sets.append(QString("%1 %2 %3").arg(subsystem, name).arg(value));
    // 13 for the named backlight, 0 for any other.
    return name == failing ? 13 : 0;
}

PanelScope::PanelScope(const QString &desktopName)
    : commands(std::make_shared<FakeCommandRunner>()),
      screenSaver(std::make_shared<FakeScreenSaver>()),
      audio(std::make_shared<FakeAudioDevice>()),
      brightness(std::make_shared<FakeBrightnessBus>()),
      state(std::make_shared<QuickToggleState>()),
      desktop(desktopName)
{
}

TrayDeps PanelScope::deps() const
{
    TrayDeps deps;
    deps.commands = commands;
    deps.screenSaver = screenSaver;
    deps.audio = audio;
    // Each call makes a new Backlight over sysfs as it is now, so a folder created after an
    // earlier deps() call is still seen.
    deps.backlight = std::make_shared<Backlight>(sysfs(), brightness);
    deps.state = state;
    deps.desktop = desktop;
    // The clock is whatever the services hold at the time of the call.
    deps.clock = platform::services().clock;
    return deps;
}
