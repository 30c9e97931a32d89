#pragma once

#include <QLabel>

// A picture that swallows clicks: a press or release on it reaches neither it nor the views
// behind it.
class ClickSwallowingImage : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
