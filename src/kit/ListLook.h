#pragma once

#include <QColor>
#include <QMetaObject>
#include <QPersistentModelIndex>

#include <cstdint>
#include <functional>

class QAbstractItemModel;
class QAbstractScrollArea;
class QAbstractItemView;
class QHeaderView;

// The look every list of the program shares: white rows, one pale highlighted row, no
// platform selection highlight, and our own flat header 26 points high.
class ListLook {
public:
    ListLook() = delete;

    // Gives the view the shared palette and behaviour (no selection, no focus frame, no
    // selected-icon tint); the view installs its own header.
    static void apply(QAbstractItemView *view);
    static QColor rowFill(bool highlighted);
    // Scroll bars in the kit's look, with a handle that stands out from its track.
    static void styleScrollBars(QAbstractScrollArea *area);
};

// The row a list draws highlighted. The owner names it by its row number; the highlight
// then stays with the item on that row when the model reorders its rows (a sort), and a
// reload that keeps the order keeps it on the same row.
class RowHighlight {
public:
    using IndexOfRow = std::function<QModelIndex(int64_t)>;
    using RowOfIndex = std::function<int64_t(const QModelIndex &)>;

    RowHighlight(IndexOfRow indexOfRow, RowOfIndex rowOfIndex);
    ~RowHighlight();
    RowHighlight(const RowHighlight &) = delete;
    RowHighlight &operator=(const RowHighlight &) = delete;

    int64_t row() const { return row_; }
    void setRow(int64_t row);
    // Follows the view's model; call it whenever the view gets a new one.
    void watch(QAbstractItemModel *model);

private:
    void disconnect();

    IndexOfRow indexOfRow_;
    RowOfIndex rowOfIndex_;
    int64_t row_ = 0;
    QPersistentModelIndex item_;
    QMetaObject::Connection layoutChanged_;
    QMetaObject::Connection reset_;
};
