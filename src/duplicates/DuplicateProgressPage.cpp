/*
 * Builds the progress page as a panel in the tool area and keeps it in step with the page model
 * through three of its signals. The phase switches the Stop button, the animation, the
 * current-file view and the done mark on and off. The progress moves both the animation's number
 * and the bar, and the current file sets the name and its large icon. Stop goes straight to the
 * model's stopSearch, and the page keeps no state of its own beyond its widgets.
 */
#include "duplicates/DuplicateProgressPage.h"

#include "duplicates/DuplicateOutlineModel.h"
#include "duplicates/DuplicatePageModel.h"
#include "duplicates/DuplicatePageStyle.h"
#include "duplicates/ProgressAnimation.h"

#include "kit/BarProgressView.h"
#include "kit/Geometry.h"
#include "kit/PlainLabel.h"
#include "kit/TextImageButton.h"
#include "kit/ToolController.h"
#include "kit/ToolPanel.h"
#include "platform/Bundle.h"
#include "platform/DisplayPath.h"
#include "shared/LabelStyle.h"

#include <QLabel>

DuplicateProgressPage::DuplicateProgressPage(QWidget *toolArea, DuplicatePageModel &model)
    : model_(model), view_(ToolPanel::make(toolArea)), icons_(new DuplicateOutlineModel(this))
{
    // The page object becomes a child of its panel, so it is destroyed together with the panel.
    setParent(view_);
    auto *title = PlainLabel::make(view_, 20, DuplicatePageStyle::textColor(), Qt::AlignCenter,
                                   "Searching for duplicate files...");
    title->setGeometry(0, 50, kToolPageWidth, 32);
    // The check mark beside the title stays hidden until the Done phase shows it.
    doneImage_ = new QLabel(view_);
    doneImage_->setPixmap(platform::Bundle::image("checkbox-checked", QSize(24, 24)));
    doneImage_->setGeometry(200, 54, 24, 24);
    doneImage_->hide();

    currentView_ = new QWidget(view_);
    currentView_->setGeometry(70, 110, 600, 190);
    currentImage_ = new QLabel(currentView_);
    currentImage_->setGeometry(240, 0, 120, 120);
    currentImage_->setAlignment(Qt::AlignCenter);
    currentName_ = PlainLabel::make(currentView_, 13, DuplicatePageStyle::greyText(), Qt::AlignCenter, " ");
    currentName_->setObjectName("currentFile");
    currentName_->setGeometry(0, 140, 600, 24);

    animation_ = new ProgressAnimation(view_);
    animation_->move((kToolPageWidth - animation_->width()) / 2, 330);
    animation_->hide();

    bar_ = new BarProgressView(view_);
    bar_->setGeometry(flippedRect(kToolPageHeight, 153, 177, 400, 4));
    bar_->changeProgressValue(0);

    stopButton_ = DuplicatePageStyle::button(view_, "stop", "Stop", flippedRect(kToolPageHeight, 310, 90, 120, 32));
    connect(stopButton_, &QAbstractButton::clicked, &model_, &DuplicatePageModel::stopSearch);

    connect(&model_, &DuplicatePageModel::phaseChanged, this, &DuplicateProgressPage::showPhase);
    connect(&model_, &DuplicatePageModel::progressChanged, this, &DuplicateProgressPage::showProgress);
    connect(&model_, &DuplicatePageModel::currentFileChanged, this, &DuplicateProgressPage::showCurrentFile);
}

void DuplicateProgressPage::showPhase()
{
    // Searching undoes everything Done did (the mark, the hidden file view), so a new search after
    // a finished one starts from a clean page. Found stops the animation but leaves it visible
    // until Done hides it. Stopping disables Stop so the request is not sent twice.
    switch (model_.phase()) {
    case DuplicatePageModel::Phase::Searching:
        doneImage_->hide();
        currentView_->show();
        stopButton_->setButtonEnabled(true);
        animation_->show();
        animation_->startUpdatePrograss();
        break;
    case DuplicatePageModel::Phase::Stopping:
        stopButton_->setButtonEnabled(false);
        animation_->show();
        break;
    case DuplicatePageModel::Phase::Idle:
        animation_->stop();
        animation_->hide();
        break;
    case DuplicatePageModel::Phase::Found:
        stopButton_->setButtonEnabled(false);
        animation_->stop();
        break;
    case DuplicatePageModel::Phase::Done:
        currentView_->hide();
        animation_->hide();
        // The name is cleared to the same single space it was built with, and the image is
        // emptied, so the next search does not open on the last file shown.
        currentName_->setText(" ");
        currentImage_->clear();
        doneImage_->show();
        break;
    }
}

void DuplicateProgressPage::showProgress()
{
    // The same percentage drives both the animation's number and the bar, which takes it as a
    // float.
    animation_->baseNumberSetPrograss(model_.progress());
    bar_->changeProgressValue(float(model_.progress()));
}

void DuplicateProgressPage::showCurrentFile()
{
    const std::string &current = model_.currentFile();
    currentName_->setText(platform::displayPath(current));
    // The icon is taken at 120 by 120, the size of the image label it fills.
    QPixmap image = icons_->fileIcon(current).pixmap(120, 120);
    currentImage_->setPixmap(LabelStyle::bigImage(image, false));
    currentView_->update();
}
