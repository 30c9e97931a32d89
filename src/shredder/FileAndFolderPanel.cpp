/*
 * Adapts Qt's own file dialog so that files and folders can be picked together. The constructor
 * forces the widget-based dialog and multi-selection, and accept takes the selection only when the
 * dialog's button box sends it. Enter and other accepts go to openTypedFolder, which navigates
 * into a typed folder path instead.
 */
#include "shredder/FileAndFolderPanel.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

FileAndFolderPanel::FileAndFolderPanel(QWidget *parent) : QFileDialog(parent)
{
    // The widget-based dialog is required, because findChild and findChildren below only see its
    // child widgets.
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFiles);
    // Folders are selectable like files in every view of the panel.
    for (QAbstractItemView *view : findChildren<QAbstractItemView *>())
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void FileAndFolderPanel::accept()
{
    const auto *buttons = findChild<QDialogButtonBox *>();
    // An accept from anything but the button box, such as a return in the file-name field, is
    // treated as navigation.
    if (!buttons || sender() != buttons) {
        openTypedFolder();
        return;
    }
    if (!selectedFiles().isEmpty())
        QDialog::accept();
}

void FileAndFolderPanel::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const auto *buttons = findChild<QDialogButtonBox *>();
    const QPushButton *add = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
    if (!enter || (add && focusWidget() == add)) {
        QFileDialog::keyPressEvent(event);
        return;
    }
    event->accept();
    openTypedFolder();
}

void FileAndFolderPanel::openTypedFolder()
{
    auto *field = findChild<QLineEdit *>("fileNameEdit");
    if (!field)
        return;
    QString typed = field->text().trimmed();
    if (typed.isEmpty())
        return;
    // Only a lone "~" or a leading "~/" is expanded; "~user" stays literal.
    if (typed == "~" || typed.startsWith("~/"))
        typed = QDir::homePath() + typed.mid(1);
    // A relative entry resolves against the folder currently shown; a typed absolute path is kept
    // as it is.
    const QFileInfo info(directory().absoluteFilePath(typed));
    if (!info.isDir())
        return;
    setDirectory(info.absoluteFilePath());
    field->clear();
    // Typing the path selected the folder in the views; opened, it is no longer a choice.
    for (QAbstractItemView *view : findChildren<QAbstractItemView *>()) {
        if (view->selectionModel())
            view->selectionModel()->clearSelection();
    }
}
