#include "duplicates/DuplicateCopyDeletion.h"

#include <QPointer>

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <utility>

namespace {

// One ticked copy to delete and what must still hold just before it goes.
struct CopyRemoval {
    TreeNodePtr copy;
    std::string path;
    std::optional<platform::ItemIdentity> identity;
    std::vector<std::pair<std::string, std::optional<platform::ItemIdentity>>> kept;
    bool everyCopyTicked = false;

    static CopyRemoval of(const TreeNodePtr &copy)
    {
        CopyRemoval removal{copy, copy->nodeData().name, copy->nodeData().identity, {}};
        // A group whose every copy the user ticked goes whole, as asked; otherwise the copies
        // that stay are the proof that deleting this one loses nothing.
        if (const TreeNode *group = copy->nodeParent())
            for (const TreeNodePtr &other : group->children())
                if (other != copy && other->nodeData().selectNum != 1)
                    removal.kept.push_back({other->nodeData().name, other->nodeData().identity});
        removal.everyCopyTicked = removal.kept.empty();
        return removal;
    }

    bool keptCopyIntact(const platform::RemovalRoot &root) const
    {
        if (everyCopyTicked)
            return true;
        for (const auto &[keptPath, keptIdentity] : kept) {
            struct statx st {};
            if (platform::lookBelow(root, keptPath, st))
                continue;
            if (!keptIdentity ? S_ISDIR(st.stx_mode) : keptIdentity->matches(st))
                return true;
        }
        return false;
    }
};

} // namespace

DuplicateCopyDeletion::DuplicateCopyDeletion(DuplicateCleanerDeps::Remover remover, QObject *parent)
    : QObject(parent), remover_(std::move(remover))
{
}

DuplicateCopyDeletion::~DuplicateCopyDeletion()
{
    // The worker ends after the copy in hand; nobody waits for it here.
    deletions_.stop();
}

void DuplicateCopyDeletion::start(const std::optional<platform::RemovalRoot> &root,
                                  const std::vector<TreeNodePtr> &ticked,
                                  std::function<void(const TreeNodePtr &copy)> removed,
                                  std::function<void(const RemovalFailures &failures)> finished)
{
    // The worker gets its own list: ticks changed meanwhile do not change what it removes.
    std::vector<CopyRemoval> work;
    for (const TreeNodePtr &copy : ticked)
        work.push_back(CopyRemoval::of(copy));
    QPointer<DuplicateCopyDeletion> self(this);
    const std::shared_ptr<platform::Run> run = deletions_.start();
    platform::Run::thread(run, [this, work = std::move(work), remover = remover_, root, self,
                                removed = std::move(removed), finished = std::move(finished)](platform::Run &deletion) {
        auto failures = std::make_shared<RemovalFailures>(QStringLiteral("search"));
        for (const CopyRemoval &removal : work) {
            if (deletion.isStopped())
                break;
            // Deleted only while a copy that stays is still there, unchanged, and this one
            // is still what the search saw; otherwise it stays and is reported.
            if (!root) {
                failures->add(removal.path, ESTALE);
                continue;
            }
            if (!removal.keptCopyIntact(*root)) {
                failures->add(removal.path, RemovalFailures::NoUnchangedCopyLeft);
                continue;
            }
            // Quitting stops a bundle in hand between two of its entries.
            const platform::RemovalWatch watch{[&deletion] { return deletion.isStopped(); }, {}};
            if (const platform::PathError error = remover(*root, removal.path, removal.identity, watch)) {
                failures->add(removal.path, error.error);
                continue;
            }
            // The outline loses the copy before the next one is removed.
            const bool shown = deletions_.deliverAndWait(deletion, self, [&] {
                if (!deletion.isStopped())
                    removed(removal.copy);
            });
            if (!shown)
                break;
        }
        deletions_.deliver(deletion, self, [finished, failures] { finished(*failures); });
    });
}
