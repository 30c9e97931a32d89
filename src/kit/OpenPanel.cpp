/*
 * Sets up a Qt file dialog from the panel's fields and hands it to the modal runner. On accept, it
 * passes the first selected path to the callback as locally encoded bytes.
 */
#include "kit/OpenPanel.h"

#include "platform/DisplayPath.h"
#include "platform/ModalRunner.h"

#include <QFile>
#include <QFileDialog>

void OpenPanel::open(platform::ModalRunner &modal, QWidget *window, QObject *receiver,
                     std::function<void(const std::string &)> chosen) const
{
    auto *panel = new QFileDialog(window, title, startFolder);
    // An empty start folder falls back to home, shown through displayPath.
    if (startFolder.isEmpty())
        panel->setDirectory(platform::displayPath(home));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    if (choose == Choose::Folder) {
        panel->setFileMode(QFileDialog::Directory);
        panel->setOption(QFileDialog::ShowDirsOnly);
    } else {
        panel->setFileMode(QFileDialog::ExistingFile);
    }
    panel->setLabelText(QFileDialog::Accept, acceptLabel);
    panel->setWindowModality(Qt::WindowModal);
    // With receiver as the context, the connection is dropped when the receiver is destroyed.
    QObject::connect(panel, &QFileDialog::accepted, receiver, [panel, chosen = std::move(chosen)] {
        const QStringList files = panel->selectedFiles();
        if (!files.isEmpty())
            chosen(QFile::encodeName(files.first()).toStdString());
    });
    modal.open(panel);
}
