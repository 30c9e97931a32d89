/*
 * Presents one junk category's items as a flat table for the file list: a check image, the entry's
 * name with its file icon, and its size text. Rows are read straight from the category node's
 * detailChildren, so ticks changed elsewhere on those same nodes show once the view repaints.
 */
#include "junk/JunkFileListModel.h"
#include "platform/DisplayPath.h"

#include <QFile>
#include <QFileInfo>

// The check column gets an empty header; only Name and Size are titled.
JunkFileListModel::JunkFileListModel(QObject *parent) : ListTableModel({QString(), tr("Name"), tr("Size")}, parent) {}

void JunkFileListModel::setCategory(std::shared_ptr<JunkNode> category)
{
    category_ = std::move(category);
    reload();
}

JunkNode *JunkFileListModel::item(int row) const
{
    // Null for no category or for a row outside detailChildren, so data() answers an empty
    // variant.
    if (!category_ || row < 0 || row >= int(category_->detailChildren.size()))
        return nullptr;
    return category_->detailChildren[size_t(row)].get();
}

int JunkFileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !category_ ? 0 : int(category_->detailChildren.size());
}

QVariant JunkFileListModel::data(const QModelIndex &index, int role) const
{
    const JunkNode *node = item(index.row());
    if (!node)
        return {};
    switch (index.column()) {
    case CheckBox:
        if (role == Qt::DecorationRole)
            return QString(node->selectState == 1 ? "checkbox-checked" : "checkbox-unsel");
        break;
    case Name:
        if (role == Qt::DisplayRole)
            return node->title;
        if (role == Qt::ToolTipRole)
            return platform::displayPath(node->path);
        if (role == Qt::DecorationRole) {
            // The file manager's icon, made here on the main thread and kept per path.
            const QByteArray key = QByteArray::fromStdString(node->path);
            // Icons are cached by the item's raw path bytes, so each path asks the provider once;
            // decodeName turns those bytes back into the QString that QFileInfo takes.
            auto found = iconCache_.find(key);
            if (found == iconCache_.end())
                found = iconCache_.insert(key, icons_.icon(QFileInfo(QFile::decodeName(key))));
            return *found;
        }
        break;
    case Size:
        if (role == Qt::DisplayRole)
            return node->size;
        break;
    }
    return {};
}
