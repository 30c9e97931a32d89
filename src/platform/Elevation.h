#pragma once

#include <QString>

class QProcess;

namespace platform {

// Starts a program with the administrator right, asking the user for it.
class Elevation {
public:
    virtual ~Elevation() = default;
    // Starts `program` in `process`; the user is asked for the right while it starts. Only
    // the program itself can tell that it runs: the right was refused when it ends unheard.
    virtual void start(QProcess &process, const QString &program) = 0;
    // True when this process has the right already (runs as root).
    virtual bool isAdministrator() const = 0;
};

// pkexec, with the desktop's polkit agent asking for the password.
class PkexecElevation : public Elevation {
public:
    void start(QProcess &process, const QString &program) override;
    bool isAdministrator() const override;
};

} // namespace platform
