#pragma once

#include <QTableWidget>

#include <cstdint>

// What the volume table asks its owner.
class VolumeTableDataSource {
public:
    virtual ~VolumeTableDataSource() = default;
    virtual int numberOfRowsInTableView() const = 0;
    // A new view for the row, owned by the table from then on; null for none.
    virtual QWidget *viewForRow(int row) = 0;
    virtual int heightOfRow(int row) const = 0;
    // A click on the row; true when it became the selected row.
    virtual bool shouldSelectRow(int row) = 0;
};

// The Disk Manager's table: one view per row, made afresh on every reload; rows are filled
// pale grey across the page's width, the highlighted row `rowNum` a little darker. There is
// no platform selection highlight.
class VolumeTableView : public QTableWidget {
    Q_OBJECT
public:
    static constexpr int drawWidth = 740;

    explicit VolumeTableView(QWidget *parent = nullptr);

    void setDataSource(VolumeTableDataSource *source) { dataSource_ = source; }
    int32_t rowNum() const { return rowNum_; }
    // Stores the highlighted row and redraws.
    void setSelectNum(int32_t row);
    void setRowNum(int32_t row) { rowNum_ = row; }
    void reloadData();
    // The view of a row, or null.
    QWidget *rowView(int row) const { return cellWidget(row, 0); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void clickRow(int row);

    VolumeTableDataSource *dataSource_ = nullptr;
    int32_t rowNum_ = 0;
};
