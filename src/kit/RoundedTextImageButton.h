#pragma once

#include "kit/TextImageButton.h"

// The image button with a label of a chosen size and rounded corners; its image fills the
// button's frame.
class RoundedTextImageButton : public TextImageButton {
    Q_OBJECT
public:
    explicit RoundedTextImageButton(QWidget *parent = nullptr);

    // The first call places the label and fixes its size; later calls change only the text.
    void setTextWithName(const QString &text, float fontSize);

protected:
    QColor labelColorFor(bool enabledLook) const override;
    QRectF imageRect(const QPixmap &normal) const override;
};
