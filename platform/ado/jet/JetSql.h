#pragma once

#include <QString>

struct sqlite3;

// Jet SQL on SQLite: the statements the builder writes for "MS Access" and
// "MS Excel" use Jet's syntax and functions; SQLite runs them after this.
namespace ado::jet {

// Who reads the rewritten statement: SQLite itself, or the SQLite ODBC
// driver, which refuses a ";" outside texts and double-quoted names.
enum class Reader { Sqlite, OdbcDriver };

// The statement rewritten for SQLite (TOP, #date# literals, Jet's operators,
// bracketed names holding "]"). The caller's text is not changed. Throws
// core::RuntimeError (ado::err::StatementRejected) for input it cannot adapt.
QString toSqlite(const QString& sql, Reader reader = Reader::Sqlite);

// Registers Jet's functions and aggregates on a SQLite connection.
void registerFunctions(sqlite3* db);

} // namespace ado::jet
