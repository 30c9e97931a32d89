#pragma once

#include "junk/JunkCleanerDeps.h"
#include "junk/JunkNode.h"
#include "platform/Run.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <vector>

// What the Junk Cleaner's page shows and decides, without a widget: the panel on top, the
// six categories with their ticks and sizes, the file list of one category, the texts, the
// scan and the clean that are current, what Clean removes and what it freed. The page shows
// this and passes the user's clicks on.
class JunkPageModel : public QObject {
    Q_OBJECT
public:
    enum class Panel { Start, Scanning, Review, Files };

    // One category as its row shows it.
    struct Row {
        QString icon;
        QString title;
        QString subTitle;
        QString size;
        QString box;   // the box's image: ticked, half ticked, unticked or disabled
        bool hasItems; // only a row with items can be ticked or opened
        bool busy;     // its ticked items are being removed
    };

    // The line under the rows: the sentence and the size in it that stands out.
    struct Summary {
        enum Kind { Selected, Cleaning, Removed };
        Kind kind;
        QString text;
        QString size; // empty while cleaning
    };

    explicit JunkPageModel(JunkCleanerDeps deps, QObject *parent = nullptr);
    ~JunkPageModel() override;
    // What the page over the model builds with (the clock of its check boxes and spinners).
    const JunkCleanerDeps &deps() const { return deps_; }

    // The user's actions. An index is a category's, a row a file list's.
    void scan();
    void stopScan();
    void tickCategory(int index);
    void openCategory(int index);
    void tickItem(int row);
    void tickAllItems();
    void closeCategory();
    void clean();
    void goHome();

    Panel panel() const { return panel_; }
    const JunkNodes &categories() const { return categories_; }
    std::vector<Row> rows() const;
    // The last path the scan found, as text.
    const QString &scanPath() const { return scanPath_; }
    // Where the scan's bar stands, and how far it may creep while the current category lasts.
    float progress() const { return progress_; }
    float progressCeiling() const { return ceiling_; }
    // Clean follows the ticks, also after a clean that left ticked items in place.
    bool canClean() const;
    // While Clean works, the user stays on this page with the rows held.
    bool cleaning() const { return cleaning_; }
    // Whether the last Clean finished and nothing was ticked since.
    bool done() const { return done_; }
    Summary summary() const;
    int64_t selectedBytes() const { return selectedBytes_; }
    int64_t removedBytes() const { return removedBytes_; }

    // The open category of the file list (null when none), its box that ticks every item and
    // the line that counts its ticked items.
    const std::shared_ptr<JunkNode> &openedCategory() const { return opened_; }
    QString filesBox() const;
    QString filesSelection() const;

    const platform::RunSlot &scans() const { return scans_; }

signals:
    void panelChanged();
    // The rows, the summary, whether Clean may start or is working, the done line.
    void reviewChanged();
    void filesChanged();
    void scanProgressed();
    void scanPathChanged();
    // Something Clean left in place, for the user to read.
    void noticeRaised(const QString &title, const QString &detail);

private:
    class ScanListener;
    struct Removal;
    enum class FilesTick { None, All, Some };

    void showPanel(Panel panel);
    void reachCategory(int index);
    void foundPath(const std::string &path);
    void showScan(JunkNodes categories);
    void recountRows();
    void recountFiles();
    void cleanEnd(const std::vector<std::shared_ptr<JunkNode>> &removed, int64_t bytes);

    JunkCleanerDeps deps_;
    Panel panel_ = Panel::Start;
    JunkNodes categories_;
    std::vector<bool> busy_;
    QString scanPath_;
    float progress_ = 0;
    float ceiling_ = 0;
    bool cleaning_ = false;
    bool done_ = false;
    Summary::Kind summaryKind_ = Summary::Selected;
    int64_t selectedBytes_ = 0;
    int64_t removedBytes_ = 0;
    std::shared_ptr<JunkNode> opened_;
    FilesTick filesTick_ = FilesTick::None;
    // Results of a superseded run are dropped.
    platform::RunSlot scans_;
    platform::RunSlot cleans_;
};
