/*
 * Gives the image-and-text cell the large-file lists' fixed metrics.
 */
#include "kit/LargeFileCell.h"

LargeFileCell::LargeFileCell(QObject *parent)
    : ImageAndTextCell(Metrics{25, QSize(22, 22), false, 9, 23, 14, 20, 0}, parent)
{
}
