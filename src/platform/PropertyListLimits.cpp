/*
 * Decides, before any value is built, whether a property list stays within the byte, depth and
 * value limits. check refuses oversized data, then sends data that begins with the binary magic to
 * checkBinary and everything else to checkXml. checkXml streams the elements once. checkBinary
 * first validates the trailer and offset table with readLayout. It then walks the references with
 * an explicit stack, using childrenOf to read each container's references and caching the expanded
 * size of every finished object. Every read of the buffer stays within bounds that readLayout and
 * childrenOf have checked first.
 */
#include "platform/PropertyListLimits.h"

#include <QXmlStreamReader>

#include <vector>

namespace platform {

namespace {

const QByteArray binaryMagic = QByteArrayLiteral("bplist00");

QString tooDeep()
{
    return QStringLiteral("nested more than %1 levels deep").arg(PropertyListLimits::maxDepth);
}

QString tooMany()
{
    return QStringLiteral("more than %1 values").arg(PropertyListLimits::maxValues);
}

// Big-endian unsigned integer of `width` bytes (1 to 8) at `at`.
quint64 readBig(const QByteArray &data, qsizetype at, int width)
{
    quint64 value = 0;
    // Each step shifts in the next byte, most significant first: bytes 01 02 with width 2 give 1,
    // then 258. Callers make sure at + width stays inside data; width 8 fills all 64 bits.
    for (int i = 0; i < width; ++i)
        value = (value << 8) | static_cast<uchar>(data[at + i]);
    return value;
}

// The layout of a binary list: where each object starts and how wide a reference is.
struct BinaryLayout {
    int refSize = 0;
    quint64 objectCount = 0;
    quint64 root = 0;
    qsizetype tableEnd = 0; // objects and references lie before the offset table
    std::vector<qsizetype> offsets;
};

QString readLayout(const QByteArray &data, BinaryLayout &layout)
{
    constexpr qsizetype trailerSize = 32;
    // The 32-byte trailer at the very end holds the widths, the counts and the table position;
    // data shorter than the magic plus the trailer cannot hold both.
    if (data.size() < binaryMagic.size() + trailerSize)
        return QStringLiteral("a binary property list too short for its trailer");
    const qsizetype trailer = data.size() - trailerSize;
    const int offsetSize = static_cast<uchar>(data[trailer + 6]);
    layout.refSize = static_cast<uchar>(data[trailer + 7]);
    layout.objectCount = readBig(data, trailer + 8, 8);
    layout.root = readBig(data, trailer + 16, 8);
    const quint64 tableOffset = readBig(data, trailer + 24, 8);
    // Widths outside 1 to 8 would make readBig read nothing or more than 64 bits.
    if (offsetSize < 1 || offsetSize > 8 || layout.refSize < 1 || layout.refSize > 8)
        return QStringLiteral("a binary property list with a bad trailer");
    // Each term keeps later reads inside the buffer. The root must name an object, and the table
    // must start after the magic and end before the trailer. objectCount entries of offsetSize
    // bytes must also fit in between, and the division avoids overflowing their product. Example:
    // a trailer at 100, a table at 80 and offsetSize 2 allow at most 10 objects.
    if (layout.objectCount == 0 || layout.root >= layout.objectCount || tableOffset < quint64(binaryMagic.size())
        || tableOffset > quint64(trailer)
        || layout.objectCount > (quint64(trailer) - tableOffset) / quint64(offsetSize))
        return QStringLiteral("a binary property list whose offset table does not fit");
    layout.tableEnd = static_cast<qsizetype>(tableOffset);
    layout.offsets.resize(layout.objectCount);
    for (quint64 i = 0; i < layout.objectCount; ++i) {
        const quint64 offset = readBig(data, layout.tableEnd + static_cast<qsizetype>(i) * offsetSize, offsetSize);
        // Every object must start between the magic and the offset table, so isContainer and
        // childrenOf may read its marker byte without further checks.
        if (offset < quint64(binaryMagic.size()) || offset >= tableOffset)
            return QStringLiteral("a binary property list with an object outside its data");
        layout.offsets[i] = static_cast<qsizetype>(offset);
    }
    return {};
}

bool isContainer(const QByteArray &data, const BinaryLayout &layout, quint64 object)
{
    // The high four bits of the marker give the object's kind. Four kinds are containers whose
    // references childrenOf reads; every other kind counts as one leaf value.
    const int type = static_cast<uchar>(data[layout.offsets[object]]) >> 4;
    return type == 0xA || type == 0xB || type == 0xC || type == 0xD;
}

// The references an array, set or dictionary holds.
QString childrenOf(const QByteArray &data, const BinaryLayout &layout, quint64 object, std::vector<quint64> &children)
{
    qsizetype at = layout.offsets[object];
    const uchar marker = static_cast<uchar>(data[at]);
    const bool isDictionary = (marker >> 4) == 0xD;
    // The low four bits hold the count unless all are set. In that case an integer object follows,
    // and its low bits give its width as a power of two: low bits 2 mean 4 bytes.
    quint64 count = marker & 0x0F;
    ++at;
    if (count == 0x0F) {
        if (at >= layout.tableEnd)
            return QStringLiteral("a binary property list cut short");
        const uchar intMarker = static_cast<uchar>(data[at]);
        const int width = 1 << (intMarker & 0x0F);
        if ((intMarker >> 4) != 0x1 || width > 8 || at + 1 + width > layout.tableEnd)
            return QStringLiteral("a binary property list with a bad count");
        count = readBig(data, at + 1, width);
        at += 1 + width;
    }
    // A dictionary lists count key references and count value references, so twice its count in
    // all.
    const quint64 refs = isDictionary ? count * 2 : count;
    // Dividing back catches a doubled count that wrapped. The comparison keeps refs × refSize
    // inside the bytes before the offset table without doing the multiplication.
    if (refs / (isDictionary ? 2 : 1) != count || refs > quint64(layout.tableEnd - at) / quint64(layout.refSize))
        return QStringLiteral("a binary property list cut short");
    children.reserve(refs);
    for (quint64 i = 0; i < refs; ++i) {
        const quint64 ref = readBig(data, at + static_cast<qsizetype>(i) * layout.refSize, layout.refSize);
        // A reference indexes the offset table, so one at or past objectCount would index offsets
        // out of range.
        if (ref >= layout.objectCount)
            return QStringLiteral("a binary property list that refers past its objects");
        children.push_back(ref);
    }
    return {};
}

} // namespace

QString PropertyListLimits::check(const QByteArray &data)
{
    // The size check comes first, so neither check below reads more than maxBytes.
    if (data.size() > maxBytes)
        return QStringLiteral("larger than %1 bytes").arg(maxBytes);
    // Anything without the binary magic is treated as XML, so data that is neither is refused
    // there as malformed XML.
    return data.startsWith(binaryMagic) ? checkBinary(data) : checkXml(data);
}

QString PropertyListLimits::checkXml(const QByteArray &data)
{
    QXmlStreamReader reader(data);
    int depth = 0;
    qint64 values = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            // Every start element counts, plist and key included, so maxValues bounds elements and
            // not only values.
            if (++values > maxValues)
                return tooMany();
            // Only array and dict open a level, so the 65th nested container is refused.
            if ((reader.name() == u"array" || reader.name() == u"dict") && ++depth > maxDepth)
                return tooDeep();
            break;
        case QXmlStreamReader::EndElement:
            if (reader.name() == u"array" || reader.name() == u"dict")
                --depth;
            break;
        default:
            break;
        }
    }
    // Malformedness is reported only after the loop, so a document that hits a limit first is
    // refused for that limit.
    if (reader.hasError())
        return QStringLiteral("not well-formed XML (%1)").arg(reader.errorString());
    return {};
}

// Walks the graph of references without recursion. Each object's expanded size is worked out
// once, so a ladder of shared references costs its length, not the size it would expand to.
QString PropertyListLimits::checkBinary(const QByteArray &data)
{
    BinaryLayout layout;
    if (QString error = readLayout(data, layout); !error.isEmpty())
        return error;

    enum : uchar { Unseen, Open, Done };
    // Open marks containers that are on the stack, so meeting one again means a cycle. Done marks
    // objects whose expanded size is final.
    std::vector<uchar> state(layout.objectCount, Unseen);
    // Leaves keep size 1; a container's entry is written when its frame is popped.
    std::vector<qint64> expanded(layout.objectCount, 1);
    struct Frame {
        quint64 object;
        std::vector<quint64> children;
        size_t next = 0;
        // total starts at 1 for the container itself and grows by each child's expanded size.
        qint64 total = 1;
    };
    std::vector<Frame> stack; // the containers above the object being read
    qint64 rootTotal = 0;
    // Adds a finished object's size to its container's, or to the whole when it is the root.
    const auto addToParent = [&](qint64 total) {
        qint64 &sum = stack.empty() ? rootTotal : stack.back().total;
        sum += total;
        // Each added total is at most maxValues, so the sum stays below 2 × maxValues before this
        // check and cannot overflow.
        return sum <= maxValues;
    };
    const auto visit = [&](quint64 object) -> QString {
        // A leaf, or a container already finished through another path, adds its cached size
        // without being walked again. Example: if A refers twice to B, and B twice to the leaf C,
        // then C is 1, B is 3 and A is 7. Twenty such rungs above C give 2,097,151, which is over
        // maxValues and refused, yet each object is walked only once.
        if (state[object] == Done || !isContainer(data, layout, object)) {
            state[object] = Done;
            return addToParent(expanded[object]) ? QString() : tooMany();
        }
        // An Open container is still on the stack, so this reference leads back into one of its
        // own ancestors.
        if (state[object] == Open)
            return QStringLiteral("a binary property list that contains itself");
        // Checked before pushing, so at most maxDepth containers are open at once.
        if (stack.size() >= size_t(maxDepth))
            return tooDeep();
        Frame frame{object, {}, 0, 1};
        if (QString error = childrenOf(data, layout, object, frame.children); !error.isEmpty())
            return error;
        state[object] = Open;
        stack.push_back(std::move(frame));
        return {};
    };
    if (QString error = visit(layout.root); !error.isEmpty())
        return error;
    while (!stack.empty()) {
        Frame &top = stack.back();
        if (top.next < top.children.size()) {
            // The child index is read and advanced before visit runs. visit may push and so move
            // the stack, which is why top is not touched again after it.
            if (QString error = visit(top.children[top.next++]); !error.isEmpty())
                return error;
            continue;
        }
        // Copied out before pop_back destroys the frame.
        const quint64 object = top.object;
        const qint64 total = top.total;
        stack.pop_back();
        state[object] = Done;
        expanded[object] = total;
        // Popping the root adds its total to rootTotal, which is the last check against maxValues.
        if (!addToParent(total))
            return tooMany();
    }
    return {};
}

} // namespace platform
