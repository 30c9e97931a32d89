#pragma once

#include "shredder/ShredItem.h"

#include "platform/Fd.h"
#include "platform/ProgramRunner.h"
#include "platform/Run.h"
#include "shredder/FileProtection.h"
#include "shredder/ShredderDeps.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

// What the owner of a run hears. The defaults do nothing.
class SecureEraserDelegate {
public:
    virtual ~SecureEraserDelegate() = default;
    // The run is over; every item handled, in order.
    virtual void erasingEnded(const std::vector<ShredItem> &) {}
    // The next item and how far the run is, 0 to 100.
    virtual void removeProgress(float, const std::string &) {}
    // An item was not erased.
    virtual void itemFailed() {}
};

// Erases a prepared sequence of items one at a time, each in its turn of the event loop:
// files with data through the bundle's erase tool, run on a worker one file at a time; empty
// files, links and emptied folders are removed directly, application bundles whole, all
// without following a link. Each item is reached only through the folder it was chosen in,
// while that folder and the item are still the ones recorded (no link swapped in, nothing
// mounted over them). What the disk shows afterwards decides: a file counts as shredded once
// it has no name left anywhere, whatever the tool's end or a Stop looked like; a link counts
// as a link removed; a file with other names, or one gone before its turn, fails. A file
// whose tool had to be killed gets back the mode and marks it had before the tool started.
// Every result carries its outcome. One engine per run.
class SecureEraser : public QObject {
    Q_OBJECT
public:
    explicit SecureEraser(ShredderDeps deps = {}, QObject *parent = nullptr);
    ~SecureEraser() override;

    void setDelegate(SecureEraserDelegate *delegate) { delegate_ = delegate; }
    const std::vector<ShredItem> &itemsToErase() const { return itemsToErase_; }
    // Every item handled so far.
    const std::vector<ShredItem> &failedItems() const { return failedItems_; }
    int failedCount() const { return failed_; }
    bool isCancelled() const { return isCancel_; }
    bool isEnded() const { return ended_; }

    // Starts a run of at least one item.
    void eraseItems(std::vector<ShredItem> items);
    // Asks the run to stop: the tool in hand is told to end, later items stay untouched.
    void cancel();

    // The pass count of the user default "EraserTimes", at least 1.
    static int32_t getEraserTimes();
    // The erase tool's option for a pass count.
    static QString eraserOption(int32_t passes);

private:
    // Handles the current item; false when there is none left.
    bool runTaskWithPath();
    // The current item is finished: on to the next one, or the end.
    void doneErasing();
    void finishItem(ShredOutcome outcome, const QString &reason = {});
    // What the worker that ran the erase tool found once it had ended.
    struct ToolEnd {
        platform::ProgramRunner::Result result;
        QByteArray said; // the tool's lines, its progress left out
        bool gone = false;
        std::optional<bool> protectionPutBack; // whether that worked, when a kill made it needed
    };
    // The item an erase tool works on, held by descriptors while it runs.
    struct Held {
        platform::Fd folder;
        platform::Fd item; // O_PATH
        std::string name;
        std::optional<FileProtection> protection; // before the tool started
        void look(ToolEnd &end) const;
    };
    void startTool(const ShredItem &item, int folder, const std::string &name, const struct stat &seen);
    void toolEnded(const ToolEnd &end);
    void endRun();

    std::vector<ShredItem> itemsToErase_;
    std::vector<ShredItem> failedItems_;
    size_t idx_ = 0;
    int failed_ = 0;
    bool isCancel_ = false;
    bool ended_ = false;
    ShredderDeps deps_;
    platform::RunSlot tools_; // one erase tool at a time; its latest run is the one in hand
    SecureEraserDelegate *delegate_ = nullptr;
};
