#pragma once

#include <QWidget>

// The filled part of the format progress: pale green with a green outline.
class FormatProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit FormatProgressBar(QWidget *parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *event) override;
};
