#pragma once

#include "auth/PermissionPrompt.h"

// Explains that Pumicor may not read some of the user's folders, before a junk scan.
class FullDiskAccessViewController : public PermissionPrompt {
    Q_OBJECT
public:
    explicit FullDiskAccessViewController(QWidget *parent = nullptr);
};
