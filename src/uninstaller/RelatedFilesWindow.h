#pragma once

#include "kit/CheckButtonCell.h"
#include "platform/ShellDialog.h"
#include "uninstaller/UninstallItem.h"
#include "uninstaller/UninstallProgressWindow.h"
#include "uninstaller/UninstallSummary.h"
#include "uninstaller/UninstallTally.h"
#include "uninstaller/UninstallerDeps.h"

#include <memory>
#include <vector>

class UninstallRemover;
class CustomOutlineView;
class RelatedFilesCleanDelegate;
class RelatedFilesOutlineModel;
class TextImageButton;

// The related-files window of one uninstall: the chosen applications and their related files
// as groups with tick boxes, all ticked at first. Uninstall closes it and, half a second later,
// removes the ticked items on the global queue while the progress window shows the item in
// hand; the end view says per application what was removed and what stayed and why; OK on
// that window tells the page to drop what was uninstalled.
class RelatedFilesWindow : public platform::ShellDialog,
                           public UninstallProgressDelegate,
                           public CheckButtonCellDelegate {
    Q_OBJECT
public:
    static constexpr int removeDelayMs = 500;

    RelatedFilesWindow(std::vector<std::vector<AppItem>> groups, UninstallerDeps deps, QWidget *parent = nullptr);
    ~RelatedFilesWindow() override;

    void setDelegate(RelatedFilesCleanDelegate *delegate) { delegate_ = delegate; }
    RelatedFilesOutlineModel *model() const { return model_; }
    CustomOutlineView *outlineView() const { return outlineView_; }
    TextImageButton *uninstallButton() const { return uninstallButton_; }
    TextImageButton *cancelButton() const { return cancelButton_; }
    UninstallProgressWindow *progressWindow() const { return uninstallPWC_.get(); }
    const UninstallTally &tally() const { return tally_; }
    const UninstallSummary &summary() const { return summary_; }

    void clickedDeleteBtn();
    void clickedCancelBtn();
    void openOrClose(const QModelIndex &index);
    void clickButtonAction(CheckButtonCell *cell, const QModelIndex &index) override;
    void selectRemoveLanguage(const QModelIndex &index);
    void doRemove();
    void uninstallEnd() override;
    void stopRemoval() override;

    // A report of the removal, on the main thread.
    void willRemove(const AppItem &item);
    void deleteRelatedFile(const AppItem &item, bool wasGone);
    void deleteRelatedFileFail(const AppItem &item, const QString &reason);
    void removalEnded(bool stopped);

private:
    class Reports;

    void buildWindow();
    void showProgress(int count);

    RelatedFilesOutlineModel *model_;
    CustomOutlineView *outlineView_;
    TextImageButton *cancelButton_;
    TextImageButton *uninstallButton_;
    RelatedFilesCleanDelegate *delegate_ = nullptr;
    UninstallerDeps deps_;
    std::shared_ptr<UninstallRemover> deleteExecutor_;
    std::shared_ptr<Reports> reports_;
    std::unique_ptr<UninstallProgressWindow> uninstallPWC_;
    UninstallTally tally_;
    UninstallSummary summary_;
};
