#pragma once

#include "main/MouseEvent.h"

#include <QObject>
#include <QString>

#include <memory>

class QLabel;
class LeftCellView;
class LeftCellViewDelegate;
class ViewMan;

// Controller of one navigation cell: icon, name and selection background, green when
// selected, grey otherwise. A click selects the cell unless some tool is busy. It lives as
// long as its view.
class LeftCellViewCtr : public QObject, public MouseEvent {
    Q_OBJECT
public:
    LeftCellViewCtr(ViewMan *viewMan, QWidget *parent);

    LeftCellView *view() const { return view_; }
    void setDelegate(LeftCellViewDelegate *delegate) { delegate_ = delegate; }
    void setItem(const std::shared_ptr<LeftCellItem> &item);
    void refreshCellView();
    void mouseDown(const std::shared_ptr<LeftCellItem> &item) override;

    QLabel *nameLabel() const { return nameLabel_; }
    QLabel *iconImageView() const { return iconImageView_; }
    QLabel *selectBgImageView() const { return selectBgImageView_; }

private:
    void buildLeftCellView();

    ViewMan *viewMan_;
    LeftCellViewDelegate *delegate_ = nullptr;
    std::shared_ptr<LeftCellItem> dictItem;
    LeftCellView *view_;
    QLabel *selectBgImageView_ = nullptr;
    QLabel *iconImageView_ = nullptr;
    QLabel *nameLabel_ = nullptr;
    QLabel *selLabel_ = nullptr;
    QString normalFont;
    QString selectFont;
};
