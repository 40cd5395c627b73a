#pragma once

#include <QtGlobal>

// The memory that the rows of one recordset may take, wherever they come
// from: a statement's result as an engine reads it, a saved recordset as it
// is opened, a file that a loader copies into a database. A result past it is
// refused with an error instead of taking the machine's memory.
namespace core {

// About 1 GiB, or an eighth of the machine's memory when that is less. The
// environment variable TESSERA_MEMORY_BUDGET (a number of bytes) sets
// another for the process, and setMemoryBudget another still.
qint64 memoryBudget();
// For tests: another budget; 0 brings back the one above.
void setMemoryBudget(qint64 bytes);

// "1024.0": bytes as mebibytes, for the messages that name the budget.
QString mebibytes(qint64 bytes);

} // namespace core
