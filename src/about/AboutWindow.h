#pragma once

#include "platform/ShellDialog.h"

#include <memory>

class QLabel;

namespace platform {
class Workspace;
}

// The About window: the program's name, version, a short introduction, the legal line and a
// button to the product's page, which the workspace opens. A new one is made for every showing.
class AboutWindow : public platform::ShellDialog {
    Q_OBJECT
public:
    static constexpr int width = 640;

    explicit AboutWindow(std::shared_ptr<platform::Workspace> workspace, QWidget *parent = nullptr);

    QLabel *name() const { return name_; }
    QLabel *verson() const { return verson_; }

public slots:
    void aboutButtonAction();

private:
    void buildWindow();

    QLabel *name_ = nullptr;
    QLabel *verson_ = nullptr;
    QLabel *introduction_ = nullptr;
    QLabel *legal_ = nullptr;
    std::shared_ptr<platform::Workspace> workspace_;
};
