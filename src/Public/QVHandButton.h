#pragma once

#include <QPushButton>

// A flat link button that shows the pointing hand while the pointer is over it.
class QVHandButton : public QPushButton {
    Q_OBJECT
public:
    explicit QVHandButton(QWidget *parent = nullptr);
    explicit QVHandButton(const QString &text, QWidget *parent = nullptr);
};
