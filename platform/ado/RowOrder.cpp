#include "RowOrder_p.h"

#include "Recordset.h"

#include <QChar>
#include <QDateTime>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <string_view>

// The sort turns every cell of a column into a number that orders as the
// cells do, so that the rows are put in order by counting (a radix sort,
// stable, a few passes over arrays of numbers) rather than by comparisons
// that read cells. Texts get their number from their place among the
// column's distinct texts, which are put in order once.
namespace ado {

namespace {

// The kinds of value, in the order they sort in.
enum Rank : unsigned char { kNothing, kNumber, kDate, kText, kRanks };
// A whole number until the column is known to hold no other numbers.
constexpr unsigned char kWholeNumber = kRanks;

template <typename T>
int threeWay(const T& x, const T& y)
{
    return x < y ? -1 : (x > y ? 1 : 0);
}

quint64 orderedBits(qint64 v)
{
    return quint64(v) ^ (quint64(1) << 63);
}

// A double as a number that orders as the doubles do; 0 and -0 alike, and
// every NaN after every other number.
quint64 orderedBits(double d)
{
    if (d == 0)
        d = 0;
    if (std::isnan(d))
        d = std::numeric_limits<double>::quiet_NaN();
    quint64 b;
    std::memcpy(&b, &d, sizeof b);
    return b >> 63 ? ~b : b | (quint64(1) << 63);
}

// The unit at i of a text's case-folded form, folded as a case-insensitive
// comparison of Qt folds: code point by code point, a surrogate pair as one.
// The folded form is as long as the text, so that a unit can be folded
// without folding what comes before it.
inline char16_t foldedAt(const char16_t* p, qsizetype n, qsizetype i)
{
    const char16_t c = p[i];
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c;
    if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1]))
        return QChar::highSurrogate(QChar::toCaseFolded(QChar::surrogateToUcs4(c, p[i + 1])));
    if (QChar::isLowSurrogate(c) && i > 0 && QChar::isHighSurrogate(p[i - 1]))
        return QChar::lowSurrogate(QChar::toCaseFolded(QChar::surrogateToUcs4(p[i - 1], c)));
    return char16_t(QChar::toCaseFolded(char32_t(c)));
}

// Folded texts compared from unit `from` on (the units before it fold alike).
int compareFolded(QStringView a, QStringView b, qsizetype from)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = from; i < n; ++i) {
        const char16_t x = foldedAt(a.utf16(), a.size(), i);
        const char16_t y = foldedAt(b.utf16(), b.size(), i);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return threeWay(a.size(), b.size());
}

int compareUnits(QStringView a, QStringView b)
{
    const std::u16string_view x(a.utf16(), size_t(a.size()));
    const std::u16string_view y(b.utf16(), size_t(b.size()));
    const int c = x.compare(y);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The distinct texts of one column, found by the ids the table gives shared
// texts, then put in order once. An entry is the id of its text, or a text
// made from a value that is not one.
class TextPlaces {
public:
    TextPlaces(const RowTable& rows, int column) : m_rows(rows), m_column(column) {}

    // The entry of the text with this id.
    quint32 add(quint64 id)
    {
        if (id == RowTable::kEmptyTextId) {
            if (m_empty == kNone)
                m_empty = push(id);
            return m_empty;
        }
        // A column read from a result gives each new text a greater id than
        // the ones before: until an id comes again, nothing is looked up.
        if (m_slots.empty()) {
            if (!m_sawId || id > m_lastId) {
                m_sawId = true;
                m_lastId = id;
                return push(id);
            }
            grow();
        }
        if ((m_ids.size() + 1) * 2 > m_slots.size())
            grow();
        const size_t mask = m_slots.size() - 1;
        for (size_t at = size_t(hash(id)) & mask;; at = (at + 1) & mask) {
            const quint32 slot = m_slots[at];
            if (slot == 0) {
                const quint32 entry = push(id);
                m_slots[at] = entry + 1;
                return entry;
            }
            if (m_ids[slot - 1] == id)
                return slot - 1;
        }
    }
    quint32 addMade(QString text)
    {
        m_made.push_back(std::move(text));
        return push(kMade | quint64(m_made.size() - 1));
    }
    bool empty() const { return m_ids.empty(); }

    // Each entry's place in the order of texts; equal texts share a place.
    // The lookup by id is let go first, and the places take the ids' room.
    std::vector<quint64> places()
    {
        std::vector<quint32>().swap(m_slots);
        const size_t n = m_ids.size();
        std::vector<Item> items(n);
        for (size_t i = 0; i < n; ++i)
            items[i].entry = quint32(i);
        sortFrom(items.data(), items.data() + n, 0);
        std::vector<quint64> place = std::move(m_ids);
        quint64 p = 0;
        for (size_t i = 0; i < n; ++i) {
            if (i > 0 && items[i].startsPlace)
                ++p;
            place[items[i].entry] = p;
        }
        return place;
    }

private:
    // A text being put in order, with the eight folded units from the depth
    // reached so far: most comparisons are settled by the numbers alone, and
    // the texts are read again only where eight units tie.
    struct Item {
        quint64 high = 0;              // units depth to depth + 3
        quint64 low = 0;               // units depth + 4 to depth + 7
        quint32 entry = 0;
        unsigned char left = 0;        // units of the text from the depth on, at most 8
        unsigned char startsPlace = 1; // 0 when it equals the item before it
        quint16 shared = 0;            // units after the eight that fold as the reference's do
    };
    static constexpr qsizetype kUnits = 8;
    static constexpr ptrdiff_t kSmallGroup = 16;
    static constexpr ptrdiff_t kCountingGroup = 2048;   // larger groups are put in order by counting
    static constexpr quint32 kNone = ~quint32(0);
    static constexpr quint64 kMade = quint64(1) << 63;   // arena ids stay far below

    quint32 push(quint64 id)
    {
        m_ids.push_back(id);
        return quint32(m_ids.size() - 1);
    }
    QStringView text(quint32 entry) const
    {
        const quint64 id = m_ids[entry];
        if (id != RowTable::kEmptyTextId && (id & kMade))
            return m_made[size_t(id & ~kMade)];
        return m_rows.textOfId(m_column, id);
    }

    // Ties keep the order of the entries, which is the order of the texts in
    // memory: the next depth then reads them forwards, not at random.
    static bool before(const Item& a, const Item& b)
    {
        if (a.high != b.high)
            return a.high < b.high;
        if (a.low != b.low)
            return a.low < b.low;
        return a.left != b.left ? a.left < b.left : a.entry < b.entry;
    }
    static bool alike(const Item& a, const Item& b) { return a.high == b.high && a.low == b.low && a.left == b.left; }

    // The keys at the depth, and how far past them the text folds as the
    // reference does where the two keys are alike: a group that shares a long
    // beginning skips it at once instead of eight units a pass.
    void setKey(Item& item, qsizetype depth, const Item& reference, QStringView referenceText) const
    {
        setKey(item, depth);
        item.shared = 0;
        if (item.left < kUnits || !alike(item, reference))
            return;
        const QStringView t = text(item.entry);
        const qsizetype n = std::min({t.size(), referenceText.size(), depth + kUnits + 0xFFFF});
        const char16_t* p = t.utf16();
        const char16_t* r = referenceText.utf16();
        qsizetype i = depth + kUnits;
        // Units alike fold alike (but for the second of a pair, which folds
        // with the first); the folding is needed only where they differ.
        while (i < n
               && ((p[i] == r[i] && !QChar::isLowSurrogate(p[i]))
                   || foldedAt(p, t.size(), i) == foldedAt(r, referenceText.size(), i)))
            ++i;
        item.shared = quint16(i - depth - kUnits);
    }
    // The depth from which the texts of a run of alike items go on.
    static qsizetype nextDepth(const Item* begin, const Item* end, qsizetype depth)
    {
        quint16 shared = 0xFFFF;
        for (const Item* it = begin; it != end; ++it)
            shared = std::min(shared, it->shared);
        return depth + kUnits + shared;
    }

    void setKey(Item& item, qsizetype depth) const
    {
        const QStringView t = text(item.entry);
        const qsizetype n = t.size();
        const char16_t* p = t.utf16();
        const auto units = [&](qsizetype from) {
            quint64 key = 0;
            for (qsizetype i = from; i < from + 4; ++i)
                key = key << 16 | (i < n ? foldedAt(p, n, i) : 0);
            return key;
        };
        item.high = units(depth);
        item.low = units(depth + 4);
        item.left = (unsigned char)std::min(n - depth, kUnits);
    }

    // Puts texts in order whose first `depth` units fold alike: by the next
    // eight units, then each group that ties on them by the units after. A
    // group of texts that end alike is put in order by letter case. Only the
    // smaller groups recurse, so the depth of calls stays logarithmic.
    void sortFrom(Item* begin, Item* end, qsizetype depth) const
    {
        while (end - begin > 1) {
            if (end - begin <= kSmallGroup) {
                sortSmall(begin, end, depth);
                return;
            }
            bool same = true;
            Item reference = *begin;
            setKey(reference, depth);
            const QStringView referenceText = text(reference.entry);
            for (Item* it = begin; it != end; ++it) {
                setKey(*it, depth, reference, referenceText);
                same = same && alike(*it, *begin);
            }
            if (same) {
                if (begin->left < kUnits) {
                    sortByCase(begin, end);
                    return;
                }
                depth = nextDepth(begin, end, depth);
                continue;
            }
            if (end - begin > kCountingGroup && !orderFewKeys(begin, end)) {
                orderBytes(begin, end, depth, 0);
                return;
            }
            if (end - begin <= kCountingGroup)
                std::sort(begin, end, [](const Item& a, const Item& b) { return before(a, b); });
            Item* const largest = resolveRuns(begin, end, depth, &end);
            begin = largest;
            if (begin)
                depth = nextDepth(begin, end, depth);
        }
    }

    // After the items are in order of their keys: each run of equal keys in
    // order by what follows. The largest run that goes on is left for the
    // caller (its begin, its end in *runEnd; null when there is none).
    Item* resolveRuns(Item* begin, Item* end, qsizetype depth, Item** runEnd) const
    {
        Item* largestBegin = nullptr;
        Item* largestEnd = nullptr;
        for (Item* run = begin; run != end;) {
            Item* next = run + 1;
            while (next != end && alike(*next, *run))
                ++next;
            if (next - run > 1) {
                if (run->left < kUnits) {
                    sortByCase(run, next);
                } else if (next - run > largestEnd - largestBegin) {
                    if (largestBegin)
                        sortFrom(largestBegin, largestEnd, nextDepth(largestBegin, largestEnd, depth));
                    largestBegin = run;
                    largestEnd = next;
                } else {
                    sortFrom(run, next, nextDepth(run, next, depth));
                }
            }
            run = next;
        }
        *runEnd = largestEnd;
        return largestBegin;
    }

    // The bytes of the eight units as digits, most significant first: 0
    // where the text ended before the unit, else the byte and one.
    static unsigned digitAt(const Item& it, int b)
    {
        if (b / 2 >= it.left)
            return 0;
        const quint64 w = b < 8 ? it.high : it.low;
        return unsigned((w >> (56 - 8 * (b % 8))) & 0xFF) + 1;
    }
    // The first digit in which two items differ; 16 when none does.
    static int firstDifference(const Item& a, const Item& f)
    {
        int at = 16;
        if (const quint64 x = a.high ^ f.high)
            at = std::countl_zero(x) / 8;
        else if (const quint64 y = a.low ^ f.low)
            at = 8 + std::countl_zero(y) / 8;
        if (a.left != f.left)
            at = std::min(at, 2 * std::min<int>(a.left, f.left));
        return at;
    }

    // A large group with many keys, in order by its keys a digit at a time,
    // in place (the digits before `b` are alike): the digit where the items
    // first differ parts them, and each part goes on from the next digit.
    void orderBytes(Item* begin, Item* end, qsizetype depth, int b) const
    {
        while (end - begin > 1) {
            if (end - begin <= kCountingGroup) {
                std::sort(begin, end, [](const Item& x, const Item& y) { return before(x, y); });
                Item* largestEnd = nullptr;
                if (Item* largest = resolveRuns(begin, end, depth, &largestEnd))
                    sortFrom(largest, largestEnd, nextDepth(largest, largestEnd, depth));
                return;
            }
            int at = 16;
            for (const Item* it = begin + 1; it != end && at > b; ++it)
                at = std::min(at, firstDifference(*it, *begin));
            if (at == 16) {   // alike in all eight units
                if (begin->left < kUnits) {
                    sortByCase(begin, end);
                } else {
                    // Read the texts again in the order they lie in memory.
                    std::sort(begin, end, [](const Item& x, const Item& y) { return x.entry < y.entry; });
                    sortFrom(begin, end, nextDepth(begin, end, depth));
                }
                return;
            }
            b = at;
            size_t start[258] = {};
            for (const Item* it = begin; it != end; ++it)
                ++start[digitAt(*it, b) + 1];
            for (int d = 0; d < 257; ++d)
                start[d + 1] += start[d];
            size_t next[257];
            std::copy(start, start + 257, next);
            for (unsigned d = 0; d < 257; ++d) {
                while (next[d] < start[d + 1]) {
                    Item& x = begin[next[d]];
                    const unsigned e = digitAt(x, b);
                    if (e == d)
                        ++next[d];
                    else
                        std::swap(x, begin[next[e]++]);
                }
            }
            Item* largestBegin = nullptr;
            Item* largestEnd = nullptr;
            for (unsigned d = 0; d < 257; ++d) {
                Item* from = begin + start[d];
                Item* to = begin + start[d + 1];
                if (to - from < 2)
                    continue;
                if (d == 0) {   // ended alike
                    sortByCase(from, to);
                } else if (to - from > largestEnd - largestBegin) {
                    if (largestBegin)
                        orderBytes(largestBegin, largestEnd, depth, b + 1);
                    largestBegin = from;
                    largestEnd = to;
                } else {
                    orderBytes(from, to, depth, b + 1);
                }
            }
            begin = largestBegin;
            end = largestEnd;
            ++b;
        }
    }

    // A group whose keys take only a few values (a shared beginning that
    // some texts leave early, the first digit of numbers) is put in order by
    // counting, each key's items in the order they stood: no comparisons, and
    // the texts of a key stay in the order they lie in memory. False, and
    // nothing moved, when the keys take more values.
    static bool orderFewKeys(Item* begin, Item* end)
    {
        constexpr unsigned char kFew = 32;
        Item keys[kFew];
        size_t counts[kFew] = {};
        quint16 shared[kFew];
        unsigned char found = 0;
        unsigned char last = 0;
        for (Item* it = begin; it != end; ++it) {
            if (found == 0 || !alike(keys[last], *it)) {
                last = 0;
                while (last < found && !alike(keys[last], *it))
                    ++last;
                if (last == found) {
                    if (found == kFew) {
                        for (Item* back = begin; back != it; ++back)
                            back->startsPlace = 1;
                        return false;
                    }
                    shared[found] = it->shared;
                    keys[found++] = *it;
                }
            }
            it->startsPlace = last;   // the key's number, until the items are placed
            ++counts[last];
            shared[last] = std::min(shared[last], it->shared);
        }
        unsigned char byKey[kFew];
        for (unsigned char k = 0; k < found; ++k)
            byKey[k] = k;
        std::sort(byKey, byKey + found, [&](unsigned char a, unsigned char b) { return before(keys[a], keys[b]); });
        size_t at[kFew];
        for (size_t k = 0, sum = 0; k < found; ++k) {
            at[byKey[k]] = sum;
            sum += counts[byKey[k]];
        }
        std::vector<quint32> entries(size_t(end - begin));
        for (const Item* it = begin; it != end; ++it)
            entries[at[it->startsPlace]++] = it->entry;
        Item* out = begin;
        for (size_t k = 0, i = 0; k < found; ++k) {
            const Item& key = keys[byKey[k]];
            for (size_t c = 0; c < counts[byKey[k]]; ++c, ++out, ++i) {
                *out = key;
                out->entry = entries[i];
                out->startsPlace = 1;
                out->shared = shared[byKey[k]];
            }
        }
        return true;
    }

    void sortSmall(Item* begin, Item* end, qsizetype depth) const
    {
        const auto compare = [&](const Item& a, const Item& b) {
            const QStringView x = text(a.entry), y = text(b.entry);
            const int c = compareFolded(x, y, depth);
            return c != 0 ? c : compareUnits(x, y);
        };
        std::sort(begin, end, [&](const Item& a, const Item& b) { return compare(a, b) < 0; });
        for (Item* it = begin + 1; it < end; ++it)
            it->startsPlace = compare(it[-1], *it) != 0;
    }

    // Texts whose folded forms are equal; most often the same text under
    // ids of its own.
    void sortByCase(Item* begin, Item* end) const
    {
        const auto compare = [&](const Item& a, const Item& b) {
            return compareUnits(text(a.entry), text(b.entry));
        };
        if (std::all_of(begin + 1, end, [&](const Item& it) { return compare(*begin, it) == 0; })) {
            for (Item* it = begin + 1; it < end; ++it)
                it->startsPlace = 0;
            return;
        }
        std::sort(begin, end, [&](const Item& a, const Item& b) { return compare(a, b) < 0; });
        for (Item* it = begin + 1; it < end; ++it)
            it->startsPlace = compare(it[-1], *it) != 0;
    }

    static quint64 hash(quint64 id)
    {
        id ^= id >> 33;
        id *= 0xff51afd7ed558ccdULL;
        return id ^ (id >> 33);
    }
    // Every entry of an arena id in a table of twice the room they need.
    void grow()
    {
        size_t size = 1024;
        while (size < (m_ids.size() + 1) * 4)
            size *= 2;
        m_slots.assign(size, 0);
        const size_t mask = size - 1;
        for (size_t entry = 0; entry < m_ids.size(); ++entry) {
            const quint64 id = m_ids[entry];
            if (id == RowTable::kEmptyTextId || (id & kMade))
                continue;
            size_t at = size_t(hash(id)) & mask;
            while (m_slots[at] != 0)
                at = (at + 1) & mask;
            m_slots[at] = quint32(entry + 1);
        }
    }

    const RowTable& m_rows;
    const int m_column;
    std::vector<quint32> m_slots;      // an entry + 1, 0 where free; empty until an id comes again
    std::vector<quint64> m_ids;        // of each entry
    std::deque<QString> m_made;        // texts of values that are not texts
    quint64 m_lastId = 0;
    bool m_sawId = false;
    quint32 m_empty = kNone;
};

// One column's keys for the rows of a sequence, by position: the kind of
// value and a number that orders the values of that kind, with what the
// numbers of each kind span; texts by their entry, numbers not yet in their
// final form, until composed.
struct ColumnKeys {
    std::unique_ptr<quint64[]> key;
    std::unique_ptr<unsigned char[]> rank;
    size_t size = 0;
    bool present[kRanks + 1] = {};
    quint64 lo[kRanks] = {}, hi[kRanks] = {};   // of the numbers that are not whole, dates and places
    qint64 wholeLo = 0, wholeHi = 0;
    bool anyReal = false;
    std::vector<quint64> places;                // of the text entries

    void span(unsigned char r, quint64 v)
    {
        if (!present[r]) {
            present[r] = true;
            lo[r] = hi[r] = v;
            return;
        }
        lo[r] = std::min(lo[r], v);
        hi[r] = std::max(hi[r], v);
    }
    void spanWhole(qint64 v)
    {
        if (!present[kWholeNumber]) {
            present[kWholeNumber] = true;
            wholeLo = wholeHi = v;
            return;
        }
        wholeLo = std::min(wholeLo, v);
        wholeHi = std::max(wholeHi, v);
    }
    quint64 whole(qint64 v) const { return anyReal ? orderedBits(double(v)) : orderedBits(v); }
    // The key of position i within its kind, and the kind.
    quint64 valueAt(size_t i, unsigned char* r) const
    {
        *r = rank[i];
        if (*r == kWholeNumber) {
            *r = kNumber;
            return whole(qint64(key[i]));
        }
        return *r == kText ? places[size_t(key[i])] : key[i];
    }
};

void otherKey(const core::Variant& v, quint64& key, unsigned char& rank, bool& anyReal, TextPlaces& texts)
{
    if (!v.hasValue())
        return;
    const QVariant& q = v.qvariant();
    switch (q.typeId()) {
    case QMetaType::LongLong:
        rank = kWholeNumber;
        key = quint64(q.toLongLong());
        return;
    case QMetaType::Bool: case QMetaType::Int: case QMetaType::Double: case QMetaType::UInt:
    case QMetaType::ULongLong:
        rank = kNumber;
        key = orderedBits(v.toDouble());
        anyReal = true;
        return;
    case QMetaType::QDateTime: {
        rank = kDate;
        const QDateTime d = v.toDateTime().toUTC();
        qint64 at = 0;
        key = orderedBits(RowTable::dateKey(d.date(), d.time(), &at) ? at : std::numeric_limits<qint64>::min());
        return;
    }
    default:
        if (v.isDecimal()) {   // among the numbers, by its nearest double
            rank = kNumber;
            key = orderedBits(v.toDouble());
            anyReal = true;
            return;
        }
        rank = kText;
        key = texts.addMade(v.toString());
    }
}

ColumnKeys columnKeys(const RowTable& rows, int column, const std::vector<qint64>& sequence)
{
    const size_t n = rows.size();
    ColumnKeys k;
    k.size = n;
    k.key = std::make_unique_for_overwrite<quint64[]>(n);
    k.rank = std::make_unique_for_overwrite<unsigned char[]>(n);
    TextPlaces texts(rows, column);
    for (size_t i = 0; i < n; ++i) {
        const qint64 row = sequence.empty() ? qint64(i) : sequence[i];
        quint64 key = 0;
        unsigned char rank = kNothing;
        switch (rows.kind(row, column)) {
        case CellKind::Null: case CellKind::Empty:
            break;
        case CellKind::False: case CellKind::True:
            rank = kNumber;
            key = orderedBits(rows.kind(row, column) == CellKind::True ? -1.0 : 0.0);
            k.anyReal = true;
            break;
        case CellKind::Integer:
            rank = kWholeNumber;
            key = quint64(rows.integerAt(row, column));
            break;
        case CellKind::Double:
            rank = kNumber;
            key = orderedBits(rows.doubleAt(row, column));
            k.anyReal = true;
            break;
        case CellKind::Date:
            rank = kDate;
            key = orderedBits(rows.dateAt(row, column));
            break;
        case CellKind::Text:
            rank = kText;
            key = texts.add(rows.textId(row, column));
            break;
        case CellKind::Other:
            otherKey(rows.otherAt(row, column), key, rank, k.anyReal, texts);
            break;
        }
        k.key[i] = key;
        k.rank[i] = rank;
        if (rank == kWholeNumber)
            k.spanWhole(qint64(key));
        else if (rank != kText)
            k.span(rank, key);
    }
    // Whole numbers compare with each other as they are, and with any other
    // number as doubles; both keep their order, so their span maps over.
    if (k.present[kWholeNumber]) {
        k.span(kNumber, k.whole(k.wholeLo));
        k.span(kNumber, k.whole(k.wholeHi));
    }
    if (!texts.empty()) {
        k.places = texts.places();
        k.span(kText, 0);
        k.span(kText, *std::max_element(k.places.begin(), k.places.end()));
    }
    return k;
}

// A position of 32 bits: rows within the memory budget are far fewer.
template <typename Key>
struct Element {
    Key key;
    quint32 position;
};

// Stable: least significant digit first, up to 11 bits a pass, so that a
// pass writes to few enough places at once to stay in the caches. The last
// pass hands each element to `place` in order instead of keeping it.
template <typename Key, typename Place>
void radixSort(std::unique_ptr<Element<Key>[]> a, size_t n, int bits, Place place)
{
    const auto byKey = [](const Element<Key>& x, const Element<Key>& y) { return x.key < y.key; };
    if (n < 256) {
        std::stable_sort(a.get(), a.get() + n, byKey);
        for (size_t i = 0; i < n; ++i)
            place(i, a[i]);
        return;
    }
    const int passes = std::max((bits + 10) / 11, 1);
    const int width = (bits + passes - 1) / passes;
    const size_t mask = (size_t(1) << width) - 1;
    std::unique_ptr<Element<Key>[]> b;
    std::vector<size_t> at(mask + 1);
    for (int p = 0; p < passes; ++p) {
        const int shift = p * width;
        const bool last = p == passes - 1;
        std::fill(at.begin(), at.end(), 0);
        for (size_t i = 0; i < n; ++i)
            ++at[size_t(a[i].key >> shift) & mask];
        if (!last && *std::max_element(at.begin(), at.end()) == n)
            continue;   // one digit for all: nothing moves
        size_t sum = 0;
        for (size_t& c : at) {
            const size_t count = c;
            c = sum;
            sum += count;
        }
        if (last) {
            for (size_t i = 0; i < n; ++i)
                place(at[size_t(a[i].key >> shift) & mask]++, a[i]);
            return;
        }
        if (!b)
            b = std::make_unique_for_overwrite<Element<Key>[]>(n);
        for (size_t i = 0; i < n; ++i)
            b[at[size_t(a[i].key >> shift) & mask]++] = a[i];
        std::swap(a, b);
    }
}

// The sequence sorted stably by one column's keys.
template <typename Key>
std::vector<qint64> sortByKeys(ColumnKeys& k, const quint64* base, bool together, bool descending, quint64 top,
                               const std::vector<qint64>& sequence)
{
    const size_t n = k.size;
    auto elements = std::make_unique_for_overwrite<Element<Key>[]>(n);
    for (size_t i = 0; i < n; ++i) {
        unsigned char r;
        quint64 v = k.valueAt(i, &r);
        if (together) {
            v = base[r] + (v - k.lo[r]);
        } else {
            if (descending)
                v = ~v;
            v -= base[0];   // the least of them
            k.rank[i] = descending ? (unsigned char)(kRanks - 1 - r) : r;
        }
        elements[i] = Element<Key>{Key(descending && together ? top - v : v), quint32(i)};
    }
    k.key.reset();
    std::vector<quint64>().swap(k.places);

    std::vector<qint64> out(n);
    const auto rowAt = [&](quint32 position) { return sequence.empty() ? qint64(position) : sequence[position]; };
    const int bits = int(std::bit_width(top));
    if (together) {
        radixSort(std::move(elements), n, bits,
                  [&](size_t at, const Element<Key>& e) { out[at] = rowAt(e.position); });
        return out;
    }
    // Then by kind, keeping the order within each.
    std::unique_ptr<quint32[]> byValue = std::make_unique_for_overwrite<quint32[]>(n);
    radixSort(std::move(elements), n, bits, [&](size_t at, const Element<Key>& e) { byValue[at] = e.position; });
    size_t at[kRanks] = {};
    for (size_t i = 0; i < n; ++i)
        ++at[k.rank[i]];
    for (size_t r = 0, sum = 0; r < kRanks; ++r) {
        const size_t count = at[r];
        at[r] = sum;
        sum += count;
    }
    for (size_t i = 0; i < n; ++i)
        out[at[k.rank[byValue[i]]]++] = rowAt(byValue[i]);
    return out;
}

std::vector<qint64> sortBy(ColumnKeys&& k, bool descending, const std::vector<qint64>& sequence)
{
    // The kind and the value in one number, where the values of every kind
    // fit side by side; otherwise the kinds are a pass of their own.
    quint64 base[kRanks] = {};
    unsigned __int128 total = 0;
    for (int r = 0; r < kRanks; ++r) {
        if (!k.present[r])
            continue;
        base[r] = quint64(total);
        total += (unsigned __int128)(k.hi[r] - k.lo[r]) + 1;
    }
    const bool together = total <= (unsigned __int128)1 << 64;
    quint64 top = 0;
    if (together) {
        top = quint64(total - 1);
    } else {
        // Values of every kind in one range: from the least to the greatest.
        quint64 least = std::numeric_limits<quint64>::max(), most = 0;
        for (int r = 0; r < kRanks; ++r) {
            if (!k.present[r])
                continue;
            const quint64 a = descending ? ~k.hi[r] : k.lo[r];
            const quint64 b = descending ? ~k.lo[r] : k.hi[r];
            least = std::min(least, a);
            most = std::max(most, b);
        }
        base[0] = least;
        top = most - least;
    }
    if (top <= std::numeric_limits<quint32>::max())
        return sortByKeys<quint32>(k, base, together, descending, top, sequence);
    return sortByKeys<quint64>(k, base, together, descending, top, sequence);
}

} // namespace

std::vector<qint64> sortedOrder(const RowTable& rows, const std::vector<SortKey>& keys)
{
    // The last key first, each pass stable, so that the earlier keys decide
    // and the later ones break their ties.
    std::vector<qint64> sequence;
    for (auto k = keys.rbegin(); k != keys.rend(); ++k)
        sequence = sortBy(columnKeys(rows, k->column, sequence), k->descending, sequence);
    return sequence;
}

} // namespace ado
