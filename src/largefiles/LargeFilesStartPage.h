#pragma once

#include "kit/DragOneFileView.h"

#include <QObject>

class LargeFilesPageModel;
class QWidget;

// The Large File Cleaner's start page: a folder dropped on the picture or chosen with Add is
// scanned.
class LargeFilesStartPage : public QObject, public DragOneFileViewDelegate {
    Q_OBJECT
public:
    LargeFilesStartPage(QWidget *toolArea, LargeFilesPageModel &model);

    QWidget *view() const { return view_; }
    void viewDragAction(const std::string &path) override;
    void selectFileButtonAction(QObject *sender) override;

private:
    LargeFilesPageModel &model_;
    QWidget *view_;
};
