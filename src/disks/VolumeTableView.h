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

// Told of a right mouse-down on a row of the volume table.
class VolumeTableMenuDelegate {
public:
    virtual ~VolumeTableMenuDelegate() = default;
    // `row` is -1 below the last row; `globalPos` is where the pointer was.
    virtual void listRightMouseDown(int /*row*/, const QPoint & /*globalPos*/) {}
};

// The Disk Manager's table: one view per row, made afresh on every reload; rows are filled
// pale grey across the page's width, the highlighted row `rowNum` a little darker. There is
// no platform selection highlight. Its header is a VolumeHeaderCell; with no rows it says why
// under the header, in the text its owner sets.
class VolumeTableView : public QTableWidget {
    Q_OBJECT
public:
    static constexpr int drawWidth = 740;

    explicit VolumeTableView(QWidget *parent = nullptr);

    void setDataSource(VolumeTableDataSource *source) { dataSource_ = source; }
    VolumeTableMenuDelegate *listDelegate() const { return listDelegate_; }
    void setListDelegate(VolumeTableMenuDelegate *delegate) { listDelegate_ = delegate; }
    // Shown under the header while the table has no rows; empty for none.
    void setEmptyText(const QString &text);
    const QString &emptyText() const { return emptyText_; }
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
    void rightClickRow(int row, const QPoint &globalPos);

    VolumeTableDataSource *dataSource_ = nullptr;
    VolumeTableMenuDelegate *listDelegate_ = nullptr;
    QString emptyText_;
    int32_t rowNum_ = 0;
};
