#pragma once

#include "WorkbookLimits.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// What every workbook format is read into before it becomes a table: the
// sheet's cells with their values, in any order.
namespace ado::workbook {

enum class CellKind : std::uint8_t { Number, Boolean, Text, Date, Error };

struct Cell {
    std::uint32_t row = 0;        // 0-based
    std::uint32_t column = 0;     // 0-based
    double number = 0;            // Number; Boolean as 0 or 1
    std::uint32_t text = 0;       // Text and Date: index into the sheet's texts
    CellKind kind = CellKind::Number;
    bool sharedText = false;      // text indexes the workbook's shared strings
};

// What the sheet holds is charged to the load's budget as it arrives, and
// given back when the sheet has become a table.
struct Sheet {
    explicit Sheet(WorkbookBudget& budget) : budget(budget) {}
    ~Sheet() { budget.release(charged); }
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;

    QString name;
    std::vector<Cell> cells;
    std::vector<std::string> texts;                       // UTF-8; dates as ISO text
    const std::vector<std::string>* sharedTexts = nullptr;
    bool ordered = true;          // cells arrive by row, then column
    WorkbookBudget& budget;
    qint64 charged = 0;

    void addCell(const Cell& cell)
    {
        if (!cells.empty()
            && (cell.row < cells.back().row || (cell.row == cells.back().row && cell.column <= cells.back().column)))
            ordered = false;
        charged += budget.chargeGrowth(cells);
        cells.push_back(cell);
    }
    std::uint32_t addText(std::string text)
    {
        const qint64 cost = WorkbookBudget::textCost(text.size());
        budget.charge(cost);
        charged += cost + budget.chargeGrowth(texts);
        texts.push_back(std::move(text));
        return std::uint32_t(texts.size() - 1);
    }
};

// The driver reads at most this many columns of a sheet.
constexpr int MaxSheetColumns = 255;

// Creates the table "<sheet name>$" and fills it, once the budget holds
// room for it. Column types, as declared
// for the SQLite engine: INTEGER (whole numbers; BIGINT past 32 bits),
// DOUBLE, DATETIME (ISO text), BOOLEAN (-1 or 0), VARCHAR(255) for text and
// for columns of mixed kinds, LONGTEXT for text longer than 255 characters. Throws core::RuntimeError
// (with the given source) when SQLite refuses.
void writeSheetTable(sqlite3* db, Sheet& sheet, const QString& source);

// "YYYY-MM-DD HH:MM:SS" for a serial date number, or "" when the number is
// no date of either date system.
std::string serialToIsoDate(double serial, bool system1904);

// A duration of this many days (a fraction for the time) as the platform
// keeps times: 1899-12-30 00:00:00 plus the duration, rounded to the
// second; "" when negative or past 9999.
std::string durationToIsoDate(double days);

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
qint64 civilDay(qint64 year, unsigned month, unsigned day);

// The ISO text of a day (counted from 1970-01-01) plus any number of
// seconds, which carry into the days; "" outside the years 0 to 9999.
std::string isoDateTime(qint64 day, qint64 seconds);

// Appends a character, by its code point, in UTF-8.
void appendUtf8(std::string& out, std::uint32_t codePoint);

// The shortest text that reads back as the same number ("42", "0.1").
std::string numberText(double value);

// Identifier quoted for SQLite: "name" with inner quotes doubled.
std::string quotedIdentifier(const std::string& name);

// A prepared statement of a load. Any refusal of SQLite throws
// core::RuntimeError: -2147467259, the failure text followed by SQLite's own
// message, and the given source.
class LoadStatement {
public:
    LoadStatement(sqlite3* db, const std::string& sql, QString failure, QString source);
    ~LoadStatement();
    LoadStatement(const LoadStatement&) = delete;
    LoadStatement& operator=(const LoadStatement&) = delete;

    sqlite3_stmt* get() const { return m_stmt; }
    // Runs the statement to its end and makes it ready for the next binding.
    void step();
    [[noreturn]] void fail() const;

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_failure;
    QString m_source;
};

} // namespace ado::workbook
