#pragma once

#include <QList>
#include <QString>

namespace ado {
class Recordset;
}

// Workbooks of query results, written as .xlsx files: the rows on a sheet of
// their own, and pivot tables over them. No spreadsheet program takes part;
// the file is whole before it gets its name, so nothing half-written is left.
namespace spreadsheet {

// One sheet, in the workbook's order.
struct SheetSpec {
    QString name;
    // "" for the sheet that holds the rows (the field names in row 1, from
    // A1); otherwise the name of the pivot table at A1 of this sheet, over
    // those rows, with no pivot fields set.
    QString pivotTable;
    bool hidden = false;
};

// The workbooks of the export:
// - DataAndPivot: "Pivot Report" with the pivot "QueryBuilder Data", then
//   "Query Results" with the rows (a sheet added to a workbook goes before
//   the active one and becomes active);
// - Data: "Query Results" alone;
// - Pivot: "Pivot Table" with the pivot "Pivot Results", the only visible
//   sheet, and the rows on the hidden sheet "Query Results", since a pivot
//   needs its source in the workbook.
enum class ExportLayout { DataAndPivot, Data, Pivot };
QList<SheetSpec> sheetsOf(ExportLayout layout);

// Writes the rows of an open recordset (in its current order) and the sheets
// to path, readable by its owner only (0600); the first visible sheet is the
// active one. Exactly one sheet holds the rows. Numbers, texts, Booleans and
// dates become cells of their kind; Null and the empty text an empty cell.
// Throws core::RuntimeError (source "Spreadsheet") naming the cause: a text
// over 32,767 characters, more than 1,048,575 rows or 16,384 columns, a folder
// that cannot be written. The file at path is then left as it was.
void writeWorkbook(const QString& path, const ado::Recordset& rows, const QList<SheetSpec>& sheets);
void writeWorkbook(const QString& path, const ado::Recordset& rows, ExportLayout layout);

// A new folder of the user's own (0700) under the temporary location, and in
// it the path for fileName; the folder stays for the program that opens the
// file. The folders of earlier calls go once no program can still be reading
// them: those untouched for a day. Throws core::RuntimeError when no folder
// can be made.
QString privateExportPath(const QString& fileName = QStringLiteral("Query Results.xlsx"));

// Moves a workbook that privateExportPath placed into the user's documents
// folder (the home folder where there is none), under its own name or, when
// that is taken, "Name (2).xlsx" and on; its private folder goes. Returns the
// new path. Throws core::RuntimeError naming the cause; the workbook then
// stays where it was.
QString keepInDocuments(const QString& path);

// The limits of a sheet.
constexpr qint64 kMaxTextLength = 32767;     // characters (UTF-16 units) of one cell
constexpr qint64 kMaxDataRows = 1048575;     // below the row of field names
constexpr qint64 kMaxColumns = 16384;

} // namespace spreadsheet
