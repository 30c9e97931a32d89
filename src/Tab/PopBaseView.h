#pragma once

#include <QWidget>

class PopBaseViewDelegate {
public:
    virtual ~PopBaseViewDelegate() = default;
    virtual void mouseExitForPopView() {}
};

// The root of a brightness or volume popup: it tells its delegate when the pointer leaves it.
class PopBaseView : public QWidget {
    Q_OBJECT
public:
    explicit PopBaseView(QWidget *parent = nullptr) : QWidget(parent) {}
    void setPopBaseVDelegate(PopBaseViewDelegate *delegate) { delegate_ = delegate; }

protected:
    void leaveEvent(QEvent *event) override;

private:
    PopBaseViewDelegate *delegate_ = nullptr;
};
