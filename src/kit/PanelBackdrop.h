#pragma once

#include <QWidget>

// A plain near-white backdrop for panels of the tool pages.
class PanelBackdrop : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};
