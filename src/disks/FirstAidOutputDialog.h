#pragma once

#include "platform/ShellDialog.h"

class QListWidget;
class QLabel;
class BarProgressView;
class TextImageButton;

class FirstAidOutputDialogDelegate {
public:
    virtual ~FirstAidOutputDialogDelegate() = default;
    // "Complete" was used.
    virtual void closeShowAidWindow() {}
    // The window was closed some other way.
    virtual void showAidWindowClosed() {}
};

// Lists the disk utility's output as it comes, one row per piece read, and moves a bar by
// the number of pieces; "Complete" is enabled once the utility has ended.
class FirstAidOutputDialog : public platform::ShellDialog {
    Q_OBJECT
public:
    // The value that says the utility has ended.
    static constexpr float endMarker = 101;
    static constexpr int textWidth = 450;

    explicit FirstAidOutputDialog(const QString &volumeName, QWidget *parent = nullptr);

    void setDelegate(FirstAidOutputDialogDelegate *delegate) { delegate_ = delegate; }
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
    BarProgressView *progress() const { return progress_; }
    // Height a row of `text` needs at the list's text width, in the list's font.
    int rowHeightFor(const QString &text) const;

    void completeButAction();
    void closeWindow() override;

private:
    void appendRow(const QString &text, const QColor &color);

    FirstAidOutputDialogDelegate *delegate_ = nullptr;
    QStringList allShowStrArr_;
    float progressValue_ = 0;
    QListWidget *showTableView_;
    TextImageButton *completeBut_;
    BarProgressView *progress_;
    QLabel *nodeLabel_;
};
