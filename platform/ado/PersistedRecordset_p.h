#pragma once

#include "Engine.h"

#include <QString>
#include <vector>

// Our persisted recordset file (docs/persisted-recordset.md).
namespace ado::persist {

// Writes the columns and the rows whose deleted flag is 0 (all rows when
// deleted is null). Throws core::RuntimeError; a partly written file is removed.
void write(const QString& path, const QList<ColumnInfo>& columns, const std::vector<Row>& rows,
           const std::vector<unsigned char>* deleted);

// Reads a whole file. Throws core::RuntimeError 3709 for a file that is
// missing, unreadable, truncated, damaged or not one of ours.
RowSet read(const QString& path);

} // namespace ado::persist
