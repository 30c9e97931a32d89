#pragma once

#include <QHeaderView>

// The volume table's column header: a flat dark-blue bar with two darker rules and the title
// in small pale text. The sort triangle shows only at priority 0, which the table never sets.
class VolumeHeaderCell : public QHeaderView {
    Q_OBJECT
public:
    static constexpr int height = 25;

    explicit VolumeHeaderCell(QWidget *parent = nullptr);

    void setSortAscending(bool ascending, int priority);
    bool ascending() const { return ascending_; }
    int priority() const { return priority_; }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    bool ascending_ = true;
    int priority_ = 1;
};
