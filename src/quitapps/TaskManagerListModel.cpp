/*
 * Presents a rows vector owned elsewhere as a three-column table: a tick image name, the shown
 * name with its icon, and the memory as size text. It keeps only a reference, so the vector must
 * outlive the model, and each data call reads it as it is then.
 */
#include "quitapps/TaskManagerListModel.h"

#include "platform/Bundle.h"
#include "shared/SizeText.h"

#include <QFileInfo>

TaskManagerListModel::TaskManagerListModel(const std::vector<TaskManagerInfo> &rows, QObject *parent)
    : ListTableModel({QString(), tr("Name"), tr("Memory")}, parent), rows_(rows)
{
}

QString TaskManagerListModel::shownName(const QString &name)
{
    // QString::remove takes out every occurrence, so "Notes.app" shows as "Notes".
    return QString(name).remove(QStringLiteral(".app"));
}

int TaskManagerListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

// The entry's icon from the icon theme or its own file; the program's generic one otherwise.
QIcon TaskManagerListModel::iconFor(const QString &icon) const
{
    auto found = icons_.find(icon);
    if (found != icons_.end())
        return *found;
    QIcon made;
    if (QFileInfo(icon).isAbsolute())
        made = QIcon(icon);
    else if (!icon.isEmpty())
        made = QIcon::fromTheme(icon);
    if (made.isNull())
        made = QIcon(platform::Bundle::image("icon_app"));
    // Icons are cached by their Icon value, fallbacks included, so each distinct value is looked
    // up only once.
    return *icons_.insert(icon, made);
}

QVariant TaskManagerListModel::data(const QModelIndex &index, int role) const
{
    // Guards against an index past the end when the vector has shrunk.
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const TaskManagerInfo &row = rows_[size_t(index.row())];
    switch (index.column()) {
    case CheckBox:
        if (role == Qt::DecorationRole)
            return QString(row.bIsSelected ? "checkbox-checked" : "checkbox-unsel");
        break;
    case Name:
        if (role == Qt::DisplayRole)
            return shownName(row.name);
        if (role == Qt::DecorationRole)
            return iconFor(row.icon);
        break;
    case Size:
        if (role == Qt::DisplayRole)
            return SizeText::formatAllUnits(int64_t(row.memSize));
        break;
    }
    return {};
}
