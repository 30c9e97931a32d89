#pragma once

#include <QPushButton>

// A flat link button that shows the pointing hand while the pointer is over it.
class HandCursorButton : public QPushButton {
    Q_OBJECT
public:
    explicit HandCursorButton(QWidget *parent = nullptr);
    explicit HandCursorButton(const QString &text, QWidget *parent = nullptr);
};
