#pragma once

#include "app/NavigationCellDelegate.h"

#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
struct NavigationItem;
class PageSwitcher;

// The navigation column: nine tool cells in three sections (tools 0-3, 4-6 and 7-8). A click
// on a cell selects it and shows its tool's page through the page switcher.
class NavigationColumn : public QWidget, public NavigationCellDelegate {
    Q_OBJECT
public:
    static constexpr int columnWidth = 200;

    explicit NavigationColumn(PageSwitcher *viewMan, QWidget *parent = nullptr);

    void selectCellView(const std::shared_ptr<NavigationItem> &item) override;
    // The frame of the cell after cell `id`.
    QRect getNextRect(const QRect &rect, int id) const;

    const std::vector<std::shared_ptr<NavigationItem>> &cells() const { return cells_; }
    QWidget *cleanupView() const { return cleanupView_; }
    QWidget *toolsView() const { return viewTools_; }
    QWidget *privacyView() const { return privacyView_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void buildNavigationColumn();
    QWidget *sectionHeader(const QString &title, int y, QLabel *&label);
    void createCellView();

    PageSwitcher *viewMan_;
    std::vector<std::shared_ptr<NavigationItem>> cells_;
    QWidget *cleanupView_ = nullptr;
    QLabel *cleanupLabel_ = nullptr;
    QWidget *viewTools_ = nullptr;
    QLabel *toolLabel_ = nullptr;
    QWidget *privacyView_ = nullptr;
    QLabel *privacyLabel_ = nullptr;
};
