#pragma once

#include "app/MouseEvent.h"

#include <QObject>
#include <QString>

#include <memory>

class QLabel;
class NavigationCellView;
class NavigationCellDelegate;
class PageSwitcher;

// Controller of one navigation cell: icon, name and selection background, green when
// selected, grey otherwise. A click selects the cell unless some tool is busy. It lives as
// long as its view.
class NavigationCell : public QObject, public MouseEvent {
    Q_OBJECT
public:
    NavigationCell(PageSwitcher *viewMan, QWidget *parent);

    NavigationCellView *view() const { return view_; }
    void setDelegate(NavigationCellDelegate *delegate) { delegate_ = delegate; }
    void setItem(const std::shared_ptr<NavigationItem> &item);
    void refreshCellView();
    void mouseDown(const std::shared_ptr<NavigationItem> &item) override;

    QLabel *nameLabel() const { return nameLabel_; }
    QLabel *iconImageView() const { return iconImageView_; }
    QLabel *selectBgImageView() const { return selectBgImageView_; }

private:
    void buildLeftCellView();

    PageSwitcher *viewMan_;
    NavigationCellDelegate *delegate_ = nullptr;
    std::shared_ptr<NavigationItem> item_;
    NavigationCellView *view_;
    QLabel *selectBgImageView_ = nullptr;
    QLabel *iconImageView_ = nullptr;
    QLabel *nameLabel_ = nullptr;
    QLabel *selLabel_ = nullptr;
    QString normalFont_;
    QString selectFont_;
};
