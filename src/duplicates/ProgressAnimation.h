#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>

class QLabel;
class QTimer;

// The progress bar of the duplicate search: a bar image that slides from the left into a
// fixed track. While it runs, it also asks its target for the progress every 0.02 seconds.
class ProgressAnimation : public QWidget {
    Q_OBJECT
public:
    explicit ProgressAnimation(QWidget *parent = nullptr);

    // Called at each tick of the polling timer (the page's getPrograss).
    void setTarget(std::function<void()> getPrograss) { target_ = std::move(getPrograss); }
    void setTimeSize(double seconds) { timeSize_ = seconds; }

    // Starts the polling, unless it runs already.
    void startUpdatePrograss();
    // Places the bar at a percentage: at 0 it lies left of the track, at 100 it covers it.
    void baseNumberSetPrograss(uint64_t percent);
    // Ends the polling and shows the bar full; does nothing when no polling runs.
    void stop();

    bool isPolling() const { return timer_ != nullptr; }
    QRect prograssFrame() const;

private:
    std::function<void()> target_;
    double timeSize_ = 0.02;
    QTimer *timer_ = nullptr;
    QLabel *bottomView_;
    QLabel *prograssView_;
};
