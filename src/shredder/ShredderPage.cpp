/*
 * Builds the File Shredder's widgets and ties them to its model. The constructor lays out the drop
 * face and the list face, and buildView then wires the buttons, drop targets and table to the
 * model's actions. The model decides everything; its changed, progressChanged and runEnded signals
 * come back to showModel, showProgress and showEnd, which only read it. Paths from the open panel
 * and from a drop both go through take, which shows the NTFS notice when the model refuses them. A
 * Shred is prepared here, then started and stopped from its modal window, and the model is told
 * when that window closes.
 */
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
#include "platform/ModalRunner.h"
#include "shared/LabelStyle.h"
#include "shredder/FileAndFolderPanel.h"
#include "shredder/NtfsRefusedNotice.h"
#include "shredder/ShredderTableModel.h"

#include <QApplication>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int pageWidth = kToolPageWidth;
constexpr int pageHeight = kToolPageHeight;
// The table's area is the page less both bars, so a page of height H leaves H − 130 for it below
// the top bar.
constexpr int topBarHeight = 60;
constexpr int bottomBarHeight = 70;

const QColor dark = getColor(51, 51, 51, 1);
const QColor grey = getColor(123, 133, 148, 1);

// All four images of a button are named after one base: "btn_add" gives "btn_add_press",
// "btn_add_hover" and "btn_add_disable".
void setImages(PlainImageButton *button, const QString &base)
{
    button->setImageFromFileNormalName(base, base + "_press", base + "_hover", base + "_disable");
}

QIcon iconFor(const std::string &path, bool isDir)
{
    // One provider serves every row. A folder gets the generic folder icon without the path being
    // read; a file gets the icon its display path calls for.
    static QFileIconProvider icons;
    return isDir ? icons.icon(QAbstractFileIconProvider::Folder) : icons.icon(QFileInfo(platform::displayPath(path)));
}

} // namespace

// model_ is declared before view_, so it is built first. The two loaders must run before
// buildView, which wires the widgets they create.
ShredderPage::ShredderPage(ShredderDeps deps) : model_(std::move(deps), iconFor), view_(new QWidget)
{
    view_->resize(pageWidth, pageHeight);
    loadDragPage();
    loadListPage();
    buildView();
}

ShredderPage::~ShredderPage()
{
    // view_ is a QPointer, so if the page widget was destroyed elsewhere it reads null here and
    // the delete does nothing.
    delete view_;
}

void ShredderPage::loadDragPage()
{
    dragView_ = ToolPanel::make(view_);
    dragView_->setObjectName("dropFace");
    QLabel *title =
        PlainLabel::make(dragView_, QRect(0, 40, pageWidth, 30), 22, dark, Qt::AlignCenter, tr("File Shredder"));
    PlainLabel::style(title, 22, dark, QFont::Bold);
    PlainLabel::make(dragView_, QRect(0, 76, pageWidth, 20), 13, grey, Qt::AlignCenter,
                     tr("Drop files and folders here, or click Add. Shredded items cannot be recovered."));

    auto *art = new QLabel(dragView_);
    // Centred across the page: a 200-wide art leaves (pageWidth − 200) / 2 on each side.
    art->setGeometry((pageWidth - 200) / 2, 150, 200, 180);
    art->setPixmap(platform::Bundle::image("shredder_drop", art->size()));
    art->setAlignment(Qt::AlignCenter);
    // The drop target lies over the art and draws nothing itself.
    dragFileView_ = new ShredDropView(art);
    dragFileView_->setGeometry(art->rect());
    dragFileView_->setCursor(Qt::PointingHandCursor);
    dragFileView_->setObjectName("dropTarget");

    addFileBut_ = new TextImageButton(dragView_);
    addFileBut_->setObjectName("addButton");
    addFileBut_->setGeometry(flippedRect(pageHeight, 310, 164, 120, 32));
}

void ShredderPage::loadListPage()
{
    listView_ = ToolPanel::make(view_);
    listView_->setObjectName("listFace");
    backHome_ = new PlainImageButton(listView_);
    backHome_->setObjectName("backButton");
    // Centres a 24-high control in the 60-high top bar: (60 − 24) / 2 = 12 from its top.
    backHome_->move(20, (topBarHeight - 24) / 2);
    QLabel *title = PlainLabel::make(listView_, QRect(56, (topBarHeight - 24) / 2, 300, 24), 15, dark);
    PlainLabel::style(title, 15, dark, QFont::Bold);
    title->setText(tr("File Shredder"));
    addFileButton_ = new PlainImageButton(listView_);
    addFileButton_->setObjectName("listAddButton");
    addFileButton_->setToolTip(tr("Add"));
    emptylistButton_ = new PlainImageButton(listView_);
    emptylistButton_->setObjectName("emptyButton");
    emptylistButton_->setToolTip(tr("Empty"));

    // Drops on the table reach the target it lies in; clicks stay with the table.
    listDragView_ = new ShredDropView(listView_);
    listDragView_->setObjectName("listDropTarget");
    // The drop target covers the whole band between the two bars, so a drop anywhere over the
    // table reaches it.
    listDragView_->setGeometry(0, topBarHeight, pageWidth, pageHeight - topBarHeight - bottomBarHeight);
    valueTableView_ = new CustomTableView(listDragView_);
    valueTableView_->setObjectName("rows");
    // Inset 24 on each side, the margin the Shred and Empty buttons also keep from the page's
    // right edge.
    valueTableView_->setGeometry(listDragView_->rect().adjusted(24, 0, -24, 0));

    shredButton_ = new TextImageButton(listView_);
    shredButton_->setObjectName("shredButton");
    shredButton_->setGeometry(pageWidth - 24 - 120, pageHeight - bottomBarHeight + 19, 120, 32);
}

void ShredderPage::buildView()
{
    // The table model shows the model's rows. showModel resets it after every change, since it has
    // no signals of its own.
    tableModel_ = new ShredderTableModel(model_.rows(), this);
    valueTableView_->setModel(tableModel_);
    // The check cell is given the model's clock, and its clicks come back to this page through
    // clickButtonAction.
    checkCell_ = new CheckButtonCell(model_.deps().clock, valueTableView_);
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
    // Widths in column order. A zero leaves that column unsized; the Path column stretches to take
    // whatever the fixed ones leave.
    const int widths[ShredderTableModel::ColumnCount] = {56, 180, 0, 90, 70};
    for (int column = 0; column < ShredderTableModel::ColumnCount; ++column) {
        header->setSectionResizeMode(column,
                                     column == ShredderTableModel::Path ? QHeaderView::Stretch : QHeaderView::Fixed);
        if (widths[column])
            header->resizeSection(column, widths[column]);
    }
    connect(valueTableView_, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { valueTableView_->setRowNum(index.row()); });

    // The tick-all box is a button laid on the header itself. Its icon follows the model's ticks
    // in showModel.
    selectAllButton_ = new QPushButton(header);
    selectAllButton_->setObjectName("tickAllButton");
    selectAllButton_->setFlat(true);
    selectAllButton_->setGeometry(24, 5, 16, 16);
    selectAllButton_->setIconSize(QSize(16, 16));
    selectAllButton_->setStyleSheet("QPushButton { border: none; padding: 0; background: transparent; }");
    connect(selectAllButton_, &QPushButton::clicked, &model_, &ShredderPageModel::tickAll);

    dragFileView_->setDragDelegate(this);
    listDragView_->setDragDelegate(this);

    // The pressed image also serves for hover.
    shredButton_->setImageFromFileNormalName("new_btn_scan", "new_btn_scan_press", "new_btn_scan_press",
                                             "new_btn_scan_disable");
    shredButton_->setTextWithName(tr("Shred"));
    // Enabled for now; showModel sets it from the ticks right after wiring.
    shredButton_->setButtonEnabled(true);
    connect(shredButton_, &QAbstractButton::clicked, this, &ShredderPage::eraseButtonAction);

    setImages(emptylistButton_, "btn_empty");
    emptylistButton_->move(pageWidth - 24 - emptylistButton_->width(), (topBarHeight - emptylistButton_->height()) / 2);
    // Empty and Back both clear the model, which ignores the request while a Shred is under way.
    connect(emptylistButton_, &QAbstractButton::clicked, &model_, &ShredderPageModel::clear);
    setImages(addFileButton_, "btn_add");
    addFileButton_->move(emptylistButton_->x() - 12 - addFileButton_->width(), emptylistButton_->y());
    // No sender is passed; the open panel does not depend on which control asked.
    connect(addFileButton_, &QAbstractButton::clicked, this, [this] { selectFileButtonAction(nullptr); });
    setImages(backHome_, "btn_detail_back");
    connect(backHome_, &QAbstractButton::clicked, &model_, &ShredderPageModel::clear);

    addFileBut_->setImageFromFileNormalName("new_btn_scan", "new_btn_scan_press", "new_btn_scan_press",
                                            "new_btn_scan_disable");
    addFileBut_->setTextWithName(tr("Add"));
    addFileBut_->setButtonEnabled(true);
    connect(addFileBut_, &QAbstractButton::clicked, this, [this] { selectFileButtonAction(nullptr); });

    // From here on, every change in the model reaches the widgets through these three slots.
    connect(&model_, &ShredderPageModel::changed, this, &ShredderPage::showModel);
    connect(&model_, &ShredderPageModel::progressChanged, this, &ShredderPage::showProgress);
    connect(&model_, &ShredderPageModel::runEnded, this, &ShredderPage::showEnd);
    // Called once by hand so the first face matches the model before any signal is sent.
    showModel();
}

void ShredderPage::showModel()
{
    tableModel_->reload();
    selectAllButton_->setIcon(platform::Bundle::image(model_.ticksImage()));
    // Shred is enabled only when at least one row is ticked.
    shredButton_->setButtonEnabled(model_.ticks() != ShredderPageModel::Ticks::None);
    const bool list = model_.face() == ShredderPageModel::Face::List;
    dragView_->setVisible(!list);
    listView_->setVisible(list);
}

void ShredderPage::selectFileButtonAction(QObject *)
{
    // The panel opens over the active window if there is one, otherwise over the page's own
    // window.
    QWidget *window = QApplication::activeWindow() ? QApplication::activeWindow() : view_->window();
    auto *panel = new FileAndFolderPanel(window);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setLabelText(QFileDialog::Accept, tr("Add"));
    panel->setDirectory("/");
    panel->setWindowModality(Qt::WindowModal);
    // A cancelled panel still reaches take, with no paths. The model then adds nothing and keeps
    // its list.
    connect(panel, &QDialog::finished, this, [this, panel](int result) {
        std::vector<std::string> paths;
        if (result == QDialog::Accepted) {
            for (const QString &chosen : panel->selectedFiles())
                paths.push_back(QFile::encodeName(chosen).toStdString());
        }
        take(paths);
    });
    model_.deps().modal->open(panel);
}

void ShredderPage::viewDragAction(const std::vector<std::string> &paths)
{
    take(paths);
}

void ShredderPage::take(const std::vector<std::string> &paths)
{
    // Only an NTFS refusal is shown. AtRoot and Listed leave the page to update from the changed
    // signal.
    if (model_.add(paths) == ShredderPageModel::Taken::OnNtfs) {
        NtfsRefusedNotice notice(model_.deps().workspace, view_->window());
        notice.runModal();
    }
}

void ShredderPage::clickButtonAction(CheckButtonCell *, const QModelIndex &index)
{
    model_.toggle(index.row());
}

void ShredderPage::eraseButtonAction()
{
    // Refused when nothing is ticked or a Shred is already under way. In that case no window
    // opens.
    if (!model_.prepareShred())
        return;
    auto *window = new ShredProgressWindow(view_->window());
    window->setDelegate(this);
    // The confirmation view names the passes and the items the prepared run holds.
    window->setEraserType(model_.passes());
    window->setSummary(model_.summary());
    // Kept as a QPointer so that showProgress and showEnd skip their work once the window is gone.
    progressWindow_ = window;
    window->runModal();
    // The run has ended by now: the window closes only from its confirmation or end views.
    model_.shredWindowClosed();
    window->deleteLater();
}

void ShredderPage::doDeleteButtonClick()
{
    // A second confirm does nothing: the model starts a run only while no eraser exists.
    model_.startShred();
}

void ShredderPage::cancelShred()
{
    // After the run's end, the model ignores this, so the end view keeps what the run actually
    // did.
    model_.stopShred();
}

void ShredderPage::showProgress()
{
    // Progress is shown only while the run's window exists.
    if (progressWindow_)
        progressWindow_->changeProgressValue(model_.progressPercent(), model_.progressPath());
}

void ShredderPage::showEnd()
{
    if (!progressWindow_)
        return;
    progressWindow_->setEndNote(model_.endNote());
    // Shredded means every ticked row is done and no item failed. Otherwise the failure view's
    // title tells a Stop apart from items left on the disk.
    if (model_.runEnd() == ShredderPageModel::RunEnd::Shredded) {
        progressWindow_->showSeccView();
    } else {
        progressWindow_->failedItemLabel()->setText(model_.failureTitle());
        progressWindow_->showFailView();
    }
}
