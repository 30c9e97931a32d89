/*
 * Tells whether a path matches, in its display form, one of the string values in the bundle's
 * SystemFile property list.
 */
#include "largefiles/SystemFolder.h"

#include "platform/Bundle.h"
#include "platform/DisplayPath.h"
#include "platform/PropertyList.h"

#include <QFile>

bool SystemFolder::isSystemFileWithFilePath(const std::string &path)
{
    const QString file = platform::Bundle::resourcePath("SystemFile", "plist");
    // Without the list file, no path counts as protected.
    if (file.isEmpty())
        return false;
    const QVariantMap list = platform::PropertyList::read(file).toMap();
    const QString wanted = platform::displayPath(path);
    // Keys are tried as 0, 1, 2 and so on, and the first missing number ends the search. Values
    // that are not strings are passed over.
    for (int i = 0;; ++i) {
        const auto found = list.constFind(QString::number(i));
        if (found == list.constEnd())
            return false;
        if (found->typeId() == QMetaType::QString && found->toString() == wanted)
            return true;
    }
}
