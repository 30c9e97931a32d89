/*
 * Builds the notice refusing NTFS items from a fixed size, headline, explanation and support-page
 * link, passing the workspace on to LinkNotice, then centres the window on screen.
 */
#include "shredder/NtfsRefusedNotice.h"

NtfsRefusedNotice::NtfsRefusedNotice(std::shared_ptr<platform::Workspace> workspace, QWidget *parent)
    : LinkNotice({QSize(491, 160), tr("Items on an NTFS volume cannot be shredded."),
                  tr("Writing over a file on this kind of volume does not reliably reach the "
                     "data it held, so nothing was added."),
                  40, tr("Contact the support team"), "support.html", false},
                 std::move(workspace), parent)
{
    centerOnScreen();
}
