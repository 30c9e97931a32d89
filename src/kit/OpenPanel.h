#pragma once

#include <QString>

#include <functional>
#include <string>

class QObject;
class QWidget;

namespace platform {
class ModalRunner;
}

// The window-modal chooser a page opens for a folder to scan or a file to add. It runs through
// the modal runner it is given, so tests answer it; the chosen path is handed on as bytes.
struct OpenPanel {
    enum class Choose { File, Folder };

    QString title;
    QString acceptLabel;
    Choose choose = Choose::Folder;
    QString startFolder; // empty: `home`
    std::string home;

    // `chosen` runs only on a choice, and only while `receiver` lives.
    void open(platform::ModalRunner &modal, QWidget *window, QObject *receiver,
              std::function<void(const std::string &)> chosen) const;
};
