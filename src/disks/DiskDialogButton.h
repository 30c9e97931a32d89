#pragma once

#include <QRect>
#include <QString>

class QWidget;
class TextImageButton;

// The primary ("btn_pri") or secondary ("btn_sec") button of a Disk Manager dialog, enabled,
// its pressed image serving as hover image too.
TextImageButton *makeDialogButton(QWidget *parent, const QRect &frame, const QString &title, bool primary);
