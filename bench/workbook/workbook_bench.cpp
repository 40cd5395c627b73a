// Times opening a large workbook and reading it back with one SELECT.
//   workbook_bench --make FILE [ROWS]   writes the workbook (10 columns)
//   workbook_bench FILE [RUNS]          loads it RUNS times; prints the best
//                                       time of the loader alone and of the
//                                       whole road through the data layer
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/workbook/WorkbookLoader.h"
#include "platform/core/ErrorInfo.h"

#include <QFile>
#include <QString>
#include <sqlite3.h>
#include <xlsxwriter.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int makeWorkbook(const char* path, int rows)
{
    lxw_workbook* wb = workbook_new(path);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Orders");
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    const char* headers[] = {"OrderID", "Customer", "City", "Amount", "Quantity",
                             "OrderDate", "Shipped", "Code", "Discount", "Note"};
    for (int c = 0; c < 10; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), headers[c], nullptr);
    const char* cities[] = {"Berlin", "London", "Madrid", "Paris", "Rome", "Vienna", "Oslo", "Lisbon"};
    char text[64];
    for (int r = 1; r <= rows; ++r) {
        const lxw_row_t row = lxw_row_t(r);
        worksheet_write_number(ws, row, 0, r, nullptr);
        std::snprintf(text, sizeof text, "Customer %d", r % 5000);
        worksheet_write_string(ws, row, 1, text, nullptr);
        worksheet_write_string(ws, row, 2, cities[r % 8], nullptr);
        worksheet_write_number(ws, row, 3, (r % 10000) / 7.0, nullptr);
        worksheet_write_number(ws, row, 4, r % 50, nullptr);
        lxw_datetime dt{2020 + r % 5, 1 + r % 12, 1 + r % 28, 0, 0, 0};
        worksheet_write_datetime(ws, row, 5, &dt, date);
        worksheet_write_boolean(ws, row, 6, r % 3 == 0, nullptr);
        std::snprintf(text, sizeof text, "C-%08d", r * 7);
        worksheet_write_string(ws, row, 7, text, nullptr);
        worksheet_write_number(ws, row, 8, (r % 20) / 100.0, nullptr);
        std::snprintf(text, sizeof text, "Note for order %d", r);
        worksheet_write_string(ws, row, 9, text, nullptr);
    }
    return workbook_close(wb) == LXW_NO_ERROR ? 0 : 1;
}

// Opens the workbook into a new in-memory database and reads every row of
// the sheet back; the checksum keeps the reading from being optimised away.
double loadAndSelect(const char* path, long long& rows)
{
    const auto start = std::chrono::steady_clock::now();
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    ado::workbook::loadWorkbook(QString::fromLocal8Bit(path), db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM [Orders$]", -1, &st, nullptr);
    rows = 0;
    long long bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            // Each value as its own type, as a recordset reads it.
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: bytes += sqlite3_column_int64(st, c) != 0; break;
            case SQLITE_FLOAT: bytes += sqlite3_column_double(st, c) != 0; break;
            case SQLITE_TEXT: bytes += sqlite3_column_bytes(st, c); break;
            default: break;
            }
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    const auto end = std::chrono::steady_clock::now();
    if (bytes == 0)
        std::fprintf(stderr, "nothing read\n");
    return std::chrono::duration<double>(end - start).count();
}

// The road the builder takes: a connection with the driver's connection
// string, then the statement into a recordset, every value read.
double connectAndSelect(const char* path, long long& rows)
{
    const auto start = std::chrono::steady_clock::now();
    ado::ConnectionPtr connection = ado::Connection::create();
    connection->open(QStringLiteral("Driver={Microsoft Excel Driver (*.xls)};DBQ=%1").arg(QString::fromLocal8Bit(path)));
    ado::RecordsetPtr rs = connection->execute(QStringLiteral("SELECT * FROM [Orders$]"));
    rows = 0;
    long long seen = 0;
    const int columns = rs->fields().count();
    for (; !rs->eof(); rs->moveNext()) {
        ++rows;
        for (int c = 0; c < columns; ++c)
            seen += rs->field(c).value().isNull() ? 0 : 1;
    }
    rs->close();
    connection->close();
    const auto end = std::chrono::steady_clock::now();
    if (seen == 0)
        std::fprintf(stderr, "nothing read\n");
    return std::chrono::duration<double>(end - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--make") == 0)
        return makeWorkbook(argv[2], argc >= 4 ? std::atoi(argv[3]) : 50000);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s --make FILE [ROWS] | %s FILE [RUNS]\n", argv[0], argv[0]);
        return 2;
    }
    const int runs = argc >= 3 ? std::atoi(argv[2]) : 5;
    double best = 1e9, bestConnected = 1e9;
    long long rows = 0, connectedRows = 0;
    try {
        for (int i = 0; i < runs; ++i) {
            best = std::min(best, loadAndSelect(argv[1], rows));
            bestConnected = std::min(bestConnected, connectAndSelect(argv[1], connectedRows));
        }
    } catch (const core::RuntimeError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    if (rows != connectedRows) {
        std::fprintf(stderr, "the two roads read %lld and %lld rows\n", rows, connectedRows);
        return 1;
    }
    std::printf("%.3f %.3f %lld\n", best, bestConnected, rows);
    return 0;
}
