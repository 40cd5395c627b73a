#pragma once

#include <QString>

struct sqlite3;

// Files that are read into an in-memory SQLite database, so that the same
// engine and the same Jet adaptation serve them.
namespace ado::workbook {

// Every sheet of a workbook (.xlsx or .xls) as a table named after the sheet
// with "$". Throws core::RuntimeError for a file that cannot be read.
void loadWorkbook(const QString& path, sqlite3* db);

// True when the file starts like an Access database file (.mdb or .accdb).
bool isAccessFile(const QString& path);

// Every table of an Access database file. Throws core::RuntimeError.
void loadAccessFile(const QString& path, sqlite3* db);

} // namespace ado::workbook
