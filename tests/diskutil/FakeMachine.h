#pragma once

#include "Host.h"

#include <QStringList>
#include <QTemporaryDir>

#include <string>
#include <vector>

// A machine made of one fixture folder (lsblk.json, mountinfo, swaps, fstab, space) and a
// folder of fake tools: lsblk prints the fixture, every other tool only writes its
// arguments to a log and answers as the test tells it. No real disk tool can be reached.
class FakeMachine {
public:
    explicit FakeMachine(const std::string &fixture);

    diskutil::Host host;

    // What `tool` prints and the status it ends with from now on.
    void answer(const std::string &tool, const std::string &output, int status = 0);
    // Runs the tool's command line; standard output and error are kept.
    int run(const QStringList &arguments);
    // One line per tool run: the tool's name and its arguments, blank-separated.
    std::vector<std::string> log() const;
    // The log without the tools that only read (lsblk, blkid).
    std::vector<std::string> changes() const;

    std::string out;
    std::string err;

private:
    QTemporaryDir dir_;
    std::string bin_;
};
