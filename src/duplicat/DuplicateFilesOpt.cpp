/*
 * Wraps one duplicateFind engine for callers on several threads. beginSearchAtPath makes the
 * engine under the mutex and then runs the whole search on the calling thread. getProgress,
 * stopSearch and getCurrentSearchFile reach the engine through engine(), which hands back a
 * shared_ptr copy, so they work on it without holding the lock. Each object makes one engine at
 * most: a second begin is logged and refused. Options take effect only when set before begin.
 */
#include "duplicat/DuplicateFilesOpt.h"

#include "duplicat/duplicateFind.h"
#include "platform/Log.h"

DuplicateFilesOpt::DuplicateFilesOpt() = default;
DuplicateFilesOpt::~DuplicateFilesOpt() = default;

void DuplicateFilesOpt::setSearchOption(bool searchHidden, bool searchSystem)
{
    m_bSearchHiddenFile = searchHidden;
    m_bSearchSystemDirectory = searchSystem;
}

// The engine is published under the lock, but the search runs outside it so other threads' calls
// are not blocked for the whole search.
void DuplicateFilesOpt::beginSearchAtPath(const std::string &path, uint64_t limitSize)
{
    std::shared_ptr<duplicateFind> engine;
    {
        std::lock_guard lock(mutex_);
        if (m_findDuplicate) {
            platform::log(QStringLiteral("error need reinit"));
            return;
        }
        platform::log(QStringLiteral(" -INFO:search Path:%1  limitedsize:%2").arg(QString::fromStdString(path)).arg(limitSize));
        m_CurrentSearchPath = path;
        engine = std::make_shared<duplicateFind>();
        engine->setSearchOption(m_bSearchHiddenFile, m_bSearchSystemDirectory);
        m_findDuplicate = engine;
    }
    // A stop that came before the engine was published found no engine to stop; this check passes
    // it on, so no stop is lost.
    if (stopRequested_)
        engine->stopSearch();
    engine->searchDuplicateFileAtPath(path, limitSize);
}

uint64_t DuplicateFilesOpt::getProgress()
{
    auto engine = this->engine();
    return engine ? engine->getProgress() : 0;
}

void DuplicateFilesOpt::stopSearch()
{
    stopRequested_ = true;
    if (auto engine = this->engine())
        engine->stopSearch();
}

// An empty engine path keeps the last known one. With no engine yet, the result is the path given
// to begin.
std::string DuplicateFilesOpt::getCurrentSearchFile()
{
    auto engine = this->engine();
    const std::string current = engine ? engine->getCurrentSearchPath() : std::string();
    std::lock_guard lock(mutex_);
    if (!current.empty())
        m_CurrentSearchPath = current;
    return m_CurrentSearchPath;
}

std::shared_ptr<duplicateFind> DuplicateFilesOpt::engine()
{
    std::lock_guard lock(mutex_);
    return m_findDuplicate;
}
