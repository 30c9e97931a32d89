#pragma once

#include <QFont>
#include <QLabel>

// Labels of our pages and dialogs: plain text (names from the file system are never read as
// markup) in one pixel size, weight and colour.
class PlainLabel {
public:
    PlainLabel() = delete;

    static void style(QLabel *label, int pixelSize, const QColor &color, QFont::Weight weight = QFont::Normal);
    static QLabel *make(QWidget *parent, int pixelSize, const QColor &color,
                        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter, const QString &text = {});
    static QLabel *make(QWidget *parent, const QRect &frame, int pixelSize, const QColor &color,
                        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter, const QString &text = {});
};
