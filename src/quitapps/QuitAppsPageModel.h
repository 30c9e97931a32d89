#pragma once

#include "platform/Clock.h"
#include "platform/Run.h"
#include "quitapps/QuitAppsDeps.h"
#include "quitapps/TaskManagerInfo.h"

#include <QObject>
#include <QString>

#include <vector>

// What the Quit APPs page decides, without a widget: the applications listed and the listings
// that add to them, their ticks and the header box, when Close takes clicks and what it quits,
// and the machine's figures as shown, sampled on the page's ticks. The page shows it and passes
// the user's actions on; its signals say what to show again.
class QuitAppsPageModel : public QObject {
    Q_OBJECT
public:
    // How often the list and the figures are refreshed, and the disk's temperature read.
    static constexpr int figuresIntervalMs = 3000;
    static constexpr int temperatureIntervalMs = 60000;

    // The header box: no row ticked, some, or every one.
    enum class Ticks { None, Some, All };
    // A percentage as shown, and whether it is high enough to be shown in red.
    struct Figure {
        QString text = QStringLiteral("--");
        bool high = false;
    };
    static Figure figure(float percent);

    explicit QuitAppsPageModel(QuitAppsDeps deps = {}, QObject *parent = nullptr);

    const QuitAppsDeps &deps() const { return deps_; }

    // Lists the applications, takes the first figures and starts the ticks, which run for the
    // model's whole life.
    void start();

    // --- The list ---
    const std::vector<TaskManagerInfo> &rows() const { return rows_; }
    void toggle(int row);
    // The header box: ticks every row unless every one is ticked, then clears them.
    void tickAll();
    Ticks ticks() const { return ticks_; }
    // The image of the header box.
    QString ticksImage() const;
    bool canClose() const { return ticks_ != Ticks::None; }
    // Quits every process of each ticked application; a row whose quit was refused stays.
    void closeTicked();
    // The refresh button: the list is made afresh.
    void refresh();

    // --- The figures ---
    const Figure &cpu() const { return cpu_; }
    const Figure &memory() const { return memory_; }
    const QString &temperatureText() const { return temperatureText_; }

    // Whether a listing, a sample or a disk reading is under way.
    bool isBusy() const { return listing_ || sampling_ || readingTemperature_; }

signals:
    // Rows were added or removed, or their ticks changed.
    void rowsChanged();
    // A sample was taken in; a figure it could not read stays as it was.
    void figuresChanged();
    void temperatureChanged();

private:
    void list();
    void addApplications(const std::vector<TaskManagerInfo> &found);
    void outdateListing();
    void setTicks();
    void sample();
    void readTemperature();

    QuitAppsDeps deps_;
    std::vector<TaskManagerInfo> rows_;
    Ticks ticks_ = Ticks::None;
    Figure cpu_;
    Figure memory_;
    QString temperatureText_ = QStringLiteral("--°");

    platform::Repeat figuresTimer_;
    platform::Repeat temperatureTimer_;
    bool listing_ = false;
    bool listAgain_ = false;
    bool listingOutdated_ = false;
    bool sampling_ = false;
    bool readingTemperature_ = false;
    bool smartOpened_ = false;
    // Each kind of reading runs on a worker, one at a time; a quit stops them.
    platform::RunSlot listings_;
    platform::RunSlot samples_;
    platform::RunSlot temperatures_;
};
