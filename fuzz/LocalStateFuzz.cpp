// "Local State" lies in the user-data folder of a Chromium-family browser, which the browser,
// its extensions or anything running as the user may write.
#include "internet/LocalState.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QStringList keys = LocalState::profileKeys(text);
    // The keys come sorted and once each, whatever the text.
    for (qsizetype i = 1; i < keys.size(); ++i)
        if (!(keys[i - 1] < keys[i]))
            std::abort();
    return 0;
}
