#pragma once

#include <QLineEdit>

// A text field of the volume row: frameless on the row's own background, read-only unless
// made editable; while it is edited its caret is drawn white at 60 % so it reads on the
// dark highlight of an edited name.
class VolumeTextCell : public QLineEdit {
    Q_OBJECT
public:
    explicit VolumeTextCell(QWidget *parent = nullptr);

    static QColor caretColor();

protected:
    void paintEvent(QPaintEvent *event) override;
};
