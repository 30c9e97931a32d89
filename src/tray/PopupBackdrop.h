#pragma once

#include <QWidget>

// The rounded backdrop a popup sits on.
class PopupBackdrop : public QWidget {
    Q_OBJECT
public:
    explicit PopupBackdrop(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
