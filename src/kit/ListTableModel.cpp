/*
 * Supplies the shared column titles and flags for list models. Subclasses supply the rows and
 * data, and call reload after changing them.
 */
#include "kit/ListTableModel.h"

ListTableModel::ListTableModel(QStringList titles, QObject *parent)
    : QAbstractTableModel(parent), titles_(std::move(titles))
{
}

void ListTableModel::reload()
{
    // An empty reset pair tells every attached view to drop its indexes and ask for the rows
    // again.
    beginResetModel();
    endResetModel();
}

int ListTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(titles_.size());
}

QVariant ListTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= titles_.size())
        return {};
    return titles_[section];
}

Qt::ItemFlags ListTableModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
