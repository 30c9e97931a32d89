#pragma once

#include "support/Doubles.h"
#include "support/TempTree.h"

#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

// Runs the event loop until `done` holds; false after `ms` milliseconds.
bool waitFor(const std::function<bool()> &done, int ms = 5000);

// A stand-in for the erase tool in a bundle of its own: it logs its arguments, one line per
// run (and the path it reads when given "-", on a line of its own), then may sleep, removes
// its last argument or not, and exits as the test says.
class FakeEraseTool {
public:
    FakeEraseTool();
    ~FakeEraseTool();

    void sleepSeconds(int seconds) { qputenv("FAKE_SRM_SLEEP", QByteArray::number(seconds)); }
    void removes(bool yes) { qputenv("FAKE_SRM_REMOVE", yes ? "1" : "0"); }
    void exitsWith(int status) { qputenv("FAKE_SRM_EXIT", QByteArray::number(status)); }
    // Told to stop while it sleeps, it removes its file and exits 0, as a tool does that is
    // told so just as it ends.
    void finishesWhenStopped() { qputenv("FAKE_SRM_STOP_FINISHES", "1"); }
    // The arguments of every run so far.
    QStringList runs() const;

private:
    QTemporaryDir dir_;
    std::shared_ptr<platform::Bundle> previous_;
};

// Holds the real erase tool (a build with tests) at each point where it has just ended a pass
// and is about to compare the file with what that pass left: the test acts on the file there,
// then lets the tool go on. Released tools are never left waiting when it goes.
class EraseToolPause {
public:
    EraseToolPause();
    ~EraseToolPause();
    EraseToolPause(const EraseToolPause &) = delete;
    EraseToolPause &operator=(const EraseToolPause &) = delete;

    // The process id of a tool that has reached a pause since the last call, if one has.
    std::optional<pid_t> reached();
    void resume();

private:
    QTemporaryDir dir_;
    int paused_ = -1;
    int resume_ = -1;
    std::string heard_;
};

bool exists(const std::string &path);
std::string readFile(const std::string &path);
