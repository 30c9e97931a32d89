#pragma once

#include <QStyledItemDelegate>

#include <memory>

class CheckButtonCell;

namespace platform {
class Clock;
}

// What the owner of a check-box column hears. The owner decides the new state and gives the
// row its new image through the model; the cell never changes anything itself.
class CheckButtonCellDelegate {
public:
    virtual ~CheckButtonCellDelegate() = default;
    virtual void clickButtonAction(CheckButtonCell *, const QModelIndex &) {}
};

// The check box of a list row: draws the row's check-box image, which the model gives under
// Qt::DecorationRole as an image name ("checkbox-checked") or a pixmap, and reports clicks
// on it to its delegate. One report per 0.2 seconds (on the clock it is given) across every
// check-box column, so that a double click or a fast second click does not tick and untick at
// once.
class CheckButtonCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int holdMs = 200;

    // The hold on click reports after one was made; every cell shares one unless given its own.
    struct ClickHold {
        qint64 until = 0; // on the cells' clock
        bool held = false;
    };
    static std::shared_ptr<ClickHold> sharedHold();

    explicit CheckButtonCell(std::shared_ptr<platform::Clock> clock, QObject *parent = nullptr);
    void setHold(std::shared_ptr<ClickHold> hold) { hold_ = std::move(hold); }

    CheckButtonCellDelegate *delegate() const { return delegate_; }
    void setDelegate(CheckButtonCellDelegate *delegate) { delegate_ = delegate; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

protected:
    // The image is the cell's own drawing; the inherited drawing must not show it again.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

public:
    // Where the image is drawn and where a click counts, in the view's viewport.
    static QRectF imageRect(const QStyleOptionViewItem &option);
    static QRectF hitRect(const QStyleOptionViewItem &option);

    // Ends the hold on click reports.
    void changeVlaue();

private:
    CheckButtonCellDelegate *delegate_ = nullptr;
    const std::shared_ptr<platform::Clock> clock_;
    std::shared_ptr<ClickHold> hold_;
};
