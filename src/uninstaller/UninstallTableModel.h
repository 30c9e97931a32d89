#pragma once

#include "kit/EntryIcons.h"
#include "kit/ListTableModel.h"
#include "uninstaller/UninstallLists.h"

#include <functional>

// The rows the Uninstaller page shows. The first request for a row's size starts its sizing
// through `sizeRequested`; the page writes the size and calls sizeChanged.
class UninstallTableModel : public ListTableModel {
    Q_OBJECT
public:
    enum Column { CheckBox, AppName, Version, Size, System, BundleID, Uninstall, ColumnCount };

    UninstallTableModel(const UninstallLists &lists, QObject *parent = nullptr);

    void setSizeRequested(std::function<void(const AppItem &)> request) { sizeRequested_ = std::move(request); }
    void setAppNameTitle(const QString &title);
    // The rows' ticks changed.
    void ticksChanged();
    // The item's size text changed; its row, if it is still shown, is redrawn.
    void sizeChanged(const AppItem &item);
    // Around rows added at the end of the rows shown.
    void beginAppend(int first, int last) { beginInsertRows({}, first, last); }
    void endAppend() { endInsertRows(); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const UninstallLists &lists_;
    std::function<void(const AppItem &)> sizeRequested_;
    QString appNameTitle_;
    mutable EntryIcons icons_;
};
