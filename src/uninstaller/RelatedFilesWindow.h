#pragma once

#include "kit/CheckButtonCell.h"
#include "platform/ShellDialog.h"
#include "uninstaller/UninstallItem.h"
#include "uninstaller/UninstallProgressWindow.h"
#include "uninstaller/UninstallTally.h"

#include <memory>
#include <vector>

class UninstallRemover;
class CustomOutlineView;
class RelatedFilesCleanDelegate;
class RelatedFilesOutlineModel;
class TextImageButton;

// The related-files window of one uninstall: the chosen applications and their related files
// as groups with tick boxes, all ticked at first. Uninstall closes it and, half a second later,
// removes the ticked items on the global queue while the progress window shows how far it is;
// OK on that window tells the page to drop what was uninstalled.
class RelatedFilesWindow : public platform::ShellDialog,
                                      public UninstallProgressDelegate,
                                      public CheckButtonCellDelegate {
    Q_OBJECT
public:
    static constexpr int removeDelayMs = 500;

    RelatedFilesWindow(std::vector<std::vector<AppItem>> groups, QWidget *parent = nullptr);
    ~RelatedFilesWindow() override;

    void setDelegate(RelatedFilesCleanDelegate *delegate) { delegate_ = delegate; }
    RelatedFilesOutlineModel *model() const { return model_; }
    CustomOutlineView *outlineView() const { return outlineView_; }
    TextImageButton *uninstallButton() const { return uninstallButton_; }
    TextImageButton *cancelButton() const { return cancelButton_; }
    UninstallProgressWindow *progressWindow() const { return uninstallPWC_.get(); }
    const UninstallTally &tally() const { return tally_; }

    void clickedDeleteBtn();
    void clickedCancelBtn();
    void openOrClose(const QModelIndex &index);
    void clickButtonAction(CheckButtonCell *cell, const QModelIndex &index) override;
    void selectRemoveLanguage(const QModelIndex &index);
    void doRemove();
    void uninstallEnd() override;

    // A report of the removal, on the main thread.
    void deleteRelatedFile(const AppItem &item, bool wasGone);
    void deleteRelatedFileFail(const AppItem &item);

private:
    class Reports;

    void windowDidLoad();
    void showProgress(int count);
    void report(const AppItem &item, int percent);

    RelatedFilesOutlineModel *model_;
    CustomOutlineView *outlineView_;
    TextImageButton *cancelButton_;
    TextImageButton *uninstallButton_;
    RelatedFilesCleanDelegate *delegate_ = nullptr;
    std::shared_ptr<UninstallRemover> deleteExecutor_;
    std::shared_ptr<Reports> reports_;
    std::unique_ptr<UninstallProgressWindow> uninstallPWC_;
    UninstallTally tally_;
};
