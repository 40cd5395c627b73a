/*
 * Keeps a result's rows in memory as one 8-byte slot and one kind tag a cell, in chunks whose row
 * count is a power of two. The tag says how the slot reads: a number's bits, a date key, a text's
 * place in its column's arena, or an index into a side list of whole variants. appendRow adds a
 * row of Nulls and hands out a Writer to fill it; setValue replaces a cell later, and value, row
 * and values build variants again. Memory is charged as chunks, text blocks and side values are
 * added. doubleAt, textAt and otherAt read the slot without a look at the tag, so the caller must
 * know the cell's kind first.
 */
#include "RowTable.h"

#include "AdoErrors_p.h"
#include "platform/core/MemoryBudget.h"

#include <QHashFunctions>

#include <algorithm>
#include <cstring>
#include <limits>

namespace ado {

namespace {

constexpr qint64 kDayMs = 86400000;
// Julian days whose milliseconds still fit a qint64 (some 250 million years).
constexpr qint64 kMaxDay = 100000000000LL;
constexpr quint64 kEmptyText = RowTable::kEmptyTextId;

// About 64 KiB of slots a chunk: a wide table has few rows a chunk, a narrow
// one many, and a chunk never passes 4,096 rows.
int chunkShift(int columns)
{
    // Rounded down to a power of two so that a row is found by shift and mask: 10 columns give
    // 819, hence shift 9 and 512 rows. Above 8,192 columns the quotient is 0 and a chunk holds one
    // row.
    const int perChunk = 8192 / std::max(columns, 1);
    int shift = 0;
    while (shift < 12 && (2 << shift) <= perChunk)
        ++shift;
    return shift;
}

// Arena blocks start small, since most recordsets are small, and double up
// to 64 KiB; a text longer than that gets a block of its own.
constexpr size_t kFirstBlock = 64;
constexpr size_t kLargestBlock = 32768;

// Texts up to this length are looked up among a column's recent texts.
constexpr qsizetype kShareableLength = 64;
constexpr size_t kSmallCache = 64;     // entries while a column has held few texts
constexpr size_t kLargeCache = 4096;
constexpr size_t kGrowCacheAfter = 2048;
// A long column's repeated texts, a thousand or so, fit a larger cache
// without the few that share a pair of entries pushing each other out.
constexpr size_t kLargerCache = 16384;
constexpr size_t kGrowLargerAfter = 65536;

} // namespace

// Both vectors run row by row, so the cells of one row lie side by side; row() and values() walk a
// row's tags on that ground.
struct RowTable::Chunk {
    std::vector<quint64> values;
    std::vector<unsigned char> tags;
};

struct RowTable::TextColumn {
    struct Recent {
        // Also marks an unused entry; no clash arises, as intern returns for an empty text before
        // it reaches the cache.
        quint64 ref = kEmptyText;
        size_t hash = 0;
    };
    std::vector<std::unique_ptr<char16_t[]>> blocks;
    size_t used = 0;                     // units taken in the last block
    size_t room = 0;                     // units in the last block
    size_t lastSize = 0;                 // the last regular block's size
    size_t heldUnits = 0;                // every block's size
    // Counts each text given to intern, repeats and empty ones too, so it measures the column's
    // length and not its distinct texts.
    size_t texts = 0;
    std::vector<Recent> recent;          // pairs of entries, the newer first
    size_t growCacheAfter = 0;           // texts after which the cache grows

    QStringView at(quint64 ref) const
    {
        if (ref == kEmptyText)
            return {};
        const char16_t* p = blocks[size_t(ref >> 32)].get() + (ref & 0xFFFFFFFFu);
        // The length stands before the text in two units, low half first: 70,000 is kept as 4,464
        // and 1.
        const quint32 n = quint32(p[0]) | quint32(p[1]) << 16;
        return QStringView(p + 2, qsizetype(n));
    }

    // Copies the text behind its length and returns the block's index in the upper 32 bits and the
    // offset in the lower: offset 10 of block 2 gives 0x20000000A. Only the last block is filled;
    // what is left of it when a text does not fit stays unused.
    quint64 put(QStringView s)
    {
        const size_t need = size_t(s.size()) + 2;
        if (used + need > room) {
            size_t size = std::min(std::max(kFirstBlock, lastSize * 2), kLargestBlock);
            // With a regular size of 64 units, a text of 30 characters needs 32 and starts a
            // regular block, while one of 40 needs 42 and gets a block of just that size. That
            // block is full at once, so the next text opens another.
            if (need > size / 2) {
                size = need;   // its own block; the regular sizes go on as they were
            } else {
                lastSize = size;
            }
            blocks.emplace_back(new char16_t[size]);
            heldUnits += size;
            used = 0;
            room = size;
        }
        char16_t* p = blocks.back().get() + used;
        const quint32 n = quint32(s.size());
        p[0] = char16_t(n & 0xFFFF);
        p[1] = char16_t(n >> 16);
        std::memcpy(p + 2, s.utf16(), size_t(s.size()) * sizeof(char16_t));
        const quint64 ref = quint64(blocks.size() - 1) << 32 | quint64(used);
        used += need;
        return ref;
    }

    // Equal ids within a column mean equal texts, but equal texts may have different ids: long
    // ones are not looked up, and shorter ones may have left the cache. Compare the texts where
    // the ids differ.
    quint64 intern(QStringView s)
    {
        ++texts;
        if (s.isEmpty())
            return kEmptyText;
        if (s.size() > kShareableLength)
            return put(s);
        if (texts > growCacheAfter) {
            const size_t size = texts > kGrowLargerAfter ? kLargerCache
                              : texts > kGrowCacheAfter  ? kLargeCache
                                                         : kSmallCache;
            // The first shareable text comes here too, since the limit starts at 0. Growing
            // forgets the old entries, as their places depend on the cache's size; their texts
            // stay in the blocks, and a repeat is stored once more.
            recent.assign(size, Recent{});
            growCacheAfter = size == kSmallCache ? kGrowCacheAfter
                           : size == kLargeCache ? kGrowLargerAfter
                                                 : std::numeric_limits<size_t>::max();
        }
        const size_t h = qHash(s, 0);
        // The mask needs a cache size that is a power of two: 64 entries make 32 pairs, so the low
        // five bits of the hash choose the pair.
        Recent* pair = &recent[(h & (recent.size() / 2 - 1)) * 2];
        for (int i = 0; i < 2; ++i) {
            if (pair[i].ref != kEmptyText && pair[i].hash == h && at(pair[i].ref) == s) {
                // A hit moves to the front, so that the next miss pushes out the text of the pair
                // that was used longer ago.
                if (i == 1)
                    std::swap(pair[0], pair[1]);
                return pair[0].ref;
            }
        }
        pair[1] = pair[0];
        pair[0] = Recent{put(s), h};
        return pair[0].ref;
    }

    size_t bytesHeld() const
    {
        return recent.capacity() * sizeof(Recent) + heldUnits * sizeof(char16_t)
            + blocks.capacity() * sizeof(blocks[0]);
    }
};

RowTable::RowTable() = default;

RowTable::RowTable(int columns)
    : m_columns(std::max(columns, 0))
    , m_shift(chunkShift(columns))
    , m_texts(size_t(std::max(columns, 0)))
{
}

// Defined here because Chunk and TextColumn are complete only in this file, and destroying or
// moving their containers needs the whole types.
RowTable::~RowTable() = default;
RowTable::RowTable(RowTable&& other) noexcept = default;
RowTable& RowTable::operator=(RowTable&& other) noexcept = default;

const unsigned char* RowTable::tagAt(qint64 row, int column) const
{
    // With 10 columns and shift 9, row 1,000 is row 488 of chunk 1, and its cells start at index
    // 4,880. Neither the row nor the column is checked against the table's size.
    const Chunk& c = m_chunks[size_t(row >> m_shift)];
    return c.tags.data() + size_t(row & ((qint64(1) << m_shift) - 1)) * size_t(m_columns) + size_t(column);
}

const quint64* RowTable::slotAt(qint64 row, int column) const
{
    const Chunk& c = m_chunks[size_t(row >> m_shift)];
    return c.values.data() + size_t(row & ((qint64(1) << m_shift) - 1)) * size_t(m_columns) + size_t(column);
}

void RowTable::locate(qint64 row, int column, quint64** slot, unsigned char** tag)
{
    Chunk& c = m_chunks[size_t(row >> m_shift)];
    const size_t at = size_t(row & ((qint64(1) << m_shift) - 1)) * size_t(m_columns) + size_t(column);
    *slot = c.values.data() + at;
    *tag = c.tags.data() + at;
}

RowTable::Writer RowTable::appendRow()
{
    const size_t perChunk = size_t(1) << m_shift;
    const size_t within = m_rows & (perChunk - 1);
    const size_t n = size_t(m_columns);
    // The charge comes before the chunk is added and the row counted, so a charge that throws
    // leaves the table as it was.
    if (within == 0) {
        // The chunk whole, and the flag a recordset keeps for each of its rows.
        charge(perChunk * (n * (sizeof(quint64) + 1) + 1));
        m_chunks.emplace_back();
        // Only the first chunk grows row by row: a small result stays small.
        if (m_chunks.size() > 1) {
            m_chunks.back().values.reserve(perChunk * n);
            m_chunks.back().tags.reserve(perChunk * n);
        }
    }
    Chunk& c = m_chunks.back();
    c.values.resize((within + 1) * n);
    // Cells the Writer never sets therefore read as Null.
    c.tags.resize((within + 1) * n, uchar(CellKind::Null));
    ++m_rows;
    // The Writer points straight into the chunk. The first chunk may move when it grows, so a row
    // must be filled before the next appendRow.
    return Writer(this, c.values.data() + within * n, c.tags.data() + within * n);
}

void RowTable::append(const Row& cells)
{
    Writer w = appendRow();
    // Cells beyond the table's columns are dropped; columns without a cell stay Null.
    const int n = std::min(int(cells.size()), m_columns);
    for (int c = 0; c < n; ++c)
        w.set(c, cells.at(c));
}

// The key is the milliseconds since Julian day 0, so keys compare as their dates do. On false, key
// is left untouched.
bool RowTable::dateKey(QDate date, QTime time, qint64* key)
{
    if (!date.isValid() || !time.isValid())
        return false;
    const qint64 day = date.toJulianDay();
    if (day < -kMaxDay || day > kMaxDay)
        return false;
    *key = day * kDayMs + time.msecsSinceStartOfDay();
    return true;
}

// Division in C++ rounds towards zero, so a negative remainder is moved into the day before: key
// -1 becomes day -1 and 86,399,999 ms. The milliseconds thus always form a valid time of day.
void RowTable::splitDateKey(qint64 key, qint64* day, qint64* ms)
{
    *day = key / kDayMs;
    *ms = key % kDayMs;
    if (*ms < 0) {
        *ms += kDayMs;
        --*day;
    }
}

QDateTime RowTable::dateFromKey(qint64 key)
{
    qint64 day = 0;
    qint64 ms = 0;
    splitDateKey(key, &day, &ms);
    return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(ms)), Qt::UTC);
}

quint64 RowTable::addText(int column, QStringView text)
{
    TextColumn& t = m_texts[size_t(column)];
    const size_t units = t.heldUnits;
    const quint64 ref = t.intern(text);
    // Only a new block changes heldUnits, so a repeated text or one that fits the current block
    // costs nothing here; a column's first block of 64 units is charged as 128 bytes.
    if (t.heldUnits != units)
        charge((t.heldUnits - units) * sizeof(char16_t));
    return ref;
}

void RowTable::failBeyondLimit() const
{
    detail::fail(err::OutOfMemory,
                 QStringLiteral("The result was stopped after %1 rows: its rows take more than the %2 MiB that "
                                "the rows of a recordset may take.")
                     .arg(QString::number(m_rows), core::mebibytes(m_limit)),
                 detail::recordsetSource());
}

// Null, Empty and the Booleans live in the tag alone and leave the slot as it was, so a slot means
// nothing under those tags. For the other kinds the tag is written last: if a charge throws, the
// cell keeps its old kind.
void RowTable::store(int column, const core::Variant& v, quint64* slot, unsigned char* tag)
{
    if (v.isNull()) {
        *tag = uchar(CellKind::Null);
        return;
    }
    if (v.isEmpty()) {
        *tag = uchar(CellKind::Empty);
        return;
    }
    const QVariant& q = v.qvariant();
    switch (q.typeId()) {
    case QMetaType::QString:
        *slot = addText(column, *static_cast<const QString*>(q.constData()));
        *tag = uchar(CellKind::Text);
        return;
    case QMetaType::Bool:
        *tag = uchar(q.toBool() ? CellKind::True : CellKind::False);
        return;
    // The unsigned 64-bit type is not listed: its upper half does not fit a qint64, so such values
    // go to the side list whole.
    case QMetaType::LongLong: case QMetaType::Int: case QMetaType::Short: case QMetaType::Char:
    case QMetaType::SChar: case QMetaType::Long: case QMetaType::UInt: case QMetaType::UShort:
    case QMetaType::UChar:
        *slot = quint64(q.toLongLong());
        *tag = uchar(CellKind::Integer);
        return;
    case QMetaType::Double: {
        const double d = q.toDouble();
        std::memcpy(slot, &d, sizeof d);
        *tag = uchar(CellKind::Double);
        return;
    }
    case QMetaType::QDateTime: {
        const QDateTime& d = *static_cast<const QDateTime*>(q.constData());
        qint64 key = 0;
        // A key holds no time zone, and dateFromKey gives UTC back; a date in another time spec is
        // kept whole so that it returns as it came.
        if (d.timeSpec() == Qt::UTC && dateKey(d.date(), d.time(), &key)) {
            *slot = quint64(key);
            *tag = uchar(CellKind::Date);
            return;
        }
        break;
    }
    default:
        break;
    }
    // Kept as it came: the few kinds a result rarely holds.
    size_t bytes = sizeof(core::Variant);
    if (q.typeId() == QMetaType::QByteArray)
        bytes += size_t(static_cast<const QByteArray*>(q.constData())->size());
    charge(bytes);
    *slot = quint64(m_others.size());
    m_others.push_back(v);
    *tag = uchar(CellKind::Other);
}

core::Variant RowTable::value(qint64 row, int column) const
{
    const quint64 slot = *slotAt(row, column);
    switch (kind(row, column)) {
    case CellKind::Null:
        return core::Variant::null();
    case CellKind::Empty:
        return {};
    case CellKind::False:
        return false;
    case CellKind::True:
        return true;
    case CellKind::Integer:
        return qint64(slot);
    case CellKind::Double:
        return doubleAt(row, column);
    case CellKind::Date:
        return dateFromKey(qint64(slot));
    case CellKind::Text:
        return textAt(row, column).toString();
    case CellKind::Other:
        return m_others[size_t(slot)];
    }
    return {};
}

// store may add text blocks or side values but never touches the chunks, so the pointers from
// locate stay good throughout.
void RowTable::setValue(qint64 row, int column, const core::Variant& v)
{
    quint64* slot = nullptr;
    unsigned char* tag = nullptr;
    locate(row, column, &slot, &tag);
    if (CellKind(*tag) != CellKind::Other) {
        store(column, v, slot, tag);
        return;
    }
    // The side entry is this cell's alone: reuse it, or let its value go.
    const size_t mine = size_t(*slot);
    quint64 s = 0;
    unsigned char t = 0;
    // Stored into locals first, because the old index is still needed to settle the side entry.
    store(column, v, &s, &t);
    if (CellKind(t) == CellKind::Other) {
        // store has just appended the new value: with five entries and this cell at 2, it lands at
        // 5, moves to 2, and the list is back to five.
        m_others[mine] = std::move(m_others.back());
        m_others.pop_back();
        s = mine;
    } else {
        // The entry is emptied but not erased, since erasing would shift the indices that other
        // cells hold.
        m_others[mine] = core::Variant();
    }
    *slot = s;
    *tag = t;
}

Row RowTable::row(qint64 row) const
{
    Row out;
    if (m_columns == 0)
        return out;
    out.reserve(m_columns);
    // Most cells of a wide row (a criteria grid's) are Null: those are made
    // in place, without the lookups of value().
    const unsigned char* tags = tagAt(row, 0);
    for (int c = 0; c < m_columns; ++c) {
        if (CellKind(tags[c]) == CellKind::Null)
            out.emplaceBack(core::Variant::null());
        else
            out.emplaceBack(value(row, c));
    }
    return out;
}

// The cells that hold something, each with its column's index: a row of Null, 5, Empty, "a" gives
// (1, 5) and (3, "a").
QList<std::pair<int, core::Variant>> RowTable::values(qint64 row) const
{
    QList<std::pair<int, core::Variant>> out;
    if (m_columns == 0)
        return out;
    const unsigned char* tags = tagAt(row, 0);
    for (int c = 0; c < m_columns; ++c) {
        const CellKind k = CellKind(tags[c]);
        if (k != CellKind::Null && k != CellKind::Empty)
            out.append({c, value(row, c)});
    }
    return out;
}

// Copies the slot's bits without converting them, so it is right for Double cells only; an Integer
// cell of 1 would read as a tiny fraction, not as 1.0.
double RowTable::doubleAt(qint64 row, int column) const
{
    double d;
    std::memcpy(&d, slotAt(row, column), sizeof d);
    return d;
}

// For Text cells only. The view points into a block of the column; later texts never move a block,
// so it stays good while rows are added.
QStringView RowTable::textAt(qint64 row, int column) const
{
    return m_texts[size_t(column)].at(*slotAt(row, column));
}

QStringView RowTable::textOfId(int column, quint64 id) const
{
    return m_texts[size_t(column)].at(id);
}

// For Other cells only. The reference may dangle once another value joins the side list, as the
// list may move when it grows.
const core::Variant& RowTable::otherAt(qint64 row, int column) const
{
    return m_others[size_t(*slotAt(row, column))];
}

// Counts capacity, not use, so it can differ from the sum charged. What the side values own
// outside themselves, such as a byte array's data, is not included.
size_t RowTable::bytesHeld() const
{
    size_t b = 0;
    for (const Chunk& c : m_chunks)
        b += c.values.capacity() * sizeof(quint64) + c.tags.capacity();
    for (const TextColumn& t : m_texts)
        b += t.bytesHeld();
    return b + m_others.capacity() * sizeof(core::Variant);
}

void RowTable::Writer::setDouble(int column, double v)
{
    m_tags[column] = uchar(CellKind::Double);
    std::memcpy(m_slots + column, &v, sizeof v);
}

void RowTable::Writer::setDate(int column, QDate date, QTime time)
{
    qint64 key = 0;
    // A date that has no key goes on as a whole QDateTime.
    if (dateKey(date, time, &key))
        setDateKey(column, key);
    else
        set(column, QDateTime(date, time, Qt::UTC));
}

void RowTable::Writer::setText(int column, QStringView text)
{
    m_slots[column] = m_table->addText(column, text);
    m_tags[column] = uchar(CellKind::Text);
}

void RowTable::Writer::setUtf8(int column, const char* text, qsizetype bytes)
{
    // One buffer serves all columns and only ever grows; it can be overwritten by the next text
    // because addText copies what it keeps.
    std::vector<char16_t>& buf = m_table->m_scratch;
    if (buf.size() < size_t(bytes))
        buf.resize(size_t(bytes));
    // Plain char may be signed, and a byte from 0x80 up would then be negative and pass the test
    // below as ASCII.
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    qsizetype i = 0;
    while (i < bytes && p[i] < 0x80) {
        buf[size_t(i)] = char16_t(p[i]);
        ++i;
    }
    if (i == bytes) {
        setText(column, QStringView(buf.data(), bytes));
        return;
    }
    // One byte beyond ASCII sends the whole text through the decoder from its start; what was
    // widened so far is discarded.
    setText(column, QString::fromUtf8(text, bytes));
}

} // namespace ado
