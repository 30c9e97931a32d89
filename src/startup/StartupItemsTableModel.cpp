/*
 * Presents the page model's LoginItemList as a flat table. It reads the list through a reference
 * and keeps no rows of its own. reload resets the view after a merge, and ticksChanged repaints
 * only the Hide column's tick images. data answers by column: a tick image name for Hide; the
 * name, icon and full-path tooltip for Name; and the kind in grey for Kind. Every other column and
 * role gives an empty QVariant.
 */
#include "startup/StartupItemsTableModel.h"

#include "platform/DisplayPath.h"
#include "shared/LabelStyle.h"

StartupItemsTableModel::StartupItemsTableModel(const LoginItemList &list, QObject *parent)
    : QAbstractTableModel(parent), list_(list)
{
}

void StartupItemsTableModel::reload()
{
    beginResetModel();
    endResetModel();
}

void StartupItemsTableModel::ticksChanged()
{
    // With no rows there is no valid range, so nothing is emitted.
    if (rowCount() > 0)
        emit dataChanged(index(0, Hide), index(rowCount() - 1, Hide), {Qt::DecorationRole});
}

int StartupItemsTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(list_.allItems().size());
}

int StartupItemsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant StartupItemsTableModel::data(const QModelIndex &index, int role) const
{
    // Guards against a view asking for a row past the list after a merge shrank it.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const LoginItemList::Item &item = list_.allItems()[size_t(index.row())];
    switch (index.column()) {
    case Hide:
        if (role == Qt::DecorationRole)
            return QString(list_.isTicked(item) ? "checkbox-checked" : "checkbox-unsel");
        break;
    case Name:
        if (role == Qt::DisplayRole)
            return item->name;
        if (role == Qt::DecorationRole)
            return icons_.iconFor(item->path, item->image);
        if (role == Qt::ToolTipRole)
            return platform::displayPath(item->path);
        break;
    case Kind:
        if (role == Qt::DisplayRole)
            return item->subName;
        if (role == Qt::ForegroundRole)
            return getColor(102, 102, 102, 1);
        break;
    }
    return {};
}

QVariant StartupItemsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Name:
        return tr("Name");
    case Kind:
        return tr("Kind");
    // Columns other than Name and Kind get a blank header.
    default:
        return QString();
    }
}
