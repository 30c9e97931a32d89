#pragma once

#include "auth/PermissionPrompt.h"

// Explains that Pumicor could not switch the desktop's appearance for the dark-mode toggle.
class AutoViewController : public PermissionPrompt {
    Q_OBJECT
public:
    explicit AutoViewController(QWidget *parent = nullptr);
};
