/*
 * Builds a two-page format dialog in one content view: a confirmation page with the name field,
 * the type button, Cancel and Format, and a hidden progress page. okButtonAction swaps the pages,
 * starts a clock-driven creep of the bar and hands name and type to the delegate. While
 * formatting_ is set closeWindow refuses, until finishFormat clears it, fills the bar and closes.
 * The type list is a popup made on demand by openMenuAction; typeListOpen_ says whether the next
 * close request may take it down, and a clock timer closes it after listCloseMilliseconds unless
 * the pointer is inside it then.
 */
#include "disks/FormatDialog.h"

#include "disks/DiskDialogButton.h"
#include "disks/FormatProgressView.h"
#include "disks/VolumeCommands.h"
#include "kit/ArrowPopupWindow.h"
#include "kit/PlainLabel.h"
#include "kit/RoundedBox.h"
#include "kit/TextImageButton.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "shared/LabelStyle.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int contentWidth = 491;
constexpr int contentHeight = 230;
// Left edge of the name field and the type button; the labels before them get fieldLeft - 30 = 60
// pixels, starting at x 24.
constexpr int fieldLeft = 90;
constexpr int typeTop = 140;
constexpr int typeWidth = 170;

// The label sits on a styled button, whose style sheet outranks a palette.
void setTextColor(QLabel *label, const QColor &color)
{
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
}

} // namespace

FormatDialog::FormatDialog(std::shared_ptr<platform::Clock> clock, std::shared_ptr<platform::SystemVersion> system,
                           QWidget *parent)
    : ShellDialog(parent),
      clock_(std::move(clock)),
      system_(std::move(system)),
      makeSureView_(new QWidget(contentView())),
      formatView_(new QWidget(contentView()))
{
    setContentSize(QSize(contentWidth, contentHeight));
    setTitleBarImage("bg_title_bar", QSize(contentWidth, 22));
    // Both pages cover the same area and one shows at a time, the progress page starting hidden.
    makeSureView_->setGeometry(0, 0, contentWidth, contentHeight);
    formatView_->setGeometry(0, 0, contentWidth, contentHeight);
    formatView_->hide();

    nameLabel_ = PlainLabel::make(makeSureView_, QRect(24, 16, contentWidth - 48, 22), 15, getColor(51, 51, 51, 1));
    PlainLabel::style(nameLabel_, 15, getColor(51, 51, 51, 1), QFont::Bold);
    nodeLabel_ = PlainLabel::make(makeSureView_, QRect(24, 42, contentWidth - 48, 40), 13, getColor(123, 133, 148, 1),
                                  Qt::AlignLeft | Qt::AlignTop);
    nodeLabel_->setWordWrap(true);

    PlainLabel::make(makeSureView_, QRect(24, 94, fieldLeft - 30, 32), 13, getColor(51, 51, 51, 1),
                     Qt::AlignLeft | Qt::AlignVCenter, tr("Name:"));
    auto *field = new RoundedBox(2, getColor(228, 229, 237, 0.8f), QColor(), makeSureView_);
    field->setGeometry(fieldLeft, 94, contentWidth - 24 - fieldLeft, 32);
    nameField_ = new QLineEdit(field);
    // Inside the 32-pixel rounded box the edit keeps 8 pixels on each side and starts 2 down, so
    // its 28 pixels sit centred.
    nameField_->setGeometry(8, 2, field->width() - 16, 28);
    nameField_->setFrame(false);
    nameField_->setStyleSheet(QStringLiteral("background: transparent; color: #333333; font-size: 14px;"));

    PlainLabel::make(makeSureView_, QRect(24, typeTop, fieldLeft - 30, 30), 13, getColor(51, 51, 51, 1),
                     Qt::AlignLeft | Qt::AlignVCenter, tr("Format:"));
    typeSelectBut_ = new QPushButton(makeSureView_);
    typeSelectBut_->setGeometry(fieldLeft, typeTop, typeWidth, 30);
    typeSelectBut_->setFocusPolicy(Qt::NoFocus);
    typeSelectBut_->setStyleSheet(
        QStringLiteral("QPushButton { background: #3d496e; border: none; border-radius: 4px; }"
                       "QPushButton:disabled { background: #9aa1b8; }"));
    typeSelectBut_->setCursor(Qt::PointingHandCursor);
    connect(typeSelectBut_, &QPushButton::clicked, this, &FormatDialog::openMenuAction);
    typeLabel_ = PlainLabel::make(typeSelectBut_, QRect(10, 0, typeWidth - 34, 30), 13, Qt::white);
    // Label and arrow let clicks through, so a press anywhere on the button opens the list.
    typeLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    openImageV_ = new QLabel(typeSelectBut_);
    openImageV_->setGeometry(typeWidth - 22, 9, 12, 12);
    openImageV_->setPixmap(platform::Bundle::image("ic_type_arrow", QSize(12, 12)));
    openImageV_->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Buttons align right with a 24-pixel margin: Format at x 371, Cancel 12 pixels left of it at
    // 263, both at y 230 - 20 - 32 = 178.
    noButton_ = makeDialogButton(
        makeSureView_, QRect(contentWidth - 24 - 96 - 12 - 96, contentHeight - 20 - 32, 96, 32), tr("Cancel"), false);
    okButton_ = makeDialogButton(makeSureView_, QRect(contentWidth - 24 - 96, contentHeight - 20 - 32, 96, 32),
                                 tr("Format"), true);
    connect(okButton_, &QAbstractButton::clicked, this, &FormatDialog::okButtonAction);
    connect(noButton_, &QAbstractButton::clicked, this, &FormatDialog::noButtonAction);

    QLabel *working = PlainLabel::make(formatView_, QRect(24, 70, contentWidth - 48, 24), 15, getColor(51, 51, 51, 1),
                                       Qt::AlignCenter, tr("Formatting, please wait..."));
    PlainLabel::style(working, 15, getColor(51, 51, 51, 1), QFont::Bold);
    loading_ = new FormatProgressView(formatView_);
    loading_->setGeometry(60, 106, contentWidth - 120, FormatProgressView::barHeight);
}

FormatDialog::~FormatDialog()
{
    // sortAttachedWindow_ is a QPointer, so a popup already destroyed reads as null and this
    // delete does nothing.
    delete sortAttachedWindow_;
}

void FormatDialog::setName(const QString &name, const QString &type)
{
    nameLabel_->setText(tr("Format '%1'?").arg(name));
    nodeLabel_->setText(tr("All data on '%1' will be deleted after format, do you want to format it?").arg(name));
    nameField_->setText(name);
    bool locked = false;
    // lockedFormatType sets `locked` for a type that cannot be changed; the type is then greyed,
    // the arrow hidden and the button disabled, so no list can open.
    typeLabel_->setText(VolumeCommands::lockedFormatType(type, &locked));
    setTextColor(typeLabel_, Qt::white);
    openImageV_->show();
    if (locked) {
        setTextColor(typeLabel_, QColor::fromRgbF(0.5f, 0.5f, 0.5f));
        openImageV_->hide();
        typeSelectBut_->setEnabled(false);
    }
}

void FormatDialog::okButtonAction()
{
    if (formatting_)
        return;
    formatting_ = true;
    // Closes the list even if the pointer is inside it.
    dismissTypeList();
    makeSureView_->hide();
    formatView_->show();
    // Creeps towards 90 % and leaves the rest to the end of the erase.
    creepValue_ = 0;
    loading_->changeProgressValue(creepValue_);
    creep_ = clock_->every(200, this, [this] {
        // Each 200 ms tick closes 5 % of the gap to 90: 0, 4.5, 8.775, and so on, nearing 90
        // without reaching it.
        creepValue_ += (90 - creepValue_) * 0.05f;
        loading_->changeProgressValue(creepValue_);
    });
    if (delegate_)
        delegate_->makeSureToFormatSelectVolumeWithName(nameField_->text(), typeLabel_->text());
}

void FormatDialog::noButtonAction()
{
    closeWindow();
}

void FormatDialog::closeWindow()
{
    if (formatting_)
        return;
    dismissTypeList();
    ShellDialog::closeWindow();
}

void FormatDialog::finishFormat()
{
    // Cleared first, or the closeWindow below would refuse to close.
    formatting_ = false;
    creep_.stop();
    loading_->changeProgressValue(100);
    closeWindow();
}

void FormatDialog::openMenuAction()
{
    if (typeListOpen_ || sortAttachedWindow_)
        return;
    typeListOpen_ = true;
    formatTypeList_ = new FormatTypeList;
    formatTypeList_->setDelegate(this);
    // The point (280, 70) measured from the dialog's bottom-left corner.
    sortAttachedWindow_ = ArrowPopupWindow::create(formatTypeList_, QPointF(280, height() - 70), this,
                                                   ArrowPopupWindow::Right, 0, 1.0f, *system_);
    if (sortAttachedWindow_)
        sortAttachedWindow_->show();
    clock_->after(listCloseMilliseconds, this, [this] { closeTypeList(); });
}

void FormatDialog::closeTypeList()
{
    // False while the pointer is inside the list, so the timed close then does nothing.
    if (!typeListOpen_)
        return;
    typeListOpen_ = false;
    if (sortAttachedWindow_) {
        sortAttachedWindow_->hide();
        // deleteLater rather than delete: a click on a row reaches here through that row's own
        // press handler, which must not be destroyed mid-event.
        sortAttachedWindow_->deleteLater();
    }
    // Cleared at once, so openMenuAction can open a new list while the old one awaits deletion.
    sortAttachedWindow_ = nullptr;
    formatTypeList_ = nullptr;
}

void FormatDialog::dismissTypeList()
{
    if (!sortAttachedWindow_)
        return;
    // Forced true so the guard in closeTypeList passes whatever the pointer did.
    typeListOpen_ = true;
    closeTypeList();
}

void FormatDialog::pointerExited(bool exited)
{
    // Entering clears the flag, which keeps the list up past its timer; leaving sets it and closes
    // the list at once.
    typeListOpen_ = exited;
    if (exited)
        closeTypeList();
}

void FormatDialog::selectFormat(int index)
{
    // An index outside formatTypes leaves the label as it was; the list closes either way.
    if (index >= 0 && index < VolumeCommands::formatTypes().size())
        typeLabel_->setText(VolumeCommands::formatTypes()[index]);
    pointerExited(true);
}
