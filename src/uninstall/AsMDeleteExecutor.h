#pragma once

#include "Public/QvAuthorization.h"
#include "uninstall/AMAppItem.h"

#include <functional>
#include <memory>
#include <vector>

// What the owner of a removal hears, on the removal's worker, once per item in list order.
class AsMDeleteExecutorDelegate {
public:
    virtual ~AsMDeleteExecutorDelegate() = default;
    // The item is gone; `wasGone` when it was gone already and so freed nothing.
    virtual void deleteRelatedFile(const AppItem &, bool /*wasGone*/) {}
    virtual void deleteRelatedFileFail(const AppItem &) {}
};

// Removes the items of one uninstall, one after another on the global queue: with the user's
// own rights first, then with the administrator right when rights were what stopped it. The
// right is this uninstall's own: asked for at the first item that needs it, kept until the
// executor goes, asked for again at the next such item after a refusal.
class AsMDeleteExecutor : public std::enable_shared_from_this<AsMDeleteExecutor> {
public:
    // Removes an item with the user's own rights: 0 when it is gone, else the errno.
    using PlainRemoval = std::function<int(const AMAppItem &item)>;

    explicit AsMDeleteExecutor(PlainRemoval plain = &AsMDeleteExecutor::removeWithOwnRights);
    ~AsMDeleteExecutor();
    AsMDeleteExecutor(const AsMDeleteExecutor &) = delete;
    AsMDeleteExecutor &operator=(const AsMDeleteExecutor &) = delete;

    // Held for the whole removal; the delegate must tolerate reports after its owner went.
    void setDelegate(std::shared_ptr<AsMDeleteExecutorDelegate> delegate) { delegate_ = std::move(delegate); }

    // Removes the items on the global queue, each path once; returns how many reports follow.
    int executeDelete(const std::vector<AppItem> &items);
    // One item, on the calling thread: true when it is gone afterwards.
    bool removeTrahFile(const AMAppItem &item, bool &wasGone);

    QvAuthorization &authorization() { return authorization_; }

    static int removeWithOwnRights(const AMAppItem &item);

private:
    PlainRemoval plain_;
    std::shared_ptr<AsMDeleteExecutorDelegate> delegate_;
    QvAuthorization authorization_;
};
