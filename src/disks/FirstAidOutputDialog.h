#pragma once

#include "platform/ShellDialog.h"

class QListWidget;
class QLabel;
class FirstAidProgressView;
class TextImageButton;

class FirstAidOutputDialogDelegate {
public:
    virtual ~FirstAidOutputDialogDelegate() = default;
    // "Complete" was used.
    virtual void completeChosen() {}
    // The window was closed some other way.
    virtual void outputWindowClosed() {}
    // "Unmount and Verify" was used on a volume that can be verified only unmounted.
    virtual void unmountAndVerifyAction() {}
};

// Lists the disk utility's output as it comes, one row per piece read, and moves a bar by
// the number of pieces; "Complete" is enabled once the utility has ended.
class FirstAidOutputDialog : public platform::ShellDialog {
    Q_OBJECT
public:
    // The value that says the utility has ended.
    static constexpr float endMarker = 101;

    explicit FirstAidOutputDialog(const QString &volumeName, QWidget *parent = nullptr);

    void setDelegate(FirstAidOutputDialogDelegate *delegate) { delegate_ = delegate; }
    // Appends one piece of output as a row, without its last line break.
    void changeShowOutPut(const QString &text);
    // 5 per piece, never above 99, until the end marker gives 100.
    void setProgressValue(float value);
    // Says on the last row that the run failed, and why.
    void showFailure(const QString &failure);
    // Offers to unmount the volume and verify it then.
    void offerUnmount();

    const QStringList &outputLines() const { return outputLines_; }
    float progressValue() const { return progressValue_; }
    QListWidget *showTableView() const { return showTableView_; }
    TextImageButton *completeBut() const { return completeBut_; }
    FirstAidProgressView *progress() const { return progress_; }
    TextImageButton *unmountBut() const { return unmountBut_; }
    // The width the list lays a row's text out in: its inside less the scroll bar and margins.
    int textWidth() const;
    // Height a row of `text` needs, wrapped as the list wraps it (at word boundaries, or
    // anywhere in a word longer than the width), in the list's font.
    int rowHeightFor(const QString &text) const;

    void completeButAction();
    void closeWindow() override;

private:
    void appendRow(const QString &text, const QColor &color);

    FirstAidOutputDialogDelegate *delegate_ = nullptr;
    QStringList outputLines_;
    float progressValue_ = 0;
    QListWidget *showTableView_;
    TextImageButton *completeBut_;
    TextImageButton *unmountBut_;
    FirstAidProgressView *progress_;
    QLabel *nodeLabel_;
};
