#pragma once

#include <QObject>

class QKeyEvent;

// The editing key equivalents, for every window: Ctrl+X, C, V, Z and A send cut, copy,
// paste, undo and select-all, and Ctrl+Shift+Z redo, to the focused widget or the nearest
// of its parents that has that action. A key nobody acts on goes its normal way.
class KeyEquivalentFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The action a key press stands for ("copy", ...), or null when it stands for none.
    static const char *actionFor(const QKeyEvent &event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
