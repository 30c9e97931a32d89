#pragma once

#include <QWidget>

class PopupRootDelegate {
public:
    virtual ~PopupRootDelegate() = default;
    virtual void pointerLeft() {}
};

// The root of a brightness or volume popup: it tells its delegate when the pointer leaves it.
class PopupRoot : public QWidget {
    Q_OBJECT
public:
    explicit PopupRoot(QWidget *parent = nullptr) : QWidget(parent) {}
    void setDelegate(PopupRootDelegate *delegate) { delegate_ = delegate; }

protected:
    void leaveEvent(QEvent *event) override;

private:
    PopupRootDelegate *delegate_ = nullptr;
};
