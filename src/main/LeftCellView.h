#pragma once

#include <QWidget>

#include <memory>

struct LeftCellItem;
class MouseEvent;

// A navigation cell's view: draws nothing of its own and passes clicks to its controller.
class LeftCellView : public QWidget {
    Q_OBJECT
public:
    explicit LeftCellView(QWidget *parent = nullptr);

    void setItem(const std::shared_ptr<LeftCellItem> &item);
    void setDelegate(MouseEvent *delegate) { delegate_ = delegate; }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    std::shared_ptr<LeftCellItem> dictItem;
    MouseEvent *delegate_ = nullptr;
};
