/*
 * A notice saying Safari was skipped, with a help link; it fades in each time it is shown.
 */
#include "internet/SafariSkippedNotice.h"

#include <QPropertyAnimation>

SafariSkippedNotice::SafariSkippedNotice(std::shared_ptr<platform::Workspace> workspace, QWidget *parent)
    : LinkNotice({QSize(540, 170), tr("Safari's data was left as it is."),
                  tr("Pumicor cannot write to Safari's library folder, so Safari was skipped. "
                     "The other browsers were cleaned."),
                  48, tr("How to give access"), "help.html", true},
                 std::move(workspace), parent)
{
}

void SafariSkippedNotice::showEvent(QShowEvent *event)
{
    LinkNotice::showEvent(event);
    // The animation is parented to the notice and deletes itself when it stops, so each show
    // starts a fresh 250 ms fade from transparent to opaque.
    auto *fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setDuration(250);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}
