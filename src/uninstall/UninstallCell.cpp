/*
 * Gives the name cell its fixed metrics for icon, strip and text.
 */
#include "uninstall/UninstallCell.h"

UninstallCell::UninstallCell(QObject *parent) : ImageAndTextCell(Metrics{27, QSize(24, 24), false, 3, 24, 8, 0, -0.5}, parent)
{
}
