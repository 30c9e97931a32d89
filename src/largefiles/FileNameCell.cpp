/*
 * Gives the image-and-text cell the icon size, offset, strip width and text insets of the name
 * column.
 */
#include "largefiles/FileNameCell.h"

FileNameCell::FileNameCell(QObject *parent)
    : ImageAndTextCell({.iconSize = {22, 22},
                        .iconOffset = {9, -1},
                        .stripWidth = 25,
                        .textInset = 14,
                        .textEnd = 6,
                        .text = {0, {}, 0, 0, 0}},
                       parent)
{
}
