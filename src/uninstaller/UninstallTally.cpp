/*
 * Treats successes and failures alike as progress. Only successes add bytes, and one failure sets
 * isFail for the rest of the uninstall.
 */
#include "uninstaller/UninstallTally.h"

int UninstallTally::deleteRelatedFile(uint64_t bytes)
{
    ++deleteCount_;
    totalSize_ += bytes;
    return percent();
}

int UninstallTally::deleteRelatedFileFail()
{
    ++deleteCount_;
    isFail_ = true;
    return percent();
}

int UninstallTally::percent() const
{
    // Widened to 64 bits before multiplying, then truncated. With nothing selected it reports 100.
    return allSelectCount_ > 0 ? int(int64_t(deleteCount_) * 100 / allSelectCount_) : 100;
}

QString UninstallTally::freedMegabytes() const
{
    return QString::number(double(totalSize_) / 1000000.0, 'f', 2);
}
