#pragma once

#include <QString>

// The control's two ways of filling the table list colTables. Both replace
// the list by a new one and throw core::RuntimeError when a name repeats
// (457, keeping the entries added before) or the table string is too long
// (6, before any entry is added).
void FillTablesFromTableString(const QString& tableString);
void FillTablesFromSchema(bool removeSystemTables);
