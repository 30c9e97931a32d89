#pragma once

#include <QHash>
#include <QHeaderView>

#include <cstdint>

// The flat column header of our lists: a pale band, a short separator left of each column of
// ordinary width, and titles in the settings list's light face, grey, when it names one.
class CustomHeaderCell : public QHeaderView {
    Q_OBJECT
public:
    explicit CustomHeaderCell(QWidget *parent = nullptr);

    // The sort state of a column; with priority 0 its indicator shows, white.
    void setSortAscending(int section, bool ascending, int64_t priority);
    bool isAscending(int section) const { return sortState(section).ascending; }
    int64_t priority(int section) const { return sortState(section).priority; }

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    struct SortState {
        bool ascending = true;
        int64_t priority = 1;
    };
    SortState sortState(int section) const { return sortStates_.value(section); }
    void drawSeparatorLeftOf(QPainter *painter, const QRect &rect) const;
    void drawSortIndicator(QPainter *painter, const QRect &rect, int section) const;

    QHash<int, SortState> sortStates_;
    bool hasLightFont_ = false;
};
