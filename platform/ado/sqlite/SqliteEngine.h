#pragma once

#include "platform/ado/Engine.h"

#include <memory>

struct sqlite3;

namespace ado {

// The engine over an SQLite database: a file of the "MS Access" kind, or an
// in-memory database that a loader fills (workbooks, Access files). Every
// statement is adapted from Jet SQL first and runs alone: text after the first
// statement is refused.
class SqliteEngine final : public Engine {
public:
    // An existing SQLite file; never creates one and never writes to a file
    // that is not an SQLite database. Throws core::RuntimeError.
    // connectTimeout (seconds) is how long a statement waits for a lock held by
    // another process; 0 keeps SQLite's default of not waiting. readOnly opens
    // it with SQLite's read-only flag: every change fails.
    static std::unique_ptr<SqliteEngine> openFile(const QString& path, int connectTimeout = 0,
                                                  bool readOnly = false);
    static std::unique_ptr<SqliteEngine> openMemory();
    // From now on every change fails (for a database a loader has filled).
    void makeReadOnly();
    ~SqliteEngine() override;

    sqlite3* handle() const { return m_db; }

    RowSet query(const QString& sql, qint64 maxRecords, int commandTimeout) override;
    qint64 execute(const QString& sql, int commandTimeout) override;
    QList<TableInfo> tables() override;
    QList<ColumnSchemaInfo> columns(const QString& table, const QString& schema) override;
    QString name() const override;

    // The type the data layer reports for a declared column type such as
    // "VARCHAR(50)"; size receives the declared length of a text (0 when none).
    static DataType typeFromDeclaration(const QString& declared, qint64* size = nullptr,
                                        int* precision = nullptr, int* scale = nullptr);

private:
    explicit SqliteEngine(sqlite3* db, int busyTimeoutMs);

    sqlite3* m_db = nullptr;
    int m_busyTimeoutMs = 0;
};

} // namespace ado
