/*
 * Records, in order, the name of each editing slot called and the key of each press that reaches
 * keyPressEvent, so a test can tell whether a shortcut became an action or passed on as a key.
 */
#pragma once

#include <QKeyEvent>
#include <QList>
#include <QStringList>
#include <QWidget>

// A widget with the editing actions, noting which one it got.
class EditingTarget : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    QStringList received;
    QList<int> keysPressed;

public slots:
    void cut() { received << "cut"; }
    void copy() { received << "copy"; }
    void paste() { received << "paste"; }
    void undo() { received << "undo"; }
    void redo() { received << "redo"; }
    void selectAll() { received << "selectAll"; }

protected:
    void keyPressEvent(QKeyEvent *event) override { keysPressed << event->key(); }
};
