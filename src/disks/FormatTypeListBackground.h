#pragma once

#include <QWidget>

// The rounded, light grey background of the format-type list.
class FormatTypeListBackground : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};
