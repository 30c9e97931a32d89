/*
 * Shows the update check's progress and its result in one of five stacked panels, with only one
 * visible at a time. The constructor builds every panel and then starts the check function on a
 * thread through platform::Run. The answer comes back through checks_ to whatIsNewVersionDiff,
 * which picks the panel, fills in the notes for a new version and emits checkFinished. Closing
 * goes through a fade: closeWindow and a window-manager close both fade to 0, and the end of that
 * fade runs the real close and restores full opacity.
 */
#include "about/UpdateWindow.h"

#include "about/WebAddresses.h"
#include "kit/PlainLabel.h"
#include "kit/TextImageButton.h"
#include "platform/Run.h"
#include "platform/Workspace.h"
#include "shared/LabelStyle.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QUrl>

#include <algorithm>
#include <climits>

namespace {

// Every panel fills this height, and the bottom buttons are placed 52 px above its bottom edge.
constexpr int contentHeight = 300;
constexpr int fadeMs = 200;

int heightOf(const QString &text, const QFont &font)
{
    // Measures wrapped text in the notes column; the huge height stops the bound from clipping, so
    // only the wrap width matters.
    return QFontMetrics(font)
        .boundingRect(QRect(0, 0, UpdateWindow::notesWidth, INT_MAX / 2), Qt::TextWordWrap, text)
        .height();
}

QString noteText(int number, const QString &line)
{
    // Note 3 "Faster scan" becomes "3.Faster scan", with no space after the dot.
    return QStringLiteral("%1.%2").arg(number).arg(line);
}

} // namespace

UpdateWindow::NotesLayout UpdateWindow::layoutNotes(const QStringList &lines, const QFont &font)
{
    NotesLayout layout;
    QVector<int> heights;
    for (int j = 0; j < lines.size(); ++j)
        heights.append(heightOf(noteText(j + 1, lines[j]), font));
    int total = 0;
    // The total counts each note as at least 30 px, while the rows below stack at a minimum of 25.
    // For example, three notes 17 px high give rows at y 0, 25 and 50, and a total of 90 raised to
    // the 150 minimum.
    for (int h : heights)
        total += std::max(30, h);
    layout.height = std::max(150, total);
    int stacked = 0;
    for (int h : heights) {
        const int row = std::max(25, h);
        layout.rows.append(QRect(0, stacked, notesWidth, row));
        stacked += row;
    }
    return layout;
}

QFont UpdateWindow::notesFont()
{
    QFont font(QStringLiteral("Helvetica"));
    font.setWeight(QFont::Light);
    font.setPixelSize(14);
    return font;
}

UpdateWindow::UpdateWindow(std::shared_ptr<platform::Workspace> workspace, Check check, QWidget *parent)
    : ShellDialog(parent), workspace_(std::move(workspace))
{
    buildWindow();
    // The lambda passed to deliver uses self without checking it, so it relies on deliver to run
    // it only while the window still exists.
    QPointer<UpdateWindow> self(this);
    platform::Run::thread(checks_.start(), [check = std::move(check), self, slot = &checks_](platform::Run &run) {
        // check() blocks on the worker thread, and its answer is copied into the lambda for the
        // main thread.
        const UpdateAnswer answer = check();
        slot->deliver(run, self, [self, answer] { self->whatIsNewVersionDiff(answer); });
    });
}

void UpdateWindow::buildWindow()
{
    setWindowTitle(tr("Check for Updates"));
    setContentSize(QSize(width, contentHeight));
    setTitleBarImage("bg_title_bar", QSize(width, 24));

    checkProgressView_ = makePanel();
    makeText(checkProgressView_, tr("Checking for updates…"), QRect(40, 90, 400, 24), 15);
    progressBar_ = new QProgressBar(checkProgressView_);
    progressBar_->setGeometry(90, 130, 300, 8);
    progressBar_->setRange(0, 0); // turns until the check ends
    progressBar_->setTextVisible(false);
    makeCloseButton(checkProgressView_, false);

    noNetworkView_ = makePanel();
    makeText(noNetworkView_, tr("Unable to reach the update list."), QRect(40, 90, 400, 24), 15);
    makeText(noNetworkView_, tr("Please check your network connection and try again later."), QRect(40, 120, 400, 40),
             12);
    makeCloseButton(noNetworkView_, false);

    noUpdateView_ = makePanel();
    makeText(noUpdateView_, tr("Pumicor is up to date."), QRect(40, 90, 400, 24), 15);
    makeText(noUpdateView_, tr("You have the newest version."), QRect(40, 120, 400, 40), 12);
    makeCloseButton(noUpdateView_, false);

    noUpdateListView_ = makePanel();
    makeText(noUpdateListView_, tr("This build has no update list; updates come with your package manager."),
             QRect(40, 90, 400, 48), 15);
    makeCloseButton(noUpdateListView_, false);

    haveUpdateView_ = makePanel();
    versionLabel_ = makeText(haveUpdateView_, QString(), QRect(56, 16, 368, 22), 15);
    titleLable_ = makeText(haveUpdateView_, QString(), QRect(56, 40, 368, 20), 12);
    changeValueScrollView_ = new QScrollArea(haveUpdateView_);
    changeValueScrollView_->setGeometry(56, 68, notesWidth + 16, 160);
    changeValueScrollView_->setFrameShape(QFrame::NoFrame);
    changeValueScrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The notes container has no parent until setWidget, which makes the scroll area its owner.
    showVersionScrollView_ = new QWidget;
    changeValueScrollView_->setWidget(showVersionScrollView_);
    auto *download = new TextImageButton(haveUpdateView_);
    // Download sits 12 px left of the Close button, which makeCloseButton puts 24 px from the
    // right edge; both are 96 wide.
    download->setGeometry(width - 24 - 96 - 12 - 96, contentHeight - 52, 96, 32);
    download->setButtonEnabled(true);
    download->setImageFromFileNormalName("btn_sec", "btn_sec_press", "btn_sec_press", "btn_sec_disable");
    download->setTextWithName(tr("Download"));
    connect(download, &QAbstractButton::clicked, this, &UpdateWindow::updateClickHereAction);
    makeCloseButton(haveUpdateView_, true);

    // One animation on windowOpacity serves both the fade in and the fade out.
    fade_ = new QPropertyAnimation(this, "windowOpacity", this);
    fade_->setDuration(fadeMs);
    connect(fade_, &QPropertyAnimation::finished, this, [this] {
        // A finished fade in leaves closingByFade_ false, so only a completed fade out closes the
        // window. Opacity then returns to 1 so the closed window is not left transparent.
        if (closingByFade_ && windowOpacity() <= 0.0) {
            closeWindowAction();
            setWindowOpacity(1.0);
        }
    });
    // The window opens on the progress panel and stays there until the answer arrives.
    showPanel(checkProgressView_);
}

QWidget *UpdateWindow::makePanel()
{
    auto *panel = new QWidget(contentView());
    panel->setGeometry(0, 0, width, contentHeight);
    return panel;
}

TextImageButton *UpdateWindow::makeCloseButton(QWidget *panel, bool primary)
{
    auto *button = new TextImageButton(panel);
    button->setGeometry(width - 24 - 96, contentHeight - 52, 96, 32);
    button->setButtonEnabled(true);
    // Only the new-version panel's Close is primary and uses the btn_pri images; the others use
    // btn_sec.
    const QString base = primary ? QStringLiteral("btn_pri") : QStringLiteral("btn_sec");
    button->setImageFromFileNormalName(base, base + "_press", base + "_press", base + "_disable");
    button->setTextWithName(tr("Close"));
    connect(button, &QAbstractButton::clicked, this, &UpdateWindow::closeWindowAction);
    return button;
}

QLabel *UpdateWindow::makeText(QWidget *panel, const QString &text, const QRect &frame, int size)
{
    auto *label = new QLabel(text, panel);
    label->setGeometry(frame);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    PlainLabel::style(label, size, getColor(51, 51, 51, 1));
    return label;
}

void UpdateWindow::showPanel(QWidget *panel)
{
    // Passing a panel that is not in this list hides all five.
    for (QWidget *each : {checkProgressView_, noNetworkView_, noUpdateView_, noUpdateListView_, haveUpdateView_})
        each->setVisible(each == panel);
}

void UpdateWindow::whatIsNewVersionDiff(const UpdateAnswer &answer)
{
    switch (answer.panel) {
    case UpdateAnswer::NoNetwork:
        showPanel(noNetworkView_);
        break;
    case UpdateAnswer::UpToDate:
        showPanel(noUpdateView_);
        break;
    case UpdateAnswer::NoUpdateList:
        showPanel(noUpdateListView_);
        break;
    case UpdateAnswer::NewVersion: {
        // An empty version name leaves both lines with nothing where the name goes.
        versionLabel_->setText(tr("New Version %1:").arg(answer.version));
        titleLable_->setText(tr("%1 has been released.").arg(answer.version));
        // Labels from an earlier answer are deleted first, so a second delivery does not stack
        // notes.
        qDeleteAll(showVersionScrollView_->findChildren<QLabel *>(Qt::FindDirectChildrenOnly));
        const QFont font = notesFont();
        const NotesLayout layout = layoutNotes(answer.notes, font);
        // The container takes the computed height so the scroll area can reach every row.
        showVersionScrollView_->resize(notesWidth, layout.height);
        for (int j = 0; j < layout.rows.size(); ++j) {
            auto *row = new QLabel(showVersionScrollView_);
            // Plain text stops any markup in a note from being rendered.
            row->setTextFormat(Qt::PlainText);
            row->setText(noteText(j + 1, answer.notes[j]));
            // Tooltips can render rich text, so the note is escaped there.
            row->setToolTip(answer.notes[j].toHtmlEscaped());
            row->setWordWrap(true);
            row->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            row->setFont(font);
            row->setStyleSheet(QStringLiteral("color: rgb(102,102,102);"));
            row->setGeometry(layout.rows[j]);
            row->show();
        }
        // Each new list starts scrolled to the top.
        changeValueScrollView_->ensureVisible(0, 0);
        showPanel(haveUpdateView_);
        break;
    }
    }
    // Emitted for every outcome, after its panel is shown.
    emit checkFinished();
}

void UpdateWindow::updateClickHereAction()
{
    const QString address = WebAddresses::getUrl("UpdateURL");
    if (!address.isEmpty())
        workspace_->openUrl(QUrl(address));
}

void UpdateWindow::fadeTo(qreal opacity)
{
    // Stopping first lets a new fade start from wherever the current one had reached, for example
    // from 0.5 back up to 1.
    fade_->stop();
    fade_->setStartValue(windowOpacity());
    fade_->setEndValue(opacity);
    fade_->start();
}

void UpdateWindow::showEvent(QShowEvent *event)
{
    ShellDialog::showEvent(event);
    closingByFade_ = false;
    // Every showing starts transparent and fades in, and it cancels any close fade still pending.
    setWindowOpacity(0.0);
    fadeTo(1.0);
}

void UpdateWindow::closeWindow()
{
    closingByFade_ = true;
    fadeTo(0.0);
}

void UpdateWindow::closeWindowAction()
{
    // The flag is cleared before the real close so closeEvent lets it through instead of starting
    // another fade.
    closingByFade_ = false;
    ShellDialog::closeWindow();
}

void UpdateWindow::closeEvent(QCloseEvent *event)
{
    // The window manager's close fades the window like the title bar's button.
    if (!closingByFade_ && isVisible() && windowOpacity() > 0.0) {
        event->ignore();
        closeWindow();
        return;
    }
    ShellDialog::closeEvent(event);
}
