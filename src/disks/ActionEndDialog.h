#pragma once

#include "platform/ShellDialog.h"

class QLabel;
class TextImageButton;

// The notice at the end of an action on a volume: that it is done, or that it failed and
// what the disk utility said.
class ActionEndDialog : public platform::ShellDialog {
    Q_OBJECT
public:
    ActionEndDialog(const QString &title, const QString &detail, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return title_; }
    QLabel *detailLabel() const { return detail_; }
    TextImageButton *closeButton() const { return closeButton_; }

private:
    QLabel *title_;
    QLabel *detail_;
    TextImageButton *closeButton_;
};
