/*
 * Drives the duplicate cleaner's three panels (folder choice, scan progress and the review
 * outline) and the scan and deletion work behind them. A scan runs a fresh search session on a
 * worker thread while timers poll its current file and progress. Its result is split into per-type
 * trees that the outline model shows one segment at a time. Ticks live in selection_, which the
 * check cells, the header box and the title summary all read. Deletion hands a copy of the ticked
 * list to a worker. Generation checks make late callbacks from a replaced or stopped run do
 * nothing.
 */
#include "duplicates/DuplicateCleanerWork.h"

#include "duplicates/ProgressAnimation.h"
#include "duplicates/DuplicateSearchSession.h"
#include "duplicates/DuplicateOutlineModel.h"

#include "kit/AlertWindow.h"
#include "shared/CommonUtilities.h"
#include "kit/Geometry.h"
#include "kit/OpenPanel.h"
#include "kit/PlainLabel.h"
#include "kit/BarProgressView.h"
#include "shared/AdminSession.h"
#include "kit/TextImageButton.h"
#include "kit/ToolPanel.h"
#include "kit/ToolPage.h"
#include "kit/PlainImageButton.h"
#include "platform/DisplayPath.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/FontName.h"
#include "platform/Run.h"
#include "platform/Services.h"
#include "platform/Workspace.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include <cerrno>
#include <sys/stat.h>

namespace {

constexpr int kWidth = kToolPageWidth;
constexpr int kHeight = kToolPageHeight;

// Renders the icon at 120 by 120 and passes it through the shared big-image helper, for the
// current-file preview on the progress panel.
QPixmap icon120(const QIcon &icon)
{
    QPixmap image = icon.pixmap(120, 120);
    return CommonUtilities::get120X120BigImage(image, false);
}

const QColor kTextColor = getColor(51, 51, 51, 1);
const QColor kGreyText = getColor(140, 146, 156, 1);

} // namespace

// Parented to the tool area, so Qt deletes this object with it. The factory gives every scan its
// own session object. The remover sends each removal through the admin session with the search
// root, the path and the identity the search recorded.
DuplicateCleanerWork::DuplicateCleanerWork(QWidget *toolArea)
    : QObject(toolArea),
      searchFactory_([] { return std::make_shared<DuplicateSearchSession>(); }),
      remover_([](const platform::RemovalRoot &root, const std::string &path,
                  const std::optional<platform::ItemIdentity> &expected) {
          return AdminSession::shareQvAuthorization().removePath(root, path, expected);
      })
{
    buildStartPage(toolArea);
    buildProgressPage(toolArea);
    buildDetailPage(toolArea);
    // The start panel is the only one left visible at first.
    progressageView_->hide();
    detailView_->hide();

    // The user's home folder until one is chosen.
    searchPath_ = QFile::encodeName(QDir::homePath()).toStdString();
    // titleLabel_ is created by buildDetailPage, so this line has to stay after the three build
    // calls.
    titleLabel_->setText(platform::displayPath(searchPath_));
}

DuplicateCleanerWork::~DuplicateCleanerWork()
{
    // The workers hold what they use and never reach a page that is gone; they end on
    // their own, nobody waits for them here.
    searches_.stop();
    deletions_.stop();
}

// The animation takes its step size a thousand times smaller than animationPoll: a poll of 50
// becomes 0.05.
void DuplicateCleanerWork::setTiming(const Timing &timing)
{
    timing_ = timing;
    animation_->setTimeSize(timing.animationPoll / 1000.0);
}

QWidget *DuplicateCleanerWork::mainWindow() const
{
    // The top-level window of the start panel; used as the parent for the folder chooser, the
    // alert sheets and the delete confirmation.
    return view_->window();
}

// ---------------------------------------------------------------- pages

void DuplicateCleanerWork::buildStartPage(QWidget *toolArea)
{
    // view_ is also the widget mainWindow climbs from, so it must exist before any dialog opens.
    view_ = ToolPanel::make(toolArea);
    firstView_ = new QWidget(view_);
    firstView_->setGeometry(0, 0, kWidth, kHeight);

    auto *title = PlainLabel::make(firstView_, 26, kTextColor, Qt::AlignCenter, "Duplicate Cleaner");
    title->setGeometry(0, 70, kWidth, 40);
    auto *hint = PlainLabel::make(firstView_, 14, kGreyText, Qt::AlignCenter,
                                  "Find the copies of your files in a folder and remove the ones you do not need.");
    hint->setGeometry(0, 112, kWidth, 24);

    // The drop area reports a dropped path back through its delegate, which is viewDragAction
    // here.
    dragView_ = new DragOneFileView(firstView_);
    dragView_->setGeometry(170, 160, 400, 220);
    dragView_->setDelegate(this);
    dragView_->setObjectName("dragView");
    dragView_->setStyleSheet("#dragView { border: 2px dashed #C9D3DF; border-radius: 12px; background: #F7F9FC; }");
    dragView_->setAttribute(Qt::WA_StyledBackground);
    auto *dropImage = new QLabel(dragView_);
    dropImage->setPixmap(platform::Bundle::image("duplicates", QSize(72, 72)));
    dropImage->setAlignment(Qt::AlignCenter);
    dropImage->setGeometry(0, 40, 400, 90);
    // The picture and text pass mouse events through, so drops and clicks land on the drop area
    // itself.
    dropImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *dropText = PlainLabel::make(dragView_, 15, kGreyText, Qt::AlignCenter, "Drag a folder here");
    dropText->setGeometry(0, 140, 400, 30);
    dropText->setAttribute(Qt::WA_TransparentForMouseEvents);

    addFileBut_ = new TextImageButton(firstView_);
    addFileBut_->setGeometry(flippedRect(kHeight, 310, 164, 120, 32));
    addFileBut_->setImageFromFileNormalName("new_btn_scan", "new_btn_scan_press", "new_btn_scan_press",
                                            "new_btn_scan_disable");
    addFileBut_->setTextWithName("Add");
    addFileBut_->setButtonEnabled(true);
    // Opens the folder chooser, and a chosen folder starts a scan straight away.
    connect(addFileBut_, &QAbstractButton::clicked, this, &DuplicateCleanerWork::clickScanBtn);
}

void DuplicateCleanerWork::buildProgressPage(QWidget *toolArea)
{
    progressageView_ = ToolPanel::make(toolArea);

    auto *title =
        PlainLabel::make(progressageView_, 20, kTextColor, Qt::AlignCenter, "Searching for duplicate files...");
    title->setGeometry(0, 50, kWidth, 32);
    rightImageView_ = new QLabel(progressageView_);
    rightImageView_->setPixmap(platform::Bundle::image("checkbox-checked", QSize(24, 24)));
    rightImageView_->setGeometry(200, 54, 24, 24);
    rightImageView_->hide();

    loadPathView_ = new QWidget(progressageView_);
    loadPathView_->setGeometry(70, 110, 600, 190);
    imageView_ = new QLabel(loadPathView_);
    imageView_->setGeometry(240, 0, 120, 120);
    imageView_->setAlignment(Qt::AlignCenter);
    nameTextStr_ = PlainLabel::make(loadPathView_, 13, kGreyText, Qt::AlignCenter, " ");
    nameTextStr_->setGeometry(0, 140, 600, 24);

    // Each animation tick also polls the scan progress, so the bar can move between ticks of the
    // path timer.
    animation_ = new ProgressAnimation(progressageView_);
    animation_->move((kWidth - animation_->width()) / 2, 330);
    animation_->setTarget([this] { getPrograss(); });
    animation_->hide();

    progressView_ = new BarProgressView(progressageView_);
    progressView_->setGeometry(flippedRect(kHeight, 153, 177, 400, 4));
    progressView_->changeProgressValue(0);

    stopScanBtn_ = new TextImageButton(progressageView_);
    stopScanBtn_->setGeometry(flippedRect(kHeight, 310, 90, 120, 32));
    stopScanBtn_->setImageFromFileNormalName("new_btn_scan", "new_btn_scan_press", "new_btn_scan_press", "new_btn_scan_disable");
    stopScanBtn_->setTextWithName("Stop");
    stopScanBtn_->setButtonEnabled(true);
    connect(stopScanBtn_, &QAbstractButton::clicked, this, &DuplicateCleanerWork::stopScanBtnClicked);
}

void DuplicateCleanerWork::buildDetailPage(QWidget *toolArea)
{
    detailView_ = ToolPanel::make(toolArea);

    backToHome_ = new PlainImageButton(detailView_);
    backToHome_->setImageFromFileNormalName("btn_detail_back", "btn_detail_back_press", "btn_detail_back_hover",
                                            "btn_detail_back_disable");
    backToHome_->move(20, 18);
    connect(backToHome_, &QAbstractButton::clicked, this, &DuplicateCleanerWork::backButtonAction);

    titleLabel_ = new QLabel(detailView_);
    titleLabel_->setGeometry(260, 16, 460, 30);
    titleLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    titleLabel_->setTextFormat(Qt::PlainText);

    deleteStatusView_ = new QWidget(detailView_);
    deleteStatusView_->setGeometry(260, 12, 460, 38);
    deleteImageView_ = new QLabel(deleteStatusView_);
    deleteImageView_->setGeometry(0, 3, 32, 32);
    deleteImageView_->setScaledContents(true);
    deletePathLabel_ = PlainLabel::make(deleteStatusView_, 13, kGreyText, Qt::AlignLeft | Qt::AlignVCenter, "");
    deletePathLabel_->setGeometry(40, 0, 420, 38);
    deleteStatusView_->hide();

    // The segment ids run from 0 to kSegments minus 1 and are used as indexes into the per-type
    // trees. The loop reads the label array up to DuplicateTypeTrees::kSegments, so that count
    // must not exceed the seven labels.
    segments_ = new QButtonGroup(this);
    segments_->setExclusive(true);
    static const char *const kSegments[] = {"All", "Documents", "Videos", "Music", "Archives", "Pictures", "Others"};
    for (int i = 0; i < DuplicateTypeTrees::kSegments; ++i) {
        auto *button = new QPushButton(kSegments[i], detailView_);
        button->setCheckable(true);
        // Buttons are 100 pixels wide from x 20, so the seventh sits from 620 to 720, matching the
        // outline's 700-pixel width.
        button->setGeometry(20 + i * 100, 62, 100, 28);
        button->setStyleSheet("QPushButton { border: 1px solid #D5DCE6; background: white; color: #333; }"
                              "QPushButton:checked { background: #4EBB47; color: white; border-color: #4EBB47; }");
        segments_->addButton(button, i);
    }
    segments_->button(0)->setChecked(true);
    connect(segments_, &QButtonGroup::idClicked, this, &DuplicateCleanerWork::segmentSelect);

    outline_ = new NewOutlineView(detailView_);
    outline_->setGeometry(20, 102, 700, 420);
    outline_->setADelegate(this);
    // The outline's item model, which shows whichever tree showTree hands it. It is not the page
    // model used by DuplicateCleanerPage.
    model_ = new DuplicateOutlineModel(this);
    outline_->setModel(model_);
    outline_->setTreePosition(DuplicateOutlineModel::NameColumn);
    outline_->setUniformRowHeights(true);
    outline_->setIconSize(QSize(30, 30));
    outline_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    outline_->setTextElideMode(Qt::ElideMiddle);
    // Draws the tick column; clicks in it come back through clickButtonAction.
    buttonCell_ = new CheckButtonCell(outline_);
    buttonCell_->setDelegate(this);
    outline_->setItemDelegateForColumn(DuplicateOutlineModel::Checkbox, buttonCell_);
    QHeaderView *header = outline_->header();
    header->setStretchLastSection(false);
    // Only the name column stretches. The fixed columns take 56 + 72 + 88 + 170 = 386 pixels,
    // leaving the name roughly 314 of the outline's 700.
    header->setSectionResizeMode(DuplicateOutlineModel::NameColumn, QHeaderView::Stretch);
    header->resizeSection(DuplicateOutlineModel::Checkbox, 56);
    header->resizeSection(DuplicateOutlineModel::AllSelectNum, 72);
    header->resizeSection(DuplicateOutlineModel::FileSize, 88);
    header->resizeSection(DuplicateOutlineModel::ModifyDate, 170);
    header->setSectionsClickable(true);
    // Header clicks sort the shown tree; see outlineDidClickTableColumn.
    connect(header, &QHeaderView::sectionClicked, this, &DuplicateCleanerWork::outlineDidClickTableColumn);
    connect(outline_, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { outline_->setRowNum(outline_->rowForIndex(index)); });

    // The header check box.
    headerButton_ = new QToolButton(header);
    headerButton_->setGeometry(24, 5, 16, 16);
    headerButton_->setCheckable(true);
    headerButton_->setAutoRaise(true);
    headerButton_->setStyleSheet("QToolButton { border: none; background: transparent; }");
    headerButton_->setIconSize(QSize(16, 16));
    headerButton_->setIcon(platform::Bundle::image("checkbox-unsel"));
    connect(headerButton_, &QToolButton::clicked, this, &DuplicateCleanerWork::setAllSelectOrNoSelect);

    btnBgView_ = new QWidget(detailView_);
    btnBgView_->setGeometry(0, 530, kWidth, 70);
    removeButton_ = new TextImageButton(btnBgView_);
    removeButton_->setGeometry(600, 18, 120, 32);
    removeButton_->setImageFromFileNormalName("new_btn_scan", "new_btn_scan_press", "new_btn_scan_press",
                                              "new_btn_scan_disable");
    removeButton_->setTextWithName("Delete");
    // Stays disabled until something is ticked; setRemoveButtonState keeps it in step.
    removeButton_->setButtonEnabled(false);
    connect(removeButton_, &QAbstractButton::clicked, this, &DuplicateCleanerWork::removeBtnClicked);
}

// ---------------------------------------------------------------- choosing and scanning

void DuplicateCleanerWork::clickScanBtn()
{
    // The chooser opens at the current search folder. Only a chosen path reaches updatePathString.
    const OpenPanel panel{"Choose a path to search", "Choose", OpenPanel::Choose::Folder,
                          platform::displayPath(searchPath_)};
    panel.open(mainWindow(), this, [this](const std::string &path) { updatePathString(path); });
}

// Dropped items that are not folders are ignored without any message.
void DuplicateCleanerWork::viewDragAction(const std::string &path)
{
    if (!QFileInfo(platform::displayPath(path)).isDir())
        return;
    updatePathString(path);
}

// Starts a new scan of path. For example, a 30-character path shows its first 25 characters plus
// "...", while the tooltip keeps the whole path. The scan is started before the delegate switches
// to the progress view.
void DuplicateCleanerWork::updatePathString(const std::string &path)
{
    isStopScan_ = false;
    progressView_->changeProgressValue(0);
    const QString text = platform::displayPath(path);
    titleLabel_->setText(text.size() > 25 ? text.left(25) + "..." : text);
    titleLabel_->setToolTip(text);
    searchPath_ = path;
    searchBtnClicked();
    if (delegate_)
        delegate_->changeToProgressView();
}

// Resets the progress and review panels, then starts one scan. The incremented generation_ is
// captured by the worker's completion callback, so a result from any earlier scan is dropped in
// searchFinished. searchRoot_ is opened here, and later deletions check paths below this same
// root. The QPointer lets the posted callback do nothing if this object is gone by then.
void DuplicateCleanerWork::searchBtnClicked()
{
    rightImageView_->hide();
    bSearchFinished_ = false;
    loadPathView_->show();
    outline_->hide();
    btnBgView_->hide();
    stopScanBtn_->setButtonEnabled(true);
    animation_->show();
    removeButton_->setButtonEnabled(false);
    // The last scan left the animated bar full; this one starts from nothing, as the real bar.
    animation_->baseNumberSetPrograss(0);
    animation_->startUpdatePrograss();

    headerButton_->setChecked(false);
    headerButton_->setIcon(platform::Bundle::image("checkbox-unsel"));
    // The outline and the old trees are cleared before the selection, so no tick refers to a node
    // that is still shown.
    resetOulineView();
    selection_.clear();
    progressView_->changeProgressValue(0);
    progressFloor_ = 0;

    const uint64_t generation = ++generation_;
    searchRoot_ = platform::RemovalRoot::open(searchPath_);
    duplicateOpt_ = searchFactory_();
    auto search = duplicateOpt_;
    const std::shared_ptr<platform::Run> run = searches_.start();
    // Stopping the run, from stopScanBtnClicked or the destructor, asks this session to stop
    // searching.
    run->setOnStop([search] { search->stopSearch(); });
    QPointer<DuplicateCleanerWork> self(this);
    platform::Run::thread(run, [search, path = searchPath_, self, generation](platform::Run &) {
        search->beginSearchAtPath(path, 0);
        platform::Dispatch::mainAsync([self, generation] {
            if (self)
                self->searchFinished(generation);
        });
    });
    // Each tick polls progress and shows the file being looked at; the timer is stopped when the
    // review panel appears or when the scan is stopped.
    newTimer_ = platform::services().clock->every(timing_.pathPoll, this, [this] { getPathForSreachDuplicate(); });
}

// Polls progress first, then shows the session's current file with its 120-pixel icon. Before the
// first scan there is no session and only the progress poll runs.
void DuplicateCleanerWork::getPathForSreachDuplicate()
{
    getPrograss();
    if (!duplicateOpt_)
        return;
    const std::string current = duplicateOpt_->getCurrentSearchFile();
    nameTextStr_->setText(platform::displayPath(current));
    imageView_->setPixmap(icon120(model_->fileIcon(current)));
    loadPathView_->update();
}

// Moves the bars only forward and only from 6 percent. With a floor of 40, a report of 35 is
// ignored and 52 moves both bars to 52. Early reports of 0 to 5 leave the bars where
// searchBtnClicked put them.
void DuplicateCleanerWork::getPrograss()
{
    const uint64_t percent = duplicateOpt_ ? duplicateOpt_->getProgress() : 0;
    if (percent < 6 || percent < progressFloor_)
        return;
    animation_->baseNumberSetPrograss(percent);
    progressFloor_ = percent;
    progressView_->changeProgressValue(float(percent));
}

// The stop button is disabled at once, so a second click cannot queue another return. The delayed
// return checks the generation again, so picking a new folder before it fires keeps the new scan
// on screen.
void DuplicateCleanerWork::stopScanBtnClicked()
{
    isStopScan_ = true;
    stopScanBtn_->setButtonEnabled(false);
    animation_->show();
    newTimer_.stop();
    searches_.stop();
    // The stopped scan never reaches the pages again, whatever it still reports.
    const uint64_t generation = ++generation_;
    platform::services().clock->after(timing_.stopToStart, this, [this, generation] {
        if (generation != generation_)
            return;
        animation_->stop();
        animation_->hide();
        bSearchFinished_ = true;
        if (delegate_)
            delegate_->backButtonAction();
    });
}

// Only the latest scan's result is used. If the session reports no duplicate tree, the trees stay
// empty from the reset in searchBtnClicked and the summary counts 0. A found tree is split per
// segment and the segment chosen last is shown, with its first group expanded.
void DuplicateCleanerWork::searchFinished(uint64_t generation)
{
    if (generation != generation_)
        return;
    stopScanBtn_->setButtonEnabled(false);

    TreeNodePtr all;
    if (duplicateOpt_->getDuplicateFiles(all)) {
        trees_.constructSubtrees(all);
        showTree(remberWitchSelect_);
    }
    if (treeData_ && treeData_->numberOfChildren() > 0)
        outline_->expand(model_->index(0, 0));
    animation_->stop();
    rebuildSummary();
    // The panels switch only after finishToReview, and again only if no newer scan or stop has
    // bumped the generation.
    platform::services().clock->after(timing_.finishToReview, this, [this, generation] { delayBtnChangeStateTime(generation); });
}

// Swaps the progress panel for the outline and stops the path timer. Only a scan that was not
// stopped asks the delegate for the detail view.
void DuplicateCleanerWork::delayBtnChangeStateTime(uint64_t generation)
{
    if (generation != generation_)
        return;
    bSearchFinished_ = true;
    loadPathView_->hide();
    outline_->show();
    animation_->hide();
    btnBgView_->show();
    newTimer_.stop();
    nameTextStr_->setText(" ");
    imageView_->clear();
    loadPathView_->update();
    rightImageView_->show();
    duplicateScaned_ = true;
    if (!isStopScan_ && delegate_)
        delegate_->changeToDetailView();
}

// The model lets go of the tree before the trees are destroyed, so the outline never reads freed
// nodes.
void DuplicateCleanerWork::resetOulineView()
{
    model_->setTree(nullptr);
    trees_.destroyAllSubTrees();
    treeData_.reset();
}

void DuplicateCleanerWork::showTree(int segment)
{
    // treeForSegment may give no tree, and then the outline is shown empty.
    treeData_ = trees_.treeForSegment(segment);
    model_->setTree(treeData_);
}

// The segment is remembered, so the next finished scan opens on the same segment. With no tree for
// it, only the summary is rebuilt, with 0 copies.
void DuplicateCleanerWork::segmentSelect(int segment)
{
    remberWitchSelect_ = segment;
    segments_->button(segment)->setChecked(true);
    showTree(segment);
    if (treeData_)
        changeAllSelectCheckBoxState();
    else
        rebuildSummary();
}

void DuplicateCleanerWork::backButtonAction()
{
    if (delegate_)
        delegate_->backButtonAction();
}

// ---------------------------------------------------------------- review

qulonglong DuplicateCleanerWork::copiesInTree() const
{
    // Counts the copies in every group of the shown tree: groups of 3 and 2 copies give 5. No tree
    // gives 0.
    qulonglong copies = 0;
    if (treeData_)
        for (const TreeNodePtr &group : treeData_->children())
            copies += qulonglong(group->numberOfChildren());
    return copies;
}

void DuplicateCleanerWork::rebuildSummary()
{
    // Only the last part of the search path goes into the summary, combined with the segment's
    // name.
    const QString folder = QFileInfo(platform::displayPath(searchPath_)).fileName();
    showSelectCountWithFileCount(copiesInTree(), DuplicateTypeTrees::segmentName(remberWitchSelect_, folder));
}

void DuplicateCleanerWork::showSelectCountWithFileCount(qulonglong count, const QString &name)
{
    // Kept so that setSelectCount can rebuild the full title whenever the tick count changes.
    filesPart_ = QStringLiteral("%1 files in %2").arg(count).arg(name);
    titleLabel_->setToolTip(filesPart_);
    setSelectCount();
}

void DuplicateCleanerWork::setSelectCount()
{
    // The count is taken from every tick in the selection, across all segments, which is why the
    // text says "in All".
    const size_t ticked = selection_.allSelectNumArr().size();
    const QString number = QString::number(ticked);
    QFont bold = platform::fontWithName(CommonUtilities::getBoldFontName(), 14);
    bold.setBold(true);
    // The label was built as plain text; from here on it shows rich text. The folder name and font
    // family are HTML-escaped so a name with < or & cannot break the markup. The word "file" is
    // used only for a count of 0.
    titleLabel_->setTextFormat(Qt::RichText);
    titleLabel_->setText(QStringLiteral("%1, selected <span style=\"font-family:'%2'; font-size:14px; font-weight:bold\">%3</span> %4 in All.")
                             .arg(filesPart_.toHtmlEscaped(), bold.family().toHtmlEscaped(), number,
                                  ticked == 0 ? "file" : "files"));
}

void DuplicateCleanerWork::setRemoveButtonState()
{
    // Delete is available exactly when at least one copy is ticked.
    removeButton_->setButtonEnabled(!selection_.isEmpty());
}

// Clicks are ignored while a scan or a deletion is running, and on the tree root. The tick list
// holds shared pointers, so the matching pointer is looked up among the children of the copy's
// group, or among the shown tree's groups when a group was clicked. If the selection asks for
// confirmation, the question sheet's callback finishes the update, so nothing below runs now.
void DuplicateCleanerWork::clickButtonAction(CheckButtonCell *, const QModelIndex &index)
{
    if (!bSearchFinished_ || !isCanClick_)
        return;
    TreeNode *node = model_->nodeAt(index);
    if (!node || node == treeData_.get())
        return;
    // The node's owner keeps it alive; find the shared reference for the tick list.
    TreeNodePtr shared;
    if (TreeNode *parent = node->nodeData().isLeaf ? node->nodeParent() : treeData_.get())
        for (const TreeNodePtr &child : parent->children())
            if (child.get() == node)
                shared = child;
    if (!shared)
        return;
    if (node->nodeData().isGroup()) {
        selection_.clickGroup(shared);
        setSelectCount();
    } else if (selection_.clickCopy(shared) == DuplicateSelection::Click::NeedsConfirmation) {
        askToTickEveryCopy(shared);
        return;
    } else {
        setSelectCount();
    }
    setRemoveButtonState();
    changeAllSelectCheckBoxState();
    model_->reload();
}

// The copy is captured by value, which keeps the node alive while the sheet is open. Declining
// leaves the ticks as they were.
void DuplicateCleanerWork::askToTickEveryCopy(const TreeNodePtr &copy)
{
    AlertWindow::openSheet(AlertWindow::Kind::Question, "Are you sure you want to delete all the duplicate files?", " ",
                           mainWindow(), this, [this, copy](bool ok) {
                               if (!ok)
                                   return;
                               selection_.confirmTick(copy);
                               changeAllSelectCheckBoxState();
                               setRemoveButtonState();
                               model_->reload();
                           });
}

// Ticks or unticks every copy of the shown tree, following the box's new checked state. With no
// tree or no groups, the click only toggles the box.
void DuplicateCleanerWork::setAllSelectOrNoSelect()
{
    if (!treeData_ || treeData_->numberOfChildren() == 0)
        return;
    const bool on = headerButton_->isChecked();
    selection_.setAllSelectOrNoSelect(treeData_, on);
    headerButton_->setIcon(platform::Bundle::image(on ? "checkbox-halfchecked" : "checkbox-unsel"));
    setRemoveButtonState();
    setSelectCount();
    model_->reload();
    outline_->viewport()->update();
}

void DuplicateCleanerWork::changeAllSelectCheckBoxState()
{
    // The box shows three states, all worked out by the selection from the shown tree; any state
    // other than Off leaves it checked.
    const auto state = DuplicateSelection::headerState(treeData_);
    headerButton_->setChecked(state != DuplicateSelection::HeaderState::Off);
    headerButton_->setIcon(platform::Bundle::image(state == DuplicateSelection::HeaderState::Off       ? "checkbox-unsel"
                                                   : state == DuplicateSelection::HeaderState::Checked ? "checkbox-checked"
                                                                                                      : "checkbox-halfchecked"));
    rebuildSummary();
}

// Lets the selection recompute its ticks against the shown tree, then puts the header box back to
// unticked whatever remains ticked.
void DuplicateCleanerWork::updateCheckBox()
{
    selection_.updateCheckBox(treeData_);
    headerButton_->setChecked(false);
    headerButton_->setIcon(platform::Bundle::image("checkbox-unsel"));
    model_->reload();
    outline_->viewport()->update();
}

// Clicking the same column again flips the direction, and a new column starts ascending. For
// example, Size, Size, Name gives ascending, descending, ascending. Columns with no sort here
// still become lastColumn_ and hide the indicator before returning.
void DuplicateCleanerWork::outlineDidClickTableColumn(int column)
{
    if (column == lastColumn_) {
        sortDescending_ = !sortDescending_;
    } else {
        sortDescending_ = false;
        outline_->header()->setSortIndicatorShown(false);
        lastColumn_ = column;
    }
    void (TreeNode::*sort)() = nullptr;
    switch (column) {
    case DuplicateOutlineModel::NameColumn:
        sort = sortDescending_ ? &TreeNode::decendingSortName : &TreeNode::acendingSortName;
        break;
    case DuplicateOutlineModel::FileSize:
        sort = sortDescending_ ? &TreeNode::decendingSortSize : &TreeNode::acendingSortSize;
        break;
    case DuplicateOutlineModel::ModifyDate:
        sort = sortDescending_ ? &TreeNode::decendingSortDate : &TreeNode::acendingSortDate;
        break;
    default:
        return;
    }
    model_->sortWith(sort);
    outline_->header()->setSortIndicatorShown(true);
    outline_->header()->setSortIndicator(column, sortDescending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// Event positions are read as viewport coordinates. Only rows for a copy with a non-empty path get
// a menu, and any earlier menu is deleted before a new one is made.
void DuplicateCleanerWork::listRightMouseDown(QMouseEvent *event)
{
    if (!treeData_ || treeData_->numberOfChildren() == 0)
        return;
    // The outline hears its mouse through its viewport: the position is already the rows' own.
    const QModelIndex index = outline_->indexAt(event->position().toPoint());
    TreeNode *node = index.isValid() ? model_->nodeAt(index) : nullptr;
    if (!node || !node->nodeData().isLeaf || node->nodeData().name.empty())
        return;
    const std::string path = node->nodeData().name;
    delete contextMenu_;
    contextMenu_ = new QMenu(outline_);
    contextMenu_->setAttribute(Qt::WA_DeleteOnClose);
    // The path is captured by value, so the actions still work if the row is removed while the
    // menu is open.
    contextMenu_->addAction("Open", this, [path] { platform::services().workspace->openPath(path); });
    contextMenu_->addAction("Reveal in Folder", this,
                            [path] { platform::services().workspace->revealInFileManager({path}); });
    contextMenu_->popup(event->globalPosition().toPoint());
}

// ---------------------------------------------------------------- deletion

void DuplicateCleanerWork::removeBtnClicked()
{
    // Runs modally with this object as the window's delegate.
    DeleteConfirmWindow window(mainWindow());
    window.setDelegate(this);
    window.runModal();
}

// Builds one work item. The other copies in the same group whose selectNum is not 1 are listed as
// kept. For example, in a group A, B, C with A and B ticked, removing A keeps C. With every copy
// ticked, kept stays empty and everyCopyTicked is set.
DuplicateCleanerWork::CopyRemoval DuplicateCleanerWork::copyRemoval(const TreeNodePtr &copy) const
{
    CopyRemoval removal {copy, copy->nodeData().name, copy->nodeData().identity, {}};
    // A group whose every copy the user ticked goes whole, as asked; otherwise the copies
    // that stay are the proof that deleting this one loses nothing.
    if (const TreeNode *group = copy->nodeParent())
        for (const TreeNodePtr &other : group->children())
            if (other != copy && other->nodeData().selectNum != 1)
                removal.kept.push_back({other->nodeData().name, other->nodeData().identity});
    removal.everyCopyTicked = removal.kept.empty();
    return removal;
}

// Passes when the whole group was ticked, or when at least one kept copy is still found below
// root. A copy found with a recorded identity must still match it, and one found without an
// identity must be a directory. Kept paths the lookup cannot find are skipped.
bool DuplicateCleanerWork::CopyRemoval::keptCopyIntact(const platform::RemovalRoot &root) const
{
    if (everyCopyTicked)
        return true;
    for (const auto &[keptPath, keptIdentity] : kept) {
        struct stat st {};
        if (platform::lookBelow(root, keptPath, st) != 0)
            continue;
        if (!keptIdentity ? S_ISDIR(st.st_mode) : keptIdentity->matches(st))
            return true;
    }
    return false;
}

void DuplicateCleanerWork::deleteFileButtonAction()
{
    // The removal starts only after the confirmToDelete delay.
    platform::services().clock->after(timing_.confirmToDelete, this, [this] { doRemoveDuplicateAction(); });
}

// Runs only with ticks present and no other deletion running. It locks the review controls until
// deleteFinished and hides the title behind the status line.
void DuplicateCleanerWork::doRemoveDuplicateAction()
{
    if (selection_.isEmpty() || !isCanClick_)
        return;
    isCanClick_ = false;
    bSearchFinished_ = false;
    removeButton_->setButtonEnabled(false);
    backToHome_->setEnabled(false);
    addFileBut_->setButtonEnabled(false);
    titleLabel_->hide();
    deleteStatusView_->show();
    delNodesArr_.clear();

    // The worker gets its own list: ticks changed meanwhile do not change what it removes.
    std::vector<CopyRemoval> work;
    for (const TreeNodePtr &copy : selection_.allSelectNumArr())
        work.push_back(copyRemoval(copy));
    // The remover and the root are copied into the worker, so it does not read this object's
    // members while it runs.
    const Remover remover = remover_;
    const std::optional<platform::RemovalRoot> root = searchRoot_;
    QPointer<DuplicateCleanerWork> self(this);
    const std::shared_ptr<platform::Run> run = deletions_.start();
    platform::Run::thread(run, [work = std::move(work), remover, root, self](platform::Run &deletion) {
        auto failures = std::make_shared<RemovalFailures>(QStringLiteral("search"));
        for (const CopyRemoval &removal : work) {
            const TreeNodePtr &copy = removal.copy;
            const std::string &path = removal.path;
            if (deletion.isStopped())
                break;
            // Deleted only while a copy that stays is still there, unchanged, and this one
            // is still what the search saw; otherwise it stays ticked and is reported.
            if (!root) {
                // Without a root opened at scan time, nothing is removed and each path is reported
                // with ESTALE.
                failures->add(path, ESTALE);
                continue;
            }
            if (!removal.keptCopyIntact(*root)) {
                failures->add(path, RemovalFailures::NoUnchangedCopyLeft);
                continue;
            }
            if (const int error = remover(*root, path, removal.identity)) {
                failures->add(path, error);
                continue;
            }
            // The outline loses the copy before the next one is removed.
            const bool shown = platform::Dispatch::mainSync([&, copy = copy, path = path] {
                if (deletion.isStopped() || !self)
                    return;
                self->deleteUpView(path);
                self->delNodesArr_.push_back(copy);
                self->refreshOutlineView(copy);
            });
            // A false result from mainSync ends the loop, and later copies stay where they are.
            if (!shown)
                break;
        }
        // Only the deletion run that is still current gets to report back, once, with all its
        // failures.
        platform::Dispatch::mainAsync([self, generation = deletion.generation(), failures] {
            if (self && self->deletions_.isCurrent(generation))
                self->deleteFinished(*failures);
        });
    });
}

// Shows the path being removed and steps the spinner frame through loading_1 to loading_12: 5
// becomes 6 and 12 wraps to 1.
void DuplicateCleanerWork::deleteUpView(const std::string &path)
{
    deletePathLabel_->setText(platform::displayPath(path));
    deleteImageView_->setPixmap(platform::Bundle::image(QStringLiteral("loading_%1.png").arg(progressNum_)));
    progressNum_ = progressNum_ % 12 + 1;
    deleteStatusView_->update();
}

// Removes the copy from the outline. The selection, asked inside the model's removal, decides
// whether its group should go too. A group to drop is looked up in every segment tree to get a
// shared pointer, then removed.
void DuplicateCleanerWork::refreshOutlineView(const TreeNodePtr &copy)
{
    TreeNode *groupNode = copy->nodeParent();
    if (!groupNode)
        return; // its trees were taken apart since
    bool drop = false;
    model_->removeNode(copy, [&] { drop = selection_.removeCopy(copy); });
    if (!drop)
        return;
    for (int segment = 0; segment < DuplicateTypeTrees::kSegments; ++segment) {
        const TreeNodePtr tree = trees_.treeForSegment(segment);
        if (!tree)
            continue;
        for (const TreeNodePtr &group : tree->children())
            if (group.get() == groupNode) {
                deleteParentNode(TreeNodePtr(group)); // held: dropping it empties this place
                return;
            }
    }
}

void DuplicateCleanerWork::deleteParentNode(const TreeNodePtr &group)
{
    // Off the tree on display and off the other tree that holds it (All, or its type's).
    model_->removeNode(group, [&] {
        if (treeData_)
            treeData_->removeChild(group.get());
    });
    // A group sits in the All tree and in its type's tree. When a type segment is shown, All still
    // has to lose it here.
    if (remberWitchSelect_ != 0 && trees_.allTreeNode())
        trees_.allTreeNode()->removeChild(group.get());
    const int type = group->nodeData().fileType;
    // When All is shown, the group also leaves its type's tree, but only when the type is one of
    // the known Documents to Others values.
    if (remberWitchSelect_ == 0 && type >= DuplicateTypeTrees::Documents && type <= DuplicateTypeTrees::Others)
        trees_.treeOfType(type)->removeChild(group.get());
}

void DuplicateCleanerWork::deleteFinished(const RemovalFailures &failures)
{
    // Removed copies leave the selection before the outline reloads, so no tick still points at
    // them.
    selection_.forget(delNodesArr_);
    delNodesArr_.clear();
    if (!failures.empty())
        alertCanNotRemoveSome(failures);
    model_->reload();
    changeAllSelectCheckBoxState();
    updateCheckBox();

    bSearchFinished_ = true;
    deleteStatusView_->hide();
    titleLabel_->show();
    animation_->hide();
    backToHome_->setEnabled(true);
    addFileBut_->setButtonEnabled(true);
    setRemoveButtonState();
    setSelectCount();
    // Clicks are allowed again only after every control has been restored.
    isCanClick_ = true;
}

void DuplicateCleanerWork::alertCanNotRemoveSome(const RemovalFailures &failures)
{
    AlertWindow::openSheet(AlertWindow::Kind::Notice, failures.title(), failures.detail(), mainWindow(), this,
                           [this](bool) { setSelectCount(); });
}
