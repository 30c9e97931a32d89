#include "shredder/FileAndFolderPanel.h"

#include <QAbstractItemView>

FileAndFolderPanel::FileAndFolderPanel(QWidget *parent) : QFileDialog(parent)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFiles);
    // Folders are selectable like files in every view of the panel.
    for (QAbstractItemView *view : findChildren<QAbstractItemView *>())
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void FileAndFolderPanel::accept()
{
    if (!selectedFiles().isEmpty())
        QDialog::accept();
}
