#pragma once

#include <QFileDialog>

// An open panel in which files and folders are chosen together, several at once. The
// desktop's own choosers take either files or folders, so this one is Qt's.
class FileAndFolderPanel : public QFileDialog {
    Q_OBJECT
public:
    explicit FileAndFolderPanel(QWidget *parent = nullptr);

public slots:
    // Takes the selection as it is: a chosen folder is an answer, not a place to go into.
    void accept() override;
};
