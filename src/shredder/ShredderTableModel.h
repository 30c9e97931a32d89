#pragma once

#include "shredder/ShredItem.h"

#include <QAbstractTableModel>

#include <vector>

// The File Shredder's rows as the table shows them: box, icon and name, path, size, type.
class ShredderTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { CheckBox, Name, Path, Size, Type, ColumnCount };

    explicit ShredderTableModel(const std::vector<ShredItem> &rows, QObject *parent = nullptr);

    // The rows changed: shows them afresh.
    void reload();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    const std::vector<ShredItem> &rows_;
};
