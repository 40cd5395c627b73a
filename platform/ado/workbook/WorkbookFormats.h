#pragma once

#include <QString>

struct sqlite3;

// The readers behind loadWorkbook, one per file format, and the error they
// all raise.
namespace ado::workbook {

inline const QString ExcelSource = QStringLiteral("Microsoft Excel Driver");
constexpr qint64 WorkbookErrorNumber = -2147467259;

[[noreturn]] void failWorkbook(const QString& description);

// A zip package of XML parts.
void loadXlsx(const QString& path, sqlite3* db);
// A compound file holding a BIFF workbook.
void loadXls(const QString& path, sqlite3* db);

} // namespace ado::workbook
