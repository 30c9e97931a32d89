#pragma once

#include <QAbstractButton>
#include <QPixmap>

// A button drawn from four images of one family: normal, pressed, hover and disabled.
// Pressed wins over hover; a state whose image is missing draws nothing.
class ImageButton : public QAbstractButton {
    Q_OBJECT
public:
    // Loads the images by name from the bundle; a missing name leaves that state without one.
    void setImageFromFileNormalName(const QString &normal, const QString &active, const QString &hover,
                                    const QString &disable);

    bool isFocus() const { return isFocus_; }
    void setIsFocus(bool focus);
    bool isTracking() const { return isTracking_; }
    QString normalImageName() const { return normalName_; }
    bool hasNormalImage() const { return !normalImage_.isNull(); }
    // Where the image is drawn, in the button's coordinates.
    QRectF dstRect() const { return dstRect_; }

protected:
    explicit ImageButton(QWidget *parent);

    // Whether the state images (rather than the disabled one) are shown.
    virtual bool showsEnabledLook() const { return isEnabled(); }
    virtual QRectF imageRect(const QPixmap &normal) const;
    // Draws whatever the button adds on top of its image (a label, say).
    virtual void paintOverImage(QPainter &) {}
    // Called once the images are in place.
    virtual void imagesChanged() {}
    // Whether the image is drawn from the part `srcRect` names instead of whole.
    virtual bool drawsFromSourceRect() const { return false; }

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

    // Corners rounded off the drawing (0: square).
    void setCornerRadius(qreal radius) { cornerRadius_ = radius; }

private:
    QPixmap normalImage_;
    QPixmap activeImage_;
    QPixmap hoverImage_;
    QPixmap disableImage_;
    QString normalName_;
    bool isTracking_ = false;
    bool isFocus_ = false;
    QRectF dstRect_;
    QRectF srcRect_;
    qreal cornerRadius_ = 0;
};
