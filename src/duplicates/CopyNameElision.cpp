#include "duplicates/CopyNameElision.h"

#include <algorithm>

QString CopyNameElision::shown(const QString &path, const QStringList &copies, const QFontMetrics &metrics, int width)
{
    const QString plain = metrics.elidedText(path, Qt::ElideMiddle, width);
    QStringList alike; // the other copies that would read the same
    for (const QString &copy : copies)
        if (copy != path && metrics.elidedText(copy, Qt::ElideMiddle, width) == plain)
            alike.append(copy);
    if (alike.isEmpty())
        return plain;

    // The leading folders all of them share; the text keeps the slash before the first that differs.
    qsizetype same = path.size();
    for (const QString &copy : alike) {
        qsizetype i = 0;
        while (i < same && i < copy.size() && path[i] == copy[i])
            ++i;
        same = i;
    }
    const qsizetype slash = same > 0 ? path.lastIndexOf(u'/', same - 1) : -1;
    if (slash <= 0)
        return plain;
    const auto shortened = [&](const QString &copy, Qt::TextElideMode mode) {
        return metrics.elidedText(QStringLiteral("…") + copy.mid(slash), mode, width);
    };
    // In the middle keeps the name's end in view; from the right, when even that reads the same,
    // keeps the folder that differs.
    const QString middle = shortened(path, Qt::ElideMiddle);
    const bool stillAlike = std::any_of(
        alike.begin(), alike.end(), [&](const QString &copy) { return shortened(copy, Qt::ElideMiddle) == middle; });
    return stillAlike ? shortened(path, Qt::ElideRight) : middle;
}
