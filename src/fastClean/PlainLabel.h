#pragma once

#include <QLabel>

// A label of the Junk Cleaner's panels: plain text (names from the file system are never read
// as markup) in one size and colour.
inline QLabel *plainLabel(QWidget *parent, const QRect &frame, int pixelSize, const QColor &color,
                          Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter, const QString &text = {})
{
    auto *label = new QLabel(parent);
    label->setGeometry(frame);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setAlignment(alignment);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}
