#pragma once

#include <QString>

namespace ado {
class Recordset;
}

// The control's two ways of filling the table list colTables. Both replace
// the list by a new one and throw core::RuntimeError when a name repeats
// (457, keeping the entries added before) or the table string is too long
// (6, before any entry is added).
void FillTablesFromTableString(const QString& tableString);
void FillTablesFromSchema(bool removeSystemTables);

// The table list entry of the current row of a table schema: the table's
// name quoted whole, qualified with its schema where the engine names one.
QString SchemaTableEntry(const ado::Recordset& schema);
