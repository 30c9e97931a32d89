/*
 * Builds the Large File Cleaner's start page as a widget under the tool area and turns its two
 * inputs into one call: a folder dropped on the picture, or picked in the open panel, goes to the
 * page model's choose. The model decides whether the folder is scanned. The page holds a reference
 * to the model, so the model must outlive it. The QObject and the view are both children of the
 * tool area and are deleted with it.
 */
#include "largefiles/LargeFilesStartPage.h"

#include "kit/Geometry.h"
#include "kit/OpenPanel.h"
#include "kit/PlainLabel.h"
#include "kit/TextImageButton.h"
#include "kit/ToolController.h"
#include "largefiles/HoverImageView.h"
#include "largefiles/LargeFilesPageModel.h"
#include "platform/Bundle.h"
#include "shared/LabelStyle.h"

#include <QApplication>
#include <QLabel>

LargeFilesStartPage::LargeFilesStartPage(QWidget *toolArea, LargeFilesPageModel &model)
    : QObject(toolArea), model_(model), view_(new QWidget(toolArea))
{
    constexpr int width = kToolPageWidth;
    view_->setGeometry(0, 0, width, kToolPageHeight);

    auto *title = new QLabel(tr("Large File Cleaner"), view_);
    PlainLabel::style(title, 22, getColor(51, 51, 51, 1), QFont::Bold);
    title->setAlignment(Qt::AlignCenter);
    title->setGeometry(0, 40, width, 30);
    auto *hint = new QLabel(tr("Drop a folder here, or click Add, to list everything in it, largest first."), view_);
    PlainLabel::style(hint, 13, getColor(123, 133, 148, 1), QFont::Normal);
    hint->setAlignment(Qt::AlignCenter);
    hint->setGeometry(0, 76, width, 20);

    auto *dropImage = new HoverImageView(view_);
    dropImage->setNormalImage(platform::Bundle::image("lagfile_drop"));
    dropImage->setHoverImage(platform::Bundle::image("lagfile_drop_hover"));
    // Centres the 200-pixel-wide picture: its left edge sits at (width - 200) / 2.
    dropImage->setGeometry((width - 200) / 2, 150, 200, 180);

    // The drop target covers the picture and draws nothing; the picture still hears the
    // pointer come and go, as the target's father.
    auto *dragView = new DragOneFileView(dropImage);
    dragView->setGeometry(dropImage->rect());
    dragView->setDelegate(this);
    dragView->setCursor(Qt::PointingHandCursor);

    auto *addButton = new TextImageButton(view_);
    addButton->setObjectName("add");
    addButton->setGeometry(flippedRect(kToolPageHeight, QRect(310, 164, 120, 32)));
    addButton->setImageFromFileNormalName("new_btn_scan", "new_btn_scan_press", "new_btn_scan_press",
                                          "new_btn_scan_disable");
    addButton->setTextWithName(tr("Add"));
    addButton->setButtonEnabled(true);
    // The click carries no sender, so nullptr is passed. It takes the same path as a delegate
    // call.
    connect(addButton, &QAbstractButton::clicked, this, [this] { selectFileButtonAction(nullptr); });
}

void LargeFilesStartPage::selectFileButtonAction(QObject *)
{
    // The panel attaches to the active window when there is one, else to the window holding the
    // page, so it always has a parent.
    QWidget *window = QApplication::activeWindow() ? QApplication::activeWindow() : view_->window();
    const LargeFileCleanerDeps &deps = model_.deps();
    const OpenPanel panel{tr("Choose a path to search"), tr("Choose"), OpenPanel::Choose::Folder, {}, deps.home};
    // Opens on folders only, starting in deps.home, and the chosen path goes to the model
    // unchanged.
    panel.open(*deps.modal, window, this, [this](const std::string &path) { model_.choose(path); });
}

void LargeFilesStartPage::viewDragAction(const std::string &path)
{
    // A dropped path is not checked here. Whether it is scanned is left to choose.
    model_.choose(path);
}
