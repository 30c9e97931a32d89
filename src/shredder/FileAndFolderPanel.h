#pragma once

#include <QFileDialog>

class QKeyEvent;

// An open panel in which files and folders are chosen together, several at once. The
// desktop's own choosers take either files or folders, so this one is Qt's.
class FileAndFolderPanel : public QFileDialog {
    Q_OBJECT
public:
    explicit FileAndFolderPanel(QWidget *parent = nullptr);

public slots:
    // Takes the selection as it is, a chosen folder as an answer rather than a place to go
    // into, but only when the Add button asks: Enter or a double click never adds anything.
    void accept() override;

protected:
    // Enter opens the folder whose path was typed, as any file chooser does; it adds only
    // when the Add button itself has the focus.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void openTypedFolder();
};
