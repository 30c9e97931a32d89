/*
 * Builds the words shown around a run: the confirmation summary from the checked rows and the
 * run's items, whether a row is done, and the end note of rows left and links removed. Rows are
 * matched to results by exact path, name lists are cut to three plus a translated count, and all
 * text goes through the ShredReport translation context.
 */
#include "shredder/ShredReport.h"

#include "platform/DisplayPath.h"
#include "shared/SizeText.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

namespace {

constexpr int namesShown = 3;

QString tr(const char *text, int n = -1)
{
    return QCoreApplication::translate("ShredReport", text, nullptr, n);
}

// "a, b, c and 2 more"
QString firstNames(const QStringList &names)
{
    // Five names give "a, b, c" followed by the " and %n more" text with n = 2.
    QString text = names.mid(0, namesShown).join(", ");
    if (names.size() > namesShown)
        text += tr(" and %n more", int(names.size() - namesShown));
    return text;
}

const ShredItem *resultFor(const std::string &path, const std::vector<ShredItem> &results)
{
    // The first result with exactly the row's path, or null when there is none.
    const auto found =
        std::find_if(results.begin(), results.end(), [&path](const ShredItem &item) { return item.url == path; });
    return found == results.end() ? nullptr : &*found;
}

// A reason naming something deep inside a folder keeps its start and its end, where the name
// and the why are.
QString shortened(const QString &text)
{
    constexpr qsizetype longest = 160;
    constexpr qsizetype head = 40;
    if (text.size() <= longest)
        return text;
    // A 200-character reason keeps its first 40 and last 119 characters around the ellipsis, 160
    // in all.
    return text.left(head) + QStringLiteral("…") + text.right(longest - head - 1);
}

// Why a row stays: its own reason, or for a folder the first thing inside that failed.
QString whyLeft(const ShredItem &row, const ShredItem &result, const std::vector<ShredItem> &results)
{
    // The trailing slash keeps a sibling such as /a/bc from counting as inside /a/b; the first
    // failure in run order wins.
    const std::string inside = row.url + "/";
    for (const ShredItem &item : results) {
        if (item.outcome == ShredOutcome::Failed && item.url.compare(0, inside.size(), inside) == 0)
            return shortened(platform::displayPath(item.url.substr(inside.size())) + ": " + item.reason);
    }
    return shortened(result.reason);
}

} // namespace

QString ShredReport::summary(const std::vector<ShredItem> &rows, const std::vector<ShredItem> &run)
{
    QStringList names;
    for (const ShredItem &row : rows) {
        if (row.isSelect)
            names << row.name;
    }
    uint64_t bytes = 0;
    for (const ShredItem &item : run)
        bytes += uint64_t(std::max<int64_t>(item.size, 0));
    const QString count = names.size() == 1 ? tr("1 item") : tr("%1 items").arg(names.size());
    return tr("%1, %2 in all: %3").arg(count, SizeText::format(bytes), firstNames(names));
}

bool ShredReport::isDone(const ShredItem &row, const std::vector<ShredItem> &results)
{
    const ShredItem *result = resultFor(row.url, results);
    // A row with no result, or one not reached, counts as not done.
    return result && (result->outcome == ShredOutcome::Shredded || result->outcome == ShredOutcome::LinkRemoved);
}

QString ShredReport::endNote(const std::vector<ShredItem> &rows, const std::vector<ShredItem> &results)
{
    QStringList left;
    for (const ShredItem &row : rows) {
        const ShredItem *result = row.isSelect ? resultFor(row.url, results) : nullptr;
        // Unchecked rows and rows not reached are left out; only a Failed result is listed.
        if (result && result->outcome == ShredOutcome::Failed)
            left << row.name + " (" + whyLeft(row, *result, results) + ")";
    }
    QStringList links;
    for (const ShredItem &item : results) {
        if (item.outcome == ShredOutcome::LinkRemoved)
            links << item.name;
    }
    QStringList note;
    if (!left.isEmpty())
        note << tr("Still on the disk: %1.").arg(firstNames(left));
    if (!links.isEmpty())
        note << tr("Removed as links, what they point to was not shredded: %1.").arg(firstNames(links));
    return note.join('\n');
}
