/*
 * Lets a test child run as uid 65534 over a fixture it now owns.
 */
#include "support/Nobody.h"

#include <filesystem>
#include <grp.h>
#include <unistd.h>

namespace {

constexpr uid_t nobody = 65534;

} // namespace

bool runningAsRoot()
{
    return geteuid() == 0;
}

void becomeNobody(const std::string &tree)
{
    namespace fs = std::filesystem;
    if (lchown(tree.c_str(), nobody, nobody) != 0)
        _exit(90);
    for (const auto &entry : fs::recursive_directory_iterator(tree))
        if (lchown(entry.path().c_str(), nobody, nobody) != 0)
            _exit(91);
    // Groups go before the uid, since dropping the uid would forbid changing them; exit codes 90,
    // 91 and 92 tell which step failed.
    if (setgroups(0, nullptr) != 0 || setresgid(nobody, nobody, nobody) != 0 || setresuid(nobody, nobody, nobody) != 0)
        _exit(92);
}
