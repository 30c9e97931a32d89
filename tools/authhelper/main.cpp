// Removes items with the right it was started with (through pkexec) for as long as it runs.
//
// Protocol: once running it writes "ready\n". It then reads requests from standard input, each
// the four fields of a platform::RemovalRequest.
// It removes the item the way every removal of Pumicor does (the root checked, no link
// followed, no other mount entered, nothing that is not who was seen) and answers one line per
// request: "0" when the item is gone, else the errno value. A malformed request is answered
// with EINVAL.
//
// Cancel: the single field "cancel" (a root path is absolute, so it cannot be taken for one),
// sent while a removal runs, stops it between two entries within a second; its request is then
// answered ECANCELED, or 0 when the item went all the same. A cancel that arrives after the
// answer is ignored. Standard input closing also stops a removal; the helper then ends.
#include "platform/ItemRemover.h"
#include "platform/RemovalRequest.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

// Standard input, read by this helper alone so that it can look for a cancel during a removal
// without a reader of the C library holding bytes it cannot see.
class Input {
public:
    // The next field; false at the end of input.
    bool field(std::string &out)
    {
        out.clear();
        for (;;) {
            for (; next_ < buffer_.size(); ++next_) {
                if (buffer_[next_] == '\0') {
                    ++next_;
                    return true;
                }
                out += buffer_[next_];
            }
            buffer_.clear();
            next_ = 0;
            if (!fill(-1))
                return false;
        }
    }

    // During a removal: whether a cancel came, or input ended. Looks at the pipe at most every
    // few milliseconds, so that a removal of many small entries is not slowed.
    bool cancelled()
    {
        if (cancelled_)
            return true;
        const int64_t now = milliseconds();
        if (now - lastLook_ < 20)
            return false;
        lastLook_ = now;
        if (!fill(0) && ended_)
            return cancelled_ = true;
        static const std::string cancel("cancel", sizeof "cancel"); // with its NUL
        if (buffer_.size() - next_ >= cancel.size() && buffer_.compare(next_, cancel.size(), cancel) == 0) {
            next_ += cancel.size();
            cancelled_ = true;
        }
        return cancelled_;
    }

    // Before each request: a cancel is for the removal in hand only.
    void clearCancel() { cancelled_ = false; }

private:
    // Reads what the pipe holds, waiting up to `timeoutMs` (-1: until something comes).
    bool fill(int timeoutMs)
    {
        if (ended_)
            return false;
        pollfd in{STDIN_FILENO, POLLIN, 0};
        int ready;
        while ((ready = poll(&in, 1, timeoutMs)) < 0 && errno == EINTR) {
        }
        if (ready <= 0)
            return false;
        char bytes[4096];
        ssize_t got;
        while ((got = read(STDIN_FILENO, bytes, sizeof bytes)) < 0 && errno == EINTR) {
        }
        if (got <= 0) {
            ended_ = true;
            return false;
        }
        buffer_.append(bytes, size_t(got));
        return true;
    }

    static int64_t milliseconds()
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
        return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    }

    std::string buffer_;
    size_t next_ = 0;
    bool ended_ = false;
    bool cancelled_ = false;
    int64_t lastLook_ = 0;
};

int removeOne(Input &input, const std::string &rootPath, const std::string &rootIdentity, const std::string &item,
              const std::string &itemIdentity)
{
    platform::RemovalRoot root{rootPath};
    std::optional<platform::ItemIdentity> expected;
    if (!platform::RemovalRequest::decodeRootIdentity(rootIdentity, root)
        || !platform::RemovalRequest::decodeExpected(itemIdentity, expected))
        return EINVAL;
    platform::ItemRemover remover;
    remover.setWatch({[&input] { return input.cancelled(); }, {}});
    return remover.remove(root, item, expected).error;
}

} // namespace

int main()
{
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    Input input;
    std::string rootPath, rootIdentity, item, itemIdentity;
    while (input.field(rootPath)) {
        if (rootPath == "cancel")
            continue; // its removal had ended already
        const bool whole = input.field(rootIdentity) && input.field(item) && input.field(itemIdentity);
        input.clearCancel();
        std::fprintf(stdout, "%d\n", whole ? removeOne(input, rootPath, rootIdentity, item, itemIdentity) : EINVAL);
        std::fflush(stdout);
        if (!whole)
            break;
    }
    return 0;
}
