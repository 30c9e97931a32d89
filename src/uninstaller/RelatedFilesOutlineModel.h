#pragma once

#include "kit/EntryIcons.h"
#include "uninstaller/UninstallItem.h"

#include <QAbstractItemModel>

#include <vector>

// The related-files window's outline: one group per chosen application (named after it, with
// the total size of its items) and the group's items below it. Ticks are kept in ticking order
// and start with every item ticked, group by group.
class RelatedFilesOutlineModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { CheckBox, Name, Size, ColumnCount };
    static constexpr int rowHeight = 30;

    explicit RelatedFilesOutlineModel(std::vector<std::vector<AppItem>> groups, QObject *parent = nullptr);

    const std::vector<std::vector<AppItem>> &allRelatedFiles() const { return groups_; }
    const std::vector<AppItem> &selectDeletePath() const { return selected_; }
    // A group row: unticks all its items when all are ticked, else ticks the rest. An item
    // row: toggles it.
    void selectRemoveLanguage(const QModelIndex &index);
    // Empties the groups and the ticks.
    void clear();

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    bool isTicked(const AppItem &item) const;
    QString tickImage(const QModelIndex &index) const;

    std::vector<std::vector<AppItem>> groups_;
    std::vector<AppItem> selected_;
    mutable EntryIcons icons_;
};
