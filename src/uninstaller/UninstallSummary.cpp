#include "uninstaller/UninstallSummary.h"

#include <QStringList>

#include <algorithm>

void UninstallSummary::addGroup(const std::vector<AppItem> &group, const std::vector<AppItem> &ticked)
{
    if (group.empty() || ticked.empty())
        return;
    Group added;
    added.application = group.front();
    added.applicationTicked = ticked.front() == group.front();
    added.ticked = ticked;
    groups_.push_back(std::move(added));
}

UninstallSummary::Group *UninstallSummary::groupOf(const AppItem &item)
{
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
    if (item == group->application && group->applicationTicked)
        group->applicationReason = reason;
    else
        group->failures.emplace_back(item, reason);
}

bool UninstallSummary::isComplete() const
{
    return !stopped_ && std::all_of(groups_.begin(), groups_.end(), [](const Group &group) {
        return group.removedCount == group.ticked.size();
    });
}

QString UninstallSummary::text() const
{
    QStringList lines;
    for (const Group &group : groups_) {
        const QString name = group.application->name;
        if (group.removedCount == group.ticked.size())
            lines << (group.applicationTicked ? QStringLiteral("%1 was removed.").arg(name)
                                              : QStringLiteral("%1: the ticked files were removed.").arg(name));
        else if (!group.applicationReason.isEmpty())
            lines << QStringLiteral("%1 was not removed: %2.").arg(name, group.applicationReason);
        else if (group.applicationTicked && group.removedCount == 0 && group.failures.empty())
            lines << QStringLiteral("%1 was not removed: the uninstall was stopped before it.").arg(name);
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
    if (stopped_)
        lines.prepend(QStringLiteral("The uninstall was stopped."));
    return lines.join('\n');
}
