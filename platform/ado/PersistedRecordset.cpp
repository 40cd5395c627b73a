/*
 * Turns a recordset's columns and live rows into one compact binary file and back. write() encodes
 * them into a Writer's buffer, a tag byte and payload per cell, closes it with a trailer and a
 * checksum, and hands over the finished bytes. readFile() works in a fixed order: size, header,
 * trailer and checksum are checked, measureRows() walks the cells to find the memory they need,
 * and then readCell() makes the rows. writeCell(), measureRows() and readCell() have to agree on
 * the bytes behind each tag, so a change to one needs the same change in the others.
 */
#include "PersistedRecordset_p.h"

#include "AdoErrors_p.h"
#include "WholeFile_p.h"
#include "platform/core/MemoryBudget.h"

#include <QFile>
#include <QFileInfo>

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <new>

// Layout: docs/persisted-recordset.md. Everything little-endian; lengths and
// whole numbers as LEB128 varints (signed ones zigzag-coded), so that a row of
// short texts costs little more than the texts themselves.
namespace ado::persist {

namespace {

constexpr char kMagic[8] = {'\x89', 'R', 'S', 'T', '\r', '\n', '\x1a', '\n'};
// Version 2 adds exact decimals (tag 9); a file without one is written as
// version 1, which every earlier reader reads.
constexpr quint16 kVersion = 1;
constexpr quint16 kDecimalVersion = 2;
constexpr char kTrailer[4] = {'E', 'N', 'D', '.'};

// These numbers are stored in the files, so a number in use has to keep its meaning. A new kind of
// cell needs a new number and a new format version, because a reader refuses a tag it does not
// know as damage.
enum Tag : unsigned char {
    TagNull = 0,
    TagEmpty = 1,
    TagText = 2,
    TagInteger = 3,
    TagDouble = 4,
    TagFalse = 5,
    TagTrue = 6,
    TagDateTime = 7,
    TagBytes = 8,
    TagDecimal = 9,
};

// The CRC-32 remainder of each possible byte, worked out once on the first call, so that crc32()
// takes one lookup per byte in place of eight shifts.
const std::array<quint32, 256>& crcTable()
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

// Folds the sign into the lowest bit so that small negative numbers stay short as varints: 0, -1,
// 1, -2 become 0, 1, 2, 3. A plain cast would turn -1 into a number that takes ten varint bytes.
quint64 zigzag(qint64 v)
{
    return (quint64(v) << 1) ^ quint64(v >> 63);
}

qint64 unzigzag(quint64 v)
{
    return qint64(v >> 1) ^ -qint64(v & 1);
}

// An append-only buffer in which m_buf.size() is the room made so far and m_len the bytes written.
// A method that appends calls ensure() before it takes a pointer, as growing may move the buffer.
class Writer {
public:
    explicit Writer(qsizetype reserve) { m_buf.reserve(reserve); }

    void ensure(qsizetype n)
    {
        if (m_len + n > m_buf.size())
            m_buf.resize(qMax(m_buf.size() * 2, m_len + n + 4096));
    }
    void byte(unsigned char b)
    {
        ensure(1);
        m_buf.data()[m_len++] = char(b);
    }
    void raw(const char* p, qsizetype n)
    {
        ensure(n);
        std::memcpy(m_buf.data() + m_len, p, size_t(n));
        m_len += n;
    }
    void varint(quint64 v)
    {
        // 64 bits in groups of seven need ten bytes at most. 300 goes out as 0xAC 0x02: its low
        // seven bits with the mark that more follow, then the 2 left over.
        ensure(10);
        char* out = m_buf.data() + m_len;
        while (v >= 0x80) {
            *out++ = char((v & 0x7F) | 0x80);
            v >>= 7;
        }
        *out++ = char(v);
        m_len = out - m_buf.data();
    }
    void u16(quint16 v)
    {
        byte(v & 0xFF);
        byte(v >> 8);
    }
    void u32(quint32 v)
    {
        for (int i = 0; i < 4; ++i)
            byte((v >> (8 * i)) & 0xFF);
    }
    void f64(double d)
    {
        quint64 bits;
        std::memcpy(&bits, &d, 8);
        ensure(8);
        for (int i = 0; i < 8; ++i)
            m_buf.data()[m_len++] = char((bits >> (8 * i)) & 0xFF);
    }
    // A text as its UTF-8 length and bytes, without a temporary copy.
    void text(QStringView s)
    {
        // First pass: the byte count, which has to stand before the text. It must take the same
        // branches as the second pass, since ensure(bytes) makes room for this count and m_len
        // advances by it.
        const char16_t* p = s.utf16();
        const qsizetype n = s.size();
        qsizetype bytes = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = p[i];
            if (c < 0x80)
                bytes += 1;
            else if (c < 0x800)
                bytes += 2;
            else if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] < 0xE000) {
                bytes += 4;
                ++i;
            } else
                bytes += 3;
        }
        varint(quint64(bytes));
        ensure(bytes);
        auto* out = reinterpret_cast<unsigned char*>(m_buf.data() + m_len);
        for (qsizetype i = 0; i < n; ++i) {
            char32_t c = p[i];
            if (c < 0x80) {
                *out++ = (unsigned char)c;
            } else if (c < 0x800) {
                *out++ = (unsigned char)(0xC0 | (c >> 6));
                *out++ = (unsigned char)(0x80 | (c & 0x3F));
            } else if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] < 0xE000) {
                // Joins the pair into one code point: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200
                // = 0x1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (p[i + 1] - 0xDC00);
                ++i;
                *out++ = (unsigned char)(0xF0 | (c >> 18));
                *out++ = (unsigned char)(0x80 | ((c >> 12) & 0x3F));
                *out++ = (unsigned char)(0x80 | ((c >> 6) & 0x3F));
                *out++ = (unsigned char)(0x80 | (c & 0x3F));
            } else {
                // A lone surrogate is written as it stands, so the text reads back unchanged.
                *out++ = (unsigned char)(0xE0 | (c >> 12));
                *out++ = (unsigned char)(0x80 | ((c >> 6) & 0x3F));
                *out++ = (unsigned char)(0x80 | (c & 0x3F));
            }
        }
        m_len += bytes;
    }

    QByteArray take()
    {
        m_buf.truncate(m_len);
        return std::move(m_buf);
    }
    const char* data() const { return m_buf.constData(); }
    void patchU16(qsizetype at, quint16 v)
    {
        m_buf.data()[at] = char(v & 0xFF);
        m_buf.data()[at + 1] = char(v >> 8);
    }
    bool decimals = false;   // a decimal was written: the file needs version 2
    qsizetype size() const { return m_len; }

private:
    QByteArray m_buf;
    qsizetype m_len = 0;
};

// Writes a value held as a Variant. Its exact C++ type is not kept: whole numbers of the widths
// listed read back as qint64, a float as a double, a bare date as a date at midnight, and a type
// without a tag of its own as text.
void writeCell(Writer& w, const core::Variant& v)
{
    if (v.isNull()) {
        w.byte(TagNull);
        return;
    }
    if (v.isEmpty()) {
        w.byte(TagEmpty);
        return;
    }
    const QVariant& q = v.qvariant();
    switch (q.typeId()) {
    case QMetaType::QString:
        w.byte(TagText);
        w.text(*static_cast<const QString*>(q.constData()));
        return;
    case QMetaType::LongLong: case QMetaType::Int: case QMetaType::Short: case QMetaType::Char:
    case QMetaType::SChar: case QMetaType::Long:
        w.byte(TagInteger);
        w.varint(zigzag(q.toLongLong()));
        return;
    case QMetaType::UInt: case QMetaType::UShort: case QMetaType::UChar: case QMetaType::ULong:
    case QMetaType::ULongLong:
        w.byte(TagInteger);
        w.varint(zigzag(qint64(q.toULongLong())));
        return;
    case QMetaType::Double: case QMetaType::Float:
        w.byte(TagDouble);
        w.f64(q.toDouble());
        return;
    case QMetaType::Bool:
        w.byte(q.toBool() ? TagTrue : TagFalse);
        return;
    case QMetaType::QDateTime: case QMetaType::QDate: {
        const QDateTime d = q.toDateTime();
        if (!d.isValid()) {
            w.byte(TagNull);
            return;
        }
        w.byte(TagDateTime);
        // Day and time of day as the clock shows them, with no zone: noon on 1970-01-01 is day
        // 2440588 and 43200000 ms, four varint bytes each.
        w.varint(zigzag(d.date().toJulianDay()));
        w.varint(quint64(d.time().msecsSinceStartOfDay()));
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray b = q.toByteArray();
        w.byte(TagBytes);
        w.varint(quint64(b.size()));
        w.raw(b.constData(), b.size());
        return;
    }
    default:
        if (v.isDecimal()) {
            // Sign and scale in one byte, then the whole number in two halves.
            const core::Decimal d = q.value<core::Decimal>();
            w.byte(TagDecimal);
            // The scale sits in the low five bits and the sign in the top one; readCell() refuses
            // a byte with either of the two between set. -12.34 has scale 2 and the whole number
            // 1234, so after the tag come 0x82, 0xD2 0x09 and 0x00.
            w.byte(static_cast<unsigned char>(d.scale() | (d.isNegative() ? 0x80 : 0)));
            w.varint(quint64(d.magnitude()));
            w.varint(quint64(d.magnitude() >> 64));
            w.decimals = true;
            return;
        }
        w.byte(TagText);
        w.text(v.toString());
        return;
    }
}

// Writes a cell straight from the table's slot, so that the common kinds need no Variant;
// CellKind::Other goes through the overload above.
void writeCell(Writer& w, const RowTable& rows, qint64 r, int c)
{
    switch (rows.kind(r, c)) {
    case CellKind::Null:
        w.byte(TagNull);
        return;
    case CellKind::Empty:
        w.byte(TagEmpty);
        return;
    case CellKind::False:
        w.byte(TagFalse);
        return;
    case CellKind::True:
        w.byte(TagTrue);
        return;
    case CellKind::Integer:
        w.byte(TagInteger);
        w.varint(zigzag(rows.integerAt(r, c)));
        return;
    case CellKind::Double:
        w.byte(TagDouble);
        w.f64(rows.doubleAt(r, c));
        return;
    case CellKind::Date: {
        qint64 day = 0;
        qint64 ms = 0;
        RowTable::splitDateKey(rows.dateAt(r, c), &day, &ms);
        w.byte(TagDateTime);
        w.varint(zigzag(day));
        w.varint(quint64(ms));
        return;
    }
    case CellKind::Text:
        w.byte(TagText);
        w.text(rows.textAt(r, c));
        return;
    case CellKind::Other:
        writeCell(w, rows.otherAt(r, c));
        return;
    }
}

[[noreturn]] void unreadable(const QString& path, const QString& why)
{
    detail::fail(err::ConnectionUnusable,
                 QStringLiteral("The file '%1' cannot be opened as a recordset: %2.").arg(path, why),
                 detail::recordsetSource());
}

// Walks bytes it does not own, so the mapping or buffer behind them has to outlive it. Each
// reading step checks the bound first and throws at the end of the data. A copy reads on
// independently from the same place, which measureRows() relies on.
class Reader {
public:
    Reader(const QString& path, const char* p, qsizetype n)
        : m_path(path)
        , m_p(reinterpret_cast<const unsigned char*>(p))
        , m_end(m_p + n)
    {
    }
    qsizetype left() const { return m_end - m_p; }
    const char* at() const { return reinterpret_cast<const char*>(m_p); }
    [[noreturn]] void truncated() const { unreadable(m_path, QStringLiteral("it is truncated")); }
    [[noreturn]] void damaged(const QString& what) const
    {
        unreadable(m_path, QStringLiteral("it is damaged (%1)").arg(what));
    }

    unsigned char byte()
    {
        if (m_p >= m_end)
            truncated();
        return *m_p++;
    }
    quint64 varint()
    {
        quint64 v = 0;
        // Shifts from 0 to 63 in steps of seven allow for ten bytes, as many as Writer::varint()
        // can produce; a tenth byte that still says more follow is damage.
        for (int shift = 0; shift < 64; shift += 7) {
            const unsigned char b = byte();
            v |= quint64(b & 0x7F) << shift;
            if (!(b & 0x80))
                return v;
        }
        damaged(QStringLiteral("a number is too long"));
    }
    qint64 svarint() { return unzigzag(varint()); }
    quint16 u16()
    {
        const quint16 lo = byte();
        return quint16(lo | (quint16(byte()) << 8));
    }
    double f64()
    {
        if (left() < 8)
            truncated();
        quint64 bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= quint64(m_p[i]) << (8 * i);
        m_p += 8;
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
    const char* bytes(quint64 n)
    {
        // Compared as unsigned numbers and before m_p moves, as a damaged length near 2^64 could
        // otherwise wrap the pointer.
        if (n > quint64(left()))
            truncated();
        const char* at = reinterpret_cast<const char*>(m_p);
        m_p += n;
        return at;
    }
    QString text()
    {
        const quint64 n = varint();
        const char* at = bytes(n);
        return QString::fromUtf8(at, qsizetype(n));
    }
    void skip(quint64 n) { bytes(n); }

private:
    QString m_path;
    const unsigned char* m_p;
    const unsigned char* m_end;
};

// What the rows of a file will take once read, found without making them:
// a cell's slot and tag, a text's units and length, a kept value's Variant.
qint64 measureRows(Reader r, quint64 rows, quint64 columns, bool decimals)
{
    constexpr qint64 keptValue = qint64(sizeof(core::Variant)) + 32;
    // The caller has bounded rows * columns by the bytes left in the file, so the product fits. At
    // nine bytes a cell, 1000 rows of three integers come to 27000 bytes.
    qint64 need = qint64(rows * columns) * qint64(sizeof(quint64) + 1);
    // r is a copy, so this walk leaves the caller's reader at the first row. It also tries the
    // tags and lengths of the whole body before a row is made; the ranges of dates and decimals
    // are left to readCell().
    for (quint64 i = 0, n = rows * columns; i < n; ++i) {
        switch (r.byte()) {
        case TagNull: case TagEmpty: case TagFalse: case TagTrue:
            break;
        case TagInteger:
            r.varint();
            break;
        case TagDouble:
            r.skip(8);
            break;
        case TagDateTime:
            r.varint();
            r.varint();
            break;
        case TagText: {
            const quint64 bytes = r.varint();
            r.skip(bytes);
            // No text has more UTF-16 units than UTF-8 bytes, so this is an upper bound: a text of
            // five bytes adds 4 + 10 = 14.
            need += 4 + qint64(bytes) * 2;
            break;
        }
        case TagBytes: {
            const quint64 bytes = r.varint();
            r.skip(bytes);
            need += keptValue + qint64(bytes);
            break;
        }
        case TagDecimal:
            if (!decimals)
                r.damaged(QStringLiteral("unknown value tag"));
            r.byte();
            r.varint();
            r.varint();
            need += keptValue;
            break;
        default:
            r.damaged(QStringLiteral("unknown value tag"));
        }
    }
    return need;
}

// Has to consume exactly the bytes writeCell() wrote for the tag, or the cells after it are read
// from the wrong place. A failure throws with the row half filled, and readFile() then drops the
// whole table.
void readCell(Reader& r, RowTable::Writer& row, int column)
{
    switch (r.byte()) {
    case TagNull:
        return;
    case TagEmpty:
        row.setEmpty(column);
        return;
    case TagText: {
        const quint64 n = r.varint();
        const char* at = r.bytes(n);
        row.setUtf8(column, at, qsizetype(n));
        return;
    }
    case TagInteger:
        row.setInteger(column, r.svarint());
        return;
    case TagDouble:
        row.setDouble(column, r.f64());
        return;
    case TagFalse:
        row.setBool(column, false);
        return;
    case TagTrue:
        row.setBool(column, true);
        return;
    case TagDateTime: {
        const qint64 day = r.svarint();
        const quint64 ms = r.varint();
        const QDate date = QDate::fromJulianDay(day);
        // The limit is the number of milliseconds in a day, 24 * 3600 * 1000. It has to be tested
        // before ms is narrowed to int below.
        if (!date.isValid() || ms >= 86400000u)
            r.damaged(QStringLiteral("a date is out of range"));
        row.setDate(column, date, QTime::fromMSecsSinceStartOfDay(int(ms)));
        return;
    }
    case TagBytes: {
        const quint64 n = r.varint();
        const char* at = r.bytes(n);
        row.set(column, core::Variant(QVariant(QByteArray(at, qsizetype(n)))));
        return;
    }
    case TagDecimal: {
        const unsigned char signAndScale = r.byte();
        const quint64 low = r.varint();
        const quint64 high = r.varint();
        core::Decimal d;
        // 0x82 passes as scale 2, negative; 0x22 does not, as its bit 0x20 has no meaning in the
        // format. Whether magnitude and scale make a decimal is for fromParts() to judge.
        if ((signAndScale & 0x60) != 0
            || !core::Decimal::fromParts(core::Decimal::Magnitude(high) << 64 | low, signAndScale & 0x1F,
                                         signAndScale & 0x80, &d))
            r.damaged(QStringLiteral("a decimal is out of range"));
        row.set(column, core::Variant(d));
        return;
    }
    default:
        r.damaged(QStringLiteral("unknown value tag"));
    }
}

} // namespace

// Starts from all ones and flips the result, as CRC-32 does: no bytes at all give 0, and the nine
// characters 123456789 give 0xCBF43926.
quint32 crc32(const char* data, qsizetype n)
{
    const auto& t = crcTable();
    quint32 c = 0xFFFFFFFFu;
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    for (qsizetype i = 0; i < n; ++i)
        c = t[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Rows go out in the table's own order, so a sort set on the recordset is not saved. deleted, when
// given, needs a flag for each row.
void write(const QString& path, const QList<ColumnInfo>& columns, const RowTable& rows,
           const std::vector<unsigned char>* deleted)
{
    qint64 live = 0;
    for (size_t i = 0; i < rows.size(); ++i)
        if (!deleted || !(*deleted)[i])
            ++live;

    Writer w(qsizetype(64 + live * columns.size() * 8));
    w.raw(kMagic, sizeof kMagic);
    w.u16(kVersion);
    w.u16(0);   // flags, none defined
    w.varint(quint64(columns.size()));
    for (const ColumnInfo& c : columns) {
        w.text(c.name);
        w.varint(zigzag(c.type));
        w.varint(zigzag(c.definedSize));
        w.varint(zigzag(c.attributes));
    }
    w.varint(quint64(live));
    const int n = int(columns.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        if (deleted && (*deleted)[i])
            continue;
        for (int c = 0; c < n; ++c)
            writeCell(w, rows, qint64(i), c);
    }
    // Whether a decimal occurs is known once the rows are through, so the version is put right
    // here. It has to happen before the checksum is taken, which covers the version too.
    if (w.decimals)
        w.patchU16(qsizetype(sizeof kMagic), kDecimalVersion);
    w.raw(kTrailer, sizeof kTrailer);
    w.u32(crc32(w.data(), w.size()));
    const QByteArray bytes = w.take();

    detail::writeWholeFile(path, bytes, detail::recordsetSource());
}

namespace {

RowSet readFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        unreadable(path, QStringLiteral("it does not exist"));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        unreadable(path, f.errorString());
    // Files of the kernel's (/proc, /sys) report no size or one that is not
    // their content, and some never end or block: only what the file reports
    // is read, and a report of nothing is refused before a byte is read.
    const qint64 fileSize = f.size();
    if (fileSize <= 0)
        unreadable(path, QStringLiteral("it reports no size"));
    // Rows take at least as much memory as their bytes in the file.
    if (fileSize > core::memoryBudget())
        unreadable(path, QStringLiteral("its %1 MiB are more than the %2 MiB a recordset may take")
                             .arg(core::mebibytes(fileSize), core::mebibytes(core::memoryBudget())));
    // Mapped rather than copied, and its pages let go as soon as they are
    // read, so that the rows made from it are nearly all the memory it takes.
    QByteArray copy;
    uchar* mapped = f.map(0, fileSize);
    if (!mapped) {
        copy = f.read(fileSize);
        // One byte more is asked for: getting it means the file is longer than it reported, and a
        // read error (-1) is refused as well.
        char more;
        if (copy.size() != fileSize || f.read(&more, 1) != 0)
            unreadable(path, QStringLiteral("it reports %1 bytes and holds another number").arg(fileSize));
    }
    // Unmaps on each way out, exceptions included. Being declared after f and before the readers,
    // it lets the mapping go when they are done with it and while f still exists.
    struct Unmap {
        QFile& f;
        uchar* p;
        ~Unmap()
        {
            if (p)
                f.unmap(p);
        }
    } unmap{f, mapped};
    const QByteArray all = mapped ? QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), qsizetype(fileSize))
                                  : copy;
    const char* released = all.constData();
    const auto release = [&](const char* upTo) {
        if (!mapped)
            return;
        const auto page = quintptr(sysconf(_SC_PAGESIZE));
        // Rounded down to the start of a page, since the page that holds upTo is still being read:
        // with pages of 4096 bytes, offset 10000 releases the first 8192.
        const char* end = reinterpret_cast<const char*>(quintptr(upTo) & ~(page - 1));
        if (end > released) {
            // The pages drop out of memory but not out of the mapping; touching one again loads it
            // from the file, so a later pass can start over.
            madvise(const_cast<char*>(released), size_t(end - released), MADV_DONTNEED);
            released = end;
        }
    };
    const auto releaseAll = [&] {
        release(all.constData() + all.size());
        // Back to the start, or release() would take the pages of the next pass as let go already.
        released = all.constData();
    };

    const qsizetype headerSize = qsizetype(sizeof kMagic) + 4;
    if (all.size() < qsizetype(sizeof kMagic) || std::memcmp(all.constData(), kMagic, sizeof kMagic) != 0)
        unreadable(path, QStringLiteral("it is not a saved recordset"));
    if (all.size() < headerSize)
        unreadable(path, QStringLiteral("it is truncated"));
    Reader head(path, all.constData() + sizeof kMagic, 4);
    const quint16 version = head.u16();
    const quint16 flags = head.u16();
    if (version != kVersion && version != kDecimalVersion)
        unreadable(path, QStringLiteral("it was written in format version %1, which this program does not read")
                             .arg(version));
    if (flags != 0)
        unreadable(path, QStringLiteral("it uses options this program does not read"));
    const qsizetype tail = qsizetype(sizeof kTrailer) + 4;
    if (all.size() < headerSize + tail)
        unreadable(path, QStringLiteral("it is truncated"));
    const qsizetype bodyEnd = all.size() - tail;
    if (std::memcmp(all.constData() + bodyEnd, kTrailer, sizeof kTrailer) != 0)
        unreadable(path, QStringLiteral("it is truncated"));
    const auto* c = reinterpret_cast<const unsigned char*>(all.constData() + bodyEnd + sizeof kTrailer);
    const quint32 stored = quint32(c[0]) | quint32(c[1]) << 8 | quint32(c[2]) << 16 | quint32(c[3]) << 24;
    // Tested before a count or length from the body is used. It covers the bytes from the start of
    // the file to the end of the trailer.
    if (stored != crc32(all.constData(), bodyEnd + qsizetype(sizeof kTrailer)))
        unreadable(path, QStringLiteral("it is damaged (checksum mismatch)"));
    releaseAll();

    // Ends before the trailer, so a wrong length ends in truncated() and does not read trailer or
    // checksum as cells.
    Reader r(path, all.constData() + headerSize, bodyEnd - headerSize);
    RowSet out;
    const quint64 columnCount = r.varint();
    // A column takes at least five bytes: a name of one byte and its length, three numbers.
    if (columnCount == 0 || columnCount > quint64(r.left()) / 5)
        r.damaged(QStringLiteral("bad column count"));
    out.columns.reserve(qsizetype(columnCount));
    for (quint64 i = 0; i < columnCount; ++i) {
        ColumnInfo col;
        col.name = r.text();
        const qint64 type = r.svarint();
        col.definedSize = r.svarint();
        const qint64 attributes = r.svarint();
        if (col.name.isEmpty() || type < 0 || type > 0xFFFF || col.definedSize < 0 || attributes < INT32_MIN
            || attributes > INT32_MAX)
            r.damaged(QStringLiteral("bad column definition"));
        col.type = DataType(type);
        col.attributes = int(attributes);
        out.columns.append(col);
    }
    // The check below divides rather than multiplies, so that a huge count cannot overflow: with
    // 100 bytes left and 3 columns, 33 rows are the most that pass.
    const quint64 rowCount = r.varint();
    // Every cell takes at least one byte, which bounds what the counts may claim.
    if (rowCount > quint64(r.left()) / columnCount)
        r.truncated();
    const qint64 need = measureRows(r, rowCount, columnCount, version >= kDecimalVersion);
    releaseAll();
    if (need > core::memoryBudget())
        unreadable(path, QStringLiteral("its %1 rows would take %2 MiB, more than the %3 MiB a recordset may take")
                             .arg(QString::number(rowCount), core::mebibytes(need), core::mebibytes(core::memoryBudget())));
    const int n = int(columnCount);
    out.rows = RowTable(n);
    for (quint64 i = 0; i < rowCount; ++i) {
        RowTable::Writer row = out.rows.appendRow();
        for (int k = 0; k < n; ++k)
            readCell(r, row, k);
        // After each 1024 rows the pages behind the reader are let go, so that file and rows are
        // not both held in full.
        if ((i & 1023) == 1023)
            release(r.at());
    }
    if (r.left() != 0)
        r.damaged(QStringLiteral("data after the last row"));
    return out;
}

} // namespace

RowSet read(const QString& path)
{
    // Within the budget the machine may still lack the memory: that file
    // cannot be opened now, as any other.
    try {
        // When memory runs out, unwinding frees the rows and the mapping made so far before the
        // handler below builds its message.
        return readFile(path);
    } catch (const std::bad_alloc&) {
        unreadable(path, QStringLiteral("there is not enough free memory to read it"));
    }
}

} // namespace ado::persist
