#pragma once

#include "shredder/SecureEraser.h"
#include "shredder/ShredItem.h"
#include "shredder/ShredderDeps.h"

#include <QIcon>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// What the File Shredder's page decides, without a widget: the listed rows and their ticks,
// which face shows, what Shred may act on, the run prepared when Shred is pressed (so that
// its confirmation names what it will shred) and the run under way, and what the end of a
// run says and leaves listed. The page shows it and passes the user's actions on.
class ShredderPageModel : public QObject, private SecureEraserDelegate {
    Q_OBJECT
public:
    // The drop face, or the list once something is listed.
    enum class Face { Drop, List };
    // The header box: no row ticked, some, or every one.
    enum class Ticks { None, Some, All };
    // What came of paths handed in.
    enum class Taken {
        Listed, // every path that could be reached is listed
        OnNtfs, // nothing taken: the first path lies on an NTFS volume
        AtRoot, // the root folder ended the taking-in; the paths before it are listed
    };
    enum class RunEnd { Shredded, Failed, Stopped };
    // The icon of a row; a widget facility, so the page supplies it.
    using IconFor = std::function<QIcon(const std::string &path, bool isDir)>;

    explicit ShredderPageModel(ShredderDeps deps = {}, IconFor iconFor = {}, QObject *parent = nullptr);
    ~ShredderPageModel() override;

    const ShredderDeps &deps() const { return deps_; }

    // --- The list ---
    // Paths chosen in the open panel or dropped; none when the panel was cancelled. Each is
    // listed once, with its folders resolved; the list shows when something is listed,
    // unless the paths were refused.
    Taken add(const std::vector<std::string> &paths);
    void toggle(int row);
    // The header box: ticks every row unless every one is ticked, then clears them.
    void tickAll();
    // Empty and Back: the list goes, the drop face shows.
    void clear();

    const std::vector<ShredItem> &rows() const { return rows_; }
    Face face() const { return face_; }
    Ticks ticks() const { return ticks_; }
    // The image of the header box.
    QString ticksImage() const;
    bool canShred() const { return ticks_ != Ticks::None && !shredding_; }
    // From Shred, its confirmation included, until its window has closed.
    bool canLeave() const { return !shredding_; }

    // --- A Shred ---
    // Shred pressed: the run is made from the ticked rows now; false when there is nothing
    // to shred or a Shred is under way.
    bool prepareShred();
    // What the confirmation says: the run's items in words, and the passes it will make.
    const QString &summary() const { return summary_; }
    int passes() const { return passes_; }
    // The user confirmed: the prepared run starts.
    void startShred();
    // Stop: the item in hand ends, later ones stay untouched.
    void stopShred();
    // The Shred's window has closed; a run it started has ended by then.
    void shredWindowClosed();

    int progressPercent() const { return progressPercent_; }
    const QString &progressPath() const { return progressPath_; }
    bool hasEnded() const { return ended_; }
    RunEnd runEnd() const { return runEnd_; }
    // The title of the failure view, for a run that failed or was stopped.
    QString failureTitle() const;
    // What the end view adds: the rows still on the disk, the links removed.
    const QString &endNote() const { return endNote_; }

signals:
    // The rows, their ticks or the face changed.
    void changed();
    void progressChanged();
    void runEnded();

private:
    void addItem(const std::string &path, bool isDir);
    void setTicks();
    void erasingEnded(const std::vector<ShredItem> &results) override;
    void removeProgress(float percent, const std::string &path) override;
    void itemFailed() override;

    ShredderDeps deps_;
    IconFor iconFor_;
    std::vector<ShredItem> rows_;
    Face face_ = Face::Drop;
    Ticks ticks_ = Ticks::None;

    bool shredding_ = false;
    std::vector<ShredItem> pendingRun_; // made at Shred, named by the confirmation
    QString summary_;
    int passes_ = 1;
    std::unique_ptr<SecureEraser> eraser_;
    bool stopAsked_ = false;
    bool someFailed_ = false;
    bool ended_ = false;
    int progressPercent_ = 0;
    QString progressPath_;
    RunEnd runEnd_ = RunEnd::Shredded;
    QString endNote_;
};
