/*
 * Shared setup for the Junk Cleaner tests: a fixture home of fixed-size files, a fake remover that
 * records, fails or holds removals, and helpers that start a scan or clean and then spin the Qt
 * event loop until it ends. It also records raised notices and provides a scanner whose first
 * folder request blocks on a gate. The helpers poll the event loop rather than block, so queued
 * signals can still reach the model while a test waits.
 */
#include "JunkPageFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cerrno>

// done() is checked once more after the deadline, so a condition met during the last slice still
// counts. Each pass runs events for at most 5 ms.
bool waitUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

JunkPageFixture::JunkPageFixture()
{
    // These sizes give the tests their totals. a (1500) and b (500) make System Junk's 2.00 KB,
    // the 1-byte backup reads 0.00 KB, and the 10-byte trash entry reads 0.01 KB.
    tree.sizedFile("home/u/.cache/a/inner/data", 1500);
    tree.sizedFile("home/u/.cache/b", 500);
    tree.sizedFile("home/u/.local/share/MobileSync/Backup/tiny", 1);
    tree.sizedFile("home/u/.local/share/Trash/files/old", 10);
}

platform::PathError JunkPageFixture::FakeRemover::remove(const platform::RemovalRoot &, const std::string &path,
                                                         const platform::ItemIdentity &, const platform::RemovalWatch &)
{
    // running is raised before the hold loop, so a test can see that a removal is in flight while
    // hold keeps it waiting.
    ++running;
    while (hold)
        QThread::msleep(2);
    bool ok;
    {
        // The mutex guards asked and failing, because several workers may call remove at once.
        std::lock_guard lock(mutex);
        asked.push_back(path);
        ok = !failing.count(path);
    }
    --running;
    // A failing path reports EACCES, which the tests expect to see named as "permission denied" in
    // the notice.
    return ok ? platform::PathError() : platform::PathError{EACCES, path};
}

JunkCleanerDeps JunkPageFixture::deps() const
{
    JunkCleanerDeps deps;
    deps.remover = remover;
    return deps;
}

bool JunkPageFixture::scan(JunkPageModel &model)
{
    model.scan();
    return waitUntil([&] { return model.categories().size() == 6; });
}

bool JunkPageFixture::clean(JunkPageModel &model)
{
    model.clean();
    return waitUntil([&] { return !model.cleaning(); });
}

std::shared_ptr<QStringList> JunkPageFixture::recordNotices(JunkPageModel &model)
{
    auto notices = std::make_shared<QStringList>();
    // The lambda holds its own shared_ptr to the list, so the list stays alive for as long as the
    // connection does.
    QObject::connect(&model, &JunkPageModel::noticeRaised,
                     [notices](const QString &title, const QString &detail) { notices->append(title + "|" + detail); });
    return notices;
}

GatedScanner::GatedScanner()
    : scanner(std::make_shared<JunkScanner>(platform::services().catalog, platform::services().mounts,
                                            [gate = gate](int64_t index, std::vector<JunkScanner::Folder> &folders) {
                                                // Only the first ask, when asks goes from 0 to 1,
                                                // waits for the gate. Later asks go straight
                                                // through. gate is declared before scanner, so it
                                                // already exists when it is captured here.
                                                if (gate->asks++ == 0)
                                                    while (!gate->open)
                                                        QThread::msleep(1);
                                                JunkScanner::categoryFolders(index, folders);
                                            }))
{
}
