/*
 * Builds Internet Cleanup's three faces (start, scanning, results) as panels of one QWidget and
 * keeps them in step with InternetCleanupPageModel. The constructor fills the empty askClose and
 * safariNotice deps with the page's own dialogs, makes the model and connects its changed signal
 * to showModel and its somethingLeft signal to showLeft. It then builds the widgets and wires them
 * up. showModel redraws everything from the model's getters. User actions go back as model calls:
 * the buttons, presses on rows (choose) and clicks on check boxes (toggle, through
 * clickButtonAction).
 */
#include "internet/InternetCleanupPage.h"

#include "internet/BrowserTableModel.h"
#include "internet/BrowserTableView.h"
#include "internet/CleaningLeftNotice.h"
#include "internet/CloseBrowserDialog.h"
#include "internet/SafariSkippedNotice.h"
#include "kit/Geometry.h"
#include "kit/ImageAndTextCell.h"
#include "kit/PlainImageButton.h"
#include "kit/PlainLabel.h"
#include "kit/TextImageButton.h"
#include "kit/ToolPanel.h"
#include "platform/Bundle.h"
#include "platform/ModalRunner.h"
#include "shared/LabelStyle.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>

namespace {

constexpr int pageWidth = kToolPageWidth;
constexpr int pageHeight = kToolPageHeight;
constexpr int margin = 24;
constexpr int listTop = 76;
// Leaves room below the lists for the 32-pixel Clean button and two margins. The list bottom is at
// pageHeight − 80 and the button top at pageHeight − 56, which leaves a gap of one margin (24).
constexpr int listHeight = pageHeight - listTop - 32 - 2 * margin;
constexpr int leftWidth = 240;
// The loading animation cycles through loading_1 to loading_12.
constexpr int loadingFrames = 12;

} // namespace

InternetCleanupPage::InternetCleanupPage(InternetCleanupDeps deps)
{
    // Only empty deps are filled, so a prompt or notice the caller set is kept. The lambdas call
    // back into this page, which owns the model.
    if (!deps.askClose)
        deps.askClose = [this](const QString &note) { return askClose(note); };
    if (!deps.safariNotice)
        deps.safariNotice = [this] { showSafariNotice(); };
    model_ = std::make_unique<InternetCleanupPageModel>(std::move(deps));
    connect(model_.get(), &InternetCleanupPageModel::changed, this, &InternetCleanupPage::showModel);
    connect(model_.get(), &InternetCleanupPageModel::somethingLeft, this, &InternetCleanupPage::showLeft);
    // The widgets must exist before buildView wires them and before showModel reads them.
    loadInternetViewController();
    buildView();
}

InternetCleanupPage::~InternetCleanupPage()
{
    // view_ is a QPointer and is null once deleted. It is deleted here only when no parent took it
    // over, since a parent deletes its children itself.
    if (view_ && !view_->parent())
        delete view_;
}

void InternetCleanupPage::loadInternetViewController()
{
    view_ = new QWidget;
    view_->resize(pageWidth, pageHeight);

    // The three panels share view_. showModel makes exactly one visible, the one matching the
    // model's face.
    scanNodeView_ = ToolPanel::make(view_);
    scanNodeView_->setObjectName("startFace");
    auto *image = new QLabel(scanNodeView_);
    image->setGeometry(290, 80, 160, 160);
    image->setPixmap(platform::Bundle::image("internet_main", QSize(160, 160)));
    PlainLabel::make(scanNodeView_, QRect(0, 268, pageWidth, 34), 26, getColor(51, 51, 51, 1), Qt::AlignCenter,
                     tr("Internet Cleanup"));
    PlainLabel::make(scanNodeView_, QRect(0, 310, pageWidth, 20), 14, getColor(153, 153, 153, 1), Qt::AlignCenter,
                     tr("Remove the history, cookies, caches, saved passwords and sessions of your browsers."));
    scanButton_ = new TextImageButton(scanNodeView_);
    scanButton_->setObjectName("scanButton");
    scanButton_->setGeometry(flippedRect(pageHeight, 310, 164, 120, 32));

    loadAnView_ = ToolPanel::make(view_);
    loadAnView_->setObjectName("scanningFace");
    loadingView_ = new QLabel(loadAnView_);
    // The 64-pixel spinner is centred across the page.
    loadingView_->setGeometry((pageWidth - 64) / 2, 220, 64, 64);
    loadingView_->setScaledContents(true);
    PlainLabel::make(loadAnView_, QRect(0, 300, pageWidth, 24), 15, getColor(123, 133, 148, 1), Qt::AlignCenter,
                     tr("Looking for browsers..."));

    detailBGView_ = ToolPanel::make(view_);
    detailBGView_->setObjectName("resultsFace");
    backHomeButton_ = new PlainImageButton(detailBGView_);
    backHomeButton_->setObjectName("backButton");
    backHomeButton_->move(margin, 26);
    nameLabel_ = PlainLabel::make(detailBGView_, QRect(margin + 36, 22, 500, 32), 20, getColor(51, 51, 51, 1));
    nameLabel_->setObjectName("nameLabel");
    PlainLabel::style(nameLabel_, 20, getColor(51, 51, 51, 1), QFont::Bold);
    profilesLabel_ = PlainLabel::make(detailBGView_, QRect(margin + 36, 54, pageWidth - 2 * margin - 36, 18), 12,
                                      getColor(123, 133, 148, 1));
    profilesLabel_->setObjectName("profilesLabel");

    // Both lists are built alike and differ only in name, frame and row height.
    const auto makeList = [this](const char *name, QRect frame, int rowHeight) {
        auto *list = new BrowserTableView(detailBGView_);
        list->setObjectName(name);
        list->setGeometry(frame);
        list->verticalHeader()->setDefaultSectionSize(rowHeight);
        list->horizontalHeader()->setStretchLastSection(true);
        return list;
    };
    leftTableView_ = makeList("browserList", QRect(margin, listTop, leftWidth, listHeight), 52);
    // The kind list fills the width left after the browser list and a 16-pixel gap.
    rightTableView_ = makeList(
        "kindList", QRect(margin + leftWidth + 16, listTop, pageWidth - 2 * margin - leftWidth - 16, listHeight), 44);
    // The table models read through lambdas, so each reload sees the current browsers_ and the
    // current chosen browser's kinds. The kinds are null when there is no browser.
    leftModel_ = new BrowserTableModel(
        BrowserTableModel::Rows::Browsers, [this] { return &model_->browsers(); }, this);
    rightModel_ = new BrowserTableModel(
        BrowserTableModel::Rows::Kinds, [this] { return model_->chosenKinds(); }, this);
    leftTableView_->setModel(leftModel_);
    rightTableView_->setModel(rightModel_);
    // Each list gets its own CheckButtonCell in the Select column, with this page as its delegate,
    // so box clicks reach clickButtonAction.
    for (BrowserTableView *list : {leftTableView_, rightTableView_}) {
        auto *tick = new CheckButtonCell(model_->deps().clock, this);
        tick->setDelegate(this);
        list->setItemDelegateForColumn(BrowserTableModel::Select, tick);
        list->horizontalHeader()->resizeSection(BrowserTableModel::Select, 40);
        connect(list, &QAbstractItemView::pressed, this, [this, list](const QModelIndex &index) {
            // A press on the box column is left to the check cell, so ticking a row does not also
            // choose it.
            if (index.column() == BrowserTableModel::Select)
                return;
            if (list == leftTableView_)
                model_->chooseBrowser(index.row());
            else
                model_->chooseKind(index.row());
        });
    }
    // The titles run in boxes of their own width, past a narrow column if need be.
    const QColor titleColour = getColor(51, 51, 51, 1);
    // Builds a name cell. Only the icon size, strip width and title width differ between the two
    // lists.
    const auto browserCell = [&](QSize iconSize, int stripWidth, int titleWidth) {
        return new ImageAndTextCell({.iconSize = iconSize,
                                     .iconOffset = {9, 0},
                                     .stripWidth = stripWidth,
                                     .elide = Qt::ElideRight,
                                     .text = {0, titleColour, titleWidth, 18, 0}},
                                    this);
    };
    leftTableView_->setItemDelegateForColumn(BrowserTableModel::Name, browserCell({32, 32}, 48, 160));
    rightTableView_->setItemDelegateForColumn(BrowserTableModel::Name, browserCell({16, 16}, 30, 240));
    rightTableView_->setItemDelegateForColumn(
        BrowserTableModel::Size,
        new ImageAndTextCell(
            {.elide = Qt::ElideRight, .alignment = Qt::AlignRight, .text = {0, titleColour, 100, 18, 0}}, this));
    // The kind names get 270 pixels, and the stretched last section takes the rest for sizes.
    rightTableView_->horizontalHeader()->resizeSection(BrowserTableModel::Name, 270);

    cleanButton_ = new TextImageButton(detailBGView_);
    cleanButton_->setObjectName("cleanButton");
    // Clean sits in the results panel's bottom-right corner, inset by the margin.
    cleanButton_->setGeometry(pageWidth - margin - 120, pageHeight - margin - 32, 120, 32);
}

void InternetCleanupPage::buildView()
{
    // Scan and Clean share one set of button images.
    for (TextImageButton *button : {cleanButton_, scanButton_})
        button->setImageFromFileNormalName("new_btn_scan", "new_btn_scan_press", "new_btn_scan_press",
                                           "new_btn_scan_disable");
    cleanButton_->setTextWithName(tr("Clean"));
    connect(cleanButton_, &QAbstractButton::clicked, model_.get(), &InternetCleanupPageModel::clean);
    scanButton_->setTextWithName(tr("Scan"));
    // Scan is always enabled. Clean's state is set in showModel from canClean.
    scanButton_->setButtonEnabled(true);
    connect(scanButton_, &QAbstractButton::clicked, model_.get(), &InternetCleanupPageModel::scan);

    backHomeButton_->setImageFromFileNormalName("btn_detail_back", "btn_detail_back_press", "btn_detail_back_hover",
                                                "btn_detail_back_disable");
    backHomeButton_->setToolTip(tr("Back"));
    backHomeButton_->setEnabled(true);
    connect(backHomeButton_, &QAbstractButton::clicked, model_.get(), &InternetCleanupPageModel::back);
    // The first draw shows the model's initial Start face.
    showModel();
}

void InternetCleanupPage::showModel()
{
    const InternetCleanupPageModel::Face face = model_->face();
    scanNodeView_->setVisible(face == InternetCleanupPageModel::Face::Start);
    loadAnView_->setVisible(face == InternetCleanupPageModel::Face::Scanning);
    detailBGView_->setVisible(face == InternetCleanupPageModel::Face::Results);
    // The animation runs only while the Scanning face shows.
    showLoading(face == InternetCleanupPageModel::Face::Scanning);
    // Both lists reload on every change, because any of them may alter the rows or their ticks.
    leftModel_->reload();
    rightModel_->reload();
    // A chosen kind of -1 marks no row in the kind list.
    leftTableView_->setRowNum(model_->chosenBrowser());
    rightTableView_->setRowNum(model_->chosenKind());
    nameLabel_->setText(model_->title());
    profilesLabel_->setText(model_->profilesLine());
    profilesLabel_->setToolTip(model_->profilesToolTip());
    cleanButton_->setButtonEnabled(model_->canClean());
}

void InternetCleanupPage::showLoading(bool scanning)
{
    if (!scanning) {
        // The animation stops when the scan face is left. It is started only when inactive, so the
        // changed signals during a scan do not restart it.
        loading_.stop();
    } else if (!loading_.isActive()) {
        loading_ = model_->deps().clock->every(80, this, [this] {
            // Counts 1 to 12 and wraps: from 0 it gives 1, and from 12 it gives 12 % 12 + 1 = 1.
            // The frame is not reset, so the next scan goes on from where this one stopped.
            loadingFrame_ = loadingFrame_ % loadingFrames + 1;
            loadingView_->setPixmap(platform::Bundle::image(QString("loading_%1").arg(loadingFrame_), QSize(64, 64)));
        });
    }
}

void InternetCleanupPage::clickButtonAction(CheckButtonCell *, const QModelIndex &index)
{
    // The model of the clicked index tells which list the box belongs to.
    if (index.model() == leftModel_)
        model_->toggleBrowser(index.row());
    else
        model_->toggleKind(index.row());
}

void InternetCleanupPage::showLeft(const QStringList &lines)
{
    // Once the view is gone, there is no window to show the notice over.
    if (!view_)
        return;
    auto *notice = new CleaningLeftNotice(lines, view_->window());
    notice->setWindowModality(Qt::WindowModal);
    // The notice is modal to the page's window and deletes itself when closed. The modal runner
    // opens it.
    notice->setAttribute(Qt::WA_DeleteOnClose);
    model_->deps().modal->open(notice);
}

bool InternetCleanupPage::askClose(const QString &note)
{
    // The dialog is made once and reused. The QPointer turns null if its window deletes it, and
    // then a new one is made.
    if (!closeBroWC_)
        closeBroWC_ = new CloseBrowserDialog(view_->window());
    closeBroWC_->changeNodeLabelWithStr(note);
    // Accepted is the Close choice.
    return closeBroWC_->runModal() == QDialog::Accepted;
}

void InternetCleanupPage::showSafariNotice()
{
    // Without a view, the notice has no parent window.
    SafariSkippedNotice notice(model_->deps().workspace, view_ ? view_->window() : nullptr);
    notice.runModal();
    if (view_) {
        // After the modal notice ends, the page's window is brought to the front and made active
        // again.
        view_->window()->raise();
        view_->window()->activateWindow();
    }
}
