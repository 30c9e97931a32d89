#pragma once

#include "platform/ShellDialog.h"

class QListWidget;
class QLabel;
class QVProgressView;
class TextImageButton;

class ShowAidVCDelegate {
public:
    virtual ~ShowAidVCDelegate() = default;
    // "Complete" was used.
    virtual void closeShowAidWindow() {}
    // The window was closed some other way.
    virtual void showAidWindowClosed() {}
};

// Lists the disk utility's output as it comes, one row per piece read, and moves a bar by
// the number of pieces; "Complete" is enabled once the utility has ended.
class ShowAidViewControllrt : public platform::ShellDialog {
    Q_OBJECT
public:
    // The value that says the utility has ended.
    static constexpr float endMarker = 101;
    static constexpr int textWidth = 450;

    explicit ShowAidViewControllrt(const QString &volumeName, QWidget *parent = nullptr);

    void setDelegate(ShowAidVCDelegate *delegate) { delegate_ = delegate; }
    // Appends one piece of output as a row, without its last line break.
    void changeShowOutPut(const QString &text);
    // 5 per piece, never above 99, until the end marker gives 100.
    void setProgressValue(float value);
    // Says on the last row that the run failed, and why.
    void showFailure(const QString &failure);

    const QStringList &allShowStrArr() const { return allShowStrArr_; }
    float progressValue() const { return progressValue_; }
    QListWidget *showTableView() const { return showTableView_; }
    TextImageButton *completeBut() const { return completeBut_; }
    QVProgressView *progress() const { return progress_; }
    // Height a row of `text` needs at the list's text width, in the list's font.
    int rowHeightFor(const QString &text) const;

    void completeButAction();
    void closeWindow() override;

private:
    void appendRow(const QString &text, const QColor &color);

    ShowAidVCDelegate *delegate_ = nullptr;
    QStringList allShowStrArr_;
    float progressValue_ = 0;
    QListWidget *showTableView_;
    TextImageButton *completeBut_;
    QVProgressView *progress_;
    QLabel *nodeLabel_;
};
