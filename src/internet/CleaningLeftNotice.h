#pragma once

#include "platform/ShellDialog.h"

#include <QStringList>

// Names, after a cleaning, each browser or kind that was left and why, one line each; a long
// list scrolls.
class CleaningLeftNotice : public platform::ShellDialog {
    Q_OBJECT
public:
    explicit CleaningLeftNotice(const QStringList &lines, QWidget *parent = nullptr);
};
