/*
 * A two-level Qt tree model over groups of AppItems, with a separate flat list of ticked items.
 * index(), parent(), rowCount() and data() all decode a row's level and group from its internal
 * id. Ticks are found by comparing items for equality in selected_. Every toggle resets the whole
 * model, so an attached view collapses; RelatedFilesWindow saves and restores expansion around it.
 * A group row shows its first item's name and icon, and the total of its items' sizes.
 */
#include "uninstaller/RelatedFilesOutlineModel.h"

#include "platform/DisplayPath.h"
#include "shared/LabelStyle.h"
#include "shared/SizeText.h"

#include <algorithm>

namespace {

// Group rows carry 0 as their internal id, item rows their group's number plus one.
constexpr quintptr groupId = 0;

} // namespace

RelatedFilesOutlineModel::RelatedFilesOutlineModel(std::vector<std::vector<AppItem>> groups, QObject *parent)
    : QAbstractItemModel(parent), groups_(std::move(groups))
{
    // Pushes each occurrence once, in group order, so every item begins ticked.
    for (const auto &group : groups_)
        for (const AppItem &item : group)
            selected_.push_back(item);
}

bool RelatedFilesOutlineModel::isTicked(const AppItem &item) const
{
    // Linear search over the ticks, by AppItem equality.
    return std::find(selected_.begin(), selected_.end(), item) != selected_.end();
}

void RelatedFilesOutlineModel::selectRemoveLanguage(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // For a group row, row() is the group's index into groups_.
    if (index.internalId() == groupId) {
        const auto &group = groups_[size_t(index.row())];
        // all_of is true for an empty group, so an empty group takes the erase branch, which then
        // removes nothing.
        const bool all =
            std::all_of(group.begin(), group.end(), [this](const AppItem &item) { return isTicked(item); });
        if (all) {
            // Drops every tick equal to any member of this group, wherever it sits in selected_.
            selected_.erase(std::remove_if(selected_.begin(), selected_.end(),
                                           [&group](const AppItem &item) {
                                               return std::find(group.begin(), group.end(), item) != group.end();
                                           }),
                            selected_.end());
        } else {
            // Appends only the members not yet ticked, in group order, so no item is ticked twice.
            for (const AppItem &item : group)
                if (!isTicked(item))
                    selected_.push_back(item);
        }
    } else {
        // Internal id minus one is the group and row() is the item's place in it. For example, id
        // 2 and row 3 give groups_[1][3].
        const AppItem &item = groups_[size_t(index.internalId() - 1)][size_t(index.row())];
        const auto found = std::find(selected_.begin(), selected_.end(), item);
        if (found != selected_.end())
            selected_.erase(found);
        else
            selected_.push_back(item);
    }
    // A full reset rather than dataChanged, so every tick image and the group totals are asked for
    // again.
    beginResetModel();
    endResetModel();
}

void RelatedFilesOutlineModel::clear()
{
    beginResetModel();
    groups_.clear();
    selected_.clear();
    endResetModel();
}

QModelIndex RelatedFilesOutlineModel::index(int row, int column, const QModelIndex &parent) const
{
    // rowCount() of an item parent is 0, so any index asked for below an item comes back invalid.
    if (row < 0 || column < 0 || column >= ColumnCount || row >= rowCount(parent))
        return {};
    // An item under group row 1 gets internal id 2, and a group row gets 0.
    return createIndex(row, column, parent.isValid() ? quintptr(parent.row()) + 1 : groupId);
}

QModelIndex RelatedFilesOutlineModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == groupId)
        return {};
    // The parent is always the group's column-0 cell, whose row is the id minus one.
    return createIndex(int(child.internalId() - 1), 0, groupId);
}

int RelatedFilesOutlineModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(groups_.size());
    // Only column 0 of a group has children, so the other columns never expand.
    if (parent.internalId() == groupId && parent.column() == 0)
        return int(groups_[size_t(parent.row())].size());
    return 0;
}

int RelatedFilesOutlineModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

QString RelatedFilesOutlineModel::tickImage(const QModelIndex &index) const
{
    if (index.internalId() != groupId)
        return isTicked(groups_[size_t(index.internalId() - 1)][size_t(index.row())]) ? "checkbox-checked"
                                                                                      : "checkbox-unsel";
    const auto &group = groups_[size_t(index.row())];
    const auto ticked =
        std::count_if(group.begin(), group.end(), [this](const AppItem &item) { return isTicked(item); });
    // Three states: no items ticked, all ticked, or some. An empty group shows unticked.
    if (ticked == 0)
        return "checkbox-unsel";
    return size_t(ticked) == group.size() ? "checkbox-checked" : "checkbox-halfchecked";
}

QVariant RelatedFilesOutlineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const bool isGroup = index.internalId() == groupId;
    const auto &group = groups_[size_t(isGroup ? index.row() : int(index.internalId() - 1))];
    // An empty group has no item to show, so every role comes back empty, the size hint included.
    if (group.empty())
        return {};
    // A group row borrows its first item's name, icon and tool tip.
    const AppItem &item = isGroup ? group.front() : group[size_t(index.row())];
    // Height 30 for every cell; a width of -1 leaves the width to the view.
    if (role == Qt::SizeHintRole)
        return QSize(-1, rowHeight);
    switch (index.column()) {
    case CheckBox:
        if (role == Qt::DecorationRole)
            return tickImage(index);
        break;
    case Name:
        if (role == Qt::DisplayRole)
            return item->name;
        if (role == Qt::DecorationRole)
            return icons_.iconFor(item->path, item->image);
        if (role == Qt::ToolTipRole)
            return platform::displayPath(item->path);
        break;
    case Size:
        if (role == Qt::DisplayRole) {
            if (!isGroup)
                return item->size;
            // Sums every item of the group, ticked or not. Size texts that parse to 1024 and 2048
            // are shown as SizeText::format(3072).
            uint64_t total = 0;
            for (const AppItem &member : group)
                total += SizeText::parse(member->size);
            return SizeText::format(total);
        }
        if (role == Qt::ForegroundRole)
            return getColor(102, 102, 102, 1);
        break;
    }
    return {};
}

QVariant RelatedFilesOutlineModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display text is given, and the CheckBox column has no title.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Name:
        return tr("Name");
    case Size:
        return tr("Size");
    default:
        return {};
    }
}

Qt::ItemFlags RelatedFilesOutlineModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
