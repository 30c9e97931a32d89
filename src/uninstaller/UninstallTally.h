#pragma once

#include <QString>

#include <cstdint>

// Counts the reports of one uninstall's removal on the main thread: how far it is, what it
// freed and whether something stayed.
class UninstallTally {
public:
    explicit UninstallTally(int allSelectCount = 0) : allSelectCount_(allSelectCount) {}

    // Each returns the percent done after the report, in whole numbers (3 items: 33, 66, 100).
    int deleteRelatedFile(uint64_t bytes);
    int deleteRelatedFileFail();

    int allSelectCount() const { return allSelectCount_; }
    int deleteCount() const { return deleteCount_; }
    uint64_t totalSize() const { return totalSize_; }
    bool isFail() const { return isFail_; }
    // The bytes freed in 1000-based megabytes with two decimals ("1.23").
    QString freedMegabytes() const;

private:
    int percent() const;

    int allSelectCount_;
    int deleteCount_ = 0;
    uint64_t totalSize_ = 0;
    bool isFail_ = false;
};
