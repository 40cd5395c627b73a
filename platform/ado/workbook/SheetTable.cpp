#include "SheetTable.h"

#include "platform/core/ErrorInfo.h"

#include <QSet>
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace ado::workbook {

namespace {

constexpr qint64 ErrorNumber = -2147467259;
const QString kSheetFailure = QStringLiteral("The sheet could not be loaded: %1");

// Days from 1970-01-01 to a civil date and back (proleptic Gregorian).
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

void civilFromDays(qint64 z, qint64& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = qint64(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

enum class ColumnType { None, Integer, BigInteger, Double, Text, LongText, Date, Boolean };

const char* declaredType(ColumnType type)
{
    switch (type) {
    case ColumnType::Integer: return "INTEGER";
    case ColumnType::BigInteger: return "BIGINT";
    case ColumnType::Double: return "DOUBLE";
    case ColumnType::Date: return "DATETIME";
    case ColumnType::Boolean: return "BOOLEAN";
    case ColumnType::LongText: return "LONGTEXT";
    case ColumnType::None:
    case ColumnType::Text: break;
    }
    return "VARCHAR(255)";
}

bool isWhole(double v)
{
    return std::floor(v) == v && std::fabs(v) < 9007199254740992.0;
}

// Characters as the text column counts them (UTF-16 units would differ only
// outside the basic plane, which does not move a text across 255).
qsizetype characterCount(const std::string& s)
{
    qsizetype n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

} // namespace

qint64 civilDay(qint64 year, unsigned month, unsigned day)
{
    return daysFromCivil(year, month, day);
}

std::string isoDateTime(qint64 day, qint64 seconds)
{
    qint64 carry = seconds / 86400;
    if (seconds % 86400 < 0)
        --carry;
    day += carry;
    seconds -= carry * 86400;
    qint64 y;
    unsigned m, d;
    civilFromDays(day, y, m, d);
    if (y < 0 || y > 9999)
        return {};
    // Written by hand: a sheet of dates formats one per cell.
    std::string out(19, '0');
    auto put = [&out](size_t at, unsigned value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            out[at + size_t(i)] = char('0' + value % 10);
    };
    put(0, unsigned(y), 4);
    out[4] = '-';
    put(5, m, 2);
    out[7] = '-';
    put(8, d, 2);
    out[10] = ' ';
    put(11, unsigned(seconds / 3600), 2);
    out[13] = ':';
    put(14, unsigned(seconds / 60 % 60), 2);
    out[16] = ':';
    put(17, unsigned(seconds % 60), 2);
    return out;
}

std::string serialToIsoDate(double serial, bool system1904)
{
    // Excel's own range: 0 up to the last second of 9999-12-31.
    if (!std::isfinite(serial) || serial < 0 || serial >= (system1904 ? 2957004.0 : 2958466.0))
        return {};
    const qint64 total = std::llround(serial * 86400.0);
    qint64 days = total / 86400;
    const qint64 seconds = total % 86400;
    qint64 base;
    if (system1904) {
        base = daysFromCivil(1904, 1, 1);
    } else if (days == 0) {
        // A time of day alone: the date part is the Jet date zero.
        base = daysFromCivil(1899, 12, 30);
    } else if (days < 60) {
        base = daysFromCivil(1899, 12, 31);
    } else if (days == 60) {
        // 1900-02-29, the day the 1900 date system counts but never was.
        base = daysFromCivil(1899, 12, 31);
        days = 59;
    } else {
        base = daysFromCivil(1899, 12, 30);
    }
    return isoDateTime(base + days, seconds);
}

std::string durationToIsoDate(double days)
{
    if (!std::isfinite(days) || days < 0 || days >= 2958466.0)
        return {};
    return isoDateTime(daysFromCivil(1899, 12, 30), std::llround(days * 86400.0));
}

void appendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

std::string numberText(double value)
{
    if (isWhole(value))
        return std::to_string(static_cast<long long>(value));
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

LoadStatement::LoadStatement(sqlite3* db, const std::string& sql, QString failure, QString source)
    : m_db(db)
    , m_failure(std::move(failure))
    , m_source(std::move(source))
{
    if (sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &m_stmt, nullptr) != SQLITE_OK)
        fail();
}

LoadStatement::~LoadStatement()
{
    sqlite3_finalize(m_stmt);
}

void LoadStatement::step()
{
    if (sqlite3_step(m_stmt) != SQLITE_DONE)
        fail();
    sqlite3_reset(m_stmt);
}

void LoadStatement::fail() const
{
    throw core::RuntimeError(ErrorNumber, m_failure.arg(QString::fromUtf8(sqlite3_errmsg(m_db))), m_source);
}

std::string quotedIdentifier(const std::string& name)
{
    std::string out;
    out.reserve(name.size() + 2);
    out += '"';
    for (char c : name) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

void writeSheetTable(sqlite3* db, Sheet& sheet, const QString& source)
{
    auto textOf = [&sheet](const Cell& c) -> const std::string& {
        return c.sharedText ? (*sheet.sharedTexts)[c.text] : sheet.texts[c.text];
    };
    auto displayText = [&](const Cell& c) -> std::string {
        switch (c.kind) {
        case CellKind::Number: return numberText(c.number);
        case CellKind::Boolean: return c.number != 0 ? "TRUE" : "FALSE";
        case CellKind::Text:
        case CellKind::Date: return textOf(c);
        case CellKind::Error: break;
        }
        return {};
    };

    auto& cells = sheet.cells;
    if (!sheet.ordered) {
        std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
            return a.row != b.row ? a.row < b.row : a.column < b.column;
        });
    }
    // A cell written twice keeps its last value. Most sheets have none, and
    // their cells are not moved.
    size_t firstTwice = 1;
    while (firstTwice < cells.size()
           && (cells[firstTwice].row != cells[firstTwice - 1].row
               || cells[firstTwice].column != cells[firstTwice - 1].column))
        ++firstTwice;
    if (firstTwice < cells.size()) {
        size_t out = firstTwice - 1;
        for (size_t i = firstTwice; i < cells.size(); ++i) {
            if (cells[i].row == cells[out].row && cells[i].column == cells[out].column)
                cells[out] = cells[i];
            else
                cells[++out] = cells[i];
        }
        cells.resize(out + 1);
    }

    const std::string table = quotedIdentifier((sheet.name + QLatin1Char('$')).toStdString());
    // Every table takes a page of SQLite's at least, however few its cells.
    sheet.budget.charge(4096);

    // The table spans the used cells: the first row holding a value gives
    // the names, and the columns run from the leftmost used one to the
    // rightmost. A sheet without values still is a table, of one text
    // column F1 and no rows, so that statements on it run and return nothing.
    if (cells.empty()) {
        LoadStatement(db, "CREATE TABLE " + table + " (\"F1\" VARCHAR(255))", kSheetFailure, source).step();
        return;
    }
    const std::uint32_t headerRow = cells.front().row;
    std::uint32_t firstColumn = UINT32_MAX, lastColumn = 0;
    for (const Cell& c : cells) {
        firstColumn = std::min(firstColumn, c.column);
        lastColumn = std::max(lastColumn, c.column);
    }
    lastColumn = std::min<std::uint32_t>(lastColumn, firstColumn + MaxSheetColumns - 1);
    const int columnCount = int(lastColumn - firstColumn + 1);
    auto inTable = [&](const Cell& c) { return c.column <= lastColumn; };

    std::vector<QString> names(columnCount);
    size_t firstData = 0;
    for (; firstData < cells.size() && cells[firstData].row == headerRow; ++firstData) {
        const Cell& c = cells[firstData];
        if (inTable(c)) {
            // SQLite ends an identifier at a NUL; the name loses it, the data keeps it.
            std::string text = displayText(c);
            std::erase(text, '\0');
            names[c.column - firstColumn] = QString::fromStdString(text);
        }
    }
    // Empty and repeated names become F<column number>, as the driver names them.
    QSet<QString> used;
    for (int i = 0; i < columnCount; ++i) {
        QString name = names[i];
        if (name.isEmpty() || used.contains(name.toCaseFolded())) {
            name = QStringLiteral("F%1").arg(i + 1);
            for (int n = 2; used.contains(name.toCaseFolded()); ++n)
                name = QStringLiteral("F%1_%2").arg(i + 1).arg(n);
        }
        used.insert(name.toCaseFolded());
        names[i] = name;
    }

    std::vector<ColumnType> types(columnCount, ColumnType::None);
    std::vector<bool> mixed(columnCount, false);
    std::vector<bool> longText(columnCount, false);
    std::vector<bool> fitsInt32(columnCount, true);
    // The table takes a row header of about a byte a column and its values;
    // the budget must hold it before SQLite takes it.
    const std::uint32_t lastRow = cells.back().row;
    qint64 tableBytes = qint64(lastRow - headerRow + 1) * (columnCount + 16);
    for (size_t i = firstData; i < cells.size(); ++i) {
        const Cell& c = cells[i];
        if (!inTable(c) || c.kind == CellKind::Error)
            continue;
        const int col = int(c.column - firstColumn);
        ColumnType t = ColumnType::Text;
        switch (c.kind) {
        case CellKind::Number:
            tableBytes += 8;
            t = isWhole(c.number) ? ColumnType::Integer : ColumnType::Double;
            if (t == ColumnType::Integer && (c.number < -2147483648.0 || c.number > 2147483647.0))
                fitsInt32[col] = false;
            break;
        case CellKind::Boolean: tableBytes += 8; t = ColumnType::Boolean; break;
        case CellKind::Date: tableBytes += qint64(textOf(c).size()); t = ColumnType::Date; break;
        case CellKind::Text:
        case CellKind::Error: break;
        }
        ColumnType& have = types[col];
        if (have == ColumnType::None || have == t)
            have = t;
        else if ((have == ColumnType::Integer && t == ColumnType::Double)
                 || (have == ColumnType::Double && t == ColumnType::Integer))
            have = ColumnType::Double;
        else
            mixed[col] = true;
        // Numbers, Booleans and dates never come near 255 characters as
        // text, nor does a text of 255 bytes or fewer.
        if (c.kind == CellKind::Text) {
            const std::string& text = textOf(c);
            tableBytes += qint64(text.size());
            if (text.size() > 255 && !longText[col])
                longText[col] = characterCount(text) > 255;
        }
    }
    sheet.budget.charge(tableBytes);
    for (int i = 0; i < columnCount; ++i) {
        if (mixed[i] || types[i] == ColumnType::Text)
            types[i] = longText[i] ? ColumnType::LongText : ColumnType::Text;
        else if (types[i] == ColumnType::Integer && !fitsInt32[i])
            types[i] = ColumnType::BigInteger;
    }

    std::string create = "CREATE TABLE " + table + " (";
    std::string insert = "INSERT INTO " + table + " VALUES (";
    for (int i = 0; i < columnCount; ++i) {
        if (i) {
            create += ", ";
            insert += ',';
        }
        create += quotedIdentifier(names[i].toStdString());
        create += ' ';
        create += declaredType(types[i]);
        insert += '?';
    }
    create += ')';
    insert += ')';
    LoadStatement(db, create, kSheetFailure, source).step();

    LoadStatement ins(db, insert, kSheetFailure, source);
    sqlite3_stmt* st = ins.get();
    std::string scratch;
    // Rows between the names and the last used row are rows of the table,
    // the empty ones all Null, as the sheet's used range holds them.
    size_t i = firstData;
    for (std::uint32_t row = headerRow + 1; i < cells.size() && row <= lastRow; ++row) {
        sqlite3_clear_bindings(st);
        for (; i < cells.size() && cells[i].row == row; ++i) {
            const Cell& c = cells[i];
            if (!inTable(c) || c.kind == CellKind::Error)
                continue;
            const int col = int(c.column - firstColumn);
            switch (types[col]) {
            case ColumnType::Integer:
            case ColumnType::BigInteger:
                sqlite3_bind_int64(st, col + 1, static_cast<sqlite3_int64>(c.number));
                break;
            case ColumnType::Double:
                sqlite3_bind_double(st, col + 1, c.number);
                break;
            case ColumnType::Boolean:
                // Jet's True is -1, as the sample database keeps it.
                sqlite3_bind_int(st, col + 1, c.number != 0 ? -1 : 0);
                break;
            case ColumnType::Date:
            case ColumnType::Text:
            case ColumnType::LongText:
            case ColumnType::None:
                if (c.kind == CellKind::Text || c.kind == CellKind::Date) {
                    const std::string& s = textOf(c);
                    sqlite3_bind_text(st, col + 1, s.data(), int(s.size()), SQLITE_STATIC);
                } else {
                    scratch = displayText(c);
                    sqlite3_bind_text(st, col + 1, scratch.data(), int(scratch.size()), SQLITE_TRANSIENT);
                }
                break;
            }
        }
        ins.step();
    }
}

} // namespace ado::workbook
