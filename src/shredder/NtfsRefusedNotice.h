#pragma once

#include "kit/LinkNotice.h"

// The notice shown instead of adding items that lie on an NTFS volume; its link opens the
// support page.
class NtfsRefusedNotice : public LinkNotice {
    Q_OBJECT
public:
    explicit NtfsRefusedNotice(std::shared_ptr<platform::Workspace> workspace, QWidget *parent = nullptr);

    TextImageButton *yesButton() const { return okButton(); }
};
