/*
 * Presents a shared TreeNode tree as a two-level Qt item model: the groups of the tree on display
 * are top rows and their copies are child rows. An index's internal pointer is its TreeNode, and
 * an invalid index stands for the root tree itself. Rows are found by position in that tree, so
 * setTree resets the whole model. A reorder or removal done directly on the tree must be wrapped
 * in beginReorder/endReorder or beginRemove/endRemove so that views and persistent indexes follow
 * it. File icons come from the desktop; type icons are built once per type and cached.
 */
#include "duplicates/DuplicateOutlineModel.h"

#include "platform/DisplayPath.h"
#include "shared/SizeText.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>

#include <climits>

DuplicateOutlineModel::DuplicateOutlineModel(QObject *parent) : QAbstractItemModel(parent) {}

QString DuplicateOutlineModel::columnIdentifier(int column)
{
    static const char *const kIds[] = {"Checkbox", "NameColumn", "allSelectNum", "FileSize", "ModifyDate"};
    // The names follow the Column enum order, so column 2 (AllSelectNum) gives "allSelectNum".
    return QString::fromLatin1(kIds[column]);
}

void DuplicateOutlineModel::setTree(const TreeNodePtr &tree)
{
    beginResetModel();
    tree_ = tree;
    endResetModel();
}

TreeNode *DuplicateOutlineModel::nodeAt(const QModelIndex &index) const
{
    // An invalid index means the root, so index(row, col, {}) and rowCount({}) work on tree_'s
    // groups; with no tree set this yields null.
    return index.isValid() ? static_cast<TreeNode *>(index.internalPointer()) : tree_.get();
}

QModelIndex DuplicateOutlineModel::indexOf(const TreeNode *node, int column) const
{
    if (!node || !tree_ || node == tree_.get())
        return {};
    // A group's parent link may name another tree that shares it: groups are found by
    // their place in the tree on display, copies by their place in their group.
    int row = tree_->indexOfChild(node);
    if (row >= 0)
        return createIndex(row, column, const_cast<TreeNode *>(node));
    const TreeNode *group = node->nodeParent();
    if (!group || tree_->indexOfChild(group) < 0 || (row = group->indexOfChild(node)) < 0)
        return {};
    return createIndex(row, column, const_cast<TreeNode *>(node));
}

QModelIndex DuplicateOutlineModel::index(int row, int column, const QModelIndex &parent) const
{
    TreeNode *owner = nodeAt(parent);
    // A null owner (no tree) or any row or column out of range gives an invalid index.
    if (!owner || row < 0 || row >= owner->numberOfChildren() || column < 0 || column >= ColumnCount)
        return {};
    return createIndex(row, column, owner->childAtIndex(row).get());
}

QModelIndex DuplicateOutlineModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    TreeNode *node = nodeAt(child);
    // Groups are direct children of tree_, so their parent is the invalid root index; a copy's
    // parent is its group's row, found through indexOf.
    if (tree_ && tree_->indexOfChild(node) >= 0)
        return {};
    return indexOf(node->nodeParent());
}

int DuplicateOutlineModel::rowCount(const QModelIndex &parent) const
{
    // Only column 0 has child rows.
    if (parent.column() > 0)
        return 0;
    TreeNode *owner = nodeAt(parent);
    return owner ? owner->numberOfChildren() : 0;
}

int DuplicateOutlineModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

QIcon DuplicateOutlineModel::iconFor(const SimpleNodeData &data) const
{
    return data.isLeaf ? fileIcon(data.iconRep) : typeIcon(QString::fromStdString(data.iconRep));
}

QIcon DuplicateOutlineModel::fileIcon(const std::string &path) const
{
    // The desktop finds a file's icon through its path. A path longer than the system takes,
    // or bytes that do not survive being turned into text, would be looked up as some other
    // path or none: such a file gets the icon of its type, from its name alone.
    if (path.size() < PATH_MAX && platform::survivesAsText(path)) {
        static QFileIconProvider provider;
        // displayPath turns the byte path into text for the lookup; a null icon falls through to
        // the type icon.
        if (const QIcon icon = provider.icon(QFileInfo(platform::displayPath(path))); !icon.isNull())
            return icon;
    }
    // Example: "/a/b/report.pdf" gives name "report.pdf" with its dot at 6, so type "pdf".
    // ".bashrc" (dot at 0) and "Makefile" (no dot) both ask for the empty type. With no slash,
    // find_last_of gives npos and npos + 1 wraps to 0, so the whole path is the name.
    const std::string name = path.substr(path.find_last_of('/') + 1);
    const size_t dot = name.find_last_of('.');
    return typeIcon(dot == std::string::npos || dot == 0 ? QString() : platform::displayPath(name.substr(dot + 1)));
}

QIcon DuplicateOutlineModel::typeIcon(const QString &type) const
{
    // The empty type is cached like any other.
    auto cached = typeIcons_.find(type);
    if (cached != typeIcons_.end())
        return *cached;
    static QFileIconProvider provider;
    QIcon icon;
    if (type == QLatin1String("APP")) {
        icon = QIcon::fromTheme("application-x-executable", provider.icon(QFileIconProvider::Folder));
    } else {
        // "x." + type makes a file name whose extension alone picks a MIME type. The theme icon,
        // then the generic theme icon, then the plain file icon are tried in that order.
        const QMimeType mime = QMimeDatabase().mimeTypeForFile("x." + type, QMimeDatabase::MatchExtension);
        icon = QIcon::fromTheme(mime.iconName(),
                                QIcon::fromTheme(mime.genericIconName(), provider.icon(QFileIconProvider::File)));
    }
    typeIcons_.insert(type, icon);
    return icon;
}

QVariant DuplicateOutlineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const SimpleNodeData &node = nodeAt(index)->nodeData();
    // Size hint and tooltip answer for every column, before the per-column switch.
    if (role == Qt::SizeHintRole)
        return QSize(0, kRowHeight);
    if (role == Qt::ToolTipRole)
        return node.shownName();
    switch (index.column()) {
    case Checkbox:
        // selectNum 2 shows half-checked, 1 shows checked, and any other value shows unticked.
        if (role == Qt::DecorationRole)
            return QString(node.selectNum == 2   ? "checkbox-halfchecked"
                           : node.selectNum == 1 ? "checkbox-checked"
                                                 : "checkbox-unsel");
        break;
    case NameColumn:
        if (role == Qt::DisplayRole)
            return node.shownName();
        if (role == Qt::DecorationRole)
            return iconFor(node);
        break;
    case AllSelectNum:
        // Example: a group of 3 copies shows "0/3" at selectNum 0 and "3/3" at selectNum 1.
        // Otherwise it shows showSelectNumStr as stored.
        if (role == Qt::DisplayRole && node.isGroup()) {
            // With none or all of its copies ticked the label says so, whatever it was.
            const int copies = nodeAt(index)->numberOfChildren();
            if (node.selectNum == 0)
                return QStringLiteral("0/%1").arg(copies);
            if (node.selectNum == 1)
                return QStringLiteral("%1/%1").arg(copies);
            return node.showSelectNumStr;
        }
        break;
    case FileSize:
        if (role == Qt::DisplayRole)
            return SizeText::format(node.fileSize);
        break;
    case ModifyDate:
        // Only copies (leaves) with a valid date show one, in the user's locale short format.
        if (role == Qt::DisplayRole && node.isLeaf && node.modificationDate.isValid())
            return QLocale().toString(node.modificationDate.toLocalTime(), QLocale::ShortFormat);
        break;
    }
    return {};
}

QVariant DuplicateOutlineModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *const kTitles[] = {"", "Name", "Selected", "Size", "Date Modified"};
    return QString::fromLatin1(kTitles[section]);
}

Qt::ItemFlags DuplicateOutlineModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void DuplicateOutlineModel::beginReorder()
{
    emit layoutAboutToBeChanged();
    // Each persistent index's node is recorded now, while its row is still right. endReorder maps
    // each node to its new row in the same column; a node no longer on display maps to an invalid
    // index.
    reordered_ = persistentIndexList();
    reorderedNodes_.clear();
    for (const QModelIndex &i : reordered_)
        reorderedNodes_.push_back(nodeAt(i));
}

void DuplicateOutlineModel::endReorder()
{
    QModelIndexList after;
    for (size_t k = 0; k < reorderedNodes_.size(); ++k)
        after.append(indexOf(reorderedNodes_[k], reordered_[int(k)].column()));
    changePersistentIndexList(reordered_, after);
    reordered_.clear();
    reorderedNodes_.clear();
    emit layoutChanged();
}

void DuplicateOutlineModel::beginRemove(const TreeNode *node)
{
    // A node not on the displayed tree gives no row change. removing_ records whether
    // beginRemoveRows ran, so endRemove only ends a removal that was begun.
    const QModelIndex at = indexOf(node);
    removing_ = at.isValid();
    if (removing_)
        beginRemoveRows(at.parent(), at.row(), at.row());
}

void DuplicateOutlineModel::endRemove()
{
    if (removing_)
        endRemoveRows();
    removing_ = false;
}

void DuplicateOutlineModel::reload()
{
    if (rowCount() == 0)
        return;
    // One dataChanged covers only siblings under one parent, so the top rows are signalled first
    // and then each group's copies in turn.
    emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    for (int row = 0; row < rowCount(); ++row) {
        const QModelIndex group = index(row, 0);
        if (rowCount(group) > 0)
            emit dataChanged(index(0, 0, group), index(rowCount(group) - 1, ColumnCount - 1, group));
    }
}
