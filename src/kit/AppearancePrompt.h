#pragma once

#include "kit/PermissionPrompt.h"

// Explains that Pumicor could not switch the desktop's appearance for the dark-mode toggle.
class AppearancePrompt : public PermissionPrompt {
    Q_OBJECT
public:
    explicit AppearancePrompt(std::shared_ptr<platform::Workspace> workspace, QWidget *parent = nullptr);
};
