// Property lists come from files Pumicor did not write: the user's own settings, applications'
// Info.plist, the disk utility's output. Any bytes must give a value or a refusal.
#include "platform/PropertyList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QString why;
    const QVariant value = platform::PropertyList::fromData(bytes, &why);
    // What was read must also write back: the settings are rewritten from what was read.
    if (value.isValid())
        platform::PropertyList::toData(value, platform::PropertyList::Format::Binary);
    return 0;
}
