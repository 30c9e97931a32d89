/*
 * Fills a PermissionPrompt with the title, text and image for a failed switch of the desktop's
 * appearance, passing the workspace and system version on unchanged.
 */
#include "kit/AppearancePrompt.h"

AppearancePrompt::AppearancePrompt(std::shared_ptr<platform::Workspace> workspace,
                                   std::shared_ptr<platform::SystemVersion> system, QWidget *parent)
    : PermissionPrompt(tr("Allow appearance changes"),
                       tr("Pumicor could not switch your desktop between its light and dark appearance. Open "
                          "the settings to switch it there, or allow Pumicor to change the desktop's "
                          "appearance settings."),
                       "img_automation", std::move(workspace), std::move(system), parent)
{
}
