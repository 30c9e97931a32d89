#pragma once

#include "kit/ListLook.h"

#include <QTableView>

#include <cstdint>
#include <initializer_list>

// A table with the program's flat look; the row `rowNum` (the one the user clicked last, as
// its owner reports) is filled pale blue-grey, and the fill follows that item through a sort.
class CustomTableView : public QTableView {
    Q_OBJECT
public:
    explicit CustomTableView(QWidget *parent = nullptr);

    // A list of our pages: rows of one height that are clicked, not selected, columns of
    // fixed widths (the last one takes what is left) that stay in place.
    void setFixedLayout(int rowHeight, std::initializer_list<int> columnWidths);

    int32_t rowNum() const { return int32_t(highlight_.row()); }
    void setRowNum(int32_t row);
    void setModel(QAbstractItemModel *model) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    RowHighlight highlight_;
};
