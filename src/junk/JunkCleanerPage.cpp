/*
 * Builds the Junk Cleaner's page as a parentless widget holding four stacked panels, then lets
 * JunkPageModel drive it. Each model signal calls one show method, which reads the model's current
 * state and updates the widgets. The buttons, category rows and file-list check cells send the
 * user's clicks back to the model. The page owns the top widget and deletes it itself. Category
 * rows are built per scan, one per model row, and their tags are the indexes that the model's tick
 * and open calls take.
 */
#include "junk/JunkCleanerPage.h"

#include "junk/JunkCategoryRow.h"
#include "junk/JunkFileListModel.h"
#include "kit/AlertWindow.h"
#include "kit/BarProgressView.h"
#include "kit/CustomTableView.h"
#include "kit/Geometry.h"
#include "kit/ImageAndTextCell.h"
#include "kit/PanelBackdrop.h"
#include "kit/PlainImageButton.h"
#include "kit/PlainLabel.h"
#include "kit/ProgressCreep.h"
#include "kit/TextImageButton.h"
#include "kit/ToolPanel.h"
#include "platform/Bundle.h"
#include "shared/LabelStyle.h"

#include <QHeaderView>
#include <QLabel>

namespace {

constexpr int pageWidth = kToolPageWidth;
constexpr int pageHeight = kToolPageHeight;
constexpr int creepIntervalMs = 400;

QLabel *imageLabel(QWidget *parent, const QRect &frame, const QString &image)
{
    auto *label = new QLabel(parent);
    label->setGeometry(frame);
    label->setScaledContents(true);
    label->setPixmap(platform::Bundle::image(image));
    return label;
}

} // namespace

// model_ is built from deps before the body runs, so it sees the clock before the clock is moved
// out for the progress creep; rows and cells made later take the clock through model_.deps().
JunkCleanerPage::JunkCleanerPage(JunkCleanerDeps deps, QObject *parent) : QObject(parent), model_(deps)
{
    // The widgets must exist before buildView styles them and before any model signal reaches a
    // show method.
    loadFastCleanViewController(std::move(deps.clock));
    buildView();
    connect(&model_, &JunkPageModel::panelChanged, this, &JunkCleanerPage::showPanel);
    connect(&model_, &JunkPageModel::reviewChanged, this, &JunkCleanerPage::showReview);
    connect(&model_, &JunkPageModel::filesChanged, this, &JunkCleanerPage::showFiles);
    connect(&model_, &JunkPageModel::scanProgressed, this, &JunkCleanerPage::showProgress);
    connect(&model_, &JunkPageModel::scanPathChanged, this, &JunkCleanerPage::showScanPath);
    connect(&model_, &JunkPageModel::noticeRaised, this, &JunkCleanerPage::alertNotRemoved);
}

JunkCleanerPage::~JunkCleanerPage()
{
    // view_ has no parent, so nothing else frees it; if the widget was deleted some other way, the
    // QPointer reads null, and deleting null does nothing.
    delete view_;
}

// The page's panels; each fills the page and they are stacked start, scanning, review, file list.
void JunkCleanerPage::loadFastCleanViewController(std::shared_ptr<platform::Clock> clock)
{
    view_ = new QWidget;
    view_->resize(pageWidth, pageHeight);
    const QColor dark = getColor(51, 51, 51, 1), grey = getColor(153, 153, 153, 1);

    // Later siblings stack above earlier ones, so the scanning panel, made after this one, covers
    // it while both are visible.
    mainView_ = ToolPanel::make(view_);
    mainView_->setObjectName("start");
    imageLabel(mainView_, QRect(290, 80, 160, 160), "junk_main");
    PlainLabel::make(mainView_, QRect(0, 268, pageWidth, 34), 26, dark, Qt::AlignCenter, tr("Junk Cleaner"));
    PlainLabel::make(mainView_, QRect(0, 310, pageWidth, 20), 14, grey, Qt::AlignCenter,
                     tr("Find caches, logs, trash and other junk files, and free up space on your disk."));

    scanView_ = new PanelBackdrop(view_);
    scanView_->setObjectName("scanning");
    scanView_->setGeometry(0, 0, pageWidth, pageHeight);
    scanView_->hide();
    imageLabel(scanView_, QRect(290, 80, 160, 160), "junk_main");
    PlainLabel::make(scanView_, QRect(0, 268, pageWidth, 34), 22, dark, Qt::AlignCenter,
                     tr("Scanning for junk files..."));
    progressView_ = new BarProgressView(scanView_);
    progressView_->setGeometry(flippedRect(pageHeight, 153, 177, 400, 4));
    // Between model updates, the creep steps the bar toward the model's ceiling every 400 ms,
    // writing each value straight into the bar.
    scanCreep_ = new ProgressCreep(
        std::move(clock), [bar = progressView_](float value) { bar->changeProgressValue(value); }, creepIntervalMs,
        this);
    pathLabel_ = PlainLabel::make(scanView_, QRect(153, 432, 400, 18), 12, grey, Qt::AlignCenter);
    pathLabel_->setObjectName("scanPath");
    stopBut_ = new TextImageButton(scanView_);
    stopBut_->setGeometry(322, 480, 96, 32);

    detailView_ = ToolPanel::make(view_);
    detailView_->setObjectName("review");
    detailView_->hide();
    backHomeButton_ = new PlainImageButton(detailView_);
    backHomeButton_->setObjectName("backHome");
    backHomeButton_->move(14, 22);
    completedLabel_ = PlainLabel::make(detailView_, QRect(0, 462, pageWidth, 20), 14, getColor(108, 200, 121, 1),
                                       Qt::AlignCenter, tr("Done! Your disk has room to breathe again."));
    completedLabel_->setObjectName("done");
    completedLabel_->hide();
    totalSizeLabel_ = new QLabel(detailView_);
    totalSizeLabel_->setObjectName("summary");
    totalSizeLabel_->setGeometry(0, 484, pageWidth, 34);
    totalSizeLabel_->setAlignment(Qt::AlignCenter);

    subDetailView_ = ToolPanel::make(view_);
    subDetailView_->setObjectName("files");
    subDetailView_->hide();
    backToDetailButton_ = new PlainImageButton(subDetailView_);
    backToDetailButton_->setObjectName("backToReview");
    backToDetailButton_->move(14, 22);
    subDetailTitleLabel_ = PlainLabel::make(subDetailView_, QRect(48, 20, 500, 28), 18, dark);
    subDetailTitleLabel_->setObjectName("filesTitle");
    subDetailTableView_ = new CustomTableView(subDetailView_);
    subDetailTableView_->setObjectName("fileList");
    subDetailTableView_->setGeometry(48, 60, 644, 450);
    selectFileLabel_ = PlainLabel::make(subDetailView_, QRect(48, 524, 644, 20), 13, getColor(68, 68, 68, 1));
    selectFileLabel_->setObjectName("filesSelection");

    // Never shown; its demi-bold font is passed to the summary's emphasis in showReview.
    normalLable_ = new QLabel(view_);
    QFont sizeFont = normalLable_->font();
    sizeFont.setWeight(QFont::DemiBold);
    normalLable_->setFont(sizeFont);
    normalLable_->hide();

    // Scan hangs off the page rather than the start panel, so showPanel can show it for Start
    // alone while the start panel stays up under the scanning panel; Clean lives in the review
    // panel.
    scanBut_ = new TextImageButton(view_);
    scanBut_->setObjectName("scan");
    cleanBut_ = new TextImageButton(detailView_);
    cleanBut_->setObjectName("clean");
}

void JunkCleanerPage::buildView()
{
    scanBut_->setGeometry(flippedRect(pageHeight, 310, 164, 120, 32));
    scanBut_->setButtonEnabled(true);
    scanBut_->setImageFromFileNormalName("new_btn_scan", "new_btn_scan_press", "new_btn_scan_press",
                                         "new_btn_scan_disable");
    scanBut_->setTextWithName(tr("Scan"));
    // Scan goes through beginScanFile so the bar is reset first; the other buttons call the model
    // directly.
    connect(scanBut_, &QAbstractButton::clicked, this, &JunkCleanerPage::beginScanFile);

    cleanBut_->setGeometry(flippedRect(pageHeight, 310, 40, 120, 32));
    cleanBut_->setButtonEnabled(true);
    cleanBut_->setImageFromFileNormalName("new_btn_scan", "new_btn_scan_press", "new_btn_scan_press",
                                          "new_btn_scan_disable");
    cleanBut_->setTextWithName(tr("Clean"));
    connect(cleanBut_, &QAbstractButton::clicked, &model_, &JunkPageModel::clean);

    stopBut_->setButtonEnabled(true);
    stopBut_->setImageFromFileNormalName("btn_sec", "btn_sec_press", "btn_sec_press", "btn_sec_disable");
    stopBut_->setTextWithName(tr("Stop"));
    connect(stopBut_, &QAbstractButton::clicked, &model_, &JunkPageModel::stopScan);

    backHomeButton_->setImageFromFileNormalName("btn_detail_back", "btn_detail_back_press", "btn_detail_back_hover",
                                                "btn_detail_back_disable");
    connect(backHomeButton_, &QAbstractButton::clicked, &model_, &JunkPageModel::goHome);
    backToDetailButton_->setImageFromFileNormalName("btn_detail_back", "btn_detail_back_press", "btn_detail_back_hover",
                                                    "btn_detail_back_disable");
    connect(backToDetailButton_, &QAbstractButton::clicked, &model_, &JunkPageModel::closeCategory);

    progressView_->changeProgressValue(0);

    fileListModel_ = new JunkFileListModel(this);
    subDetailTableView_->setModel(fileListModel_);
    // The check cells report to clickButtonAction; they take the model's clock, because the page's
    // own clock was moved into the creep.
    auto *checkCell = new CheckButtonCell(model_.deps().clock, subDetailTableView_);
    checkCell->setDelegate(this);
    subDetailTableView_->setItemDelegateForColumn(JunkFileListModel::CheckBox, checkCell);
    subDetailTableView_->setItemDelegateForColumn(JunkFileListModel::Name, new ImageAndTextCell(subDetailTableView_));
    subDetailTableView_->verticalHeader()->setDefaultSectionSize(50);
    subDetailTableView_->setColumnWidth(JunkFileListModel::CheckBox, 60);
    // 60 + 444 = 504 of the table's 644 pixels; the last column stretches over the remaining 140.
    subDetailTableView_->setColumnWidth(JunkFileListModel::Name, 444);
    subDetailTableView_->horizontalHeader()->setStretchLastSection(true);
    subDetailTableView_->setTextElideMode(Qt::ElideMiddle);
    // A press anywhere in a row marks that row as the table's current one.
    connect(subDetailTableView_, &QAbstractItemView::pressed, this,
            [table = subDetailTableView_](const QModelIndex &index) { table->setRowNum(index.row()); });
    tableViewTitleCheckBox();
}

void JunkCleanerPage::tableViewTitleCheckBox()
{
    QHeaderView *header = subDetailTableView_->horizontalHeader();
    selectAllButton_ = new PlainImageButton(header);
    selectAllButton_->setObjectName("selectAll");
    selectAllButton_->setImageFromFileNormalName("checkbox-checked", "checkbox-checked", "checkbox-checked",
                                                 "checkbox-checked");
    // Centres the 16-pixel box in the header: a header 30 high puts it at y 7.
    selectAllButton_->setGeometry(23, (header->sizeHint().height() - 16) / 2, 16, 16);
    connect(selectAllButton_, &QAbstractButton::clicked, &model_, &JunkPageModel::tickAllItems);
}

void JunkCleanerPage::beginScanFile()
{
    // Sets the bar back to zero, so a new scan does not start from where the last one ended.
    scanCreep_->stop(0);
    model_.scan();
}

void JunkCleanerPage::showPanel()
{
    using Panel = JunkPageModel::Panel;
    const Panel panel = model_.panel();
    // While scanning, the start panel stays visible beneath the scanning panel, which covers it.
    mainView_->setVisible(panel == Panel::Start || panel == Panel::Scanning);
    scanView_->setVisible(panel == Panel::Scanning);
    detailView_->setVisible(panel == Panel::Review);
    subDetailView_->setVisible(panel == Panel::Files);
    scanBut_->setVisible(panel == Panel::Start);
}

void JunkCleanerPage::showProgress()
{
    const float value = model_.progress(), ceiling = model_.progressCeiling();
    // E.g. progress 0.3 with ceiling 0.5 lets the creep move the bar from 0.3 toward 0.5 until the
    // next update; once the ceiling is no longer above the progress, the bar is set to the
    // progress and held there.
    if (ceiling > value)
        scanCreep_->reach(value, ceiling);
    else
        scanCreep_->stop(value);
}

void JunkCleanerPage::showScanPath()
{
    // A long path loses its middle, so both its start and its file name stay visible within the
    // label's 400 pixels.
    pathLabel_->setText(pathLabel_->fontMetrics().elidedText(model_.scanPath(), Qt::ElideMiddle, pathLabel_->width()));
}

void JunkCleanerPage::showReview()
{
    const std::vector<JunkPageModel::Row> rows = model_.rows();
    // Rows are rebuilt only when their count changes; otherwise the existing rows are updated in
    // place and keep their delegate, tag and detail wiring.
    if (rows.size() != rows_.size())
        addRows(rows);
    const bool cleaning = model_.cleaning();
    for (size_t i = 0; i < rows.size(); ++i) {
        const JunkPageModel::Row &shown = rows[i];
        JunkCategoryRow *row = rows_[i];
        row->sizeLabel()->setText(shown.size);
        row->setCheckBoxImage(shown.box);
        // During a cleaning, every row's box and detail button stay disabled, and a row without
        // items can never be ticked.
        row->checkBox()->setEnabled(shown.hasItems && !cleaning);
        row->detailButton()->setVisible(shown.hasItems);
        row->detailButton()->setEnabled(!cleaning);
        row->loadingView()->setVisible(shown.busy);
    }
    cleanBut_->setButtonEnabled(model_.canClean());
    backHomeButton_->setEnabled(!cleaning);
    completedLabel_->setVisible(model_.done());

    const JunkPageModel::Summary summary = model_.summary();
    // Builds the summary text with its size part in the given colour and point size and the rest
    // in dark grey.
    const auto highlighted = [&](const QColor &sizeColor, float sizePoints) {
        return LabelStyle::emphasised(summary.text, getColor(68, 68, 68, 1), summary.size, sizeColor,
                                      normalLable_->font(), selectFileLabel_->font(), sizePoints);
    };
    switch (summary.kind) {
    case JunkPageModel::Summary::Selected:
        totalSizeLabel_->setText(highlighted(getColor(78, 187, 71, 1), 20));
        break;
    case JunkPageModel::Summary::Cleaning:
        // Escaped so the label shows the text literally and reads none of it as markup.
        totalSizeLabel_->setText(summary.text.toHtmlEscaped());
        break;
    case JunkPageModel::Summary::Removed:
        totalSizeLabel_->setText(highlighted(getColor(108, 200, 121, 1), 14));
        break;
    }
}

// A scan's rows replace the rows of the scan before.
void JunkCleanerPage::addRows(const std::vector<JunkPageModel::Row> &rows)
{
    // The old rows are children of the review panel and are deleted here before the new ones are
    // made.
    for (JunkCategoryRow *row : rows_)
        delete row;
    rows_.clear();
    for (int i = 0; i < int(rows.size()); ++i) {
        const JunkPageModel::Row &shown = rows[size_t(i)];
        auto *row = new JunkCategoryRow(model_.deps().clock, detailView_);
        row->setDelegate(this);
        // The tag is the row's index, which the delegate calls pass on to tickCategory and
        // openCategory.
        row->setTag(i);
        row->setGeometry(
            flippedRect(pageHeight, 48, 510 - 73 * i, JunkCategoryRow::rowWidth, JunkCategoryRow::rowHeight));
        row->iconImageView()->setPixmap(platform::Bundle::image(shown.icon));
        row->titleLabel()->setText(shown.title);
        row->subTitleLabel()->setText(shown.subTitle);
        // Only rows with items get the detail button's place and wiring; showReview also hides the
        // button on rows without items.
        if (shown.hasItems)
            row->setDetailButtonFrame();
        row->show();
        rows_.push_back(row);
    }
}

void JunkCleanerPage::showFiles()
{
    const std::shared_ptr<JunkNode> &opened = model_.openedCategory();
    fileListModel_->setCategory(opened);
    // With no category open, the file list is still given the null category, while the title keeps
    // its last text.
    if (opened)
        subDetailTitleLabel_->setText(opened->title);
    selectFileLabel_->setText(model_.filesSelection());
    const QString box = model_.filesBox();
    selectAllButton_->setImageFromFileNormalName(box, box, box, box);
}

void JunkCleanerPage::checkBoxButtonAction(int index)
{
    model_.tickCategory(index);
}

void JunkCleanerPage::detailButtonAction(int index)
{
    model_.openCategory(index);
}

void JunkCleanerPage::clickButtonAction(CheckButtonCell *, const QModelIndex &index)
{
    // A click on a row for which the list holds no item is ignored.
    if (!fileListModel_->item(index.row()))
        return;
    subDetailTableView_->setRowNum(index.row());
    model_.tickItem(index.row());
}

void JunkCleanerPage::alertNotRemoved(const QString &title, const QString &detail)
{
    // Opens a notice sheet over the window that holds the page.
    AlertWindow::openSheet(*model_.deps().modal, AlertWindow::Kind::Notice, title, detail, view_->window());
}
