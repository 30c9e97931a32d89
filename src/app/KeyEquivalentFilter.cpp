/*
 * Turns editing shortcuts into named slot calls. actionFor picks a name from the key and its exact
 * modifiers. eventFilter takes only the first delivery of each key press. sendAction walks up from
 * that widget to the first one that declares a no-argument method of that name and invokes it.
 */
#include "app/KeyEquivalentFilter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

// The widget that answers a key event first: the focused one, or the active window when
// nothing has focus. Later deliveries of the same event to its parents are left alone.
bool isFirstResponder(QObject *watched)
{
    if (!watched->isWidgetType())
        return false;
    QWidget *focus = QApplication::focusWidget();
    if (focus)
        return watched == focus;
    // With nothing focused, only a top-level window counts, so the press is acted on once rather
    // than again at each child or parent.
    return static_cast<QWidget *>(watched)->isWindow();
}

bool sendAction(QWidget *responder, const char *action)
{
    const QByteArray signature = QByteArray(action) + "()";
    for (QWidget *widget = responder; widget; widget = widget->parentWidget())
        if (widget->metaObject()->indexOfMethod(signature.constData()) >= 0)
            return QMetaObject::invokeMethod(widget, action);
    return false;
}

} // namespace

const char *KeyEquivalentFilter::actionFor(const QKeyEvent &event)
{
    // Keypad and other modifiers are masked off, so a keypad Ctrl+C still counts, while Ctrl+Alt+C
    // matches nothing.
    const Qt::KeyboardModifiers modifiers =
        event.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    if (modifiers == Qt::ControlModifier) {
        switch (event.key()) {
        case Qt::Key_X:
            return "cut";
        case Qt::Key_C:
            return "copy";
        case Qt::Key_V:
            return "paste";
        case Qt::Key_Z:
            return "undo";
        case Qt::Key_A:
            return "selectAll";
        default:
            return nullptr;
        }
    }
    if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier) && event.key() == Qt::Key_Z)
        return "redo";
    return nullptr;
}

bool KeyEquivalentFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !isFirstResponder(watched))
        return false;
    const char *action = actionFor(*static_cast<QKeyEvent *>(event));
    return action && sendAction(static_cast<QWidget *>(watched), action);
}
