#pragma once

#include "AdoTypes.h"
#include "Engine.h"
#include "platform/core/Variant.h"

#include <QString>
#include <memory>

namespace ado {

class Recordset;
using RecordsetPtr = std::shared_ptr<Recordset>;

// A database connection. Held through ConnectionPtr, because the system shares
// one connection between the control, its windows and its lookups.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    static std::shared_ptr<Connection> create();

    QString connectionString() const { return m_connectionString; }
    void setConnectionString(const QString& s);   // 3705 while open
    int connectionTimeout() const { return m_connectionTimeout; }
    void setConnectionTimeout(int seconds);       // 3705 while open
    int commandTimeout() const { return m_commandTimeout; }
    void setCommandTimeout(int seconds);
    // adModeRead opens the database read-only (every change fails); the
    // others open it for reading and writing. 3705 while open.
    ConnectMode mode() const { return m_mode; }
    void setMode(ConnectMode mode);

    // connectionString "" means: use the property. options is ignored (-1).
    void open(const QString& connectionString = {}, const QString& userId = {},
              const QString& password = {}, int options = -1);   // 3705 when already open
    void close();                                                  // 3704 when closed
    ObjectState state() const { return m_engine ? adStateOpen : adStateClosed; }

    // Runs a statement; returns the rows it gave as a static read-only recordset
    // (closed when the statement returns none).
    RecordsetPtr execute(const QString& commandText, qint64* recordsAffected = nullptr,
                         int options = -1);

    // adSchemaTables: TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE,
    //   TABLE_GUID, DESCRIPTION, TABLE_PROPID, DATE_CREATED, DATE_MODIFIED.
    // adSchemaColumns: TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME,
    //   COLUMN_GUID, COLUMN_PROPID, ORDINAL_POSITION, COLUMN_HASDEFAULT,
    //   COLUMN_DEFAULT, COLUMN_FLAGS, IS_NULLABLE, DATA_TYPE, TYPE_GUID,
    //   CHARACTER_MAXIMUM_LENGTH, CHARACTER_OCTET_LENGTH, NUMERIC_PRECISION,
    //   NUMERIC_SCALE, DATETIME_PRECISION, ...
    // TABLE_SCHEMA is Null unless the table is named with its schema
    // (ado::TableInfo::schema); TABLE_NAME is the table's own name.
    // Restrictions follow the platform's order (catalog, schema, table, ...);
    // Empty restrictions restrict nothing.
    RecordsetPtr openSchema(SchemaEnum schema, const QList<core::Variant>& restrictions = {});

    // For the data layer itself.
    Engine* engine() const { return m_engine.get(); }   // nullptr when closed
    void requireOpen() const;                           // 3709 when closed

private:
    Connection() = default;

    QString m_connectionString;
    int m_connectionTimeout = 15;
    int m_commandTimeout = 30;
    ConnectMode m_mode = adModeUnknown;
    std::unique_ptr<Engine> m_engine;
};

using ConnectionPtr = std::shared_ptr<Connection>;

} // namespace ado
