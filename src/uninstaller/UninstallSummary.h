#pragma once

#include "uninstaller/UninstallItem.h"

#include <QString>

#include <vector>

// What one uninstall did, per application, in words: removed, or not removed and why. Main
// thread only.
class UninstallSummary {
public:
    // One group of the uninstall: its application first, then its files; only the ticked
    // items are handed to the removal.
    void addGroup(const std::vector<AppItem> &group, const std::vector<AppItem> &ticked);

    void removed(const AppItem &item);
    void failed(const AppItem &item, const QString &reason);
    void ended(bool stopped) { stopped_ = stopped, ended_ = true; }

    bool isEnded() const { return ended_; }
    // Every ticked item is gone.
    bool isComplete() const;
    // One line per application that did not go entirely as asked, or the stop.
    QString text() const;

private:
    struct Group {
        AppItem application;
        bool applicationTicked = false;
        std::vector<AppItem> ticked;
        size_t removedCount = 0;
        QString applicationReason; // why the application stays
        std::vector<std::pair<AppItem, QString>> failures;
    };
    Group *groupOf(const AppItem &item);

    std::vector<Group> groups_;
    bool stopped_ = false;
    bool ended_ = false;
};
