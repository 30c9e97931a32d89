/*
 * Sets a new item's defaults: now, not a system item, size 0KB.
 */
#include "uninstall/AMAppItem.h"

AMAppItem::AMAppItem() : date(QDateTime::currentDateTime()), isSystemAppStr(QStringLiteral("NO")), size(QStringLiteral("0KB")) {}
