/*
 * Records how each group of one uninstall ended and puts it into sentences. addGroup must come
 * first: removed and failed find their group by searching each group's ticked list, and a report
 * for an item in none of them is dropped. ended sets the stop flag that isComplete and text read.
 * A group's first item is its application, and it counts as ticked only when it is also first in
 * the ticked list.
 */
#include "uninstaller/UninstallSummary.h"

#include <QStringList>

#include <algorithm>

void UninstallSummary::addGroup(const std::vector<AppItem> &group, const std::vector<AppItem> &ticked)
{
    // A group with nothing ticked is never stored, so it adds no line and cannot hold back
    // isComplete.
    if (group.empty() || ticked.empty())
        return;
    Group added;
    added.application = group.front();
    // Only the first items are compared, so a ticked application is expected at the front of the
    // ticked list.
    added.applicationTicked = ticked.front() == group.front();
    added.ticked = ticked;
    groups_.push_back(std::move(added));
}

UninstallSummary::Group *UninstallSummary::groupOf(const AppItem &item)
{
    // Linear search. An item ticked in two groups is credited to the first of them.
    for (Group &group : groups_)
        if (std::find(group.ticked.begin(), group.ticked.end(), item) != group.ticked.end())
            return &group;
    return nullptr;
}

void UninstallSummary::removed(const AppItem &item)
{
    if (Group *group = groupOf(item))
        ++group->removedCount;
}

void UninstallSummary::failed(const AppItem &item, const QString &reason)
{
    Group *group = groupOf(item);
    if (!group)
        return;
    // The ticked application's own failure goes to applicationReason, which text checks before
    // file failures. Any other failure joins failures with its reason.
    if (item == group->application && group->applicationTicked)
        group->applicationReason = reason;
    else
        group->failures.emplace_back(item, reason);
}

bool UninstallSummary::isComplete() const
{
    // A stopped uninstall is never complete. With no groups and no stop, all_of over nothing gives
    // true.
    return !stopped_ && std::all_of(groups_.begin(), groups_.end(), [](const Group &group) {
        return group.removedCount == group.ticked.size();
    });
}

QString UninstallSummary::text() const
{
    QStringList lines;
    for (size_t i = 0; i < groups_.size(); ++i) {
        const Group &group = groups_[i];
        const UninstallItem &application = *group.application;
        // Only a ticked application from a package gets the merged, one-line treatment.
        const bool package = application.source == UninstallItem::Source::Package && group.applicationTicked;
        const auto samePackage = [&](const Group &other) {
            return other.applicationTicked && other.application->source == UninstallItem::Source::Package
                   && other.application->sourceName == application.sourceName;
        };
        // Several entries of one package were one removal: one line, at the first of them.
        if (package && std::any_of(groups_.begin(), groups_.begin() + long(i), samePackage))
            continue;
        // For a package line, later groups of the same package add their names once each. Groups X
        // and Y of one package give "X and Y were removed." at X, and Y is skipped. The outcome
        // written is X's.
        QStringList names{application.name};
        if (package)
            for (size_t j = i + 1; j < groups_.size(); ++j)
                if (samePackage(groups_[j]) && !names.contains(groups_[j].application->name))
                    names << groups_[j].application->name;
        const QString name = names.join(QStringLiteral(" and "));
        const QString was = names.size() > 1 ? QStringLiteral("were") : QStringLiteral("was");
        // Cases are tried in order: all removed, then the application's own reason, then a ticked
        // application with no report at all, then file failures. The last case is a stop partway:
        // 5 ticked with 3 removed gives "2 of its files stayed".
        if (group.removedCount == group.ticked.size())
            lines << (group.applicationTicked ? QStringLiteral("%1 %2 removed.").arg(name, was)
                                              : QStringLiteral("%1: the ticked files were removed.").arg(name));
        else if (!group.applicationReason.isEmpty())
            lines << QStringLiteral("%1 %2 not removed: %3.").arg(name, was, group.applicationReason);
        else if (group.applicationTicked && group.removedCount == 0 && group.failures.empty())
            lines << QStringLiteral("%1 %2 not removed: the uninstall was stopped before it.").arg(name, was);
        else if (!group.failures.empty())
            lines << QStringLiteral("%1: %2 of its files stayed (%3).")
                         .arg(name)
                         .arg(group.failures.size())
                         .arg(group.failures.front().second);
        else
            lines << QStringLiteral("%1: %2 of its files stayed: the uninstall was stopped.")
                         .arg(name)
                         .arg(group.ticked.size() - group.removedCount);
    }
    // The stop notice goes above every group line.
    if (stopped_)
        lines.prepend(QStringLiteral("The uninstall was stopped."));
    return lines.join('\n');
}
