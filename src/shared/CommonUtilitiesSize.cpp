/*
 * Turns byte counts into size texts and back, and sums the sizes of files and folders. sizeText
 * formats with std::to_chars, so the output ignores the locale, and the converters pick a unit by
 * fixed 1000-based thresholds. volSpaceFromString reads the leading number and multiplies it by
 * the factor of the trailing unit. sizeOfFileRef takes a non-folder's own size and hands a folder,
 * opened through the caller's catalog, to FolderSizer. FolderSizer runs a ParallelWalk on every
 * processor and adds up file sizes atomically, while the shared `counted` set keeps a
 * multiply-linked file or folder from counting twice across calls.
 */
#include "shared/CommonUtilities.h"

#include "platform/Dispatch.h"
#include "platform/DisplayPath.h"
#include "platform/Log.h"
#include "platform/MountTable.h"
#include "platform/ParallelWalk.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// printf-style "%.<decimals>f" + " " + unit, always with a decimal point.
QString sizeText(double value, int decimals, const char *unit)
{
    // 64 characters hold every value these converters pass, the largest being about 1.8e10 GB from
    // a uint64. to_chars writes '.' as the decimal point under any locale.
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr;
    return QString::fromLatin1(buffer, end - buffer) + ' ' + QLatin1String(unit);
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The leading decimal number of a text, blanks before it skipped; 0 when there is none.
float leadingNumber(const std::string &text)
{
    size_t at = 0;
    while (at < text.size() && isBlank(text[at]))
        ++at;
    // from_chars accepts no '+', so one is skipped here; "+-1" keeps the '+', which makes
    // from_chars fail and the result 0 rather than -1.
    if (at < text.size() && text[at] == '+' && at + 1 < text.size() && text[at + 1] != '-')
        ++at;
    float value = 0;
    const auto result = std::from_chars(text.data() + at, text.data() + text.size(), value, std::chars_format::fixed);
    // No digits, or a number out of float range, both give 0.
    return result.ec == std::errc() ? value : 0.0f;
}

} // namespace

QString CommonUtilities::convertVolSpace(uint64_t bytes)
{
    if (bytes == 0)
        return sizeText(0.0, 2, "KB");
    // Above 2^24 bytes the float drops low digits. Rounding to two decimals can reach the next
    // unit's size: 999,999 bytes gives 999.999, printed "1000.00 KB".
    const float f = static_cast<float>(bytes);
    if (bytes <= 999999ull)
        return sizeText(f / 1000.0f, 2, "KB");
    if (bytes <= 999999999ull)
        return sizeText(f / 1000000.0f, 2, "MB");
    return sizeText(f / 1000000000.0f, 2, "GB");
}

QString CommonUtilities::longlongDiskSize(int64_t bytes)
{
    const double d = static_cast<double>(bytes);
    // Negative counts land here too: -5 gives "-5 byte".
    if (bytes <= 999)
        return sizeText(static_cast<float>(bytes), 0, "byte");
    if (bytes <= 999999)
        return sizeText(static_cast<float>(d / 1000.0), 2, "KB");
    if (bytes <= 999999999)
        return sizeText(static_cast<float>(d / 1000000.0), 2, "MB");
    if (bytes <= 999999999999ll)
        return sizeText(static_cast<float>(d / 1000000000.0), 2, "GB");
    return sizeText(static_cast<float>(d / 1000000000000.0), 2, "TB");
}

QString CommonUtilities::longlongConvertVolSpace(int64_t bytes)
{
    return longlongDiskSize(bytes);
}

uint64_t CommonUtilities::volSpaceFromString(const QString &text)
{
    if (text.size() < 3)
        return 0;
    // The last three characters, the space and unit, are cut before reading; "1.5 KB" reads 1.5
    // and gives 1500.
    const float number = leadingNumber(text.left(text.size() - 3).toStdString());
    // Zero, negative, NaN and infinite numbers all give 0.
    if (!(number > 0.0f) || !std::isfinite(number))
        return 0;
    double factor;
    if (text.endsWith(QLatin1String("KB")))
        factor = 1000.0;
    else if (text.endsWith(QLatin1String("MB")))
        factor = 1000000.0;
    else if (text.endsWith(QLatin1String("GB")))
        factor = 1000000000.0;
    else if (text.endsWith(QLatin1String("TB")))
        factor = static_cast<double>(1e12f); // 10^12 as the single-precision value it was read with
    else
        return 0;
    // The product keeps the float's error, and the cast truncates: 0.29f is about 0.28999999, so
    // the product is just under 290 and becomes 289.
    const double product = static_cast<double>(number) * factor;
    if (product >= 18446744073709551616.0) // 2^64: out of range
        return 0;
    return static_cast<uint64_t>(product);
}

platform::FileRef CommonUtilities::fsref(const std::string &path)
{
    return platform::FileRef::fromPath(path);
}

namespace {

// Sizes one folder with the global queue's threads (a platform::ParallelWalk). The sum does
// not depend on who counts what: a file with several names, and a folder reached twice (a
// bind mount), count once whichever name is met first.
class FolderSizer : private platform::ParallelWalk::Visitor {
public:
    // Entries handed to each listed call.
    static constexpr size_t kBatch = 40;

    // `seen` holds what counted already: files with several names and folders.
    FolderSizer(const platform::PseudoFileSystems &pseudo, platform::IdentitySet &seen) : walk_(*this, pseudo, seen) {}

    // The total is read only after run returns, when all threads have stopped adding to it.
    uint64_t size(std::unique_ptr<platform::Catalog::Folder> top)
    {
        walk_.add(std::move(top), std::make_unique<platform::ParallelWalk::Folder>());
        walk_.run(platform::Dispatch::processorCount());
        return total_;
    }

    // errno of the first folder below that could not be read, 0 when all were.
    int unread() const { return unread_; }

private:
    size_t batchSize(size_t) const override { return kBatch; }

    // Folders go back to the walk as Found items to be descended. Other entries add what
    // walk_.sizeToCount gives for them, summed locally so each batch makes one atomic add.
    void listed(platform::ParallelWalk::Folder &, std::vector<platform::Catalog::Entry> &batch,
                std::vector<platform::ParallelWalk::Found> &found) override
    {
        uint64_t files = 0;
        for (platform::Catalog::Entry &entry : batch) {
            if (entry.isDirectory())
                found.push_back({std::make_unique<platform::ParallelWalk::Folder>(), std::move(entry)});
            else
                files += walk_.sizeToCount(entry);
        }
        // Relaxed order is enough: only the final sum is read, after the walk.
        total_.fetch_add(files, std::memory_order_relaxed);
    }

    void unread(platform::ParallelWalk::Folder &, int error) override
    {
        int none = 0;
        // The exchange succeeds only while unread_ is still 0, so the first error reported is
        // kept.
        unread_.compare_exchange_strong(none, error);
    }

    void finished(platform::ParallelWalk::Folder &) override {}

    platform::ParallelWalk walk_;
    std::atomic<uint64_t> total_{0};
    std::atomic<int> unread_{0};
};

} // namespace

uint64_t CommonUtilities::sizeOfFileRef(const platform::FileRef &ref, platform::Catalog &catalog,
                                        const platform::MountTable &mounts)
{
    // A fresh set: nothing has been counted before this lone item.
    platform::IdentitySet counted;
    return sizeOfFileRef(ref, catalog, mounts, counted);
}

uint64_t CommonUtilities::sizeOfFileRef(const platform::FileRef &ref, platform::Catalog &catalog,
                                        const platform::MountTable &mounts, platform::IdentitySet &counted)
{
    if (ref.isNull())
        return 0;
    // A file with one link always counts. With several links it counts only the first time its
    // device and inode enter `counted`.
    if (!ref.entry.isDirectory())
        return ref.entry.links <= 1 || counted.insert({ref.entry.device, ref.entry.inode}).second ? ref.entry.size : 0;

    const platform::PseudoFileSystems pseudo(mounts);
    auto top = catalog.open(ref.path);
    // Inserting the top folder before the walk marks it as counted, so a later item naming the
    // same folder, or a folder on a pseudo file system, gives 0.
    if (!top || pseudo.contains(top->device()) || !counted.insert({top->device(), top->inode()}).second)
        return 0;
    FolderSizer sizer(pseudo, counted);
    const uint64_t total = sizer.size(std::move(top));
    // A partial total is still returned; only the log tells that it is incomplete.
    if (const int unread = sizer.unread())
        platform::log(QStringLiteral("Size of %1 is incomplete: a folder below could not be read (%2)")
                          .arg(platform::displayPath(ref.path), platform::errnoText(unread)));
    return total;
}
