#include "duplicates/DuplicateSearchRun.h"

#include "duplicates/DuplicateSearchSession.h"

#include <QPointer>

DuplicateSearchRun::DuplicateSearchRun(const DuplicateCleanerDeps &deps, QObject *parent) : QObject(parent), deps_(deps)
{
}

DuplicateSearchRun::~DuplicateSearchRun()
{
    // The worker holds its session and never reaches this object once it is gone; nobody
    // waits for it here.
    searches_.stop();
}

void DuplicateSearchRun::start(const std::string &path, std::function<void(TreeNodePtr all)> done)
{
    root_ = platform::RemovalRoot::open(path);
    session_ = deps_.newSearch(deps_);
    auto session = session_;
    const std::shared_ptr<platform::Run> run = searches_.start();
    run->setOnStop([session] { session->stopSearch(); });
    QPointer<DuplicateSearchRun> self(this);
    platform::Run::thread(run, [this, session, path, self, done = std::move(done)](platform::Run &search) {
        session->beginSearchAtPath(path, 0);
        // Read on the main thread, and only for a search whose results are still wanted.
        searches_.deliver(search, self, [session, done] {
            TreeNodePtr all;
            done(session->getDuplicateFiles(all) ? all : nullptr);
        });
    });
}

void DuplicateSearchRun::stop()
{
    searches_.stop();
}

uint64_t DuplicateSearchRun::progress() const
{
    return session_ ? session_->getProgress() : 0;
}

std::string DuplicateSearchRun::currentFile() const
{
    return session_ ? session_->getCurrentSearchFile() : std::string();
}
