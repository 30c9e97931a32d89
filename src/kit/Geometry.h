#pragma once

#include <QRect>

// Frames in the program's layouts are measured from the parent's bottom-left corner;
// Qt measures from the top-left.
inline QRect flippedRect(int parentHeight, int x, int y, int w, int h)
{
    return QRect(x, parentHeight - y - h, w, h);
}

inline QRect flippedRect(int parentHeight, const QRect &bottomLeftFrame)
{
    return flippedRect(parentHeight, bottomLeftFrame.x(), bottomLeftFrame.y(), bottomLeftFrame.width(),
                       bottomLeftFrame.height());
}
