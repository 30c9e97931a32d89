#pragma once

#include "support/Doubles.h"
#include "tray/AudioDevice.h"
#include "tray/BrightnessBus.h"
#include "tray/CommandRunner.h"
#include "tray/ScreenSaverBus.h"
#include "tray/TrayDeps.h"

#include <QTemporaryDir>

#include <functional>
#include <map>
#include <mutex>
#include <vector>

// Answers commands from a table of canned results and keeps every call. A gsettings command
// no entry matches goes to a settings store of the test's making (`gsettings`); any other
// command no entry matches was "not installed".
class FakeCommandRunner : public CommandRunner {
public:
    struct Call {
        QString program; // the file name only: bundle tools come with their folder
        QStringList arguments;
    };

    static Result output(const QByteArray &text, int exitCode = 0);
    // Answers a program (by file name) whose arguments begin with `prefix`; a later entry
    // for the same command wins.
    void answer(const QString &program, const QStringList &prefix, Result result);

    Result run(const QString &program, const QStringList &arguments, int timeoutMs) override;
    std::vector<Call> calls() const;
    // The calls as "program arg arg ..." lines.
    QStringList lines() const;

    // A key of the store: its schema must exist for `get` and `set` to answer. Values are kept
    // as gsettings prints them; a string key's value is quoted on `set` as gsettings does.
    void addKey(const QString &schema, const QString &key, const QString &value);
    QString value(const QString &schema, const QString &key) const;
    // Keys whose writes the desktop refuses (a locked-down key, say).
    QStringList readOnly; // "schema key"
    // Runs after every command (program by file name) that succeeded: what it did to the
    // desktop, where the test needs the next reading to see it.
    std::function<void(FakeCommandRunner &, const QString &program, const QStringList &arguments)> effect;
    std::shared_ptr<CommandRunner> tools; // where bundle tools (given with a folder) really run, when set

private:
    struct Entry {
        QString program;
        QStringList prefix;
        Result result;
    };
    Result gsettings(const QStringList &arguments);
    Result answerFor(const QString &program, const QStringList &arguments, int timeoutMs);

    mutable std::recursive_mutex mutex_;
    std::vector<Entry> entries_;
    std::vector<Call> calls_;
    std::map<QString, std::map<QString, QString>> store_;
};

// A screen saver whose inhibitions are granted or refused as the test says.
class FakeScreenSaver : public ScreenSaverBus {
public:
    bool refuse = false;

    bool setActive(bool active, platform::PathError *failure) override;
    std::optional<quint32> inhibit(const QString &application, const QString &reason) override;
    bool unInhibit(quint32 cookie) override;

    int activations() const;
    // Cookies handed out and not released.
    std::vector<quint32> held() const;

private:
    mutable std::mutex mutex_;
    int activations_ = 0;
    quint32 next_ = 7;
    std::vector<quint32> held_;
};

// One output device with the properties the test gives it; keeps what was set.
class FakeAudioDevice : public AudioDevice {
public:
    quint32 id = 2;
    bool hasVolume = true;
    bool hasMute = true;
    bool volumeFails = false;
    float volume = 0.5f;
    QStringList sets; // "volume 0.5", "mute 1"

    quint32 defaultOutputDevice() override { return id; }
    bool hasProperty(quint32 device, Property property) override;
    bool isSettable(quint32 device, Property property) override { return hasProperty(device, property); }
    bool getVolume(quint32 device, float &value) override;
    bool setVolume(quint32 device, float value) override;
    bool setMute(quint32 device, bool mute) override;
};

// Keeps every brightness set; answers `error` for the backlight named `failing`.
class FakeBrightnessBus : public BrightnessBus {
public:
    QString failing;
    QStringList sets; // "name value"

    int setBrightness(const QString &subsystem, const QString &name, quint32 value) override;
};

// The panel's dependencies as doubles (desktop "GNOME", an empty sysfs), and the platform's
// services as ServicesScope has them, put back when it goes.
class PanelScope : public ServicesScope {
public:
    explicit PanelScope(const QString &desktopName = "GNOME");

    QString sysfs() const { return sysfs_.path(); }
    // The doubles, one toggles' state for all, and the services' clock as it is now.
    TrayDeps deps() const;

    std::shared_ptr<FakeCommandRunner> commands;
    std::shared_ptr<FakeScreenSaver> screenSaver;
    std::shared_ptr<FakeAudioDevice> audio;
    std::shared_ptr<FakeBrightnessBus> brightness;
    std::shared_ptr<QuickToggleState> state;
    QString desktop;

private:
    QTemporaryDir sysfs_;
};
