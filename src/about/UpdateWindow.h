#pragma once

#include "about/UpdateCheck.h"
#include "platform/Run.h"
#include "platform/ShellDialog.h"

#include <QRect>
#include <QVector>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPropertyAnimation;
class QScrollArea;
class TextImageButton;

namespace platform {
class Workspace;
}

// The update window: a checking panel while the remote version list is fetched, then the
// no-network, up-to-date or new-version panel. The check runs once, on a thread of its own,
// when the window is first made; later showings show what it left.
class UpdateWindow : public platform::ShellDialog {
    Q_OBJECT
public:
    using Check = std::function<UpdateAnswer()>;

    static constexpr int width = 480;
    static constexpr int notesWidth = 368;

    // The rows of the release notes and the height of the view that holds them.
    struct NotesLayout {
        int height = 0;
        QVector<QRect> rows;
    };
    // Each note as "j.text", word-wrapped at `notesWidth` in `font`: rows of at least 25
    // points stacked from the top, in a view of at least 150 points.
    static NotesLayout layoutNotes(const QStringList &lines, const QFont &font);
    // The font the notes are drawn and measured in.
    static QFont notesFont();

    // The workspace opens the download page.
    explicit UpdateWindow(std::shared_ptr<platform::Workspace> workspace, Check check = &UpdateCheck::getVersionChange,
                          QWidget *parent = nullptr);

    // Shows the panel for a finished check.
    void whatIsNewVersionDiff(const UpdateAnswer &answer);

    QWidget *checkProgressView() const { return checkProgressView_; }
    QWidget *noNetworkView() const { return noNetworkView_; }
    QWidget *noUpdateView() const { return noUpdateView_; }
    QWidget *noUpdateListView() const { return noUpdateListView_; }
    QWidget *haveUpdateView() const { return haveUpdateView_; }
    QLabel *versionLabel() const { return versionLabel_; }
    QLabel *titleLable() const { return titleLable_; }
    QWidget *showVersionScrollView() const { return showVersionScrollView_; }

signals:
    // The check has ended and its panel is showing.
    void checkFinished();

public slots:
    // The title bar's close button: the window fades out, then closes.
    void closeWindow() override;
    // A Close button: ends the modal run at once.
    void closeWindowAction();
    void updateClickHereAction();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWindow();
    QWidget *makePanel();
    TextImageButton *makeCloseButton(QWidget *panel, bool primary);
    QLabel *makeText(QWidget *panel, const QString &text, const QRect &frame, int size);
    void showPanel(QWidget *panel);
    void fadeTo(qreal opacity);

    QWidget *checkProgressView_ = nullptr;
    QProgressBar *progressBar_ = nullptr;
    QWidget *noNetworkView_ = nullptr;
    QWidget *noUpdateView_ = nullptr;
    QWidget *noUpdateListView_ = nullptr;
    QWidget *haveUpdateView_ = nullptr;
    QLabel *versionLabel_ = nullptr;
    QLabel *titleLable_ = nullptr;
    QScrollArea *changeValueScrollView_ = nullptr;
    QWidget *showVersionScrollView_ = nullptr;
    QPropertyAnimation *fade_ = nullptr;
    bool closingByFade_ = false;
    std::shared_ptr<platform::Workspace> workspace_;
    platform::RunSlot checks_;
};
