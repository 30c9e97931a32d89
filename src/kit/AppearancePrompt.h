#pragma once

#include "kit/PermissionPrompt.h"

// Explains that Pumicor could not switch the desktop's appearance for the dark-mode toggle.
class AppearancePrompt : public PermissionPrompt {
    Q_OBJECT
public:
    AppearancePrompt(std::shared_ptr<platform::Workspace> workspace, std::shared_ptr<platform::SystemVersion> system,
                     QWidget *parent = nullptr);
};
