#pragma once

#include "platform/ShellDialog.h"

#include <memory>

class HandCursorButton;
class TextImageButton;

namespace platform {
class Workspace;
}

// A notice with a bold title, a grey explanation, a link to a page of the bundle's web folder
// that the workspace opens, and an OK button that ends it.
class LinkNotice : public platform::ShellDialog {
    Q_OBJECT
public:
    struct Content {
        QSize size;
        QString title;
        QString text;
        int textHeight;
        QString link;
        QString page;   // below the bundle's "web" folder
        bool primaryOk; // the OK button in the primary look, else the secondary one
    };

    LinkNotice(const Content &content, std::shared_ptr<platform::Workspace> workspace, QWidget *parent);

    HandCursorButton *linkButton() const { return linkButton_; }
    TextImageButton *okButton() const { return okButton_; }

    // Opens the page in the browser; the notice stays.
    void linkButtonAction();

private:
    QString page_;
    std::shared_ptr<platform::Workspace> workspace_;
    HandCursorButton *linkButton_;
    TextImageButton *okButton_;
};
