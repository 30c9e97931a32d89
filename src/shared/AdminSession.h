#pragma once

#include "platform/ItemRemover.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// Removes items below a root a scan recorded, for the cleaning tools: with the user's own
// rights first, then, when rights are what stopped it, through a helper program that holds
// the administrator right. Both go through the one removal core, so neither follows a link
// nor enters another mount. The right is asked for at the first removal that needs it and
// kept for the rest of the run; a refusal is not remembered.
class AdminSession {
public:
    // The process-wide instance; it lives until the process ends.
    static AdminSession &shared();

    AdminSession();
    ~AdminSession();
    AdminSession(const AdminSession &) = delete;
    AdminSession &operator=(const AdminSession &) = delete;

    using Expected = std::optional<platform::ItemIdentity>;

    // True when the item is gone afterwards (an item already gone counts as removed). With
    // `expected`, an item that is not who the scan saw is kept.
    bool tryRemovePath(const platform::RemovalRoot &root, const std::string &path, const Expected &expected = {});
    // The same, saying why an item stays: nothing when it is gone, else the errno (ESTALE for
    // an item that changed since the scan, EACCES when the right was refused, ECANCELED when
    // `watch` stopped it) and where it was met; with the right, that is the item. A stop also
    // reaches a removal the helper runs; the helper tells of no entries it removed.
    platform::PathError removePath(const platform::RemovalRoot &root, const std::string &path,
                                   const Expected &expected = {}, const platform::RemovalWatch &watch = {});
    // The privileged removal alone, through the process-wide instance.
    static bool removeItemAtPath(const platform::RemovalRoot &root, const std::string &path);
    bool removeWithRight(const platform::RemovalRoot &root, const std::string &path, const Expected &expected = {},
                         const std::function<bool()> &stopped = {});

    // True when the right is held afterwards; asks the user when it is not held yet.
    bool allocAuthorization();
    // Gives the right up; always true.
    bool freeAuthorization();
    bool isValidAuth() const;

    // How long the user may take to answer the password prompt, and one removal may take.
    void setTimeouts(int authorizationMs, int removalMs);

private:
    class Helper;

    platform::PathError removeWithRightStatus(const platform::RemovalRoot &root, const std::string &path,
                                              const Expected &expected, const std::function<bool()> &stopped = {});

    bool allocLocked();
    void freeLocked();

    mutable std::mutex mutex_; // one right for every thread: one prompt at a time
    std::unique_ptr<Helper> helper_;
    int authorizationMs_ = 5 * 60 * 1000;
    int removalMs_ = 30 * 60 * 1000;
};
