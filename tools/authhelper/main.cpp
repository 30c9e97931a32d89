// Removes paths with the right it was started with (through pkexec) for as long as it runs.
//
// Protocol: once running it writes "ready\n". It then reads absolute paths from standard
// input, each ended by a NUL byte, removes each without following any link (neither among its
// parent folders nor inside it) and answers one line per path: "0" when the path is gone, else
// the errno value. It ends when standard input closes.
#include "platform/TreeRemover.h"

#include <cstdio>
#include <string>

int main()
{
    const platform::TreeRemover remover(platform::TreeRemover::Parents::NeverFollow);
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    std::string path;
    for (int c; (c = std::getchar()) != EOF;) {
        if (c != '\0') {
            path += static_cast<char>(c);
            continue;
        }
        std::fprintf(stdout, "%d\n", remover.remove(path));
        std::fflush(stdout);
        path.clear();
    }
    return 0;
}
