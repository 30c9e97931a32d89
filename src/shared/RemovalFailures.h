#pragma once

#include <QString>

#include <string>
#include <vector>

// The items a removal left in place and why, told to the user in words: one line per item.
class RemovalFailures {
public:
    // Not an errno value: the copy would have been the last unchanged one of its contents.
    static constexpr int NoUnchangedCopyLeft = -1;

    // `since` names what the item was seen by: "search" or "scan".
    explicit RemovalFailures(QString since) : since_(std::move(since)) {}

    void add(std::string path, int error);
    bool empty() const { return failures_.empty(); }
    size_t size() const { return failures_.size(); }

    // Whether a missing right kept an item.
    bool rightMissing() const;
    // "Some files that require admin access can't be removed!" when a right was missing,
    // else a plain title.
    QString title() const;
    // "<path>: <reason>" lines, the first few of many and how many more.
    QString detail() const;
    // The reason for one errno value, in words.
    QString reason(int error) const;

private:
    struct Failure {
        std::string path;
        int error;
    };
    QString since_;
    std::vector<Failure> failures_;
};
