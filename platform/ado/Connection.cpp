/*
 * Keeps a database connection as a set of settings plus an engine pointer; a non-null engine is
 * what open means. open() copies the settings into ConnectParams and takes the engine from
 * openEngine(), and close() drops it. Statements and schema requests check for the engine first,
 * then move its answer as a RowSet into a new Recordset. Failures go through the detail::fail
 * helpers, and the code after those calls counts on their not returning.
 */
#include "Connection.h"

#include "AdoErrors_p.h"
#include "Recordset.h"

namespace ado {

using detail::connectionSource;

std::shared_ptr<Connection> Connection::create()
{
    return std::shared_ptr<Connection>(new Connection());
}

void Connection::setConnectionString(const QString& s)
{
    if (m_engine)
        detail::failOpen(connectionSource());
    m_connectionString = s;
}

void Connection::setConnectionTimeout(int seconds)
{
    if (m_engine)
        detail::failOpen(connectionSource());
    if (seconds < 0)
        detail::failArguments(connectionSource());
    m_connectionTimeout = seconds;
}

// Allowed while open, unlike the other setters: execute() reads the field for each query, so a new
// value counts from the next statement.
void Connection::setCommandTimeout(int seconds)
{
    if (seconds < 0)
        detail::failArguments(connectionSource());
    m_commandTimeout = seconds;
}

void Connection::setMode(ConnectMode mode)
{
    if (m_engine)
        detail::failOpen(connectionSource());
    // Relies on the ConnectMode values being contiguous, 0 to 3.
    if (mode < adModeUnknown || mode > adModeReadWrite)
        detail::failArguments(connectionSource());
    m_mode = mode;
}

void Connection::open(const QString& connectionString, const QString& userId, const QString& password, int)
{
    if (m_engine)
        detail::failOpen(connectionSource());
    // Stored before the engine opens, so the string stays in the property even when openEngine
    // throws. userId and password go only into params, so a later open() has to be given them
    // again unless the string carries them.
    if (!connectionString.isEmpty())
        m_connectionString = connectionString;
    ConnectParams params;
    params.connectionString = m_connectionString;
    params.userName = userId;
    params.password = password;
    params.connectTimeout = m_connectionTimeout;
    params.commandTimeout = m_commandTimeout;
    // adModeUnknown, the default, leaves this false and so opens for writing too.
    params.readOnly = m_mode == adModeRead;
    m_engine = openEngine(params);
}

void Connection::close()
{
    if (!m_engine)
        detail::failClosed(connectionSource());
    // Recordsets of this connection hold their own rows and stay open.
    m_engine.reset();
}

void Connection::requireOpen() const
{
    if (!m_engine)
        detail::failConnectionUnusable(connectionSource());
}

RecordsetPtr Connection::execute(const QString& commandText, qint64* recordsAffected, int)
{
    requireOpen();
    RowSet rows = m_engine->query(commandText, 0, m_commandTimeout);
    RecordsetPtr rs = Recordset::create();
    // Columns, not rows, tell a query from a change: a result with columns but no rows gives -1
    // and still opens. A change of 3 rows gives 3, and a negative count becomes 0. This has to
    // read rows before the move below.
    if (recordsAffected)
        *recordsAffected = rows.columns.isEmpty() ? qMax<qint64>(0, rows.rowsAffected) : -1;
    if (!rows.columns.isEmpty()) {
        rs->openRowSet(std::move(rows), true);
    }
    return rs;
}

namespace {

// Empty text means no restriction, and matches() lets everything through for it. A list that is
// too short and an entry without a value come out the same, so trailing restrictions can be left
// off.
QString restriction(const QList<core::Variant>& r, int i)
{
    if (i >= r.size() || !r[i].hasValue())
        return {};
    return r[i].toString();
}

bool matches(const QString& wanted, const QString& actual)
{
    return wanted.isEmpty() || wanted.compare(actual, Qt::CaseInsensitive) == 0;
}

// A schema only where the engine names one.
core::Variant textOrNull(const QString& text)
{
    return text.isEmpty() ? core::Variant::null() : core::Variant(text);
}

ColumnInfo col(const char* name, DataType type, qint64 size = 0)
{
    return ColumnInfo{QString::fromLatin1(name), type, size, adFldIsNullable | adFldMayBeNull};
}

// Byte size of the fixed-width types, 0 for the rest. openSchema() sets adFldFixed for a type with
// a size here, so a new case changes its COLUMN_FLAGS.
qint64 octets(DataType t)
{
    switch (t) {
    case adBoolean: case adSmallInt: case adUnsignedSmallInt: return 2;
    case adTinyInt: case adUnsignedTinyInt: return 1;
    case adInteger: case adUnsignedInt: case adSingle: return 4;
    case adBigInt: case adUnsignedBigInt: case adDouble: case adCurrency: case adDate: return 8;
    case adDBTimeStamp: return 16;
    default: return 0;
    }
}

} // namespace

RecordsetPtr Connection::openSchema(SchemaEnum schema, const QList<core::Variant>& restrictions)
{
    requireOpen();
    const core::Variant null = core::Variant::null();
    RowSet out;
    if (schema == adSchemaTables) {
        out.columns = {col("TABLE_CATALOG", adVarWChar, 128), col("TABLE_SCHEMA", adVarWChar, 128),
                       col("TABLE_NAME", adVarWChar, 128),    col("TABLE_TYPE", adVarWChar, 32),
                       col("TABLE_GUID", adGUID, 16),         col("DESCRIPTION", adVarWChar, 255),
                       col("TABLE_PROPID", adUnsignedInt, 4), col("DATE_CREATED", adDate, 8),
                       col("DATE_MODIFIED", adDate, 8)};
        // The table takes its width from the columns, so they have to be set first.
        out.rows = RowTable(int(out.columns.size()));
        // Position 0, the catalog, is not read. One table is asked for by its name at position 2.
        const QString schemaName = restriction(restrictions, 1);
        const QString table = restriction(restrictions, 2);
        const QString type = restriction(restrictions, 3);
        for (const TableInfo& t : m_engine->tables()) {
            if (!matches(schemaName, t.schema) || !matches(table, t.name) || !matches(type, t.type))
                continue;
            out.rows.append(Row{null, textOrNull(t.schema), t.name, t.type, null, null, null, null, null});
        }
    } else if (schema == adSchemaColumns) {
        out.columns = {col("TABLE_CATALOG", adVarWChar, 128),
                       col("TABLE_SCHEMA", adVarWChar, 128),
                       col("TABLE_NAME", adVarWChar, 128),
                       col("COLUMN_NAME", adVarWChar, 128),
                       col("COLUMN_GUID", adGUID, 16),
                       col("COLUMN_PROPID", adUnsignedInt, 4),
                       col("ORDINAL_POSITION", adUnsignedInt, 4),
                       col("COLUMN_HASDEFAULT", adBoolean, 2),
                       col("COLUMN_DEFAULT", adVarWChar, 255),
                       col("COLUMN_FLAGS", adUnsignedInt, 4),
                       col("IS_NULLABLE", adBoolean, 2),
                       col("DATA_TYPE", adUnsignedSmallInt, 2),
                       col("TYPE_GUID", adGUID, 16),
                       col("CHARACTER_MAXIMUM_LENGTH", adUnsignedInt, 4),
                       col("CHARACTER_OCTET_LENGTH", adUnsignedInt, 4),
                       col("NUMERIC_PRECISION", adUnsignedSmallInt, 2),
                       col("NUMERIC_SCALE", adSmallInt, 2),
                       col("DATETIME_PRECISION", adUnsignedInt, 4),
                       col("CHARACTER_SET_CATALOG", adVarWChar, 128),
                       col("CHARACTER_SET_SCHEMA", adVarWChar, 128),
                       col("CHARACTER_SET_NAME", adVarWChar, 128),
                       col("COLLATION_CATALOG", adVarWChar, 128),
                       col("COLLATION_SCHEMA", adVarWChar, 128),
                       col("COLLATION_NAME", adVarWChar, 128),
                       col("DOMAIN_CATALOG", adVarWChar, 128),
                       col("DOMAIN_SCHEMA", adVarWChar, 128),
                       col("DOMAIN_NAME", adVarWChar, 128),
                       col("DESCRIPTION", adVarWChar, 255)};
        out.rows = RowTable(int(out.columns.size()));
        const QString schemaName = restriction(restrictions, 1);
        const QString table = restriction(restrictions, 2);
        const QString column = restriction(restrictions, 3);
        // The engine gets table and schema, either possibly empty, but its answer is still matched
        // here; the column name is tested only here.
        for (const ColumnSchemaInfo& c : m_engine->columns(table, schemaName)) {
            if (!matches(schemaName, c.schema) || !matches(table, c.tableName) || !matches(column, c.columnName))
                continue;
            // maxLength has three cases: negative for a column that is not text, 0 for long text,
            // above 0 for a limit in characters.
            const bool text = c.maxLength >= 0;
            const bool fixed = octets(c.type) > 0;
            // A nullable adInteger with maxLength -1 gives 0x10 + 0x60 = 0x70; nullable text with
            // maxLength 0 gives 0x60 + 0x80 = 0xE0.
            const qint64 flags = (fixed ? adFldFixed : 0) | (c.nullable ? adFldIsNullable | adFldMayBeNull : 0)
                | (c.maxLength == 0 ? adFldLong : 0);
            auto orNull = [&](qint64 v, bool present) { return present ? core::Variant(v) : null; };
            Row r;
            r.reserve(28);
            // Cells follow out.columns one for one, so a column added or moved there needs the
            // same change here. A limit of 50 gives a character length of 50 and an octet length
            // of 100; long text has Null for both. A scale of 0 is a real value, and only a
            // negative one becomes Null.
            r << null << textOrNull(c.schema) << c.tableName << c.columnName << null << null << core::Variant(qint64(c.ordinal))
              << false << null << core::Variant(flags) << c.nullable << core::Variant(qint64(c.type)) << null
              << orNull(c.maxLength, text && c.maxLength > 0) << orNull(c.maxLength * 2, text && c.maxLength > 0)
              << orNull(c.precision, c.precision >= 0) << orNull(c.scale, c.scale >= 0) << null;
            // CHARACTER_SET_CATALOG to DESCRIPTION, which brings the 18 cells above to 28.
            for (int i = 0; i < 10; ++i)
                r << null;
            out.rows.append(r);
        }
    } else {
        detail::fail(err::CannotUpdate, QStringLiteral("Object or provider is not capable of performing requested operation."),
                     connectionSource());
    }
    RecordsetPtr rs = Recordset::create();
    rs->openRowSet(std::move(out), true);
    return rs;
}

} // namespace ado
