#pragma once

#include <QWidget>

// Marks where the navigation column goes in the main window until the column replaces it.
class NavigationPlaceholder : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};
