#pragma once

#include <QString>

struct sqlite3;

namespace ado::workbook {
class WorkbookBudget;
}

// The readers behind loadWorkbook, one per file format, and the error they
// all raise.
namespace ado::workbook {

inline const QString ExcelSource = QStringLiteral("Microsoft Excel Driver");
constexpr qint64 WorkbookErrorNumber = -2147467259;

[[noreturn]] void failWorkbook(const QString& description);

[[noreturn]] void failTooLarge(const QString& shownPath);
[[noreturn]] void failProtected(const QString& shownPath);

// A zip package of XML parts.
void loadXlsx(const QString& path, sqlite3* db, WorkbookBudget& budget);
// A compound file holding a BIFF workbook (or an encrypted package).
void loadXls(const QString& path, sqlite3* db, WorkbookBudget& budget);
// The name iconv converts a BIFF5 workbook's code page by, or nothing for
// one that cannot be read.
const char* codePageConverterName(int codePage);
// The BIFF version of a workbook of the older, plain-file formats (2 to 4),
// known by its first record, or 0.
int plainBiffVersion(const QByteArray& head);

} // namespace ado::workbook
