#pragma once

#include "internet/BrowserNode.h"
#include "kit/ListTableModel.h"

#include <QHash>
#include <QIcon>

#include <functional>

// The rows of one of the two lists: the browsers, or the kinds of the chosen browser.
// Column 0 is the check box (its image name under Qt::DecorationRole).
class BrowserTableModel : public ListTableModel {
    Q_OBJECT
public:
    enum class Rows { Browsers, Kinds };
    enum Column { Select = 0, Name = 1, Size = 2 };

    // `rows` gives the nodes to show now (none: no rows).
    BrowserTableModel(Rows kind, std::function<const BrowserList *()> rows, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // The node of that row, or null.
    BrowserNode *node(int row) const;

    // "checkbox-unsel", "checkbox-checked" or "checkbox-halfchecked"; empty for another state.
    static QString checkImage(int32_t state);
    // A browser's name in the list: every ".app" becomes one blank.
    static QString listedName(const QString &name);

private:
    QIcon browserIcon(const BrowserNode &browser) const;

    Rows kind_;
    std::function<const BrowserList *()> rows_;
    mutable QHash<QString, QIcon> icons_;
};
