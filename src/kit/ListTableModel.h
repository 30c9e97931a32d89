#pragma once

#include <QAbstractTableModel>
#include <QStringList>

// A flat list of our pages: fixed column titles (empty for a box column), rows that can be
// clicked but never edited, and a reload after the owner changed the rows.
class ListTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Reads every row afresh.
    void reload();

    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

protected:
    ListTableModel(QStringList titles, QObject *parent);

private:
    QStringList titles_;
};
