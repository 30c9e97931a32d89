#pragma once

#include "shared/AdminSession.h"
#include "uninstaller/UninstallItem.h"

#include <functional>
#include <memory>
#include <vector>

// What the owner of a removal hears, on the removal's worker, once per item in list order.
class UninstallRemoverDelegate {
public:
    virtual ~UninstallRemoverDelegate() = default;
    // The item is gone; `wasGone` when it was gone already and so freed nothing.
    virtual void deleteRelatedFile(const AppItem &, bool /*wasGone*/) {}
    virtual void deleteRelatedFileFail(const AppItem &) {}
};

// Removes the items of one uninstall, one after another on the global queue: with the user's
// own rights first, then with the administrator right when rights were what stopped it. The
// right is this uninstall's own: asked for at the first item that needs it, kept until the
// executor goes, asked for again at the next such item after a refusal.
class UninstallRemover : public std::enable_shared_from_this<UninstallRemover> {
public:
    // Removes an item with the user's own rights: 0 when it is gone, else the errno.
    using PlainRemoval = std::function<int(const UninstallItem &item)>;

    explicit UninstallRemover(PlainRemoval plain = &UninstallRemover::removeWithOwnRights);
    ~UninstallRemover();
    UninstallRemover(const UninstallRemover &) = delete;
    UninstallRemover &operator=(const UninstallRemover &) = delete;

    // Held for the whole removal; the delegate must tolerate reports after its owner went.
    void setDelegate(std::shared_ptr<UninstallRemoverDelegate> delegate) { delegate_ = std::move(delegate); }

    // Removes the items on the global queue, each path once; returns how many reports follow.
    int executeDelete(const std::vector<AppItem> &items);
    // One item, on the calling thread: true when it is gone afterwards.
    bool removeTrahFile(const UninstallItem &item, bool &wasGone);

    AdminSession &authorization() { return authorization_; }

    static int removeWithOwnRights(const UninstallItem &item);

private:
    PlainRemoval plain_;
    std::shared_ptr<UninstallRemoverDelegate> delegate_;
    AdminSession authorization_;
};
