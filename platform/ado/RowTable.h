#pragma once

#include "platform/core/Variant.h"

#include <QDateTime>
#include <QList>
#include <QStringView>

#include <memory>
#include <vector>

namespace ado {

// A row as loose values, for the few rows of a schema and for tests.
using Row = QList<core::Variant>;

// How a cell is held: a tag byte beside an eight-byte slot. Null, Empty,
// Booleans, whole numbers, doubles and dates live in the slot itself; a text
// lives in its column's arena and the slot says where; anything else (bytes,
// a date with a zone of its own) is kept whole in a side list. New kinds take
// a tag after the last one.
enum class CellKind : unsigned char { Null, Empty, False, True, Integer, Double, Date, Text, Other };

// The cells of a result, compactly: rows in chunks of a fixed number of rows
// (one allocation a chunk, not a row), texts in one arena a column, and a
// text that repeats within a column held once. A table only grows: a cell
// written again gets a new text in the arena, so a text shared by many cells
// never changes under them.
class RowTable {
public:
    class Writer;
    class RowView;

    RowTable();
    explicit RowTable(int columns);
    ~RowTable();
    RowTable(RowTable&& other) noexcept;
    RowTable& operator=(RowTable&& other) noexcept;
    RowTable(const RowTable&) = delete;
    RowTable& operator=(const RowTable&) = delete;

    int columnCount() const { return m_columns; }
    qint64 rowsPerChunk() const { return qint64(1) << m_shift; }
    size_t size() const { return m_rows; }
    bool empty() const { return m_rows == 0; }

    Writer appendRow();                  // a row of Null cells, filled through the writer
    void append(const Row& cells);       // missing cells stay Null

    CellKind kind(qint64 row, int column) const { return CellKind(*tagAt(row, column)); }
    core::Variant value(qint64 row, int column) const;
    void setValue(qint64 row, int column, const core::Variant& v);
    Row row(qint64 row) const;
    // The cells of a row that hold a value (neither Null nor Empty), each
    // with its column, in column order.
    QList<std::pair<int, core::Variant>> values(qint64 row) const;
    RowView operator[](size_t row) const;

    // A cell's contents by kind, without a Variant.
    qint64 integerAt(qint64 row, int column) const { return qint64(*slotAt(row, column)); }
    double doubleAt(qint64 row, int column) const;
    qint64 dateAt(qint64 row, int column) const { return qint64(*slotAt(row, column)); }
    QStringView textAt(qint64 row, int column) const;   // valid while the table lives
    // Text cells with one id hold one text (shared); equal texts may still
    // have ids of their own. The empty text has the id kEmptyTextId; a text
    // added later has a greater id than every text before it in its column.
    quint64 textId(qint64 row, int column) const { return *slotAt(row, column); }
    QStringView textOfId(int column, quint64 id) const;   // valid while the table lives
    static constexpr quint64 kEmptyTextId = ~quint64(0);
    const core::Variant& otherAt(qint64 row, int column) const;

    // Dates as milliseconds from the start of Julian day 0 (wall clock, no
    // zone), which orders them as they fall. False when the date lies beyond
    // what such a number holds.
    static bool dateKey(QDate date, QTime time, qint64* key);
    static QDateTime dateFromKey(qint64 key);
    // A key as its Julian day and the milliseconds into that day.
    static void splitDateKey(qint64 key, qint64* day, qint64* ms);

    // Bytes the table holds (chunks, arenas and side list), for benchmarks.
    size_t bytesHeld() const;

    // While a result is read: the memory the table may take as it grows, 0
    // for no limit. The row or text that takes it past the limit fails with
    // err::OutOfMemory, naming the rows held and the limit. What is counted
    // is what the table takes in steps (a chunk whole from its first row, an
    // arena block, a value kept whole), so the check costs nothing a cell.
    void setMemoryLimit(qint64 bytes) { m_limit = bytes; }

private:
    friend class Writer;
    struct Chunk;
    struct TextColumn;

    const unsigned char* tagAt(qint64 row, int column) const;
    const quint64* slotAt(qint64 row, int column) const;
    void locate(qint64 row, int column, quint64** slot, unsigned char** tag);
    void store(int column, const core::Variant& v, quint64* slot, unsigned char* tag);
    quint64 addText(int column, QStringView text);
    void charge(size_t bytes)
    {
        m_charged += qint64(bytes);
        if (m_limit > 0 && m_charged > m_limit)
            failBeyondLimit();
    }
    [[noreturn]] void failBeyondLimit() const;

    int m_columns = 0;
    int m_shift = 0;                     // rows per chunk = 1 << m_shift
    size_t m_rows = 0;
    std::vector<Chunk> m_chunks;
    std::vector<TextColumn> m_texts;
    std::vector<core::Variant> m_others;
    std::vector<char16_t> m_scratch;     // UTF-8 turned into UTF-16 before it is looked up
    qint64 m_charged = 0;                // what the table has taken, as the limit counts it
    qint64 m_limit = 0;
};

// One row read cell by cell, each cell a value of its own (safe to hold by
// reference as a temporary is), or taken whole as a Row.
class RowTable::RowView {
public:
    core::Variant operator[](qsizetype column) const { return m_table->value(m_row, int(column)); }
    qsizetype size() const { return m_table->columnCount(); }
    operator Row() const { return m_table->row(m_row); }

private:
    friend class RowTable;
    RowView(const RowTable* table, qint64 row) : m_table(table), m_row(row) {}
    const RowTable* m_table;
    qint64 m_row;
};

inline RowTable::RowView RowTable::operator[](size_t row) const
{
    return RowView(this, qint64(row));
}

// Fills one appended row; valid until the next row is appended.
class RowTable::Writer {
public:
    void setNull(int column) { m_tags[column] = uchar(CellKind::Null); }
    void setEmpty(int column) { m_tags[column] = uchar(CellKind::Empty); }
    void setBool(int column, bool v) { m_tags[column] = uchar(v ? CellKind::True : CellKind::False); }
    void setInteger(int column, qint64 v)
    {
        m_tags[column] = uchar(CellKind::Integer);
        m_slots[column] = quint64(v);
    }
    void setDouble(int column, double v);
    void setDate(int column, QDate date, QTime time);
    void setDateKey(int column, qint64 key)
    {
        m_tags[column] = uchar(CellKind::Date);
        m_slots[column] = quint64(key);
    }
    void setText(int column, QStringView text);
    void setUtf8(int column, const char* text, qsizetype bytes);
    void set(int column, const core::Variant& v) { m_table->store(column, v, m_slots + column, m_tags + column); }

private:
    friend class RowTable;
    Writer(RowTable* table, quint64* values, unsigned char* tags) : m_table(table), m_slots(values), m_tags(tags) {}
    RowTable* m_table;
    quint64* m_slots;
    unsigned char* m_tags;
};

} // namespace ado
