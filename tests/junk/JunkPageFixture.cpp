#include "JunkPageFixture.h"

#include "shared/CommonUtilities.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cerrno>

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
    tree.sizedFile("home/u/.cache/a/inner/data", 1500);
    tree.sizedFile("home/u/.cache/b", 500);
    tree.sizedFile("home/u/.local/share/MobileSync/Backup/tiny", 1);
    tree.sizedFile("home/u/.local/share/Trash/files/old", 10);
}

void JunkPageFixture::useFakeRemover(JunkCleanerPage &page)
{
    page.setRemover([remover = remover](const platform::RemovalRoot &, const std::string &path,
                                        const platform::ItemIdentity &) {
        ++remover->running;
        while (remover->hold)
            QThread::msleep(2);
        bool ok;
        {
            std::lock_guard lock(remover->mutex);
            remover->asked.push_back(path);
            ok = !remover->failing.count(path);
        }
        --remover->running;
        return ok ? 0 : EACCES;
    });
}

bool JunkPageFixture::scan(JunkCleanerPage &page)
{
    page.setScanner(&scanner);
    page.beginScanFile();
    return waitUntil([&] { return page.allListViewArr().size() == 6; });
}

bool JunkPageFixture::clean(JunkCleanerPage &page)
{
    page.beginCleanFile();
    return waitUntil([&] { return page.isCanClick(); });
}
