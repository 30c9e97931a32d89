#pragma once

#include "internet/InternetCleanupPageModel.h"
#include "kit/CheckButtonCell.h"
#include "kit/ToolController.h"
#include "platform/Clock.h"

#include <QObject>
#include <QPointer>

#include <memory>

class BrowserTableModel;
class BrowserTableView;
class CloseBrowserDialog;
class QLabel;
class TextImageButton;
class PlainImageButton;

// Tool 7, Internet Cleanup: a start view with Scan, a scanning view, and the results: the
// found browsers on the left, the data kinds of the chosen one on the right, each row with
// its check box, and Clean. What it decides is its model's; the page shows it and passes the
// user's actions on, and brings the prompt and the notices where the deps leave them empty.
class InternetCleanupPage : public QObject, public ToolController, public CheckButtonCellDelegate {
    Q_OBJECT
public:
    static constexpr int viewID = 7;

    explicit InternetCleanupPage(InternetCleanupDeps deps = {});
    ~InternetCleanupPage() override;

    QWidget *pageWidget() override { return view_; }
    int toolId() const override { return viewID; }
    bool canLeave() const override { return model_->canLeave(); }

    InternetCleanupPageModel &model() { return *model_; }

private:
    void clickButtonAction(CheckButtonCell *cell, const QModelIndex &index) override;

    void loadInternetViewController();
    void buildView();
    void showModel();
    void showLoading(bool scanning);
    void showLeft(const QStringList &lines);
    bool askClose(const QString &note);
    void showSafariNotice();

    std::unique_ptr<InternetCleanupPageModel> model_;
    QPointer<QWidget> view_;
    QWidget *scanNodeView_ = nullptr;
    QWidget *loadAnView_ = nullptr;
    QLabel *loadingView_ = nullptr;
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
};
