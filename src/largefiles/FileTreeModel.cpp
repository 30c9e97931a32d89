/*
 * Presents a FileTree to Qt views as a tree model whose rows are snapshots. cache copies a
 * father's children (node, size, expandability) into lists_, keyed by father with nullptr for the
 * top level, and records each child's row in rowOf_. reload rebuilds the top level and every
 * expanded folder inside one model reset, and rowsOf fills a missing list on demand. Each index
 * carries its FileNode pointer, so rowFor finds the row through the node's father and parent finds
 * the father's row through rowOf_.
 */
#include "largefiles/FileTreeModel.h"

#include "largefiles/FileTree.h"
#include "platform/Bundle.h"
#include "shared/SizeText.h"

#include <QFileIconProvider>
#include <QMimeDatabase>
#include <QSize>

FileTreeModel::FileTreeModel(QObject *parent) : QAbstractItemModel(parent) {}

FileTreeModel::~FileTreeModel() = default;

bool FileTreeModel::isExpandable(const FileNode &node)
{
    const std::string_view name = node.name();
    // A childless folder is not expandable either; a "Foo.app" with three children stays a single
    // row.
    return !node.children().empty() && !name.ends_with(".app") && !name.ends_with(".framework");
}

void FileTreeModel::setTree(std::shared_ptr<FileTree> tree)
{
    // Both caches are emptied inside the reset, so views never read rows of the old tree; the new
    // tree's rows are cached lazily by rowsOf.
    beginResetModel();
    lists_.clear();
    rowOf_.clear();
    tree_ = std::move(tree);
    endResetModel();
}

void FileTreeModel::reload()
{
    beginResetModel();
    lists_.clear();
    rowOf_.clear();
    if (tree_) {
        // One lock for the whole walk, so every cached list comes from the same state of the tree.
        auto lock = tree_->lock();
        // Depth-first stack seeded with nullptr, the top level: each popped father is cached and
        // its expanded, expandable children pushed, so collapsed folders stay uncached.
        std::vector<const FileNode *> pending{nullptr};
        while (!pending.empty()) {
            const FileNode *father = pending.back();
            pending.pop_back();
            for (const Row &row : cache(father))
                if (row.expandable && row.node->isExpand())
                    pending.push_back(row.node);
        }
    }
    endResetModel();
}

const FileTreeModel::Rows &FileTreeModel::cache(const FileNode *father) const
{
    const FileNode::Children &list = father ? father->children() : tree_->roots();
    // operator[] creates the list if missing; clearing it replaces an earlier snapshot of the same
    // father.
    Rows &rows = lists_[father];
    rows.clear();
    rows.reserve(list.size());
    for (const auto &child : list) {
        // The row is taken before the push, so it equals the row's position: the third child gets
        // 2.
        rowOf_[child.get()] = static_cast<int>(rows.size());
        // The size is copied now, so the Size column keeps this value until the next reload even
        // while the scan grows the node.
        rows.push_back(Row{child.get(), child->size(), isExpandable(*child)});
    }
    return rows;
}

const FileTreeModel::Rows &FileTreeModel::rowsOf(const FileNode *father) const
{
    // Returned when there is no tree; being static, the reference stays valid.
    static const Rows none;
    const auto found = lists_.find(father);
    if (found != lists_.end())
        return found->second;
    if (!tree_)
        return none;
    auto lock = tree_->lock();
    return cache(father);
}

const FileTreeModel::Row *FileTreeModel::rowFor(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    const auto *node = static_cast<const FileNode *>(index.internalPointer());
    // Null when the father's list was never cached or the row lies past its end.
    const auto found = lists_.find(node->father());
    if (found == lists_.end() || index.row() >= static_cast<int>(found->second.size()))
        return nullptr;
    return &found->second[index.row()];
}

FileNode *FileTreeModel::nodeForIndex(const QModelIndex &index) const
{
    const Row *row = rowFor(index);
    return row ? row->node : nullptr;
}

QModelIndex FileTreeModel::indexForNode(const FileNode *node, int column) const
{
    const auto found = rowOf_.find(node);
    if (!node || found == rowOf_.end())
        return {};
    return createIndex(found->second, column, const_cast<FileNode *>(node));
}

std::vector<FileNode *> FileTreeModel::expandedNodes() const
{
    std::vector<FileNode *> result;
    // Walks only lists already cached, so a folder marked expanded but never cached is left out
    // with its subtree.
    std::vector<const FileNode *> pending{nullptr};
    while (!pending.empty()) {
        const auto found = lists_.find(pending.back());
        pending.pop_back();
        if (found == lists_.end())
            continue;
        for (const Row &row : found->second) {
            if (row.expandable && row.node->isExpand() && lists_.count(row.node)) {
                result.push_back(row.node);
                pending.push_back(row.node);
            }
        }
    }
    return result;
}

QModelIndex FileTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column < 0 || column >= ColumnCount || row < 0)
        return {};
    // May cache a folder's rows the first time the view asks into it.
    const Rows &rows = rowsOf(parent.isValid() ? nodeForIndex(parent) : nullptr);
    if (row >= static_cast<int>(rows.size()))
        return {};
    return createIndex(row, column, rows[row].node);
}

QModelIndex FileTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    const auto *node = static_cast<const FileNode *>(child.internalPointer());
    // A top-level node's father is nullptr, which rowOf_ never holds, so the result is the invalid
    // root index; parents are always in column 0.
    return indexForNode(node->father());
}

int FileTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    if (!parent.isValid())
        return static_cast<int>(rowsOf(nullptr).size());
    const Row *row = rowFor(parent);
    // Bundles and empty folders report no rows without caching anything.
    if (!row || !row->expandable)
        return 0;
    return static_cast<int>(rowsOf(row->node).size());
}

int FileTreeModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

bool FileTreeModel::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return !rowsOf(nullptr).empty();
    const Row *row = rowFor(parent);
    // Answered from the row's expandable flag alone, so the view can show an expander before the
    // folder's rows are cached.
    return parent.column() <= 0 && row && row->expandable;
}

QIcon FileTreeModel::iconFor(const FileNode &node) const
{
    static const QMimeDatabase mimes;
    // Icons are cached per MIME type matched by extension only, so files are never read and all
    // files of one extension share an icon; folders share one key.
    const QString key = node.isDirectory()
                            ? QStringLiteral("inode/directory")
                            : mimes.mimeTypeForFile(node.displayName(), QMimeDatabase::MatchExtension).name();
    auto found = icons_.constFind(key);
    if (found != icons_.constEnd())
        return *found;
    QFileIconProvider provider;
    QIcon icon;
    if (node.isDirectory()) {
        icon = provider.icon(QFileIconProvider::Folder);
    } else {
        const QMimeType mime = mimes.mimeTypeForName(key);
        // Falls back from the type's theme icon to its generic theme icon, then to the provider's
        // plain file icon.
        icon = QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName()));
        if (icon.isNull())
            icon = provider.icon(QFileIconProvider::File);
    }
    icons_.insert(key, icon);
    return icon;
}

QVariant FileTreeModel::data(const QModelIndex &index, int role) const
{
    const Row *row = rowFor(index);
    if (!row)
        return {};
    const FileNode &node = *row->node;
    // Every column gets height rowHeight; width -1 leaves the width to the view.
    if (role == Qt::SizeHintRole)
        return QSize(-1, rowHeight);
    switch (index.column()) {
    case CheckBox:
        if (role == Qt::DecorationRole && !node.isSystemFile()) {
            // State 1 shows the checked image name, 2 the half-checked one, any other value the
            // unselected one; system files get none.
            switch (node.state()) {
            case 1:
                return QStringLiteral("checkbox-checked");
            case 2:
                return QStringLiteral("checkbox-halfchecked");
            default:
                return QStringLiteral("checkbox-unsel");
            }
        }
        break;
    case Name:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return node.displayName();
        if (role == Qt::DecorationRole)
            return iconFor(node);
        break;
    case Size:
        if (role == Qt::DisplayRole)
            return SizeText::format(row->size);
        break;
    case Path:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return node.displayPath();
        break;
    case OpenFinder:
        if (role == Qt::DecorationRole)
            return platform::Bundle::image("ic_open");
        break;
    case Pareview:
        if (role == Qt::DecorationRole && !node.isDirectory())
            return platform::Bundle::image("open_icon");
        break;
    default:
        break;
    }
    return {};
}

QVariant FileTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // CheckBox has no header text and falls to the default.
    switch (section) {
    case Name:
        return tr("Name");
    case Size:
        return tr("Size");
    case Path:
        return tr("Path");
    case OpenFinder:
        return tr("Reveal");
    case Pareview:
        return tr("Preview");
    default:
        return {};
    }
}

Qt::ItemFlags FileTreeModel::flags(const QModelIndex &index) const
{
    // No editable or user-checkable flags are given, for any column.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
