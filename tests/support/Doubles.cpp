#include "support/Doubles.h"

#include <QDialog>

void RecordingLog::write(const QString &line)
{
    std::lock_guard lock(mutex_);
    lines_.append(line);
}

void RecordingLog::debug(const QString &line)
{
    std::lock_guard lock(mutex_);
    debugLines_.append(line);
}

QStringList RecordingLog::lines() const
{
    std::lock_guard lock(mutex_);
    return lines_;
}

QStringList RecordingLog::debugLines() const
{
    std::lock_guard lock(mutex_);
    return debugLines_;
}

int ScriptedModalRunner::exec(QDialog *dialog)
{
    ++execCount;
    dialog->show();
    const int result = responder ? responder(dialog) : QDialog::Rejected;
    if (dialog->isVisible())
        dialog->done(result);
    return result;
}

void ScriptedModalRunner::open(QDialog *dialog)
{
    ++openCount;
    dialog->show();
    if (responder) {
        const int result = responder(dialog);
        if (dialog->isVisible())
            dialog->done(result);
    }
}

ServicesScope::ServicesScope()
    : log(std::make_shared<RecordingLog>()), modal(std::make_shared<ScriptedModalRunner>())
{
    platform::services().log = log;
    platform::services().modal = modal;
}

ServicesScope::~ServicesScope()
{
    platform::resetServices();
}
