#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>

#include <memory>
#include <unordered_map>
#include <vector>

class FileNode;
class FileTree;

// The Large File Cleaner's outline rows over a live tree. The scan keeps changing the tree,
// so the model answers from rows cached at the last reload (the top level and every expanded
// folder, with their sizes then), taken under the tree's lock once per reload. A folder first
// opened between reloads is cached when the view asks for it.
class FileTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { CheckBox, Name, Size, Path, OpenFinder, Pareview, ColumnCount };
    static constexpr int rowHeight = 50;

    explicit FileTreeModel(QObject *parent = nullptr);
    ~FileTreeModel() override;

    void setTree(std::shared_ptr<FileTree> tree);
    const std::shared_ptr<FileTree> &tree() const { return tree_; }
    // Takes a fresh copy of the rows on display.
    void reload();

    FileNode *nodeForIndex(const QModelIndex &index) const;
    QModelIndex indexForNode(const FileNode *node, int column = 0) const;
    // The expanded folders among the cached rows, fathers before children.
    std::vector<FileNode *> expandedNodes() const;
    // Bundles (".app", ".framework") show as single rows.
    static bool isExpandable(const FileNode &node);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Row {
        FileNode *node;
        uint64_t size;
        bool expandable;
    };
    using Rows = std::vector<Row>;

    const Rows &rowsOf(const FileNode *father) const;
    // Expects the tree's lock to be held.
    const Rows &cache(const FileNode *father) const;
    const Row *rowFor(const QModelIndex &index) const;
    QIcon iconFor(const FileNode &node) const;

    std::shared_ptr<FileTree> tree_;
    mutable std::unordered_map<const FileNode *, Rows> lists_; // nullptr: the top level
    mutable std::unordered_map<const FileNode *, int> rowOf_;
    mutable QHash<QString, QIcon> icons_;
};
