/*
 * Turns a RemovalRequest into its four NUL-ended fields and parses the two identity fields back.
 * Parsing accepts only text that encoding could have produced. words splits at single spaces, and
 * decimal requires that std::to_string of the parsed number reproduce the word exactly, so each
 * value has one spelling.
 */
#include "platform/RemovalRequest.h"

#include <charconv>
#include <cstdint>
#include <sys/stat.h>
#include <vector>

namespace platform {

namespace {

// The words of a field split at single spaces; an empty word (two spaces, a leading or
// trailing one) makes the field malformed.
std::optional<std::vector<std::string>> words(const std::string &field)
{
    std::vector<std::string> found;
    size_t start = 0;
    for (;;) {
        // Example: "1 2" gives "1" and "2", while "1  2", " 1" and "" each yield an empty word and
        // are refused.
        const size_t end = field.find(' ', start);
        const std::string word = field.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (word.empty())
            return std::nullopt;
        found.push_back(word);
        if (end == std::string::npos)
            return found;
        start = end + 1;
    }
}

// A number that fits T, written exactly as std::to_string writes it: no '+', no leading zeros,
// no "-0", no spaces, nothing after it.
template <typename T> bool decimal(const std::string &text, T &out)
{
    const char *const end = text.data() + text.size();
    T value{};
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars rejects a '+' and out-of-range values; the round trip rejects the rest. For
    // example, "007" parses to 7, whose text "7" differs.
    if (error != std::errc() || stop != end || std::to_string(value) != text)
        return false;
    out = value;
    return true;
}

// An optional number of the protocol: "-" leaves it unrecorded.
template <typename T> bool optionalDecimal(const std::string &text, std::optional<T> &out)
{
    if (text == "-") {
        out.reset();
        return true;
    }
    T value{};
    if (!decimal(text, value))
        return false;
    out = value;
    return true;
}

template <typename T> std::string optionalText(const std::optional<T> &value)
{
    // The "-" written here is exactly what optionalDecimal reads back as unrecorded.
    return value ? std::to_string(*value) : std::string("-");
}

std::string itemIdentityText(const ItemIdentity &identity)
{
    return std::to_string(uintmax_t(identity.device)) + ' ' + std::to_string(uintmax_t(identity.inode)) + ' '
           + optionalText(identity.size) + ' ' + std::to_string(uintmax_t(identity.type)) + ' '
           + optionalText(identity.modified) + ' ' + optionalText(identity.changed) + ' ' + optionalText(identity.born)
           + ' ' + optionalText(identity.generation);
}

std::optional<ItemIdentity> itemIdentity(const std::string &field)
{
    const auto word = words(field);
    // Exactly eight words, in the order itemIdentityText writes them.
    if (!word || word->size() != 8)
        return std::nullopt;
    const std::vector<std::string> &w = *word;
    ItemIdentity identity;
    mode_t type = 0;
    // type may hold only S_IFMT bits, so any permission bit makes the field malformed. On failure
    // the partly filled identity is discarded.
    if (!decimal(w[0], identity.device) || !decimal(w[1], identity.inode) || !optionalDecimal(w[2], identity.size)
        || !decimal(w[3], type) || (type & ~mode_t(S_IFMT)) != 0 || !optionalDecimal(w[4], identity.modified)
        || !optionalDecimal(w[5], identity.changed) || !optionalDecimal(w[6], identity.born)
        || !optionalDecimal(w[7], identity.generation))
        return std::nullopt;
    identity.type = type;
    return identity;
}

} // namespace

std::string RemovalRequest::encode() const
{
    std::string bytes = root.path;
    bytes += '\0';
    bytes += std::to_string(uintmax_t(root.device)) + ' ' + std::to_string(uintmax_t(root.inode)) + ' '
             + std::to_string(root.mountId);
    bytes += '\0';
    bytes += item;
    bytes += '\0';
    // Without expected the fourth field is empty, which decodeExpected reads back as not checked.
    if (expected)
        bytes += itemIdentityText(*expected);
    bytes += '\0';
    return bytes;
}

bool RemovalRequest::decodeRootIdentity(const std::string &field, RemovalRoot &root)
{
    const auto word = words(field);
    dev_t device = 0;
    ino_t inode = 0;
    uint64_t mountId = 0;
    // Parsed into locals, so root changes only when all three numbers are valid.
    if (!word || word->size() != 3 || !decimal((*word)[0], device) || !decimal((*word)[1], inode)
        || !decimal((*word)[2], mountId))
        return false;
    root.device = device;
    root.inode = inode;
    root.mountId = mountId;
    return true;
}

bool RemovalRequest::decodeExpected(const std::string &field, std::optional<ItemIdentity> &expected)
{
    // Reset first, so expected is empty whenever false is returned.
    expected.reset();
    if (field.empty())
        return true;
    expected = itemIdentity(field);
    return expected.has_value();
}

} // namespace platform
