#pragma once

#include <QColor>
#include <QWidget>

// A plain rounded rectangle over the whole widget: a fill and, when `outline` is valid, a
// one-pixel outline, drawn on the half pixel so that it stays sharp.
class RoundedBox : public QWidget {
    Q_OBJECT
public:
    RoundedBox(qreal radius, const QColor &fill, const QColor &outline, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal radius_;
    QColor fill_;
    QColor outline_;
};
