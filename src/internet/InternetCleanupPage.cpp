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
constexpr int listHeight = pageHeight - listTop - 32 - 2 * margin;
constexpr int leftWidth = 240;
constexpr int loadingFrames = 12;

} // namespace

InternetCleanupPage::InternetCleanupPage(InternetCleanupDeps deps)
    : clock_(deps.clock), modal_(deps.modal), workspace_(deps.workspace)
{
    if (!deps.askClose)
        deps.askClose = [this](const QString &note) { return askClose(note); };
    if (!deps.safariNotice)
        deps.safariNotice = [this] { showSafariNotice(); };
    cleanup_ = std::make_unique<InternetCleanup>(std::move(deps));
    connect(cleanup_.get(), &InternetCleanup::scanStarted, this, [this] { showState(State::Scanning); });
    connect(cleanup_.get(), &InternetCleanup::scanEnded, this, &InternetCleanupPage::scanEnded);
    connect(cleanup_.get(), &InternetCleanup::cleaned, this, &InternetCleanupPage::cleaned);
    loadInternetViewController();
    buildView();
}

InternetCleanupPage::~InternetCleanupPage()
{
    if (view_ && !view_->parent())
        delete view_;
}

void InternetCleanupPage::loadInternetViewController()
{
    view_ = new QWidget;
    view_->resize(pageWidth, pageHeight);

    scanNodeView_ = ToolPanel::make(view_);
    auto *image = new QLabel(scanNodeView_);
    image->setGeometry(290, 80, 160, 160);
    image->setPixmap(platform::Bundle::image("internet_main", QSize(160, 160)));
    PlainLabel::make(scanNodeView_, QRect(0, 268, pageWidth, 34), 26, getColor(51, 51, 51, 1), Qt::AlignCenter,
                     tr("Internet Cleanup"));
    PlainLabel::make(scanNodeView_, QRect(0, 310, pageWidth, 20), 14, getColor(153, 153, 153, 1), Qt::AlignCenter,
                     tr("Remove the history, cookies, caches, saved passwords and sessions of your browsers."));
    scanButton_ = new TextImageButton(scanNodeView_);
    scanButton_->setGeometry(flippedRect(pageHeight, 310, 164, 120, 32));

    loadAnView_ = ToolPanel::make(view_);
    loadingView_ = new QLabel(loadAnView_);
    loadingView_->setGeometry((pageWidth - 64) / 2, 220, 64, 64);
    loadingView_->setScaledContents(true);
    PlainLabel::make(loadAnView_, QRect(0, 300, pageWidth, 24), 15, getColor(123, 133, 148, 1), Qt::AlignCenter,
                     tr("Looking for browsers..."));

    detailBGView_ = ToolPanel::make(view_);
    backHomeButton_ = new PlainImageButton(detailBGView_);
    backHomeButton_->move(margin, 26);
    nameLabel_ = PlainLabel::make(detailBGView_, QRect(margin + 36, 22, 500, 32), 20, getColor(51, 51, 51, 1));
    PlainLabel::style(nameLabel_, 20, getColor(51, 51, 51, 1), QFont::Bold);
    profilesLabel_ = PlainLabel::make(detailBGView_, QRect(margin + 36, 54, pageWidth - 2 * margin - 36, 18), 12,
                                      getColor(123, 133, 148, 1));

    const auto makeList = [this](QRect frame, int rowHeight) {
        auto *list = new BrowserTableView(detailBGView_);
        list->setGeometry(frame);
        list->verticalHeader()->setDefaultSectionSize(rowHeight);
        list->horizontalHeader()->setStretchLastSection(true);
        return list;
    };
    leftTableView_ = makeList(QRect(margin, listTop, leftWidth, listHeight), 52);
    rightTableView_ =
        makeList(QRect(margin + leftWidth + 16, listTop, pageWidth - 2 * margin - leftWidth - 16, listHeight), 44);
    leftModel_ = new BrowserTableModel(
        BrowserTableModel::Rows::Browsers, [this] { return &cleanup_->browsers(); }, this);
    rightModel_ = new BrowserTableModel(
        BrowserTableModel::Rows::Kinds, [this] { return chosenKinds(); }, this);
    leftTableView_->setModel(leftModel_);
    rightTableView_->setModel(rightModel_);
    for (BrowserTableView *list : {leftTableView_, rightTableView_}) {
        auto *tick = new CheckButtonCell(clock_, this);
        tick->setDelegate(this);
        list->setItemDelegateForColumn(BrowserTableModel::Select, tick);
        list->horizontalHeader()->resizeSection(BrowserTableModel::Select, 40);
        connect(list, &QAbstractItemView::pressed, this, [this, list](const QModelIndex &index) {
            if (index.column() != BrowserTableModel::Select)
                shouldSelectRow(list, index.row());
        });
    }
    // The titles run in boxes of their own width, past a narrow column if need be.
    const QColor titleColour = getColor(51, 51, 51, 1);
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
    rightTableView_->horizontalHeader()->resizeSection(BrowserTableModel::Name, 270);

    cleanButton_ = new TextImageButton(detailBGView_);
    cleanButton_->setGeometry(pageWidth - margin - 120, pageHeight - margin - 32, 120, 32);
}

void InternetCleanupPage::buildView()
{
    for (TextImageButton *button : {cleanButton_, scanButton_})
        button->setImageFromFileNormalName("new_btn_scan", "new_btn_scan_press", "new_btn_scan_press",
                                           "new_btn_scan_disable");
    cleanButton_->setTextWithName(tr("Clean"));
    cleanButton_->setButtonEnabled(true);
    connect(cleanButton_, &QAbstractButton::clicked, this, &InternetCleanupPage::cleanButtonAction);
    scanButton_->setTextWithName(tr("Scan"));
    scanButton_->setButtonEnabled(true);
    connect(scanButton_, &QAbstractButton::clicked, this, &InternetCleanupPage::checkOpenBrowser);

    backHomeButton_->setImageFromFileNormalName("btn_detail_back", "btn_detail_back_press", "btn_detail_back_hover",
                                                "btn_detail_back_disable");
    backHomeButton_->setToolTip(tr("Back"));
    backHomeButton_->setEnabled(true);
    connect(backHomeButton_, &QAbstractButton::clicked, this, &InternetCleanupPage::backHomeButtonAction);
    showState(State::Start);
}

void InternetCleanupPage::showState(State state)
{
    state_ = state;
    scanNodeView_->setVisible(state == State::Start);
    loadAnView_->setVisible(state == State::Scanning);
    detailBGView_->setVisible(state == State::Results);
    if (state != State::Scanning) {
        loading_.stop();
    } else if (!loading_.isActive()) {
        loading_ = clock_->every(80, this, [this] {
            loadingFrame_ = loadingFrame_ % loadingFrames + 1;
            loadingView_->setPixmap(platform::Bundle::image(QString("loading_%1").arg(loadingFrame_), QSize(64, 64)));
        });
    }
}

void InternetCleanupPage::checkOpenBrowser()
{
    cleanup_->checkOpenBrowser();
}

void InternetCleanupPage::cleanButtonAction()
{
    if (cleanButton_->isButtonEnabled())
        cleanup_->cleanButtonAction();
}

void InternetCleanupPage::backHomeButtonAction()
{
    if (cleanup_->canLeave())
        showState(State::Start);
}

void InternetCleanupPage::scanEnded()
{
    showState(State::Results);
    broSelectIndex_ = 0;
    reloadLists();
    leftTableView_->setRowNum(0);
    rightTableView_->setRowNum(-1);
    if (!cleanup_->browsers().empty()) {
        changeDetail();
    } else {
        nameLabel_->setText(tr("No browser was found."));
        profilesLabel_->clear();
    }
    changeCleanButtonState();
}

void InternetCleanupPage::cleaned()
{
    // What failed stays ticked, and Clean with it.
    changeCleanButtonState();
    reloadLists();
    if (cleanup_->left().isEmpty() || !view_)
        return;
    auto *notice = new CleaningLeftNotice(cleanup_->left(), view_->window());
    notice->setWindowModality(Qt::WindowModal);
    notice->setAttribute(Qt::WA_DeleteOnClose);
    modal_->open(notice);
}

const BrowserList *InternetCleanupPage::chosenKinds() const
{
    const BrowserList &browsers = cleanup_->browsers();
    if (broSelectIndex_ < 0 || broSelectIndex_ >= int32_t(browsers.size()))
        return nullptr;
    return &browsers[size_t(broSelectIndex_)]->kinds;
}

void InternetCleanupPage::reloadLists()
{
    leftModel_->reload();
    rightModel_->reload();
}

void InternetCleanupPage::shouldSelectRow(BrowserTableView *list, int row)
{
    if (list == leftTableView_) {
        if (!leftModel_->node(row))
            return;
        leftTableView_->setRowNum(row);
        broSelectIndex_ = row;
        reloadLists();
    } else {
        rightTableView_->setRowNum(row);
    }
    changeDetail();
}

void InternetCleanupPage::changeDetail()
{
    const BrowserNode *browser = leftModel_->node(broSelectIndex_);
    if (!browser)
        return;
    nameLabel_->setText(browser->name);
    QStringList lines;
    if (!browser->profiles.isEmpty())
        lines << (browser->profiles.size() == 1 ? tr("Profile: %1") : tr("Profiles: %1"))
                     .arg(browser->profiles.join(", "));
    for (const QString &refused : browser->refused)
        lines << refused.left(1).toUpper() + refused.mid(1);
    profilesLabel_->setText(lines.join("; "));
    profilesLabel_->setToolTip(lines.join('\n'));
}

void InternetCleanupPage::clickButtonAction(CheckButtonCell *, const QModelIndex &index)
{
    selectBrowser(index.model() == leftModel_ ? leftTableView_ : rightTableView_, index.row());
}

void InternetCleanupPage::selectBrowser(BrowserTableView *list, int row)
{
    BrowserNode *node = (list == leftTableView_ ? leftModel_ : rightModel_)->node(row);
    if (!node)
        return;
    BrowserTicks::click(*node);
    reloadLists();
    changeCleanButtonState();
}

void InternetCleanupPage::changeCleanButtonState()
{
    cleanButton_->setButtonEnabled(BrowserTicks::anyChecked(cleanup_->browsers()));
}

bool InternetCleanupPage::askClose(const QString &note)
{
    if (!closeBroWC_)
        closeBroWC_ = new CloseBrowserDialog(view_->window());
    closeBroWC_->changeNodeLabelWithStr(note);
    return closeBroWC_->runModal() == QDialog::Accepted;
}

void InternetCleanupPage::showSafariNotice()
{
    SafariSkippedNotice notice(workspace_, view_ ? view_->window() : nullptr);
    notice.runModal();
    if (view_) {
        view_->window()->raise();
        view_->window()->activateWindow();
    }
}
