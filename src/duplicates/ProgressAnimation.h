#pragma once

#include <QWidget>

#include <cstdint>

class QLabel;

// The progress bar of the duplicate search: a bar image that slides from the left into a
// fixed track, and shows full when the search it follows ends.
class ProgressAnimation : public QWidget {
    Q_OBJECT
public:
    explicit ProgressAnimation(QWidget *parent = nullptr);

    // The bar follows a search from now on.
    void startUpdatePrograss() { running_ = true; }
    // Places the bar at a percentage: at 0 it lies left of the track, at 100 it covers it.
    void baseNumberSetPrograss(uint64_t percent);
    // The search ended: shows the bar full; does nothing when the bar follows none.
    void stop();

    bool isRunning() const { return running_; }
    QRect prograssFrame() const;

private:
    bool running_ = false;
    QLabel *bottomView_;
    QLabel *prograssView_;
};
