/*
 * Builds the Internet Cleanup page from three stacked panels: a start panel, a scanning animation,
 * and results holding a browser list beside a kind list, with showState keeping one of them
 * visible. The work itself belongs to an InternetCleanup object. Its scanStarted, scanEnded and
 * cleaned signals switch panels and reload the lists, while the page's buttons forward to it. Both
 * list models read through callbacks instead of holding copies: the left one reads the cleanup's
 * browser array, the right one the kinds of the browser at broSelectIndex_, so the right list
 * follows the left once that index changes and reloadLists runs.
 */
#include "BrowerClean/InternetViewController.h"

#include "BrowerClean/APFSScanWindowController.h"
#include "BrowerClean/BroTableModel.h"
#include "BrowerClean/BroTableView.h"
#include "BrowerClean/BrowerImageAndTextCell.h"
#include "BrowerClean/CloseBrowerWindowController.h"
#include "Public/CommUti.h"
#include "Public/Geometry.h"
#include "Public/PlainLabel.h"
#include "Public/TextImageButton.h"
#include "Public/ToolPanel.h"
#include "Public/ZKImageButton.h"
#include "platform/Bundle.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QTimer>

namespace {

constexpr int pageWidth = kToolPageWidth;
constexpr int pageHeight = kToolPageHeight;
constexpr int margin = 24;
constexpr int listTop = 76;
// The space under the lists holds the 32-high clean button and two margins: were the page 600
// high, the lists would be 600 − 76 − 32 − 48 = 444 high.
constexpr int listHeight = pageHeight - listTop - 32 - 2 * margin;
constexpr int leftWidth = 240;
// The animation steps through images loading_1 to loading_12.
constexpr int loadingFrames = 12;

} // namespace

InternetViewController::InternetViewController() : InternetViewController(InternetCleanup::Seams::real()) {}

InternetViewController::InternetViewController(InternetCleanup::Seams seams)
{
    // A hook the caller supplied is kept; only hooks left empty are filled with this page's own
    // dialogs.
    if (!seams.askClose)
        seams.askClose = [this](const QString &note) { return askClose(note); };
    if (!seams.safariNotice)
        seams.safariNotice = [this] { showSafariNotice(); };
    cleanup_ = std::make_unique<InternetCleanup>(std::move(seams));
    connect(cleanup_.get(), &InternetCleanup::scanStarted, this, [this] { showState(State::Scanning); });
    connect(cleanup_.get(), &InternetCleanup::scanEnded, this, &InternetViewController::scanEnded);
    connect(cleanup_.get(), &InternetCleanup::cleaned, this, &InternetViewController::cleaned);
    // The widgets must exist first, because awakeFromNib styles and connects the buttons made
    // here.
    loadInternetViewController();
    awakeFromNib();
}

InternetViewController::~InternetViewController()
{
    // Once the page has been put into a parent, that parent owns and deletes it; only a page never
    // parented is deleted here.
    if (view_ && !view_->parent())
        delete view_;
}

void InternetViewController::loadInternetViewController()
{
    view_ = new QWidget;
    view_->resize(pageWidth, pageHeight);

    scanNodeView_ = ToolPanel::make(view_);
    auto *title = PlainLabel::make(scanNodeView_, QRect(0, 150, pageWidth, 36), 24, getColor(51, 51, 51, 1),
                                   Qt::AlignCenter, tr("Internet Cleanup"));
    PlainLabel::style(title, 24, getColor(51, 51, 51, 1), QFont::Bold);
    PlainLabel::make(scanNodeView_, QRect(60, 194, pageWidth - 120, 40), 14, getColor(123, 133, 148, 1), Qt::AlignCenter,
                     tr("Removes browsing and download history, cookies, caches, saved passwords and sessions "
                        "of your browsers."))
        ->setWordWrap(true);
    scanButton_ = new TextImageButton(scanNodeView_);
    scanButton_->setGeometry(flippedRect(pageHeight, 310, 164, 120, 32));

    loadAnView_ = ToolPanel::make(view_);
    loadingView_ = new QLabel(loadAnView_);
    loadingView_->setGeometry((pageWidth - 64) / 2, 220, 64, 64);
    loadingView_->setScaledContents(true);
    PlainLabel::make(loadAnView_, QRect(0, 300, pageWidth, 24), 15, getColor(123, 133, 148, 1), Qt::AlignCenter,
                     tr("Looking for browsers..."));
    loadingTimer_ = new QTimer(this);
    loadingTimer_->setInterval(80);
    connect(loadingTimer_, &QTimer::timeout, this, [this] {
        // The frame cycles 1 to 12: from 12, 12 % 12 + 1 gives 1, and the starting 0 also gives 1.
        loadingFrame_ = loadingFrame_ % loadingFrames + 1;
        loadingView_->setPixmap(platform::Bundle::image(QString("loading_%1").arg(loadingFrame_), QSize(64, 64)));
    });

    detailBGView_ = ToolPanel::make(view_);
    backHomeButton_ = new ZKImageButton(detailBGView_);
    backHomeButton_->move(margin, 26);
    nameLabel_ = PlainLabel::make(detailBGView_, QRect(margin + 36, 22, 500, 32), 20, getColor(51, 51, 51, 1));
    PlainLabel::style(nameLabel_, 20, getColor(51, 51, 51, 1), QFont::Bold);

    // BroTableView fixes its row heights, so the row height set here is the one every row keeps.
    const auto makeList = [this](QRect frame, int rowHeight) {
        auto *list = new BroTableView(detailBGView_);
        list->setGeometry(frame);
        list->verticalHeader()->setDefaultSectionSize(rowHeight);
        list->horizontalHeader()->setStretchLastSection(true);
        return list;
    };
    leftTableView_ = makeList(QRect(margin, listTop, leftWidth, listHeight), 52);
    rightTableView_ = makeList(QRect(margin + leftWidth + 16, listTop, pageWidth - 2 * margin - leftWidth - 16, listHeight), 44);
    // The right callback gives nullptr while no browser is chosen.
    leftModel_ = new BroTableModel(BroTableModel::Rows::Browsers, [this] { return &cleanup_->browserArr(); }, this);
    rightModel_ = new BroTableModel(BroTableModel::Rows::Kinds, [this] { return chosenKinds(); }, this);
    leftTableView_->setModel(leftModel_);
    rightTableView_->setModel(rightModel_);
    // Each list gets its own tick cell, which reports to clickButtonAction; a press anywhere else
    // in a row chooses that row.
    for (BroTableView *list : {leftTableView_, rightTableView_}) {
        auto *tick = new CheckButtonCell(this);
        tick->setDelegate(this);
        list->setItemDelegateForColumn(BroTableModel::Select, tick);
        list->horizontalHeader()->resizeSection(BroTableModel::Select, 40);
        connect(list, &QAbstractItemView::pressed, this, [this, list](const QModelIndex &index) {
            if (index.column() != BroTableModel::Select)
                shouldSelectRow(list, index.row());
        });
    }
    leftTableView_->setItemDelegateForColumn(BroTableModel::Name, new BrowerImageAndTextCell(QSize(32, 32), 160, this));
    rightTableView_->setItemDelegateForColumn(BroTableModel::Name, new BrowerImageAndTextCell(QSize(16, 16), 240, this));
    rightTableView_->setItemDelegateForColumn(BroTableModel::Size, new BrowerImageAndTextCell(QSize(), 100, this));
    rightTableView_->horizontalHeader()->resizeSection(BroTableModel::Name, 270);

    cleanButton_ = new TextImageButton(detailBGView_);
    cleanButton_->setGeometry(pageWidth - margin - 120, pageHeight - margin - 32, 120, 32);
}

void InternetViewController::awakeFromNib()
{
    for (TextImageButton *button : {cleanButton_, scanButton_})
        button->setImageFromFileNormalName("new_btn_scan", "new_btn_scan_press", "new_btn_scan_press", "new_btn_scan_disable");
    cleanButton_->setTextWithName(tr("Clean"));
    // cleaned disables this button again, and changeCleanButtonState enables it whenever any tick
    // is set.
    cleanButton_->setButtonEnabled(true);
    connect(cleanButton_, &QAbstractButton::clicked, this, &InternetViewController::cleanButtonAction);
    scanButton_->setTextWithName(tr("Scan"));
    scanButton_->setButtonEnabled(true);
    connect(scanButton_, &QAbstractButton::clicked, this, &InternetViewController::checkOpenBrower);

    backHomeButton_->setImageFromFileNormalName("btn_detail_back", "btn_detail_back_press", "btn_detail_back_hover",
                                                "btn_detail_back_disable");
    backHomeButton_->setToolTip(tr("Back"));
    backHomeButton_->setEnabled(true);
    connect(backHomeButton_, &QAbstractButton::clicked, this, &InternetViewController::backHomeButtonAction);
    showState(State::Start);
}

void InternetViewController::showState(State state)
{
    state_ = state;
    scanNodeView_->setVisible(state == State::Start);
    loadAnView_->setVisible(state == State::Scanning);
    detailBGView_->setVisible(state == State::Results);
    // The timer runs only while scanning, so the hidden animation does not keep loading images.
    if (state == State::Scanning)
        loadingTimer_->start();
    else
        loadingTimer_->stop();
}

void InternetViewController::checkOpenBrower() { cleanup_->checkOpenBrower(); }

void InternetViewController::cleanButtonAction()
{
    // The button's own enabled flag is checked, so after cleaned a click does nothing until a tick
    // enables the button again.
    if (cleanButton_->isButtonEnabled())
        cleanup_->cleanButtonAction();
}

void InternetViewController::backHomeButtonAction()
{
    // Going back is ignored while the cleanup reports that clicks are not allowed.
    if (cleanup_->isCanClick())
        showState(State::Start);
}

void InternetViewController::scanEnded()
{
    showState(State::Results);
    // Each finished scan chooses the first browser again and clears the kind list's highlight with
    // −1.
    broSelectIndex_ = 0;
    reloadLists();
    leftTableView_->setRowNum(0);
    rightTableView_->setRowNum(-1);
    if (!cleanup_->browserArr().empty())
        changeDetail();
    else
        nameLabel_->setText(tr("No browser was found."));
}

void InternetViewController::cleaned()
{
    cleanButton_->setButtonEnabled(false);
    reloadLists();
}

const BrowserList *InternetViewController::chosenKinds() const
{
    const BrowserList &browsers = cleanup_->browserArr();
    // An index outside the browser array gives no kinds; for example index 0 when no browser was
    // found.
    if (broSelectIndex_ < 0 || broSelectIndex_ >= int32_t(browsers.size()))
        return nullptr;
    return &browsers[size_t(broSelectIndex_)]->chrArr;
}

void InternetViewController::reloadLists()
{
    leftModel_->reload();
    rightModel_->reload();
}

void InternetViewController::shouldSelectRow(BroTableView *list, int row)
{
    if (list == leftTableView_) {
        if (!leftModel_->node(row))
            return;
        leftTableView_->setRowNum(row);
        // The index changes before reloadLists, so the right model's callback already reads the
        // newly chosen browser's kinds.
        broSelectIndex_ = row;
        reloadLists();
    } else {
        rightTableView_->setRowNum(row);
    }
    changeDetail();
}

void InternetViewController::changeDetail()
{
    if (const BrowerObj *browser = leftModel_->node(broSelectIndex_))
        nameLabel_->setText(browser->name);
}

void InternetViewController::clickButtonAction(CheckButtonCell *, const QModelIndex &index)
{
    // The sending list is found by comparing the index's model with the left model.
    selectBrower(index.model() == leftModel_ ? leftTableView_ : rightTableView_, index.row());
}

void InternetViewController::selectBrower(BroTableView *list, int row)
{
    BrowerObj *node = (list == leftTableView_ ? leftModel_ : rightModel_)->node(row);
    if (!node)
        return;
    // BrowserTicks changes the node's tick, then both lists are redrawn and the clean button
    // follows whether any tick is now set.
    BrowserTicks::click(*node);
    reloadLists();
    changeCleanButtonState();
}

void InternetViewController::changeCleanButtonState()
{
    cleanButton_->setButtonEnabled(BrowserTicks::anyChecked(cleanup_->browserArr()));
}

bool InternetViewController::askClose(const QString &note)
{
    // The dialog is made once, on first use, over the page's window and reused after that; only
    // Accepted counts as consent to close.
    if (!closeBroWC_)
        closeBroWC_ = new CloseBrowerWindowController(view_->window());
    closeBroWC_->changeNodeLabelWithStr(note);
    return closeBroWC_->runModal() == QDialog::Accepted;
}

void InternetViewController::showSafariNotice()
{
    // The notice runs modally, after which the page's window is raised and activated to take focus
    // back; without a page the notice has no parent.
    APFSScanWindowController notice(view_ ? view_->window() : nullptr);
    notice.runModal();
    if (view_) {
        view_->window()->raise();
        view_->window()->activateWindow();
    }
}
