/*
 * Sets up the shared image-and-text cell with fixed metrics for the name column.
 */
#include "quitapps/QuitAppTextCell.h"

QuitAppTextCell::QuitAppTextCell(QObject *parent)
    : ImageAndTextCell(Metrics{25, QSize(22, 22), true, 8, 22, 12, 0, -0.5}, parent)
{
}
