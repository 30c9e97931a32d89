#pragma once

#include <QWidget>

class FormatTypeRow;

class FormatTypeRowDelegate {
public:
    virtual ~FormatTypeRowDelegate() = default;
    virtual void selectSortType(FormatTypeRow *) {}
};

// One row of the format-type list: blue while the pointer is over it; a click chooses it.
// Its identifier is the index of the type it stands for.
class FormatTypeRow : public QWidget {
    Q_OBJECT
public:
    FormatTypeRow(int identifier, const QString &title, QWidget *parent);

    int identifier() const { return identifier_; }
    bool isMouseIn() const { return isMouseIn_; }
    void setDelegate(FormatTypeRowDelegate *delegate) { delegate_ = delegate; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int identifier_;
    QString title_;
    bool isMouseIn_ = false;
    FormatTypeRowDelegate *delegate_ = nullptr;
};
