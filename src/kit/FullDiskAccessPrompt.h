#pragma once

#include "kit/PermissionPrompt.h"

// Explains that Pumicor may not read some of the user's folders, before a junk scan.
class FullDiskAccessPrompt : public PermissionPrompt {
    Q_OBJECT
public:
    explicit FullDiskAccessPrompt(QWidget *parent = nullptr);
};
