#include "startup/StartupItemsPage.h"

#include "kit/AlertWindow.h"
#include "kit/ImageAndTextCell.h"
#include "kit/ListTableView.h"
#include "kit/OpenPanel.h"
#include "kit/PlainImageButton.h"
#include "kit/TextImageButton.h"
#include "kit/ToolPanel.h"
#include "platform/Bundle.h"
#include "platform/DesktopEntry.h"
#include "platform/DisplayPath.h"
#include "platform/Services.h"
#include "shared/LabelStyle.h"
#include "startup/LoginItemRegistry.h"
#include "startup/LoginItemsWatcher.h"
#include "startup/StartupItemsModel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr int pageWidth = kToolPageWidth;
constexpr int pageHeight = kToolPageHeight;
constexpr int margin = 24;
constexpr int columnWidths[StartupItemsModel::ColumnCount] = {60, 380, 152, 100};
constexpr int removeSide = 24;

// Where the chooser starts: the first applications folder of the system's data folders
// that exists, else the user's own, else home.
QString applicationsFolder()
{
    std::vector<std::string> folders = platform::DesktopEntry::applicationFolders();
    std::rotate(folders.begin(), folders.begin() + 1, folders.end());
    for (const std::string &folder : folders)
        if (QDir(platform::displayPath(folder)).exists())
            return platform::displayPath(folder);
    return QDir::homePath();
}

} // namespace

StartupItemsPage::StartupItemsPage(StartupItemsDeps deps, QObject *parent)
    : QObject(parent), registry_(std::make_shared<const LoginItemRegistry>(std::move(deps)))
{
    loadStartupItemsViewController();
    buildView();
}

StartupItemsPage::~StartupItemsPage()
{
    if (view_ && !view_->parent())
        delete view_;
}

void StartupItemsPage::loadStartupItemsViewController()
{
    view_ = new QWidget;
    view_->resize(pageWidth, pageHeight);
    QWidget *panel = ToolPanel::make(view_);

    ToolPanel::addTitle(panel, tr("Startup Items"),
                        tr("Applications and files that open by themselves when you log in."));

    addBut_ = new PlainImageButton(panel);
    removeBut_ = new TextImageButton(panel);
    removeBut_->setGeometry(pageWidth - margin - 120, pageHeight - margin - 32, 120, 32);

    model_ = new StartupItemsModel(list_, this);
    listTableView_ = new ListTableView(panel);
    listTableView_->setGeometry(margin, 92, pageWidth - 2 * margin, pageHeight - 92 - 32 - 2 * margin);
    listTableView_->setModel(model_);
    listTableView_->setFixedLayout(rowHeight, {columnWidths[0], columnWidths[1], columnWidths[2], columnWidths[3]});
    auto *tick = new CheckButtonCell(registry_->deps().clock, this);
    tick->setDelegate(this);
    listTableView_->setItemDelegateForColumn(StartupItemsModel::Hide, tick);
    listTableView_->setItemDelegateForColumn(StartupItemsModel::Name,
                                             new ImageAndTextCell({.iconSize = {22, 22},
                                                                   .iconOffset = {12, 0},
                                                                   .iconKeepsShape = true,
                                                                   .stripWidth = 25,
                                                                   .textInset = 20,
                                                                   .elide = Qt::ElideRight,
                                                                   .text = {0, getColor(102, 102, 102, 1), 200, 18, 0}},
                                                                  this));
    connect(listTableView_, &QAbstractItemView::pressed, this,
            [this](const QModelIndex &index) { listTableView_->setRowNum(index.row()); });
}

void StartupItemsPage::buildView()
{
    removeBut_->setImageFromFileNormalName("new_btn_scan", "new_btn_scan_press", "new_btn_scan_press",
                                           "new_btn_scan_disable");
    removeBut_->setTextWithName(tr("Remove"));
    removeBut_->setButtonEnabled(false);
    connect(removeBut_, &QAbstractButton::clicked, this, &StartupItemsPage::removeButtonAction);

    addBut_->setImageFromFileNormalName("btn_add_login", "btn_add_login_press", "btn_add_login_hover",
                                        "btn_add_login_disable");
    addBut_->move(pageWidth - margin - addBut_->width(), 30);
    addBut_->setToolTip(tr("Add an application or file"));
    addBut_->setEnabled(true);
    connect(addBut_, &QAbstractButton::clicked, this, &StartupItemsPage::addButtonAction);

    tableViewTitleCheckBox();
    getAllItmes();
}

void StartupItemsPage::tableViewTitleCheckBox()
{
    selectAllButton_ = new QPushButton(listTableView_->horizontalHeader());
    selectAllButton_->setFlat(true);
    selectAllButton_->setGeometry(23, 5, 16, 16);
    selectAllButton_->setIconSize(QSize(16, 16));
    selectAllButton_->setStyleSheet("QPushButton { border: none; padding: 0; background: transparent; }");
    setSelectAllImage("checkbox-checked");
    connect(selectAllButton_, &QPushButton::clicked, this, &StartupItemsPage::setAllSelectOrNoSelect);
}

void StartupItemsPage::setSelectAllImage(const QString &name)
{
    selectAllImage_ = name;
    selectAllButton_->setIcon(platform::Bundle::image(name));
}

void StartupItemsPage::getAllItmes()
{
    loginItems_ = new LoginItemsWatcher(registry_->deps(), this);
    connect(loginItems_, &LoginItemsWatcher::loginItemsListDidChange, this, &StartupItemsPage::updateLoginItemsList);
    updateLoginItemsList();
}

void StartupItemsPage::updateLoginItemsList()
{
    QPointer<StartupItemsPage> page(this);
    platform::Run::global(listings_.start(), [page, slot = &listings_, registry = registry_](platform::Run &run) {
        // A failed read counts as an empty list.
        const auto entries = registry->allLoginItems(run.stopFlag());
        std::vector<LoginItemList::Item> listing = LoginItemList::itemsFor(entries.value_or(std::vector<LoginItem>{}));
        slot->deliver(run, page, [page, listing = std::move(listing)] { page->merge(listing); });
    });
}

void StartupItemsPage::merge(const std::vector<LoginItemList::Item> &listing)
{
    list_.merge(listing);
    model_->reload();
    if (listTableView_->rowNum() >= model_->rowCount())
        listTableView_->setRowNum(-1);
    addRemoveButtons();
    changeSelectAllButtonState();
    emit listMerged();
}

// Each row's own remove button; the rows are made anew at every merge, and so are they.
void StartupItemsPage::addRemoveButtons()
{
    for (int row = 0; row < model_->rowCount(); ++row) {
        auto *cell = new QWidget;
        auto *button = new PlainImageButton(cell);
        button->setImageFromFileNormalName("btn_remove_login", "btn_remove_login_press", "btn_remove_login_hover",
                                           "btn_remove_login_disable");
        button->move((columnWidths[StartupItemsModel::Remove] - removeSide) / 2, (rowHeight - removeSide) / 2);
        button->setToolTip(tr("Remove"));
        button->setEnabled(true);
        connect(button, &QAbstractButton::clicked, this, [this, row] {
            listTableView_->setRowNum(row);
            removeItemsAction(row);
        });
        listTableView_->setIndexWidget(model_->index(row, StartupItemsModel::Remove), cell);
    }
}

void StartupItemsPage::addButtonAction()
{
    QWidget *window = QApplication::activeWindow() ? QApplication::activeWindow() : view_->window();
    const OpenPanel panel{tr("Choose an application or file"), tr("add"), OpenPanel::Choose::File, applicationsFolder(),
                          registry_->deps().home};
    panel.open(*registry_->deps().modal, window, this, [this](const std::string &path) { addChosenPath(path); });
}

void StartupItemsPage::addChosenPath(const std::string &path)
{
    const QUrl url = autostartFileUrl(path);
    if (list_.contains(autostartPath(url)))
        return;
    // The row appears with the change report that follows.
    if (const platform::PathError error = registry_->addLoginItemWithURL(url, false))
        showFailure(tr("The item could not be added to the startup items."), {autostartPath(url)}, error);
}

void StartupItemsPage::removeItemsAction(int row)
{
    if (row < 0 || row >= int(list_.allItems().size()))
        return;
    // The row goes with the change report that follows.
    const LoginItemList::Item &item = list_.allItems()[size_t(row)];
    if (const platform::PathError error = registry_->removeLoginItemWithPath(item->path))
        showFailure(tr("The startup item could not be removed."), {item->path}, error);
}

void StartupItemsPage::removeButtonAction()
{
    const std::vector<LoginItemList::Item> ticked = list_.deleteItems();
    std::vector<std::string> failed;
    platform::PathError refused;
    for (const LoginItemList::Item &item : ticked) {
        if (const platform::PathError error = registry_->removeLoginItemWithPath(item->path)) {
            failed.push_back(item->path);
            if (isRefusal(error))
                refused = error;
        }
    }
    list_.clearTicks();
    model_->ticksChanged();
    changeSelectAllButtonState();
    if (!failed.empty())
        showFailure(tr("Some startup items could not be removed."), failed, refused);
}

bool StartupItemsPage::isRefusal(const platform::PathError &error) const
{
    return error.error == autostartFolderRefused && error.path == registry_->deps().folders.user;
}

// A change that did not happen is said, never shown as done: the folder may be read-only, not
// the user's own, or the entry changed since it was listed.
void StartupItemsPage::showFailure(const QString &message, const std::vector<std::string> &paths,
                                   const platform::PathError &error)
{
    if (isRefusal(error)) {
        AlertWindow::openSheet(*registry_->deps().modal, AlertWindow::Kind::Notice,
                               tr("Startup items are changed only in your own autostart folder."),
                               tr("%1 is a system autostart folder or belongs to another user, so nothing was "
                                  "changed.")
                                   .arg(platform::displayPath(registry_->deps().folders.user)),
                               view_->window(), this);
        return;
    }
    QStringList shown;
    for (const std::string &path : paths)
        shown << platform::displayPath(path);
    AlertWindow::openSheet(*registry_->deps().modal, AlertWindow::Kind::Notice, message, shown.join('\n'),
                           view_->window(), this);
}

void StartupItemsPage::clickButtonAction(CheckButtonCell *, const QModelIndex &index)
{
    listTableView_->setRowNum(index.row());
    setHideStar(index.row());
}

void StartupItemsPage::setHideStar(int row)
{
    if (row < 0)
        return;
    list_.toggleTick(size_t(row));
    model_->ticksChanged();
    changeSelectAllButtonState();
}

void StartupItemsPage::setAllSelectOrNoSelect()
{
    if (list_.deleteItems().size() == list_.allItems().size()) {
        removeBut_->setButtonEnabled(false);
        setSelectAllImage("checkbox-unsel");
        list_.clearTicks();
    } else {
        removeBut_->setButtonEnabled(true);
        setSelectAllImage("checkbox-checked");
        list_.tickAll();
    }
    model_->ticksChanged();
}

void StartupItemsPage::changeSelectAllButtonState()
{
    switch (list_.tickState()) {
    case LoginItemList::NoneTicked:
        removeBut_->setButtonEnabled(false);
        setSelectAllImage("checkbox-unsel");
        break;
    case LoginItemList::AllTicked:
        removeBut_->setButtonEnabled(true);
        setSelectAllImage("checkbox-checked");
        break;
    case LoginItemList::SomeTicked:
        removeBut_->setButtonEnabled(true);
        setSelectAllImage("checkbox-halfchecked");
        break;
    }
}
