#pragma once

#include "kit/EntryIcons.h"
#include "startup/LoginItemList.h"

#include <QAbstractTableModel>

// The Startup Items table over a LoginItemList: the tick box, the icon and name, the kind,
// and an empty column that the page fills with each row's remove button.
class StartupItemsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Hide, Name, Kind, Remove, ColumnCount };

    explicit StartupItemsTableModel(const LoginItemList &list, QObject *parent = nullptr);

    // After the rows changed.
    void reload();
    // After only the ticks changed.
    void ticksChanged();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const LoginItemList &list_;
    mutable EntryIcons icons_;
};
