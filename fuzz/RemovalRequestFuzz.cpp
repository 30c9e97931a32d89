// The administrator helper reads removal requests from a program without the right: whatever
// the bytes, decoding must hold, and an identity it accepts must be one Pumicor could have
// written (encoding it again gives the same field).
#include "platform/RemovalRequest.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    platform::RemovalRoot root{"/r"};
    if (platform::RemovalRequest::decodeRootIdentity(text, root)) {
        const std::string again = platform::RemovalRequest{root, "/r/x", {}}.encode();
        if (again.compare(3, text.size() + 1, text + '\0') != 0)
            std::abort();
    }
    std::optional<platform::ItemIdentity> expected;
    if (platform::RemovalRequest::decodeExpected(text, expected)) {
        const std::string again = platform::RemovalRequest{{"/r"}, "/r/x", expected}.encode();
        if (again.compare(again.size() - text.size() - 1, text.size() + 1, text + '\0') != 0)
            std::abort();
    }
    return 0;
}
