#pragma once

#include <QWidget>

// The plain holder of the selected volume's action buttons; it draws nothing of its own.
class VolumeDetailView : public QWidget {
    Q_OBJECT
public:
    explicit VolumeDetailView(QWidget *parent = nullptr) : QWidget(parent) {}
};
