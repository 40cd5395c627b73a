#pragma once
// An SQLite file of tables Table0.. with columns Column0.. of text each, the
// wide and empty schema the builder benchmarks time their lists against.

#include <QString>

namespace bench {

// Writes the file at path and returns the connection string that opens it.
QString makeTablesDatabase(const QString& path, int tables, int columns);

} // namespace bench
