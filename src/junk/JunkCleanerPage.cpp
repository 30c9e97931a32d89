#include "junk/JunkCleanerPage.h"

#include "shared/CommonUtilities.h"
#include "kit/AlertWindow.h"
#include "kit/CustomTableView.h"
#include "kit/Geometry.h"
#include "kit/ImageAndTextCell.h"
#include "kit/BarProgressView.h"
#include "kit/TextImageButton.h"
#include "kit/PlainImageButton.h"
#include "kit/PanelBackdrop.h"
#include "junk/JunkFileListModel.h"
#include "junk/JunkFileNode.h"
#include "junk/JunkScanner.h"
#include "junk/JunkCategoryRow.h"
#include "kit/PlainLabel.h"
#include "kit/ProgressCreep.h"
#include "kit/ToolPanel.h"
#include "platform/DisplayPath.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/Run.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace {

constexpr int pageWidth = kToolPageWidth;
constexpr int pageHeight = kToolPageHeight;
constexpr float categoryShare = 16.7f;
constexpr int creepIntervalMs = 400;

QLabel *imageLabel(QWidget *parent, const QRect &frame, const QString &image)
{
    auto *label = new QLabel(parent);
    label->setGeometry(frame);
    label->setScaledContents(true);
    label->setPixmap(platform::Bundle::image(image));
    return label;
}

int64_t tickedBytes(const JunkNode &category, int *count = nullptr)
{
    int64_t bytes = 0;
    int ticked = 0;
    for (const auto &item : category.detailChildren)
        if (item->selectState == 1) {
            bytes += int64_t(CommonUtilities::volSpaceFromString(item->size));
            ++ticked;
        }
    if (count)
        *count = ticked;
    return bytes;
}

// The row's box follows its items; a row without items cannot be ticked at all.
QString rowStateImage(const JunkNode &category)
{
    if (category.detailChildren.empty())
        return "checkbox-unsel-disable";
    int ticked = 0;
    tickedBytes(category, &ticked);
    if (ticked == 0)
        return "checkbox-unsel";
    return ticked == int(category.detailChildren.size()) ? "checkbox-checked" : "checkbox-halfchecked";
}

void tickAll(JunkNode &category, int32_t state)
{
    for (const auto &item : category.detailChildren)
        item->selectState = state;
}

} // namespace

// One ticked item handed to the cleaning worker; the worker reads, never writes, the node.
struct JunkCleanerPage::Removal {
    std::shared_ptr<JunkNode> item;
    std::string path;
    int64_t bytes;
};

// Passes the scanner's callbacks on to the page while the scan they belong to is its latest.
class JunkCleanerPage::ScanListener : public JunkScannerDelegate {
public:
    ScanListener(JunkCleanerPage *page, uint64_t generation) : page_(page), generation_(generation) {}
    void getProgress(int index) override
    {
        if (current())
            page_->getProgress(index);
    }
    void getPath(const std::string &path) override
    {
        if (current())
            page_->getPath(path);
    }

private:
    bool current() const { return page_ && page_->scans_.isCurrent(generation_); }

    QPointer<JunkCleanerPage> page_;
    uint64_t generation_;
};

JunkCleanerPage::JunkCleanerPage(QObject *parent)
    : QObject(parent), scanner_(&JunkScanner::shareInstall()),
      remover_([](const platform::RemovalRoot &root, const std::string &path, const platform::ItemIdentity &seen) {
          return JunkFileNode::shareInstall().removeFile(root, path, seen);
      })
{
    loadFastCleanViewController();
    awakeFromNib();
}

JunkCleanerPage::~JunkCleanerPage()
{
    // Workers hold what they need; they never reach a page that is gone.
    scans_.stop();
    cleans_.stop();
    delete view_;
}

// The page's panels; each fills the page and they are stacked start, scanning, review, file list.
void JunkCleanerPage::loadFastCleanViewController()
{
    view_ = new QWidget;
    view_->resize(pageWidth, pageHeight);
    const QColor dark = getColor(51, 51, 51, 1), grey = getColor(153, 153, 153, 1);

    mainView_ = ToolPanel::make(view_);
    imageLabel(mainView_, QRect(290, 80, 160, 160), "junk_main");
    PlainLabel::make(mainView_, QRect(0, 268, pageWidth, 34), 26, dark, Qt::AlignCenter, tr("Junk Cleaner"));
    PlainLabel::make(mainView_, QRect(0, 310, pageWidth, 20), 14, grey, Qt::AlignCenter,
               tr("Find caches, logs, trash and other junk files, and free up space on your disk."));

    scanView_ = new PanelBackdrop(view_);
    scanView_->setGeometry(0, 0, pageWidth, pageHeight);
    scanView_->hide();
    imageLabel(scanView_, QRect(290, 80, 160, 160), "junk_main");
    PlainLabel::make(scanView_, QRect(0, 268, pageWidth, 34), 22, dark, Qt::AlignCenter, tr("Scanning for junk files..."));
    progressView_ = new BarProgressView(scanView_);
    progressView_->setGeometry(flippedRect(pageHeight, 153, 177, 400, 4));
    scanCreep_ = new ProgressCreep([bar = progressView_](float value) { bar->changeProgressValue(value); },
                                   creepIntervalMs, this);
    pathLabel_ = PlainLabel::make(scanView_, QRect(153, 432, 400, 18), 12, grey, Qt::AlignCenter);
    stopBut_ = new TextImageButton(scanView_);
    stopBut_->setGeometry(322, 480, 96, 32);

    detailView_ = ToolPanel::make(view_);
    detailView_->hide();
    backHomeButton_ = new PlainImageButton(detailView_);
    backHomeButton_->move(14, 22);
    completedLabel_ = PlainLabel::make(detailView_, QRect(0, 462, pageWidth, 20), 14, getColor(108, 200, 121, 1),
                                 Qt::AlignCenter, tr("Done! Your disk has room to breathe again."));
    completedLabel_->hide();
    totalSizeLabel_ = new QLabel(detailView_);
    totalSizeLabel_->setGeometry(0, 484, pageWidth, 34);
    totalSizeLabel_->setAlignment(Qt::AlignCenter);

    subDetailView_ = ToolPanel::make(view_);
    subDetailView_->hide();
    backToDetailButton_ = new PlainImageButton(subDetailView_);
    backToDetailButton_->move(14, 22);
    subDetailTitleLabel_ = PlainLabel::make(subDetailView_, QRect(48, 20, 500, 28), 18, dark);
    subDetailTableView_ = new CustomTableView(subDetailView_);
    subDetailTableView_->setGeometry(48, 60, 644, 450);
    selectFileLabel_ = PlainLabel::make(subDetailView_, QRect(48, 524, 644, 20), 13, getColor(68, 68, 68, 1));

    normalLable_ = new QLabel(view_);
    QFont sizeFont = normalLable_->font();
    sizeFont.setWeight(QFont::DemiBold);
    normalLable_->setFont(sizeFont);
    normalLable_->hide();

    scanBut_ = new TextImageButton(view_);
    cleanBut_ = new TextImageButton(detailView_);
}

void JunkCleanerPage::awakeFromNib()
{
    isCanClick_ = true;

    scanBut_->setGeometry(flippedRect(pageHeight, 310, 164, 120, 32));
    scanBut_->setButtonEnabled(true);
    scanBut_->setImageFromFileNormalName("new_btn_scan", "new_btn_scan_press", "new_btn_scan_press", "new_btn_scan_disable");
    scanBut_->setTextWithName(tr("Scan"));
    connect(scanBut_, &QAbstractButton::clicked, this, &JunkCleanerPage::beginScanFile);

    cleanBut_->setGeometry(flippedRect(pageHeight, 310, 40, 120, 32));
    cleanBut_->setButtonEnabled(true);
    cleanBut_->setImageFromFileNormalName("new_btn_scan", "new_btn_scan_press", "new_btn_scan_press", "new_btn_scan_disable");
    cleanBut_->setTextWithName(tr("Clean"));
    connect(cleanBut_, &QAbstractButton::clicked, this, &JunkCleanerPage::beginCleanFile);

    stopBut_->setButtonEnabled(true);
    stopBut_->setImageFromFileNormalName("btn_sec", "btn_sec_press", "btn_sec_press", "btn_sec_disable");
    stopBut_->setTextWithName(tr("Stop"));
    connect(stopBut_, &QAbstractButton::clicked, this, &JunkCleanerPage::stopButtonAction);

    backHomeButton_->setImageFromFileNormalName("btn_detail_back", "btn_detail_back_press", "btn_detail_back_hover",
                                                "btn_detail_back_disable");
    connect(backHomeButton_, &QAbstractButton::clicked, this, &JunkCleanerPage::backHomeButtonAction);
    backToDetailButton_->setImageFromFileNormalName("btn_detail_back", "btn_detail_back_press", "btn_detail_back_hover",
                                                    "btn_detail_back_disable");
    connect(backToDetailButton_, &QAbstractButton::clicked, this, &JunkCleanerPage::backToDetailButtonAction);

    progressView_->changeProgressValue(0);

    fileListModel_ = new JunkFileListModel(this);
    subDetailTableView_->setModel(fileListModel_);
    auto *checkCell = new CheckButtonCell(subDetailTableView_);
    checkCell->setDelegate(this);
    subDetailTableView_->setItemDelegateForColumn(JunkFileListModel::CheckBox, checkCell);
    subDetailTableView_->setItemDelegateForColumn(JunkFileListModel::Name, new ImageAndTextCell(subDetailTableView_));
    subDetailTableView_->verticalHeader()->setDefaultSectionSize(50);
    subDetailTableView_->setColumnWidth(JunkFileListModel::CheckBox, 60);
    subDetailTableView_->setColumnWidth(JunkFileListModel::Name, 444);
    subDetailTableView_->horizontalHeader()->setStretchLastSection(true);
    subDetailTableView_->setTextElideMode(Qt::ElideMiddle);
    connect(subDetailTableView_, &QAbstractItemView::pressed, this, &JunkCleanerPage::selectTableRow);
    tableViewTitleCheckBox();
}

void JunkCleanerPage::tableViewTitleCheckBox()
{
    QHeaderView *header = subDetailTableView_->horizontalHeader();
    selectAllButton_ = new PlainImageButton(header);
    selectAllButton_->setImageFromFileNormalName("checkbox-checked", "checkbox-checked", "checkbox-checked", "checkbox-checked");
    selectAllButton_->setGeometry(23, (header->sizeHint().height() - 16) / 2, 16, 16);
    connect(selectAllButton_, &QAbstractButton::clicked, this, &JunkCleanerPage::setAllSelectOrNoSelect);
}

void JunkCleanerPage::beginScanFile()
{
    // The platform has no Full Disk Access control, so no prompt is ever needed before a scan.
    scanBut_->hide();
    scanView_->show();
    scanCreep_->stop(0);
    scanCreep_->reach(0, categoryShare);
    pathLabel_->clear();
    cleanBut_->setButtonEnabled(false);

    allTypeArr_.clear();
    for (JunkCategoryRow *row : allListViewArr_)
        delete row;
    allListViewArr_.clear();
    selectTreeNode_.reset();
    fileListModel_->setCategory(nullptr);

    const std::shared_ptr<platform::Run> run = scans_.start();
    auto listener = std::make_shared<ScanListener>(this, run->generation());
    QPointer<JunkCleanerPage> page(this);
    platform::Run::global(run, [scanner = scanner_, listener, page](platform::Run &scan) {
        JunkNodes nodes = scanner->beginScan(scan.stopFlag(), listener);
        platform::Dispatch::mainAsync([page, generation = scan.generation(), nodes = std::move(nodes)] {
            if (!page || !page->scans_.isCurrent(generation))
                return;
            page->allTypeArr_ = nodes;
            page->addDetailView();
        });
    });
}

void JunkCleanerPage::stopButtonAction()
{
    scans_.stop();
}

void JunkCleanerPage::getPath(const std::string &path)
{
    const QString text = platform::displayPath(path);
    pathLabel_->setText(pathLabel_->fontMetrics().elidedText(text, Qt::ElideMiddle, pathLabel_->width()));
}

void JunkCleanerPage::getProgress(int index)
{
    // The bar takes a sixth per category; within one it creeps, as one category (the caches)
    // can take most of a scan.
    const float value = float(index + 1) * categoryShare;
    if (value >= 100)
        scanCreep_->stop(value);
    else
        scanCreep_->reach(value, value + categoryShare);
    if (value >= 100) {
        mainView_->hide();
        detailView_->show();
    }
}

void JunkCleanerPage::addDetailView()
{
    totalSize_ = 0;
    for (int i = 0; i < int(allTypeArr_.size()); ++i) {
        const JunkNode &category = *allTypeArr_[size_t(i)];
        auto *row = new JunkCategoryRow(detailView_);
        row->setDelegate(this);
        row->setTag(i);
        row->setGeometry(flippedRect(pageHeight, 48, 510 - 73 * i, JunkCategoryRow::rowWidth, JunkCategoryRow::rowHeight));
        row->iconImageView()->setPixmap(platform::Bundle::image(category.image));
        row->titleLabel()->setText(category.title);
        row->subTitleLabel()->setText(category.subTitle);
        row->sizeLabel()->setText(category.size);
        if (i <= 2) {
            row->setCheckBoxImage("checkbox-checked");
            totalSize_ += int64_t(CommonUtilities::volSpaceFromString(category.size));
        } else {
            row->setCheckBoxImage("checkbox-unsel");
        }
        if (category.detailChildren.empty()) {
            row->checkBox()->setEnabled(false);
            row->setCheckBoxImage("checkbox-unsel-disable");
            row->detailButton()->hide();
        } else {
            row->setDetailButtonFrame();
            row->detailButton()->show();
        }
        row->show();
        allListViewArr_.push_back(row);
    }
    if (totalSize_ < 1)
        totalSize_ = 0;
    setTotalSizeLabel();
    changeCleanButtonEnabled();
}

void JunkCleanerPage::reloadRows()
{
    int64_t total = 0;
    for (size_t i = 0; i < allListViewArr_.size() && i < allTypeArr_.size(); ++i) {
        const JunkNode &category = *allTypeArr_[i];
        JunkCategoryRow *row = allListViewArr_[i];
        total += tickedBytes(category);
        row->setCheckBoxImage(rowStateImage(category));
        row->checkBox()->setEnabled(!category.detailChildren.empty());
    }
    totalSize_ = total;
    setTotalSizeLabel();
    changeCleanButtonEnabled();
}

void JunkCleanerPage::changeCleanButtonEnabled()
{
    bool any = false;
    for (const auto &category : allTypeArr_)
        for (const auto &item : category->detailChildren)
            any = any || item->selectState == 1;
    cleanBut_->setButtonEnabled(any);
}

void JunkCleanerPage::setTotalSizeLabel()
{
    const QString size = CommonUtilities::convertVolSpace(uint64_t(totalSize_));
    QFont sizeFont = normalLable_->font();
    totalSizeLabel_->setText(CommonUtilities::setStringFontWithMainStr(tr("%1 Junk selected").arg(size), getColor(68, 68, 68, 1),
                                                               size, getColor(78, 187, 71, 1), sizeFont,
                                                               selectFileLabel_->font(), 20));
}

void JunkCleanerPage::checkBoxButtonAction(int index)
{
    if (index < 0 || index >= int(allTypeArr_.size()))
        return;
    completedLabel_->hide();
    JunkNode &category = *allTypeArr_[size_t(index)];
    const bool allTicked = std::all_of(category.detailChildren.begin(), category.detailChildren.end(),
                                       [](const auto &item) { return item->selectState == 1; });
    tickAll(category, allTicked ? 0 : 1);
    reloadRows();
}

void JunkCleanerPage::detailButtonAction(int index)
{
    if (index < 0 || index >= int(allTypeArr_.size()))
        return;
    selectTreeNode_ = allTypeArr_[size_t(index)];
    fileListModel_->setCategory(selectTreeNode_);
    subDetailTitleLabel_->setText(selectTreeNode_->title);
    detailView_->hide();
    subDetailView_->show();
    changeSelectLabel();
    setAllSelectBut();
}

void JunkCleanerPage::selectTableRow(const QModelIndex &index)
{
    subDetailTableView_->setRowNum(index.row());
}

void JunkCleanerPage::clickButtonAction(CheckButtonCell *, const QModelIndex &index)
{
    JunkNode *item = fileListModel_->item(index.row());
    if (!item)
        return;
    subDetailTableView_->setRowNum(index.row());
    item->selectState = item->selectState == 1 ? 0 : 1;
    fileListModel_->reload();
    changeSelectLabel();
    setAllSelectBut();
}

void JunkCleanerPage::changeSelectLabel()
{
    int count = 0;
    const int64_t bytes = selectTreeNode_ ? tickedBytes(*selectTreeNode_, &count) : 0;
    selectFileLabel_->setText(tr("Selected %1 item(s), Size: %2").arg(count).arg(CommonUtilities::longlongConvertVolSpace(bytes)));
}

void JunkCleanerPage::setAllSelectBut()
{
    int ticked = 0;
    if (selectTreeNode_)
        tickedBytes(*selectTreeNode_, &ticked);
    const int items = selectTreeNode_ ? int(selectTreeNode_->detailChildren.size()) : 0;
    QString image;
    if (ticked == 0) {
        aSelectAllState_ = 0;
        image = "checkbox-unsel";
    } else if (ticked == items) {
        aSelectAllState_ = 1;
        image = "checkbox-checked";
    } else {
        aSelectAllState_ = 2;
        image = "checkbox-halfchecked";
    }
    selectAllButton_->setImageFromFileNormalName(image, image, image, image);
}

void JunkCleanerPage::setAllSelectOrNoSelect()
{
    if (!selectTreeNode_ || selectTreeNode_->detailChildren.empty())
        return;
    const bool untick = aSelectAllState_ == 1;
    tickAll(*selectTreeNode_, untick ? 0 : 1);
    aSelectAllState_ = untick ? 0 : 1;
    const QString image = untick ? "checkbox-unsel" : "checkbox-checked";
    selectAllButton_->setImageFromFileNormalName(image, image, image, image);
    fileListModel_->reload();
    changeSelectLabel();
}

void JunkCleanerPage::backToDetailButtonAction()
{
    detailView_->show();
    subDetailView_->hide();
    selectTreeNode_.reset();
    fileListModel_->setCategory(nullptr);
    reloadRows();
}

void JunkCleanerPage::backHomeButtonAction()
{
    completedLabel_->hide();
    detailView_->hide();
    mainView_->show();
    scanView_->hide();
    scanBut_->show();
}

void JunkCleanerPage::beginCleanFile()
{
    isCanClick_ = false;
    cleanTotalSize_ = 0;
    cleanBut_->setButtonEnabled(false);
    backHomeButton_->setEnabled(false);
    totalSizeLabel_->setText(tr("Cleaning junk files, please wait...").toHtmlEscaped());

    std::vector<Removal> removals;
    for (size_t i = 0; i < allTypeArr_.size() && i < allListViewArr_.size(); ++i) {
        JunkCategoryRow *row = allListViewArr_[i];
        row->checkBox()->setEnabled(false);
        row->detailButton()->setEnabled(false);
        bool ticked = false;
        for (const auto &item : allTypeArr_[i]->detailChildren)
            if (item->selectState == 1) {
                removals.push_back({item, item->path, int64_t(CommonUtilities::volSpaceFromString(item->size))});
                ticked = true;
            }
        row->loadingView()->setVisible(ticked);
    }

    QPointer<JunkCleanerPage> page(this);
    platform::Run::global(cleans_.start(), [remover = remover_, removals = std::move(removals), page](platform::Run &clean) {
        std::vector<std::shared_ptr<JunkNode>> removed;
        int64_t bytes = 0;
        RemovalFailures failures(QStringLiteral("scan"));
        // A stop lets the item in hand finish and leaves the rest untouched.
        for (const Removal &removal : removals) {
            if (clean.isStopped())
                break;
            const JunkNode &item = *removal.item;
            if (!item.root) {
                failures.add(removal.path, ESTALE);
                continue;
            }
            // An item gone before its turn leaves the list, but freed nothing of ours.
            struct stat st {};
            const bool there = platform::lookBelow(*item.root, removal.path, st) != ENOENT;
            if (const int error = remover(*item.root, removal.path, item.identity)) {
                failures.add(removal.path, error);
                continue;
            }
            removed.push_back(removal.item);
            if (there)
                bytes += removal.bytes;
        }
        platform::Dispatch::mainAsync([page, removed = std::move(removed), bytes, failures = std::move(failures)] {
            if (!page)
                return;
            page->backHomeButton_->setEnabled(true);
            page->cleanEnd(removed, bytes);
            page->isCanClick_ = true;
            if (!failures.empty())
                page->alertNotRemoved(failures);
        });
    });
}

void JunkCleanerPage::cleanEnd(const std::vector<std::shared_ptr<JunkNode>> &removed, int64_t bytes)
{
    cleanTotalSize_ = bytes;
    const auto wasRemoved = [&removed](const std::shared_ptr<JunkNode> &item) {
        return std::find(removed.begin(), removed.end(), item) != removed.end();
    };
    for (size_t i = 0; i < allTypeArr_.size() && i < allListViewArr_.size(); ++i) {
        JunkNode &category = *allTypeArr_[i];
        JunkCategoryRow *row = allListViewArr_[i];
        auto &items = category.detailChildren;
        items.erase(std::remove_if(items.begin(), items.end(), wasRemoved), items.end());
        category.children.clear();
        int64_t remaining = 0;
        for (const auto &item : items) {
            category.children.push_back(item->path);
            remaining += int64_t(CommonUtilities::volSpaceFromString(item->size));
        }
        category.size = CommonUtilities::convertVolSpace(uint64_t(std::max<int64_t>(remaining, 0)));
        row->sizeLabel()->setText(category.size);
        row->detailButton()->setEnabled(true);
        row->detailButton()->setVisible(!items.empty());
        row->checkBox()->setEnabled(!items.empty());
        row->setCheckBoxImage(rowStateImage(category));
        row->loadingView()->hide();
    }
    completedLabel_->show();
    totalSize_ = 0;
    showCleanTotalSize();
}

void JunkCleanerPage::alertNotRemoved(const RemovalFailures &failures)
{
    AlertWindow::openSheet(AlertWindow::Kind::Notice, failures.title(), failures.detail(), view_->window());
}

void JunkCleanerPage::showCleanTotalSize()
{
    const QString size = CommonUtilities::convertVolSpace(uint64_t(cleanTotalSize_));
    totalSizeLabel_->setText(CommonUtilities::setStringFontWithMainStr(
        tr("%1 junk files have been removed from your computer.").arg(size), getColor(68, 68, 68, 1), size,
        getColor(108, 200, 121, 1), normalLable_->font(), selectFileLabel_->font(), 14));
}
