#pragma once

#include <QTreeView>

#include <cstdint>

// An outline with the program's flat look; the row `rowNum` (counted over the rows on
// display, expanded children included) is filled pale blue-grey.
class CustemOutlineView : public QTreeView {
    Q_OBJECT
public:
    explicit CustemOutlineView(QWidget *parent = nullptr);

    int64_t rowNum() const { return rowNum_; }
    void setRowNum(int64_t row);
    // The display row of an index, counted from the top over expanded rows; -1 when hidden.
    int64_t rowForIndex(const QModelIndex &index) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int64_t rowNum_ = 0;
    QModelIndex highlighted_;
};
