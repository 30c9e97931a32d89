#pragma once

#include "platform/ShellDialog.h"

class QLabel;

// Asks the user to let running browsers be closed. Its result is Accepted for "Close"; Cancel
// and the title bar's close button reject it.
class CloseBrowserDialog : public platform::ShellDialog {
    Q_OBJECT
public:
    explicit CloseBrowserDialog(QWidget *parent = nullptr);

    void changeNodeLabelWithStr(const QString &text);

private:
    QLabel *noteLabel_;
};
