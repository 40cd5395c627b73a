#pragma once

#include "Engine.h"

#include <QString>
#include <vector>

// Our persisted recordset file (docs/persisted-recordset.md).
namespace ado::persist {

// Writes the columns and the rows whose deleted flag is 0 (all rows when
// deleted is null). Throws core::RuntimeError; a partly written file is removed.
void write(const QString& path, const QList<ColumnInfo>& columns, const RowTable& rows,
           const std::vector<unsigned char>* deleted);

// Reads a whole file, never more than the size it reports. Throws
// core::RuntimeError 3709 for a file that is missing, unreadable, truncated,
// damaged or not one of ours, for one that reports no size or holds another
// number of bytes than it reports, for one whose rows would take more memory
// than core::memoryBudget() (told before any row is made), and when the machine
// has not the memory to read it.
RowSet read(const QString& path);

// The checksum that ends a file (CRC-32, as zip's), over n bytes.
quint32 crc32(const char* data, qsizetype n);

} // namespace ado::persist
