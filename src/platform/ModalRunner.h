#pragma once

class QDialog;

namespace platform {

// Runs dialogs: application-modal sessions (`exec`) and window-modal sheets (`open`).
// Tests replace it so that no dialog ever blocks.
class ModalRunner {
public:
    virtual ~ModalRunner() = default;
    virtual int exec(QDialog *dialog) = 0;
    virtual void open(QDialog *dialog) = 0;
};

class QtModalRunner : public ModalRunner {
public:
    int exec(QDialog *dialog) override;
    void open(QDialog *dialog) override;
};

} // namespace platform
