#pragma once

#include "internet/InternetCleanup.h"
#include "kit/CheckButtonCell.h"
#include "kit/ToolController.h"
#include "platform/Clock.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>

class BrowserTableModel;
class BrowserTableView;
class CloseBrowserDialog;
class QLabel;
class TextImageButton;
class PlainImageButton;

// Tool 7, Internet Cleanup: a start view with Scan, a scanning view, and the results: the
// found browsers on the left, the data kinds of the chosen one on the right, each row with
// its check box, and Clean. What the buttons do is InternetCleanup's; this is its page.
class InternetCleanupPage : public QObject, public ToolController, public CheckButtonCellDelegate {
    Q_OBJECT
public:
    static constexpr int viewID = 7;
    enum class State { Start, Scanning, Results };

    // The prompt and the notice are this page's dialogs where the deps leave them empty.
    explicit InternetCleanupPage(InternetCleanupDeps deps = {});
    ~InternetCleanupPage() override;

    QWidget *pageWidget() override { return view_; }
    int toolId() const override { return viewID; }
    bool canLeave() const override { return cleanup_->canLeave(); }

    void clickButtonAction(CheckButtonCell *cell, const QModelIndex &index) override;

    InternetCleanup &cleanup() const { return *cleanup_; }
    State state() const { return state_; }
    int32_t broSelectIndex() const { return broSelectIndex_; }
    BrowserTableView *leftTableView() const { return leftTableView_; }
    BrowserTableView *rightTableView() const { return rightTableView_; }
    BrowserTableModel *leftModel() const { return leftModel_; }
    BrowserTableModel *rightModel() const { return rightModel_; }
    QLabel *nameLabel() const { return nameLabel_; }
    // The profiles the chosen browser's row covers, and those it leaves.
    QLabel *profilesLabel() const { return profilesLabel_; }
    TextImageButton *scanButton() const { return scanButton_; }
    TextImageButton *cleanButton() const { return cleanButton_; }
    PlainImageButton *backHomeButton() const { return backHomeButton_; }

    void checkOpenBrowser();
    void cleanButtonAction();
    void backHomeButtonAction();
    // Chooses a row of either list, as a click on it does.
    void shouldSelectRow(BrowserTableView *list, int row);
    // A check-box click in either list.
    void selectBrowser(BrowserTableView *list, int row);

private:
    void loadInternetViewController();
    void buildView();
    void showState(State state);
    void scanEnded();
    void cleaned();
    void reloadLists();
    void changeDetail();
    void changeCleanButtonState();
    bool askClose(const QString &note);
    void showSafariNotice();
    const BrowserList *chosenKinds() const;

    std::unique_ptr<InternetCleanup> cleanup_;
    QPointer<QWidget> view_;
    QWidget *scanNodeView_ = nullptr;
    QWidget *loadAnView_ = nullptr;
    QLabel *loadingView_ = nullptr;
    std::shared_ptr<platform::Clock> clock_;
    std::shared_ptr<platform::ModalRunner> modal_;
    std::shared_ptr<platform::Workspace> workspace_;
    platform::Repeat loading_;
    int loadingFrame_ = 0;
    QWidget *detailBGView_ = nullptr;
    BrowserTableView *leftTableView_ = nullptr;
    BrowserTableView *rightTableView_ = nullptr;
    BrowserTableModel *leftModel_ = nullptr;
    BrowserTableModel *rightModel_ = nullptr;
    QLabel *nameLabel_ = nullptr;
    QLabel *profilesLabel_ = nullptr;
    TextImageButton *scanButton_ = nullptr;
    TextImageButton *cleanButton_ = nullptr;
    PlainImageButton *backHomeButton_ = nullptr;
    QPointer<CloseBrowserDialog> closeBroWC_; // its window owns it
    State state_ = State::Start;
    int32_t broSelectIndex_ = 0;
};
