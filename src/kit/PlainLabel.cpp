/*
 * Styles QLabels with plain-text format, a pixel font size, a weight and a text colour. Both make
 * overloads create a label, style it and set its alignment and text, and the second also sets its
 * frame.
 */
#include "kit/PlainLabel.h"

void PlainLabel::style(QLabel *label, int pixelSize, const QColor &color, QFont::Weight weight)
{
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    // WindowText is the palette role a QLabel draws its text with.
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QLabel *PlainLabel::make(QWidget *parent, int pixelSize, const QColor &color, Qt::Alignment alignment,
                         const QString &text)
{
    auto *label = new QLabel(parent);
    style(label, pixelSize, color);
    label->setAlignment(alignment);
    label->setText(text);
    return label;
}

QLabel *PlainLabel::make(QWidget *parent, const QRect &frame, int pixelSize, const QColor &color,
                         Qt::Alignment alignment, const QString &text)
{
    QLabel *label = make(parent, pixelSize, color, alignment, text);
    label->setGeometry(frame);
    return label;
}
