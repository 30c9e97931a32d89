#pragma once

#include "platform/ShellDialog.h"

#include <functional>

class QLabel;
class TextImageButton;

namespace platform {
class ModalRunner;
}

// A notice or a question in the program's own dialog: a message, an optional line below it,
// and "OK" (with "Cancel" for a question). "OK" accepts; "Cancel" and the close button reject.
class AlertWindow : public platform::ShellDialog {
    Q_OBJECT
public:
    enum class Kind { Notice, Question };

    AlertWindow(Kind kind, const QString &message, const QString &detail, QWidget *parent = nullptr);

    QString message() const;
    QString detail() const;
    TextImageButton *okButton() const { return okButton_; }
    // None for a notice.
    TextImageButton *cancelButton() const { return cancelButton_; }

    // Opens an alert as a sheet of `window` through `modal`; `answered` hears, while
    // `receiver` lives, whether "OK" ended it. The alert deletes itself when it closes.
    static void openSheet(platform::ModalRunner &modal, Kind kind, const QString &message, const QString &detail,
                          QWidget *window, const QObject *receiver = nullptr,
                          std::function<void(bool ok)> answered = {});

private:
    QLabel *messageLabel_;
    QLabel *detailLabel_;
    TextImageButton *okButton_;
    TextImageButton *cancelButton_ = nullptr;
};
