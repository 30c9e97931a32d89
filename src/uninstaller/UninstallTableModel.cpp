/*
 * Table model that reads its rows straight from the shared UninstallLists and keeps no copy.
 * rowCount and data therefore follow shownApps at the moment of the call. The page brackets
 * appends with beginAppend and endAppend, or reloads the whole table. Sizing is lazy: the first
 * display request for a Size cell marks the item and calls the size callback.
 */
#include "uninstaller/UninstallTableModel.h"

#include "platform/DisplayPath.h"
#include "shared/LabelStyle.h"

#include <algorithm>

UninstallTableModel::UninstallTableModel(const UninstallLists &lists, QObject *parent)
    : ListTableModel({QString(), QString(), tr("Version"), tr("Size"), tr("System"), tr("Identifier"), QString()},
                     parent),
      lists_(lists)
{
}

void UninstallTableModel::setAppNameTitle(const QString &title)
{
    appNameTitle_ = title;
    emit headerDataChanged(Qt::Horizontal, AppName, AppName);
}

void UninstallTableModel::ticksChanged()
{
    // Only the check box column's decoration is announced. The guard avoids building index(−1, …)
    // when there are no rows.
    if (rowCount() > 0)
        emit dataChanged(index(0, CheckBox), index(rowCount() - 1, CheckBox), {Qt::DecorationRole});
}

void UninstallTableModel::sizeChanged(const AppItem &item)
{
    const auto &rows = lists_.shownApps();
    // If the item is no longer shown (filtered out, or another type), nothing is emitted.
    const auto found = std::find(rows.begin(), rows.end(), item);
    if (found == rows.end())
        return;
    const QModelIndex cell = index(int(found - rows.begin()), Size);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

int UninstallTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(lists_.shownApps().size());
}

QVariant UninstallTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == AppName && role == Qt::DisplayRole)
        return appNameTitle_;
    return ListTableModel::headerData(section, orientation, role);
}

QVariant UninstallTableModel::data(const QModelIndex &index, int role) const
{
    // A view can still hold indexes past the current list; those get an empty value.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const AppItem &item = lists_.shownApps()[size_t(index.row())];
    const bool display = role == Qt::DisplayRole;
    switch (index.column()) {
    case CheckBox:
        if (role == Qt::DecorationRole)
            return QString(lists_.isTicked(item) ? "checkbox-checked" : "checkbox-unsel");
        break;
    case AppName:
        if (display)
            return item->name;
        if (role == Qt::UserRole) {
            // The source says how the application will be removed.
            const QString source = UninstallItem::sourceText(item->source);
            // The detail line joins the source and bundle ID with a middle dot when both exist.
            // Otherwise it uses whichever is non-empty, or is empty.
            if (source.isEmpty() || item->bundleID.isEmpty())
                return source.isEmpty() ? item->bundleID : source;
            return QStringLiteral("%1 \u00b7 %2").arg(source, item->bundleID);
        }
        if (role == Qt::DecorationRole)
            return icons_.iconFor(item->path, item->image);
        if (role == Qt::ToolTipRole)
            return platform::displayPath(item->path);
        break;
    case Version:
        if (display)
            return item->bundleVersion;
        break;
    case Size:
        if (display) {
            // The flag is set before the call, so each item is requested once however often the
            // cell repaints. Until the page writes the size and calls sizeChanged, the current
            // size text is shown.
            if (!item->bIsGetSize && sizeRequested_) {
                item->bIsGetSize = true;
                sizeRequested_(item);
            }
            return item->size;
        }
        break;
    case System:
        if (display)
            return item->isSystemAppStr;
        break;
    case BundleID:
        if (display)
            return item->bundleID;
        if (role == Qt::ToolTipRole)
            return item->bundleID;
        break;
    case Uninstall:
        if (role == Qt::ToolTipRole)
            return tr("Uninstall");
        break;
    }
    // Every column but the name is drawn in grey.
    if (role == Qt::ForegroundRole && index.column() != AppName)
        return getColor(102, 102, 102, 1);
    return {};
}
