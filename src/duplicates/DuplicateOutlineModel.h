#pragma once

#include "duplicates/TreeNode.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>

#include <vector>

// The review outline's rows: the groups of the tree on display, each with its copies as
// child rows. Nothing in it is editable: a copy's name is the path that deletion removes.
class DuplicateOutlineModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { Checkbox, NameColumn, AllSelectNum, FileSize, ModifyDate, ColumnCount };
    static constexpr int kRowHeight = 50;

    explicit DuplicateOutlineModel(QObject *parent = nullptr);

    void setTree(const TreeNodePtr &tree);
    const TreeNodePtr &tree() const { return tree_; }
    TreeNode *nodeAt(const QModelIndex &index) const;
    QModelIndex indexOf(const TreeNode *node, int column = 0) const;

    // Around a reorder of the tree below: rows keep their expansion.
    void beginReorder();
    void endReorder();
    // Around a copy or a group leaving the tree below.
    void beginRemove(const TreeNode *node);
    void endRemove();
    // Every cell shows its current state again.
    void reload();

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    static QString columnIdentifier(int column);
    // The icon of the file at `path`, as its row shows it.
    QIcon fileIcon(const std::string &path) const;

private:
    QIcon iconFor(const SimpleNodeData &data) const;
    // The icon of a file type (a name's extension, "APP" for bundles), made once.
    QIcon typeIcon(const QString &type) const;

    TreeNodePtr tree_;
    QModelIndexList reordered_;
    std::vector<TreeNode *> reorderedNodes_;
    bool removing_ = false;
    mutable QHash<QString, QIcon> typeIcons_;
};
