#pragma once

#include <QWidget>

// The rounded backdrop a popup sits on.
class StatusPopBgView : public QWidget {
    Q_OBJECT
public:
    explicit StatusPopBgView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
