/*
 * Presents the shredder's rows to its table, read only: one table row per item, with columns for
 * the check box, name, path, size and type. reload resets the whole view, and the page calls it
 * after each change of the model.
 */
#include "shredder/ShredderTableModel.h"

#include "platform/DisplayPath.h"
#include "shared/SizeText.h"

ShredderTableModel::ShredderTableModel(const std::vector<ShredItem> &rows, QObject *parent)
    : QAbstractTableModel(parent), rows_(rows)
{
}

void ShredderTableModel::reload()
{
    // An empty reset: nothing changes in between, and the view drops what it cached and reads
    // every row again.
    beginResetModel();
    endResetModel();
}

int ShredderTableModel::rowCount(const QModelIndex &parent) const
{
    // A flat table, so a valid parent has no children.
    return parent.isValid() ? 0 : int(rows_.size());
}

int ShredderTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ShredderTableModel::data(const QModelIndex &index, int role) const
{
    // A row past the end, as from a view not yet reset, shows nothing.
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const ShredItem &row = rows_[size_t(index.row())];
    switch (index.column()) {
    case CheckBox:
        // The check box column gives an image name, not an icon, for its decoration.
        if (role == Qt::DecorationRole)
            return QString(row.isSelect ? "checkbox-checked" : "checkbox-unsel");
        break;
    case Name:
        if (role == Qt::DisplayRole)
            return row.name;
        if (role == Qt::DecorationRole)
            return row.icon;
        break;
    case Path:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return platform::displayPath(row.url);
        break;
    case Size:
        if (role == Qt::DisplayRole)
            return row.isDir ? QString("--") : SizeText::format(uint64_t(std::max<int64_t>(row.size, 0)));
        break;
    case Type:
        if (role == Qt::DisplayRole)
            return row.type;
        break;
    }
    return {};
}

QVariant ShredderTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal titles are given. The check box column falls to the default and has no
    // title.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Name:
        return tr("Name");
    case Path:
        return tr("Path");
    case Size:
        return tr("Size");
    case Type:
        return tr("Type");
    default:
        return QString();
    }
}

Qt::ItemFlags ShredderTableModel::flags(const QModelIndex &index) const
{
    // Shown, never edited.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}
