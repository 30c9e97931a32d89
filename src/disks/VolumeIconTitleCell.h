#pragma once

#include <QPixmap>
#include <QWidget>

// A volume's icon left of its name: the icon 20 x 20 in a 23-pixel strip, the name beside it
// (plain text, as the file system gave it), centred in height. Without an icon the name
// takes the whole width.
class VolumeIconTitleCell : public QWidget {
    Q_OBJECT
public:
    static constexpr int stripWidth = 23;
    static constexpr int imageSide = 20;
    static constexpr int imageInset = 3;
    static constexpr int titleInset = 5;

    explicit VolumeIconTitleCell(QWidget *parent = nullptr);

    const QPixmap &image() const { return image_; }
    void setImage(const QPixmap &image);
    const QString &title() const { return title_; }
    void setTitle(const QString &title);
    void setTitleColor(const QColor &color);

    // Where the icon goes in `frame`: its size, 3 pixels in, centred in height; empty without one.
    QRect imageRect(const QRect &frame) const;
    // Where the name goes.
    QRect titleRect(const QRect &frame) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap image_;
    QString title_;
    QColor titleColor_;
};
