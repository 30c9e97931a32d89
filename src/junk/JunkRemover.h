#pragma once

#include "platform/ItemRemover.h"

#include <string>

// Removes one junk item below the folder the scan found it in while it is still who the scan
// saw. Called on a worker, one item at a time.
class JunkRemover {
public:
    virtual ~JunkRemover() = default;
    // Nothing when the item is gone afterwards, else the errno that kept it (ESTALE for an
    // item that changed since the scan, ECANCELED when `watch` stopped it) and where it was met.
    virtual platform::PathError remove(const platform::RemovalRoot &root, const std::string &path,
                                       const platform::ItemIdentity &seen, const platform::RemovalWatch &watch) = 0;
};
