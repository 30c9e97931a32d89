#pragma once

#include "disks/FormatTypeList.h"
#include "platform/Clock.h"
#include "platform/ShellDialog.h"

#include <QPointer>

#include "kit/ArrowPopupWindow.h"
class QLabel;
class QLineEdit;
class FormatProgressView;
class QPushButton;
class TextImageButton;

class FormatDialogDelegate {
public:
    virtual ~FormatDialogDelegate() = default;
    virtual void makeSureToFormatSelectVolumeWithName(const QString &, const QString &) {}
};

// "Format '<name>'?": takes the new name and the file-system type (chosen from a list that
// hangs beside the dialog; fixed for APFS and NTFS volumes), then shows its progress page
// until its owner closes it.
class FormatDialog : public platform::ShellDialog, public FormatTypeListDelegate {
    Q_OBJECT
public:
    // How long the type list stays open when the pointer never enters it.
    static constexpr int listCloseMilliseconds = 2000;

    FormatDialog(std::shared_ptr<platform::Clock> clock, std::shared_ptr<platform::SystemVersion> system,
                 QWidget *parent = nullptr);
    ~FormatDialog() override;

    void setDelegate(FormatDialogDelegate *delegate) { delegate_ = delegate; }
    void setName(const QString &name, const QString &type);

    QLineEdit *nameField() const { return nameField_; }
    QLabel *typeLabel() const { return typeLabel_; }
    QLabel *nameLabel() const { return nameLabel_; }
    QLabel *nodeLabel() const { return nodeLabel_; }
    QPushButton *typeSelectBut() const { return typeSelectBut_; }
    QLabel *openImageV() const { return openImageV_; }
    TextImageButton *okButton() const { return okButton_; }
    TextImageButton *noButton() const { return noButton_; }
    QWidget *formatView() const { return formatView_; }
    QWidget *makeSureView() const { return makeSureView_; }
    ArrowPopupWindow *sortAttachedWindow() const { return sortAttachedWindow_; }
    FormatTypeList *formatTypeList() const { return formatTypeList_; }
    bool isFormatting() const { return formatting_; }

    void okButtonAction();
    void noButtonAction();
    void openMenuAction();
    void closeTypeList();
    void pointerExited(bool exited) override;
    void selectFormat(int index) override;

    // Closes the dialog, unless a format is running: then only its owner may.
    void closeWindow() override;
    void finishFormat();

private:
    // Closes the type list whatever the pointer did.
    void dismissTypeList();

    FormatDialogDelegate *delegate_ = nullptr;
    bool typeListOpen_ = false;
    bool formatting_ = false;
    QPointer<FormatTypeList> formatTypeList_;
    QPointer<ArrowPopupWindow> sortAttachedWindow_;
    std::shared_ptr<platform::Clock> clock_;
    std::shared_ptr<platform::SystemVersion> system_;
    QWidget *makeSureView_;
    QWidget *formatView_;
    QLabel *nameLabel_;
    QLabel *nodeLabel_;
    QLineEdit *nameField_;
    QLabel *typeLabel_;
    QLabel *openImageV_;
    QPushButton *typeSelectBut_;
    TextImageButton *okButton_;
    TextImageButton *noButton_;
    FormatProgressView *loading_;
    // Moves the bar while the erase runs; the utility tells nothing of its own progress.
    platform::Repeat creep_;
    float creepValue_ = 0;
};
