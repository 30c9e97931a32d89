#pragma once

#include "internet/BrowserNode.h"
#include "internet/InternetCleanupDeps.h"
#include "internet/RunningBrowsers.h"
#include "platform/Run.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// What Internet Cleanup's page decides, without a widget: which face shows, the running-browser
// check before a scan and before a cleaning (the prompt's answer, ending the browsers and
// waiting for them), the scan on the global queue, the browser chosen and the row of its kinds,
// the ticks and how they spread between a browser and its kinds, the texts over the lists, when
// Clean acts and what it cleans, and what a cleaning left. The scan and the wait are runs, which
// a quit stops. Main thread only; the page shows it and passes the user's actions on.
class InternetCleanupPageModel : public QObject {
    Q_OBJECT
public:
    enum class Face { Start, Scanning, Results };

    explicit InternetCleanupPageModel(InternetCleanupDeps deps, QObject *parent = nullptr);

    // What the page over the model builds with (the clock of its check boxes, its modal runner).
    const InternetCleanupDeps &deps() const { return *deps_; }
    Face face() const { return face_; }

    // --- Scan ---
    // Scan: closes running browsers on the user's word, then scans; ignored while a scan runs.
    void scan();
    bool isScanning() const { return scanning_; }
    const platform::RunSlot &scans() const { return scans_; }
    const platform::RunSlot &waits() const { return waits_; }
    // Back to the start face, unless ended browsers are being waited for.
    void back();
    bool canLeave() const { return cleanTakesClicks_; }

    // --- The lists ---
    const BrowserList &browsers() const { return browsers_; }
    // The kinds of the chosen browser; null when there is none.
    const BrowserList *chosenKinds() const;
    int chosenBrowser() const { return chosenBrowser_; }
    // The kind row last chosen; -1 for none.
    int chosenKind() const { return chosenKind_; }
    // A row chosen in either list; a browser row that does not exist is ignored.
    void chooseBrowser(int row);
    void chooseKind(int row);
    // A click on a row's box in either list; a row that does not exist is ignored.
    void toggleBrowser(int row);
    void toggleKind(int row);

    // --- The texts over the lists ---
    // The chosen browser's name, or that none was found.
    QString title() const;
    // The profiles the chosen browser's row covers and those it leaves, on one line, and one a
    // line for the tool tip.
    QString profilesLine() const;
    QString profilesToolTip() const;

    // --- Clean ---
    // Something is ticked: Clean is enabled.
    bool canClean() const { return BrowserTicks::anyChecked(browsers_); }
    // Clean: closes the ticked browsers that run on the user's word, then cleans what is
    // ticked; ignored while a scan runs or ended browsers are waited for.
    void clean();
    // What the last cleaning left and why, one line each; empty when it cleaned everything.
    const QStringList &left() const { return left_; }

signals:
    // The face, the rows, their ticks, the choice or the texts changed.
    void changed();
    void scanEnded();
    void cleaned();
    // A cleaning left these, one line each, which the user is told in one notice.
    void somethingLeft(const QStringList &lines);

private:
    void setFace(Face face);
    void scanBrowsers();
    void cleanBrowserFiles(const QStringList &stillRunning);
    // Ends the browsers and calls `then` on the main thread, with the names of those still
    // running, once they are gone or the wait is over.
    void endAndThen(const RunningBrowsers &browsers, std::function<void(const QStringList &)> then);
    std::vector<RunningApplication> running() const;
    BrowserNode *node(const BrowserList *list, int row) const;
    QStringList profileLines() const;

    std::shared_ptr<const InternetCleanupDeps> deps_;
    Face face_ = Face::Start;
    BrowserList browsers_;
    KindRules::Home home_;
    int chosenBrowser_ = 0;
    int chosenKind_ = -1;
    QStringList left_;
    bool cleanTakesClicks_ = true;
    bool scanning_ = false;
    platform::RunSlot scans_;
    platform::RunSlot waits_;
};
