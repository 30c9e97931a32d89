#include "shredder/ShredderPage.h"

#include "kit/CustomTableView.h"
#include "kit/Geometry.h"
#include "kit/ImageAndTextCell.h"
#include "kit/PlainImageButton.h"
#include "kit/PlainLabel.h"
#include "kit/TextImageButton.h"
#include "kit/ToolPanel.h"
#include "platform/Bundle.h"
#include "platform/DisplayPath.h"
#include "platform/Log.h"
#include "platform/ModalRunner.h"
#include "shared/CommonUtilities.h"
#include "shredder/FileAndFolderPanel.h"
#include "shredder/NtfsRefusedNotice.h"
#include "shredder/ShredReport.h"
#include "shredder/ShredSequence.h"
#include "shredder/ShredderTableModel.h"

#include <QApplication>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace {

constexpr int pageWidth = kToolPageWidth;
constexpr int pageHeight = kToolPageHeight;
constexpr int topBarHeight = 60;
constexpr int bottomBarHeight = 70;

const QColor dark = getColor(51, 51, 51, 1);
const QColor grey = getColor(123, 133, 148, 1);

void setImages(PlainImageButton *button, const QString &base)
{
    button->setImageFromFileNormalName(base, base + "_press", base + "_hover", base + "_disable");
}

// The path with its folders resolved once, so that a run later reaches the same item without
// following any link; the item itself stays as it is (a link is listed as the link). Empty
// when there is nothing at the path.
std::string resolvedPath(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return {};
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    char resolved[PATH_MAX];
    if (!realpath(folder.c_str(), resolved))
        return {};
    const std::string base(resolved);
    return (base == "/" ? base : base + "/") + path.substr(slash + 1);
}

QString extensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf('.');
    return dot <= 0 ? QString() : name.mid(dot + 1);
}

} // namespace

ShredderPage::ShredderPage(ShredderDeps deps) : view_(new QWidget), deps_(std::move(deps))
{
    view_->resize(pageWidth, pageHeight);
    loadDragPage();
    loadListPage();
    buildView();
}

ShredderPage::~ShredderPage()
{
    if (removeFileAndFolder_)
        removeFileAndFolder_->setDelegate(nullptr);
    delete view_;
}

void ShredderPage::loadDragPage()
{
    dragView_ = ToolPanel::make(view_);
    QLabel *title =
        PlainLabel::make(dragView_, QRect(0, 40, pageWidth, 30), 22, dark, Qt::AlignCenter, tr("File Shredder"));
    PlainLabel::style(title, 22, dark, QFont::Bold);
    PlainLabel::make(dragView_, QRect(0, 76, pageWidth, 20), 13, grey, Qt::AlignCenter,
                     tr("Drop files and folders here, or click Add. Shredded items cannot be recovered."));

    auto *art = new QLabel(dragView_);
    art->setGeometry((pageWidth - 200) / 2, 150, 200, 180);
    art->setPixmap(platform::Bundle::image("shredder_drop", art->size()));
    art->setAlignment(Qt::AlignCenter);
    // The drop target lies over the art and draws nothing itself.
    dragFileView_ = new ShredDropView(art);
    dragFileView_->setGeometry(art->rect());
    dragFileView_->setCursor(Qt::PointingHandCursor);

    addFileBut_ = new TextImageButton(dragView_);
    addFileBut_->setGeometry(flippedRect(pageHeight, 310, 164, 120, 32));
}

void ShredderPage::loadListPage()
{
    listView_ = ToolPanel::make(view_);
    backHome_ = new PlainImageButton(listView_);
    backHome_->move(20, (topBarHeight - 24) / 2);
    QLabel *title = PlainLabel::make(listView_, QRect(56, (topBarHeight - 24) / 2, 300, 24), 15, dark);
    PlainLabel::style(title, 15, dark, QFont::Bold);
    title->setText(tr("File Shredder"));
    addFileButton_ = new PlainImageButton(listView_);
    addFileButton_->setToolTip(tr("Add"));
    emptylistButton_ = new PlainImageButton(listView_);
    emptylistButton_->setToolTip(tr("Empty"));

    // Drops on the table reach the target it lies in; clicks stay with the table.
    listDragView_ = new ShredDropView(listView_);
    listDragView_->setGeometry(0, topBarHeight, pageWidth, pageHeight - topBarHeight - bottomBarHeight);
    valueTableView_ = new CustomTableView(listDragView_);
    valueTableView_->setGeometry(listDragView_->rect().adjusted(24, 0, -24, 0));

    eraserFileButton_ = new TextImageButton(listView_);
    eraserFileButton_->setGeometry(pageWidth - 24 - 120, pageHeight - bottomBarHeight + 19, 120, 32);
}

void ShredderPage::buildView()
{
    isCanClick_ = true;
    model_ = new ShredderTableModel(shredItems_, this);
    valueTableView_->setModel(model_);
    checkCell_ = new CheckButtonCell(deps_.clock, valueTableView_);
    checkCell_->setDelegate(this);
    valueTableView_->setItemDelegateForColumn(ShredderTableModel::CheckBox, checkCell_);
    valueTableView_->setItemDelegateForColumn(ShredderTableModel::Name, new ImageAndTextCell(valueTableView_));
    valueTableView_->setSelectionMode(QAbstractItemView::NoSelection);
    valueTableView_->setFocusPolicy(Qt::NoFocus); // no focus frame around a clicked box
    valueTableView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    valueTableView_->setTextElideMode(Qt::ElideMiddle);
    valueTableView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    valueTableView_->verticalHeader()->setDefaultSectionSize(40);
    QHeaderView *header = valueTableView_->horizontalHeader();
    header->setSectionsClickable(false);
    const int widths[ShredderTableModel::ColumnCount] = {56, 180, 0, 90, 70};
    for (int column = 0; column < ShredderTableModel::ColumnCount; ++column) {
        header->setSectionResizeMode(column,
                                     column == ShredderTableModel::Path ? QHeaderView::Stretch : QHeaderView::Fixed);
        if (widths[column])
            header->resizeSection(column, widths[column]);
    }
    connect(valueTableView_, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { valueTableView_->setRowNum(index.row()); });

    selectAllButton_ = new QPushButton(header);
    selectAllButton_->setFlat(true);
    selectAllButton_->setGeometry(24, 5, 16, 16);
    selectAllButton_->setIconSize(QSize(16, 16));
    selectAllButton_->setStyleSheet("QPushButton { border: none; padding: 0; background: transparent; }");
    setHeaderImage("checkbox-checked");
    connect(selectAllButton_, &QPushButton::clicked, this, &ShredderPage::setAllSelectOrNoSelect);

    dragFileView_->setDragDelegate(this);
    listDragView_->setDragDelegate(this);

    eraserFileButton_->setImageFromFileNormalName("new_btn_scan", "new_btn_scan_press", "new_btn_scan_press",
                                                  "new_btn_scan_disable");
    eraserFileButton_->setTextWithName(tr("Shred"));
    eraserFileButton_->setButtonEnabled(true);
    connect(eraserFileButton_, &QAbstractButton::clicked, this, &ShredderPage::eraseButtonAction);

    setImages(emptylistButton_, "btn_empty");
    emptylistButton_->move(pageWidth - 24 - emptylistButton_->width(), (topBarHeight - emptylistButton_->height()) / 2);
    connect(emptylistButton_, &QAbstractButton::clicked, this, &ShredderPage::emptyListButtonAction);
    setImages(addFileButton_, "btn_add");
    addFileButton_->move(emptylistButton_->x() - 12 - addFileButton_->width(), emptylistButton_->y());
    connect(addFileButton_, &QAbstractButton::clicked, this, [this] { selectFileButtonAction(nullptr); });
    setImages(backHome_, "btn_detail_back");
    connect(backHome_, &QAbstractButton::clicked, this, &ShredderPage::backHomeButtonAction);

    addFileBut_->setImageFromFileNormalName("new_btn_scan", "new_btn_scan_press", "new_btn_scan_press",
                                            "new_btn_scan_disable");
    addFileBut_->setTextWithName(tr("Add"));
    addFileBut_->setButtonEnabled(true);
    connect(addFileBut_, &QAbstractButton::clicked, this, [this] { selectFileButtonAction(nullptr); });

    showDragPage();
}

void ShredderPage::showDragPage()
{
    listView_->hide();
    dragView_->show();
}

void ShredderPage::showListPage()
{
    dragView_->hide();
    listView_->show();
}

void ShredderPage::selectFileButtonAction(QObject *)
{
    QWidget *window = QApplication::activeWindow() ? QApplication::activeWindow() : view_->window();
    auto *panel = new FileAndFolderPanel(window);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setLabelText(QFileDialog::Accept, tr("Add"));
    panel->setDirectory("/");
    panel->setWindowModality(Qt::WindowModal);
    connect(panel, &QDialog::finished, this, [this, panel](int result) {
        if (result == QDialog::Accepted) {
            std::vector<std::string> paths;
            for (const QString &chosen : panel->selectedFiles())
                paths.push_back(QFile::encodeName(chosen).toStdString());
            if (!takePaths(paths))
                return;
        }
        refreshAfterAdd();
    });
    deps_.modal->open(panel);
}

void ShredderPage::viewDragAction(const std::vector<std::string> &paths)
{
    if (takePaths(paths))
        refreshAfterAdd();
}

bool ShredderPage::takePaths(const std::vector<std::string> &paths)
{
    if (paths.empty())
        return true;
    // The first item speaks for the whole choice.
    if (VolumeFormat::isNTFS(paths.front(), *deps_.mounts, deps_.deviceProbe)) {
        NtfsRefusedNotice notice(deps_.workspace, view_->window());
        notice.runModal();
        return false;
    }
    for (const std::string &chosen : paths) {
        if (chosen.find_first_not_of('/') == std::string::npos)
            return false; // the root folder ends the taking-in
        const std::string path = resolvedPath(chosen);
        if (path.empty()) {
            platform::log("not added, nothing there: " + platform::displayPath(chosen));
            continue;
        }
        const bool listed = std::any_of(shredItems_.begin(), shredItems_.end(),
                                        [&path](const ShredItem &row) { return row.url == path; });
        if (listed)
            continue;
        struct stat st {};
        addItem(path, stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
    }
    return true;
}

void ShredderPage::addItem(const std::string &path, bool isDir)
{
    static QFileIconProvider icons;
    ShredItem row;
    // Who it and its folder are now: a run later erases only these, nothing put in their place.
    row.place = ItemPlace::record(path);
    if (!row.place) {
        platform::log("not added, cannot be reached without a link: " + platform::displayPath(path));
        return;
    }
    row.url = path;
    row.name = platform::displayPath(path.substr(path.find_last_of('/') + 1));
    row.isDir = isDir;
    row.isSelect = true;
    if (isDir) {
        row.type = "Folder";
        row.icon = icons.icon(QAbstractFileIconProvider::Folder);
    } else {
        struct stat st {};
        row.size = lstat(path.c_str(), &st) == 0 ? st.st_size : 0;
        row.type = extensionOf(row.name);
        row.icon = icons.icon(QFileInfo(platform::displayPath(path)));
    }
    shredItems_.push_back(std::move(row));
}

void ShredderPage::refreshAfterAdd()
{
    if (shredItems_.empty())
        return;
    model_->reload();
    showListPage();
    changeHeaderState();
}

void ShredderPage::setHeaderImage(const QString &name)
{
    selectAllImage_ = name;
    selectAllButton_->setIcon(platform::Bundle::image(name));
}

void ShredderPage::changeHeaderState()
{
    const auto checked =
        std::count_if(shredItems_.begin(), shredItems_.end(), [](const ShredItem &row) { return row.isSelect; });
    aSelectAllState_ = checked == 0 ? 0 : checked == qsizetype(shredItems_.size()) ? 2 : 1;
    eraserFileButton_->setButtonEnabled(aSelectAllState_ != 0);
    setHeaderImage(aSelectAllState_ == 2   ? "checkbox-checked"
                   : aSelectAllState_ == 1 ? "checkbox-halfchecked"
                                           : "checkbox-unsel");
    model_->reload();
}

void ShredderPage::clickButtonAction(CheckButtonCell *, const QModelIndex &index)
{
    selectListButton(index.row());
}

void ShredderPage::selectListButton(int row)
{
    if (row < 0 || row >= int(shredItems_.size()))
        return;
    shredItems_[size_t(row)].isSelect = !shredItems_[size_t(row)].isSelect;
    changeHeaderState();
}

void ShredderPage::setAllSelectOrNoSelect()
{
    if (shredItems_.empty())
        return;
    const bool select = aSelectAllState_ != 2;
    for (ShredItem &row : shredItems_)
        row.isSelect = select;
    changeHeaderState();
}

void ShredderPage::clearList()
{
    shredItems_.clear();
    model_->reload();
    changeHeaderState();
    showDragPage();
}

void ShredderPage::emptyListButtonAction()
{
    clearList();
}

void ShredderPage::backHomeButtonAction()
{
    clearList();
}

void ShredderPage::eraseButtonAction()
{
    if (!isCanClick_ || aSelectAllState_ == 0)
        return;
    isCanClick_ = false;
    isCancel_ = false;
    // The run is made now, so that the confirmation names what it will shred.
    pendingRun_ = ShredSequence::build(shredItems_);
    auto *window = new ShredProgressWindow(view_->window());
    window->setDelegate(this);
    window->setEraserType(SecureEraser::getEraserTimes());
    window->setSummary(ShredReport::summary(shredItems_, pendingRun_));
    shredProgessWC_ = window;
    window->runModal();
    // The run has ended by now: the window closes only from its confirmation or end views.
    isCanClick_ = true;
    pendingRun_.clear();
    window->deleteLater();
}

void ShredderPage::doDeleteButtonClick()
{
    isFailedEraser_ = false;
    removeFileAndFolder_ = std::make_unique<SecureEraser>(deps_);
    removeFileAndFolder_->setDelegate(this);
    removeFileAndFolder_->eraseItems(std::move(pendingRun_));
}

void ShredderPage::cancelShred()
{
    isCancel_ = true;
    if (removeFileAndFolder_)
        removeFileAndFolder_->cancel();
}

void ShredderPage::removeProgress(float percent, const std::string &path)
{
    QMetaObject::invokeMethod(
        this,
        [this, percent, shown = platform::displayPath(path)] {
            if (shredProgessWC_)
                shredProgessWC_->changeProgressValue(int(percent), shown);
        },
        Qt::QueuedConnection);
}

void ShredderPage::haveFailEraser()
{
    isFailedEraser_ = true;
}

void ShredderPage::removeObjEnd(const std::vector<ShredItem> &results)
{
    if (shredProgessWC_) {
        shredProgessWC_->setEndNote(ShredReport::endNote(shredItems_, results));
        // What the run did decides: a Stop that came too late to keep anything is no cancel.
        const bool allDone = std::all_of(shredItems_.begin(), shredItems_.end(), [&results](const ShredItem &row) {
            return !row.isSelect || ShredReport::isDone(row, results);
        });
        if (allDone && !isFailedEraser_) {
            shredProgessWC_->showSeccView();
        } else if (isCancel_) {
            shredProgessWC_->failedItemLabel()->setText(tr("The operation was canceled by the user."));
            shredProgessWC_->showFailView();
        } else {
            shredProgessWC_->showFailView();
        }
    }
    // The rows done leave the list; whatever is still on the disk stays, ticked, as do the
    // unchecked rows.
    std::erase_if(shredItems_,
                  [&results](const ShredItem &row) { return row.isSelect && ShredReport::isDone(row, results); });
    changeHeaderState();
    // The drop page waits for the next add, unless rows are left to be seen.
    if (aSelectAllState_ == 0)
        showDragPage();
    else
        showListPage();
}
