#pragma once

#include "kit/DragOneFileView.h"

#include <QObject>

class DuplicatePageModel;
class TextImageButton;
class QWidget;

// The Duplicate Cleaner's first page: a folder dropped here or chosen with Add is searched.
class DuplicateStartPage : public QObject, public DragOneFileViewDelegate {
public:
    DuplicateStartPage(QWidget *toolArea, DuplicatePageModel &model);

    QWidget *view() const { return view_; }
    void viewDragAction(const std::string &path) override;

private:
    void choose();

    DuplicatePageModel &model_;
    QWidget *view_;
    TextImageButton *addButton_;
};
