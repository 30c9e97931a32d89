#pragma once

#include "platform/Run.h"
#include "shared/AdminSession.h"
#include "uninstaller/PackageKitRemoval.h"
#include "uninstaller/UninstallItem.h"
#include "uninstaller/UninstallerDeps.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

// What the owner of a removal hears, on the removal's worker, in list order; `run` is the
// removal's, for a report handed to the main thread (UninstallRemover::handBack).
class UninstallRemoverDelegate {
public:
    virtual ~UninstallRemoverDelegate() = default;
    // The item is about to be removed.
    virtual void willRemove(const platform::Run & /*run*/, const AppItem &) {}
    // The item is gone; `wasGone` when it was gone already and so freed nothing.
    virtual void deleteRelatedFile(const platform::Run & /*run*/, const AppItem &, bool /*wasGone*/) {}
    // The item stays, for the reason given in words.
    virtual void deleteRelatedFileFail(const platform::Run & /*run*/, const AppItem &, const QString & /*reason*/) {}
    // The removal has ended: every item was reported, or it was stopped after the item in hand.
    virtual void removalEnded(const platform::Run & /*run*/, bool /*stopped*/) {}
};

// Removes the items of one uninstall, one after another on the global queue. An application
// of a package manager is removed through it (PackageKit, flatpak, snap; all packages of the
// uninstall together, at the first of them); files with the
// user's own rights first, then with the administrator right when rights were what stopped
// it. When an application stays, the files of its group stay too: they are still its own.
// The right is this uninstall's own: asked for at the first item that needs it, kept until
// the executor goes, asked for again at the next such item after a refusal.
class UninstallRemover : public std::enable_shared_from_this<UninstallRemover> {
public:
    // Answers true once the uninstall is stopped.
    using Stopped = std::function<bool()>;
    // Removes an item with the user's own rights: nothing when it is gone, else the errno and
    // where it was met; a folder's removal ends between its entries once `stopped` answers true.
    using PlainRemoval = std::function<platform::PathError(const UninstallItem &item, const Stopped &stopped)>;
    struct Outcome {
        bool removed = false;
        bool wasGone = false;
        QString reason;
    };

    explicit UninstallRemover(PlainRemoval plain = &UninstallRemover::removeWithOwnRights,
                              UninstallerDeps context = {});
    ~UninstallRemover();
    UninstallRemover(const UninstallRemover &) = delete;
    UninstallRemover &operator=(const UninstallRemover &) = delete;

    // Held for the whole removal; the delegate must tolerate reports after its owner went.
    void setDelegate(std::shared_ptr<UninstallRemoverDelegate> delegate) { delegate_ = std::move(delegate); }

    // Removes the groups' items on the global queue, each path once; returns how many items
    // it will handle.
    int executeDelete(const std::vector<std::vector<AppItem>> &groups);
    // Stops after the item in hand.
    void stop();
    // Hands a report of `run` to the main thread: `take` runs there while `owner` lives and
    // `run` is still this remover's latest removal, stopped or not, so that the item in hand
    // and the end of a stopped removal are still told.
    template <typename T>
    void handBack(const platform::Run &run, QPointer<T> owner, platform::Dispatch::Task take) const
    {
        run_.deliverEvenIfStopped(run, std::move(owner), std::move(take));
    }
    // One item, on the calling thread; a folder item stops between its entries once `stopped`
    // answers true, with the rest of it left as it is.
    Outcome removeTrahFile(const UninstallItem &item, const Stopped &stopped = {});

    AdminSession &authorization() { return authorization_; }

    static platform::PathError removeWithOwnRights(const UninstallItem &item, const Stopped &stopped = {});

private:
    Outcome removeFiles(const UninstallItem &item, const Stopped &stopped);
    Outcome removeWithTool(const UninstallItem &item, const QString &program, const QStringList &arguments);
    std::map<QString, PackageKitRemoval::Outcome> removePackages(const QStringList &packages);

    PlainRemoval plain_;
    UninstallerDeps context_;
    std::shared_ptr<UninstallRemoverDelegate> delegate_;
    AdminSession authorization_;
    platform::RunSlot run_;
};
