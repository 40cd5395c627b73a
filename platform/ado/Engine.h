#pragma once

#include "AdoTypes.h"
#include "RowTable.h"
#include "platform/core/Variant.h"

#include <QList>
#include <QString>
#include <memory>
#include <vector>

// What the data layer needs of a database engine. Connection and Recordset sit
// on top of this; each engine (SQLite, ODBC, workbook, Access file) lives in a
// folder of its own below platform/ado and knows nothing of recordsets.
namespace ado {

struct ColumnInfo {
    QString name;
    DataType type = adVarWChar;
    qint64 definedSize = 0;   // characters for text, bytes for the rest, 0 when unknown
    int attributes = adFldUnspecified;
};

// The result of a statement: column definitions and rows (Null for SQL NULL;
// dates as wall-clock values; whole numbers as qint64; decimals and floating
// point as double; Booleans as bool; text as QString). Read as Variants, dates
// come as QDateTimes with Qt::UTC as their time spec, so that no local-time
// rule shifts them; read them with date() and time(). The engines fill the
// rows in place (RowTable::appendRow), so that the recordset takes them over
// without a copy.
struct RowSet {
    QList<ColumnInfo> columns;
    RowTable rows;
    qint64 rowsAffected = -1; // for a statement that returns no rows (no columns); -1 when unknown
};

// A table as the engine names it. schema is set only where the name alone
// does not find the table (it lies outside the default schema, or its name is
// used in more than one schema); the statement then names both.
struct TableInfo {
    QString name;
    QString type;             // "TABLE", "VIEW" or "SYSTEM TABLE"
    QString schema;
};

struct ColumnSchemaInfo {
    QString tableName;
    QString schema;           // as TableInfo::schema
    QString columnName;
    int ordinal = 0;          // 1-based, the column's position in its table
    DataType type = adVarWChar;
    bool nullable = true;
    qint64 maxLength = -1;    // characters for text; -1 when not a text column
    int precision = -1;
    int scale = -1;
};

struct ConnectParams {
    QString connectionString;
    QString userName;
    QString password;
    int connectTimeout = 0;   // seconds; 0 leaves the engine's default in place
    int commandTimeout = 0;
    bool readOnly = false;    // every change fails: SQLite's read-only flag, ODBC's read-only access mode
};

class Engine {
public:
    virtual ~Engine() = default;

    // Runs one statement; at most maxRecords rows when it is above 0. A
    // statement that returns no rows gives no columns (and rowsAffected).
    // Throws core::RuntimeError with the platform's numbers.
    virtual RowSet query(const QString& sql, qint64 maxRecords, int commandTimeout) = 0;
    // Runs one statement that returns no rows; the number of rows affected.
    virtual qint64 execute(const QString& sql, int commandTimeout) = 0;

    virtual QList<TableInfo> tables() = 0;
    // The columns of one table in their order, or of every table when table
    // is "". schema is the table's TableInfo::schema; "" for the name alone.
    virtual QList<ColumnSchemaInfo> columns(const QString& table, const QString& schema) = 0;

    // Short text naming the engine for error sources, e.g. "SQLite".
    virtual QString name() const = 0;
};

// Opens the engine that stands behind a connection string (see docs/connection-strings.md).
// Throws core::RuntimeError when the string names no engine we have, or the
// engine cannot open.
std::unique_ptr<Engine> openEngine(const ConnectParams& params);

} // namespace ado
