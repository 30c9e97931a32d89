#pragma once

#include "kit/ImageButton.h"

// The standard image button with a centred label whose colour follows the image family.
// It starts disabled-looking and deaf to clicks until its owner calls setButtonEnabled(true),
// which every page and dialog does while it sets the button up.
class TextImageButton : public ImageButton {
    Q_OBJECT
public:
    explicit TextImageButton(QWidget *parent = nullptr);

    void setTextWithName(const QString &text);
    void setButtonEnabled(bool enabled);
    // The owner's own enable flag (the platform's enabled state is separate).
    bool isButtonEnabled() const { return isDisabled_; }

    QRectF labelRect() const { return labelRect_; }
    // The colour the label is drawn in now.
    QColor labelColor() const;

protected:
    virtual QColor labelColorFor(bool enabledLook) const;
    void setLabel(const QString &text, const QRectF &rect, int pixelSize);
    bool hasLabel() const { return hasLabel_; }

    bool showsEnabledLook() const override;
    void paintOverImage(QPainter &painter) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // Despite the name, true means enabled; the name is the one every page uses.
    bool isDisabled_ = false;
    bool hasLabel_ = false;
    QRectF labelRect_;
    int labelPixelSize_ = 14;
};
