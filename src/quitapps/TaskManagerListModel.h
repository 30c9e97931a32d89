#pragma once

#include "kit/ListTableModel.h"
#include "quitapps/TaskManagerInfo.h"

#include <QHash>
#include <QIcon>

#include <vector>

// The rows of the Quit APPs list as the table shows them: box, icon and name, memory.
class TaskManagerListModel : public ListTableModel {
    Q_OBJECT
public:
    enum Column { CheckBox, Name, Size };

    TaskManagerListModel(const std::vector<TaskManagerInfo> &rows, QObject *parent = nullptr);

    // The name shown for an application: every ".app" taken out.
    static QString shownName(const QString &name);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QIcon iconFor(const QString &icon) const;

    const std::vector<TaskManagerInfo> &rows_;
    mutable QHash<QString, QIcon> icons_;
};
