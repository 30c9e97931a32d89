#pragma once

#include <QObject>

class BarProgressView;
class DuplicateOutlineModel;
class DuplicatePageModel;
class ProgressAnimation;
class QLabel;
class QWidget;
class TextImageButton;

// The Duplicate Cleaner's page while a search runs: the file at hand, the progress and Stop.
class DuplicateProgressPage : public QObject {
public:
    DuplicateProgressPage(QWidget *toolArea, DuplicatePageModel &model);

    QWidget *view() const { return view_; }

private:
    void showPhase();
    void showProgress();
    void showCurrentFile();

    DuplicatePageModel &model_;
    QWidget *view_;
    DuplicateOutlineModel *icons_;
    QLabel *doneImage_;
    QWidget *currentView_;
    QLabel *currentImage_;
    QLabel *currentName_;
    ProgressAnimation *animation_;
    BarProgressView *bar_;
    TextImageButton *stopButton_;
};
