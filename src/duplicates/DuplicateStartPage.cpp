/*
 * Builds the Duplicate Cleaner's start page inside a tool panel: a title, a hint, a drop area for
 * one folder and an Add button. Both ways of choosing a folder end in the page model: a drop
 * reaches viewDragAction and then model_.drop, and Add opens a folder panel whose answer goes to
 * model_.choose. The Add button follows the model's deleting state and is disabled while a
 * deletion runs.
 */
#include "duplicates/DuplicateStartPage.h"

#include "duplicates/DuplicatePageModel.h"
#include "duplicates/DuplicatePageStyle.h"

#include "kit/Geometry.h"
#include "kit/OpenPanel.h"
#include "kit/PlainLabel.h"
#include "kit/TextImageButton.h"
#include "kit/ToolController.h"
#include "kit/ToolPanel.h"
#include "platform/Bundle.h"
#include "platform/DisplayPath.h"

#include <QLabel>

DuplicateStartPage::DuplicateStartPage(QWidget *toolArea, DuplicatePageModel &model)
    : model_(model), view_(ToolPanel::make(toolArea))
{
    // The page object becomes a child of its own view, so Qt deletes it together with the view.
    setParent(view_);
    const QColor greyText = DuplicatePageStyle::greyText();
    auto *title = PlainLabel::make(view_, 26, DuplicatePageStyle::textColor(), Qt::AlignCenter, "Duplicate Cleaner");
    title->setGeometry(0, 70, kToolPageWidth, 40);
    auto *hint = PlainLabel::make(view_, 14, greyText, Qt::AlignCenter,
                                  "Find the copies of your files in a folder and remove the ones you do not need.");
    hint->setGeometry(0, 112, kToolPageWidth, 24);

    auto *dragView = new DragOneFileView(view_);
    dragView->setGeometry(170, 160, 400, 220);
    // Drops on this area come back through viewDragAction.
    dragView->setDelegate(this);
    dragView->setObjectName("dragView");
    dragView->setStyleSheet("#dragView { border: 2px dashed #C9D3DF; border-radius: 12px; background: #F7F9FC; }");
    dragView->setAttribute(Qt::WA_StyledBackground);
    auto *dropImage = new QLabel(dragView);
    dropImage->setPixmap(platform::Bundle::image("duplicates", QSize(72, 72)));
    dropImage->setAlignment(Qt::AlignCenter);
    dropImage->setGeometry(0, 40, 400, 90);
    // The image and text ignore the mouse, so mouse events go to the drop area beneath them.
    dropImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *dropText = PlainLabel::make(dragView, 15, greyText, Qt::AlignCenter, "Drag a folder here");
    dropText->setGeometry(0, 140, 400, 30);
    dropText->setAttribute(Qt::WA_TransparentForMouseEvents);

    addButton_ = DuplicatePageStyle::button(view_, "add", "Add", flippedRect(kToolPageHeight, 310, 164, 120, 32));
    connect(addButton_, &QAbstractButton::clicked, this, &DuplicateStartPage::choose);
    // Runs on each deletingChanged, so the button stays off for as long as isDeleting() is true.
    connect(&model_, &DuplicatePageModel::deletingChanged, this,
            [this] { addButton_->setButtonEnabled(!model_.isDeleting()); });
}

void DuplicateStartPage::choose()
{
    // The panel opens at the model's current search path, shown in display form.
    const OpenPanel panel{"Choose a path to search", "Choose", OpenPanel::Choose::Folder,
                          platform::displayPath(model_.searchPath()), model_.deps().home};
    // The chosen path is handed to model_.choose, as a dropped one is handed to model_.drop.
    panel.open(*model_.deps().modal, view_->window(), this, [this](const std::string &path) { model_.choose(path); });
}

void DuplicateStartPage::viewDragAction(const std::string &path)
{
    model_.drop(path);
}
