#include "uninstaller/UninstallItem.h"

UninstallItem::UninstallItem() : date(QDateTime::currentDateTime()), isSystemAppStr(QStringLiteral("NO")), size(QStringLiteral("0KB")) {}
