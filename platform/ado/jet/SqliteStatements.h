#pragma once

#include "JetSql.h"

#include <QString>

#include <optional>

// What the SQLite engines (the embedded one, and SQLite behind the ODBC
// driver) make of statements and messages that a server handles itself.
namespace ado::jet {

// The SQLSTATE of an SQLite message, which SQLite gives no number for:
// "42S01" for an object that already exists, "42S02" for a missing table or
// view; "" for anything else.
QString sqlStateOfMessage(const QString& message);

// SQLite has no ALTER VIEW: "ALTER VIEW name AS statement" becomes a DROP VIEW
// and a CREATE VIEW, which the caller runs in one transaction, as they stand
// (the statement already adapted, the name quoted as SQLite reads it, whatever
// it holds). Nothing for any other statement.
struct ViewRewrite {
    QString drop;
    QString create;
};
std::optional<ViewRewrite> alterViewForSqlite(const QString& sql, Reader reader = Reader::Sqlite);

} // namespace ado::jet
