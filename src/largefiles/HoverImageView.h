#pragma once

#include <QLabel>
#include <QPixmap>

// An image that changes to its hover image while the pointer is over it and it is enabled.
class HoverImageView : public QLabel {
    Q_OBJECT
public:
    explicit HoverImageView(QWidget *parent = nullptr);

    void setNormalImage(const QPixmap &image);
    void setHoverImage(const QPixmap &image);
    bool isHovered() const { return hovered_; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QPixmap normalImage_;
    QPixmap hoverImage_;
    bool hovered_ = false;
};
