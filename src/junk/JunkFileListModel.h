#pragma once

#include "junk/JunkNode.h"
#include "kit/ListTableModel.h"

#include <QFileIconProvider>
#include <QHash>
#include <QIcon>

// The items of one junk category as the file list shows them: box, icon and name, size.
class JunkFileListModel : public ListTableModel {
    Q_OBJECT
public:
    enum Column { CheckBox, Name, Size };

    explicit JunkFileListModel(QObject *parent = nullptr);

    // Shows that category's items (none for null) and reads them afresh.
    void setCategory(std::shared_ptr<JunkNode> category);
    JunkNode *item(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    std::shared_ptr<JunkNode> category_;
    QFileIconProvider icons_;
    mutable QHash<QByteArray, QIcon> iconCache_;
};
