/*
 * Builds one fixed light palette from black text, white fields and a single button grey, whose
 * darker and lighter shades give the frame roles. Single roles are then overridden, the Disabled
 * group gets its own greys, and finally every role of every group is written back as an explicit
 * brush. The result is meant to be the same on any desktop, whatever its theme.
 */
#include "platform/LightPalette.h"

namespace platform {

QPalette lightPalette()
{
    const QColor text(Qt::black);
    const QColor white(Qt::white);
    const QColor button(239, 239, 239);
    const QColor dark = button.darker(150);
    const QColor mid = button.darker(130);
    const QColor disabledText(190, 190, 190);
    QColor placeholder = text;
    placeholder.setAlpha(128);

    // The nine-colour constructor fills the main roles of all three groups at once; a later
    // setColor without a group changes every group, and one naming Disabled changes only that
    // group.
    QPalette palette(text, button, button.lighter(150), dark, mid, text, white, white, white);
    palette.setColor(QPalette::Midlight, mid.lighter(110));
    palette.setColor(QPalette::Shadow, dark.darker(135));
    palette.setColor(QPalette::AlternateBase, QColor(247, 247, 247));
    palette.setColor(QPalette::Highlight, QColor(48, 140, 198));
    palette.setColor(QPalette::HighlightedText, white);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::ToolTipBase, QColor(255, 255, 220));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, placeholder);
    palette.setColor(QPalette::Link, QColor(0, 0, 255));
    palette.setColor(QPalette::LinkVisited, QColor(255, 0, 255));
    // The three text roles share one grey when disabled, so greyed labels, fields and button
    // captions look alike.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Base, button);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(145, 145, 145));
    // A disabled shadow is the active shadow lightened again, so frames of disabled widgets look
    // softer.
    palette.setColor(QPalette::Disabled, QPalette::Shadow, dark.darker(135).lighter(150));
    // Marked as set, role by role: a role left unset would be taken from the desktop's theme.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (int role = 0; role < QPalette::NColorRoles; ++role)
            if (role != QPalette::NoRole)
                palette.setBrush(group, QPalette::ColorRole(role), palette.brush(group, QPalette::ColorRole(role)));
    return palette;
}

} // namespace platform
