#pragma once

#include <QWidget>

// The pale rounded field behind a dialog's name input.
class TextFieldBackground : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};
