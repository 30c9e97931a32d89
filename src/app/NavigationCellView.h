#pragma once

#include <QWidget>

#include <memory>

struct NavigationItem;
class MouseEvent;

// A navigation cell's view: draws nothing of its own and passes clicks to its controller.
class NavigationCellView : public QWidget {
    Q_OBJECT
public:
    explicit NavigationCellView(QWidget *parent = nullptr);

    void setItem(const std::shared_ptr<NavigationItem> &item);
    void setDelegate(MouseEvent *delegate) { delegate_ = delegate; }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    std::shared_ptr<NavigationItem> item_;
    MouseEvent *delegate_ = nullptr;
};
