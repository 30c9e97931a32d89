/*
 * Collects the path and error of each item a removal left behind, then words them for the user.
 * title checks whether any failure was a missing right; detail turns at most twelve failures into
 * "path: reason" lines through reason, and counts the rest.
 */
#include "shared/RemovalFailures.h"

#include "platform/DisplayPath.h"
#include "platform/Log.h"

#include <cerrno>

namespace {

// A sheet stays readable: the rest are counted.
constexpr size_t kLinesShown = 12;

} // namespace

void RemovalFailures::add(std::string path, int error)
{
    failures_.push_back({std::move(path), error});
}

bool RemovalFailures::rightMissing() const
{
    // Any single EACCES or EPERM among the failures is enough.
    for (const Failure &failure : failures_)
        if (failure.error == EACCES || failure.error == EPERM)
            return true;
    return false;
}

QString RemovalFailures::title() const
{
    return rightMissing() ? QStringLiteral("Some files that require admin access can't be removed!")
                          : QStringLiteral("Some files were not removed.");
}

QString RemovalFailures::reason(int error) const
{
    switch (error) {
    // NoUnchangedCopyLeft is -1, below every errno value, so the cases cannot collide.
    case NoUnchangedCopyLeft:
        return QStringLiteral("no unchanged copy left");
    case ESTALE:
        // With since_ "scan" this reads "changed since the scan".
        return QStringLiteral("changed since the %1").arg(since_);
    case EACCES:
    case EPERM:
        return QStringLiteral("permission denied");
    case ELOOP:
    case ENOTDIR:
        return QStringLiteral("a link in its path");
    case EXDEV:
        return QStringLiteral("on another file system");
    default:
        // Other errors use the platform's errno text, lower-cased to fit after the colon.
        return platform::errnoText(error).toLower();
    }
}

QString RemovalFailures::detail() const
{
    QStringList lines;
    // With 15 failures, 12 lines are shown and then "and 3 more".
    for (size_t i = 0; i < failures_.size() && i < kLinesShown; ++i)
        lines.append(
            QStringLiteral("%1: %2").arg(platform::displayPath(failures_[i].path), reason(failures_[i].error)));
    if (failures_.size() > kLinesShown)
        lines.append(QStringLiteral("and %1 more").arg(failures_.size() - kLinesShown));
    return lines.join('\n');
}
