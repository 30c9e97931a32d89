/*
 * Builds the Quit APPs page and binds it to the page model. loadTaskManagerViewController places
 * the titles, three figure cards, the table and the buttons at fixed positions on a panel with no
 * parent; buildView then attaches the table model and cell delegates, connects the buttons to the
 * model's actions and the model's signals back to the show methods, and starts the model last.
 * Decisions stay in the model; the page only redraws.
 */
#include "quitapps/QuitAppsPage.h"

#include "kit/ImageAndTextCell.h"
#include "kit/ListTableView.h"
#include "kit/PlainImageButton.h"
#include "kit/PlainLabel.h"
#include "kit/TextImageButton.h"
#include "kit/ToolPanel.h"
#include "platform/Bundle.h"
#include "quitapps/TaskManagerListModel.h"
#include "shared/LabelStyle.h"

#include <QHeaderView>
#include <QLabel>

namespace {

constexpr int pageWidth = kToolPageWidth;

// One figure of the machine: icon, caption and value on a pale card.
QLabel *figureCard(QWidget *parent, int x, const char *name, const QString &image, const QString &caption,
                   const QString &initial)
{
    auto *card = new QWidget(parent);
    card->setGeometry(x, 88, 200, 72);
    card->setObjectName("figureCard");
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet("#figureCard { background: #F6F8FA; border: 1px solid #E6EAEF; border-radius: 8px; }");
    auto *icon = new QLabel(card);
    icon->setGeometry(16, 20, 32, 32);
    icon->setPixmap(platform::Bundle::image(image, QSize(32, 32)));
    PlainLabel::make(card, QRect(62, 14, 130, 18), 12, getColor(153, 153, 153, 1), Qt::AlignLeft | Qt::AlignVCenter,
                     caption);
    QLabel *value = PlainLabel::make(card, QRect(62, 32, 130, 28), 22, getColor(78, 187, 71, 1),
                                     Qt::AlignLeft | Qt::AlignVCenter, initial);
    value->setObjectName(name);
    QFont font = value->font();
    font.setWeight(QFont::DemiBold);
    value->setFont(font);
    return value;
}

void showFigure(QLabel *label, const QuitAppsPageModel::Figure &figure)
{
    label->setText(figure.text);
    QPalette palette = label->palette();
    // Red when the model marks the figure high, otherwise the same green the card starts with.
    palette.setColor(QPalette::WindowText, figure.high ? getColor(208, 2, 27, 1) : getColor(78, 187, 71, 1));
    label->setPalette(palette);
}

} // namespace

QuitAppsPage::QuitAppsPage(QuitAppsDeps deps) : model_(std::move(deps))
{
    loadTaskManagerViewController();
    buildView();
}

QuitAppsPage::~QuitAppsPage()
{
    // The panel is deleted here only while nothing has adopted it; once placed under a parent,
    // that parent deletes it, and the QPointer is null if it is already gone.
    if (view_ && !view_->parent())
        delete view_;
}

void QuitAppsPage::loadTaskManagerViewController()
{
    // Made without a parent, so the page owns it until it is placed.
    view_ = ToolPanel::make(nullptr);
    view_->resize(pageWidth, kToolPageHeight);
    PlainLabel::make(view_, QRect(48, 22, 400, 30), 22, getColor(51, 51, 51, 1), Qt::AlignLeft | Qt::AlignVCenter,
                     tr("Quit APPs"));
    PlainLabel::make(view_, QRect(48, 54, 600, 20), 13, getColor(153, 153, 153, 1), Qt::AlignLeft | Qt::AlignVCenter,
                     tr("Close the applications you do not need and free up memory."));

    // The cards start 222 pixels apart (48, 270, 492), each 200 wide.
    cpuLabel_ = figureCard(view_, 48, "cpuFigure", "ic_cpu", tr("CPU"), model_.cpu().text);
    memoryLabel_ = figureCard(view_, 270, "memoryFigure", "ic_memory", tr("Memory"), model_.memory().text);
    temperatureLabel_ =
        figureCard(view_, 492, "temperatureFigure", "ic_temperature", tr("Disk temperature"), model_.temperatureText());

    listTableView_ = new ListTableView(view_);
    listTableView_->setObjectName("applicationList");
    listTableView_->setGeometry(48, 180, 644, 340);
    refButton_ = new PlainImageButton(view_);
    refButton_->setObjectName("refreshButton");
    refButton_->move(48, 538);
    refButton_->setToolTip(tr("Refresh"));
    closeBut_ = new TextImageButton(view_);
    closeBut_->setObjectName("closeButton");
    closeBut_->setGeometry(310, 536, 120, 32);
}

void QuitAppsPage::buildView()
{
    tableModel_ = new TaskManagerListModel(model_.rows(), this);
    listTableView_->setModel(tableModel_);
    // Clicks on a row's box come back to this page through clickButtonAction.
    auto *checkCell = new CheckButtonCell(model_.deps().clock, listTableView_);
    checkCell->setDelegate(this);
    listTableView_->setItemDelegateForColumn(TaskManagerListModel::CheckBox, checkCell);
    listTableView_->setItemDelegateForColumn(
        TaskManagerListModel::Name,
        new ImageAndTextCell({.iconSize = {22, 22}, .iconOffset = {8, 0}, .stripWidth = 25, .textInset = 12},
                             listTableView_));
    listTableView_->verticalHeader()->setDefaultSectionSize(40);
    listTableView_->setColumnWidth(TaskManagerListModel::CheckBox, 60);
    // 60 plus 444 of the table's 644 pixels; the last section stretches over whatever is left.
    listTableView_->setColumnWidth(TaskManagerListModel::Name, 444);
    listTableView_->horizontalHeader()->setStretchLastSection(true);
    connect(listTableView_, &QAbstractItemView::pressed, this,
            [this](const QModelIndex &index) { listTableView_->setRowNum(index.row()); });
    headerView();

    closeBut_->setImageFromFileNormalName("new_btn_scan", "new_btn_scan_press", "new_btn_scan_press",
                                          "new_btn_scan_disable");
    closeBut_->setTextWithName(tr("Close"));
    connect(closeBut_, &QAbstractButton::clicked, &model_, &QuitAppsPageModel::closeTicked);

    refButton_->setImageFromFileNormalName("btn_refresh", "btn_refresh_press", "btn_refresh_hover",
                                           "btn_refresh_disable");
    connect(refButton_, &QAbstractButton::clicked, &model_, &QuitAppsPageModel::refresh);

    // Ticks, Close, refresh and new listings all come back through these signals, so every change
    // redraws the same way.
    connect(&model_, &QuitAppsPageModel::rowsChanged, this, &QuitAppsPage::showRows);
    connect(&model_, &QuitAppsPageModel::figuresChanged, this, &QuitAppsPage::showFigures);
    connect(&model_, &QuitAppsPageModel::temperatureChanged, this,
            [this] { temperatureLabel_->setText(model_.temperatureText()); });
    // Draws the starting rows before start begins listing and sampling.
    showRows();
    model_.start();
}

void QuitAppsPage::headerView()
{
    selectAllButton_ = new PlainImageButton(listTableView_->horizontalHeader());
    selectAllButton_->setObjectName("selectAllBox");
    // A child of the header, placed over the check column.
    selectAllButton_->setGeometry(24, 5, 16, 16);
    connect(selectAllButton_, &QAbstractButton::clicked, &model_, &QuitAppsPageModel::tickAll);
}

void QuitAppsPage::showRows()
{
    tableModel_->reload();
    const QString image = model_.ticksImage();
    // The image shows the tick state, so every button state uses the same one.
    selectAllButton_->setImageFromFileNormalName(image, image, image, image);
    closeBut_->setButtonEnabled(model_.canClose());
}

void QuitAppsPage::showFigures()
{
    showFigure(cpuLabel_, model_.cpu());
    showFigure(memoryLabel_, model_.memory());
}

// Marks the row, then toggles its tick; the model's rowsChanged redraws the table.
void QuitAppsPage::clickButtonAction(CheckButtonCell *, const QModelIndex &index)
{
    listTableView_->setRowNum(index.row());
    model_.toggle(index.row());
}
