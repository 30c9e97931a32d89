#pragma once

#include <QString>

// The session's right to set a backlight without root: logind's SetBrightness.
class BrightnessBus {
public:
    virtual ~BrightnessBus() = default;
    // 0, or an error code for the log.
    virtual int setBrightness(const QString &subsystem, const QString &name, quint32 value) = 0;
};

// org.freedesktop.login1.Session.SetBrightness of the caller's own session.
class LogindBrightness : public BrightnessBus {
public:
    static constexpr int timeoutMs = 1000;
    int setBrightness(const QString &subsystem, const QString &name, quint32 value) override;
};
