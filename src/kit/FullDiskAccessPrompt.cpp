/*
 * Fills the shared permission prompt with the folder-access title, the explanation and the picture
 * name.
 */
#include "kit/FullDiskAccessPrompt.h"

FullDiskAccessPrompt::FullDiskAccessPrompt(QWidget *parent)
    : PermissionPrompt(tr("Let Pumicor read your folders"),
                       tr("Some of your folders cannot be read, so junk inside them cannot be found. If Pumicor "
                          "runs in a sandbox (Flatpak, Snap) or under a security policy, open the settings and "
                          "give it access to your home folder. The scan goes on with what it can read."),
                       "img_full_disk_access", parent)
{
}
