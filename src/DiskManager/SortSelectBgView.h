#pragma once

#include <QWidget>

class SortSelectBgView;

class SortSelectBgViewDelegate {
public:
    virtual ~SortSelectBgViewDelegate() = default;
    virtual void selectSortType(SortSelectBgView *) {}
};

// One row of the format-type list: blue while the pointer is over it; a click chooses it.
// Its identifier is the index of the type it stands for.
class SortSelectBgView : public QWidget {
    Q_OBJECT
public:
    SortSelectBgView(int identifier, const QString &title, QWidget *parent);

    int identifier() const { return identifier_; }
    bool isMouseIn() const { return isMouseIn_; }
    void setDelegate(SortSelectBgViewDelegate *delegate) { delegate_ = delegate; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int identifier_;
    QString title_;
    bool isMouseIn_ = false;
    SortSelectBgViewDelegate *delegate_ = nullptr;
};
