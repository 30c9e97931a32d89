#pragma once

#include "support/Doubles.h"
#include "support/TempTree.h"

#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <string>

// Runs the event loop until `done` holds; false after `ms` milliseconds.
bool waitFor(const std::function<bool()> &done, int ms = 5000);

// A stand-in for the erase tool in a bundle of its own: it logs its arguments, one line per
// run (and the path it reads when given "-", on a line of its own), then may sleep, removes its last argument or not,
// and exits as the test says.
class FakeEraseTool {
public:
    FakeEraseTool();
    ~FakeEraseTool();

    void sleepSeconds(int seconds) { qputenv("FAKE_SRM_SLEEP", QByteArray::number(seconds)); }
    void removes(bool yes) { qputenv("FAKE_SRM_REMOVE", yes ? "1" : "0"); }
    void exitsWith(int status) { qputenv("FAKE_SRM_EXIT", QByteArray::number(status)); }
    // The arguments of every run so far.
    QStringList runs() const;

private:
    QTemporaryDir dir_;
    std::shared_ptr<platform::Bundle> previous_;
};

bool exists(const std::string &path);
std::string readFile(const std::string &path);
