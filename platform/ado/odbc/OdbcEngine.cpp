#include "OdbcEngine.h"

#include "OdbcConnectionString.h"
#include "OdbcSql.h"
#include "platform/ado/AdoTypes.h"
#include "platform/ado/jet/JetSql.h"
#include "platform/core/ErrorInfo.h"

#include <QDateTime>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <cstring>

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager's wide characters must be UTF-16");

namespace ado::odbc {

namespace {

// Qt text as the driver manager's wide characters, and back.
struct Wide {
    explicit Wide(const QString& s) : text(s) {}
    SQLWCHAR* ptr() { return reinterpret_cast<SQLWCHAR*>(const_cast<QChar*>(text.constData())); }
    SQLINTEGER len() const { return SQLINTEGER(text.size()); }
    QString text;
};

QString fromWide(const SQLWCHAR* p, qsizetype n)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(p), n);
}

enum class Phase { Connect, Statement, Schema };

struct Diagnostic {
    QString state;
    SQLINTEGER native = 0;
    QString message;
};

QList<Diagnostic> diagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    QList<Diagnostic> out;
    if (!handle)
        return out;
    for (SQLSMALLINT i = 1; i <= 20; ++i) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR buf[1024];
        SQLSMALLINT len = 0;
        const SQLRETURN rc = SQLGetDiagRecW(type, handle, i, state, &native, buf, SQLSMALLINT(std::size(buf)), &len);
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
            break;
        len = std::clamp<SQLSMALLINT>(len, 0, SQLSMALLINT(std::size(buf) - 1));
        out.append({fromWide(state, 5), native, fromWide(buf, len)});
    }
    return out;
}

qint64 numberFor(const Diagnostic& d, Phase phase)
{
    return errorNumber(d.state, d.native, phase == Phase::Statement);
}

// Moves the cells of one column from the driver into Variants.
enum class Conv : unsigned char { Integer, Double, Boolean, Date, Time, Text, Binary };

Conv convFor(DataType t)
{
    switch (t) {
    case adTinyInt: case adUnsignedTinyInt: case adSmallInt: case adUnsignedSmallInt: case adInteger:
    case adUnsignedInt: case adBigInt: case adUnsignedBigInt:
        return Conv::Integer;
    case adSingle: case adDouble: case adCurrency: case adDecimal: case adNumeric:
        return Conv::Double;
    case adBoolean:
        return Conv::Boolean;
    case adDate: case adDBDate: case adDBTimeStamp:
        return Conv::Date;
    case adDBTime:
        return Conv::Time;
    case adBinary: case adVarBinary: case adLongVarBinary:
        return Conv::Binary;
    default:
        return Conv::Text;
    }
}

qint64 octetsOf(DataType t)
{
    switch (t) {
    case adBoolean: case adSmallInt: case adUnsignedSmallInt: return 2;
    case adTinyInt: case adUnsignedTinyInt: return 1;
    case adInteger: case adUnsignedInt: case adSingle: return 4;
    case adBigInt: case adUnsignedBigInt: case adDouble: case adCurrency: case adDate: case adDBTime: return 8;
    case adNumeric: case adDecimal: return 19;
    case adDBTimeStamp: return 16;
    case adDBDate: return 6;
    case adGUID: return 16;
    default: return 0;
    }
}

int digits2(const char* p)
{
    if (p[0] < '0' || p[0] > '9' || p[1] < '0' || p[1] > '9')
        return -1;
    return (p[0] - '0') * 10 + (p[1] - '0');
}

bool parseTime(const char* p, qsizetype n, QTime* out)
{
    if (n < 5 || p[2] != ':')
        return false;
    const int h = digits2(p), m = digits2(p + 3);
    int s = 0, ms = 0;
    qsizetype used = 5;
    if (n >= 8 && p[5] == ':') {
        s = digits2(p + 6);
        used = 8;
        if (n > 8 && p[8] == '.') {
            int scale = 100;
            used = 9;
            while (used < n && p[used] >= '0' && p[used] <= '9') {
                ms += (p[used] - '0') * scale;
                scale /= 10;
                ++used;
            }
        }
    }
    if (h < 0 || m < 0 || s < 0 || used != n)
        return false;
    const QTime t(h, m, s, ms);
    if (!t.isValid())
        return false;
    *out = t;
    return true;
}

// Dates are wall-clock values without a zone, as on every engine. Those kept
// as ISO text in an SQLite file are read as the embedded engine reads them: "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS[.fff]]" (or with "T"), "HH:MM:SS".
bool parseIsoDate(const char* p, qsizetype n, QDateTime* out)
{
    QTime time(0, 0);
    if (n >= 5 && n <= 12 && p[2] == ':') {
        if (!parseTime(p, n, &time))
            return false;
        *out = QDateTime(QDate(1899, 12, 30), time, Qt::UTC);
        return true;
    }
    if (n < 10 || p[4] != '-' || p[7] != '-')
        return false;
    const int y1 = digits2(p), y2 = digits2(p + 2), mo = digits2(p + 5), d = digits2(p + 8);
    if (y1 < 0 || y2 < 0 || mo < 0 || d < 0)
        return false;
    const QDate date(y1 * 100 + y2, mo, d);
    if (!date.isValid())
        return false;
    if (n > 10 && ((p[10] != ' ' && p[10] != 'T') || !parseTime(p + 11, n - 11, &time)))
        return false;
    *out = QDateTime(date, time, Qt::UTC);
    return true;
}

// A Boolean kept as a number or a word; Empty when it is neither.
core::Variant parseBoolean(const char* p, qsizetype n)
{
    while (n > 0 && (*p == ' ' || *p == '\t'))
        ++p, --n;
    while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\t'))
        --n;
    const QByteArray t = QByteArray::fromRawData(p, n);
    if (t == "1" || t == "-1")
        return true;
    if (t == "0")
        return false;
    if (t.compare("true", Qt::CaseInsensitive) == 0 || t.compare("yes", Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare("false", Qt::CaseInsensitive) == 0 || t.compare("no", Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (ok)
        return v != 0.0;
    return {};
}

// The type of a column as the SQLite driver declares it, where its own type
// code says less than the declaration (it reports unknown names as text).
DataType sqliteDeclared(const QString& declared, DataType fromCode)
{
    QString t = declared.trimmed().toUpper();
    const qsizetype open = t.indexOf(u'(');
    if (open >= 0)
        t = t.left(open).trimmed();
    static const struct {
        const char* name;
        DataType type;
    } names[] = {
        {"BOOLEAN", adBoolean}, {"BOOL", adBoolean}, {"BIT", adBoolean}, {"YESNO", adBoolean}, {"LOGICAL", adBoolean},
        {"DATETIME", adDBTimeStamp}, {"TIMESTAMP", adDBTimeStamp}, {"SMALLDATETIME", adDBTimeStamp},
        {"DATETIME2", adDBTimeStamp}, {"DATE", adDBDate}, {"TIME", adDBTime},
        {"MONEY", adCurrency}, {"CURRENCY", adCurrency}, {"SMALLMONEY", adCurrency},
        {"COUNTER", adInteger}, {"AUTOINCREMENT", adInteger}, {"LONG", adInteger},
        {"SINGLE", adSingle}, {"MEMO", adLongVarWChar}, {"LONGTEXT", adLongVarWChar},
        {"DECIMAL", adNumeric}, {"NUMERIC", adNumeric},
        // SQLite's plain text has no length; the driver calls it a long text.
        {"TEXT", adVarWChar},
    };
    for (const auto& e : names)
        if (t == QLatin1String(e.name))
            return e.type;
    return fromCode;
}

// Precision in decimal digits, as the data layer reports it whatever the
// driver counts (binary digits for floating point, for one).
void numericPrecision(ColumnSchemaInfo& c, int size, int digits, const QString& declared)
{
    switch (c.type) {
    case adTinyInt: case adUnsignedTinyInt: c.precision = 3; return;
    case adSmallInt: case adUnsignedSmallInt: c.precision = 5; return;
    case adInteger: case adUnsignedInt: c.precision = 10; return;
    case adBigInt: case adUnsignedBigInt: c.precision = 19; return;
    case adSingle: c.precision = 7; return;
    case adDouble: c.precision = 15; return;
    case adCurrency: c.precision = 19; c.scale = 4; return;
    default: break;
    }
    // A decimal: the declaration "DECIMAL(10,2)" where the driver reads it as a text length.
    const qsizetype open = declared.indexOf(u'(');
    if (open >= 0) {
        const QStringList args = declared.mid(open + 1).remove(u')').split(u',');
        bool ok = false;
        const int p = args.value(0).trimmed().toInt(&ok);
        if (ok && p > 0) {
            c.precision = p;
            c.scale = args.size() > 1 ? args[1].trimmed().toInt() : 0;
            return;
        }
    }
    c.precision = size > 0 ? size : 18;
    c.scale = digits;
}

} // namespace

DataType typeFromSql(int sqlType, bool isUnsigned)
{
    switch (sqlType) {
    case SQL_CHAR: return adChar;
    case SQL_VARCHAR: return adVarChar;
    case SQL_LONGVARCHAR: return adLongVarChar;
    case SQL_WCHAR: return adWChar;
    case SQL_WVARCHAR: return adVarWChar;
    case SQL_WLONGVARCHAR: return adLongVarWChar;
    case SQL_DECIMAL: case SQL_NUMERIC: return adNumeric;
    case SQL_SMALLINT: return isUnsigned ? adUnsignedSmallInt : adSmallInt;
    case SQL_INTEGER: return isUnsigned ? adUnsignedInt : adInteger;
    case SQL_REAL: return adSingle;
    case SQL_FLOAT: case SQL_DOUBLE: return adDouble;
    case SQL_BIT: return adBoolean;
    case SQL_TINYINT: return isUnsigned ? adUnsignedTinyInt : adTinyInt;
    case SQL_BIGINT: return isUnsigned ? adUnsignedBigInt : adBigInt;
    case SQL_BINARY: return adBinary;
    case SQL_VARBINARY: return adVarBinary;
    case SQL_LONGVARBINARY: return adLongVarBinary;
    case SQL_TYPE_DATE: case SQL_DATE: return adDBDate;
    case SQL_TYPE_TIME: case SQL_TIME: return adDBTime;
    case SQL_TYPE_TIMESTAMP: case SQL_TIMESTAMP: return adDBTimeStamp;
    case SQL_GUID: return adGUID;
    case -150: return adVariant;        // the server's sql_variant
    case -152: return adLongVarWChar;   // xml
    case -154: return adDBTime;         // time(n)
    case -155: return adDBTimeStamp;    // datetimeoffset
    default: return adVarWChar;
    }
}

namespace {

class OdbcEngine final : public Engine {
public:
    OdbcEngine() = default;
    ~OdbcEngine() override
    {
        if (m_connected)
            SQLDisconnect(m_dbc);
        if (m_dbc)
            SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        if (m_env)
            SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    }

    void connect(const ConnectParams& params);

    RowSet query(const QString& sql, qint64 maxRecords, int commandTimeout) override;
    qint64 execute(const QString& sql, int commandTimeout) override;
    QList<TableInfo> tables() override;
    QList<ColumnSchemaInfo> columns(const QString& table) override;
    QString name() const override { return QStringLiteral("ODBC"); }

private:
    class Statement {
    public:
        explicit Statement(OdbcEngine* e) : m_engine(e)
        {
            if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, e->m_dbc, &m_stmt)))
                e->fail(SQL_HANDLE_DBC, e->m_dbc, Phase::Statement);
        }
        ~Statement() { SQLFreeHandle(SQL_HANDLE_STMT, m_stmt); }
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;
        SQLHSTMT get() const { return m_stmt; }
        void check(SQLRETURN rc, Phase phase)
        {
            if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
                m_engine->fail(SQL_HANDLE_STMT, m_stmt, phase);
        }

    private:
        OdbcEngine* m_engine;
        SQLHSTMT m_stmt = SQL_NULL_HSTMT;
    };

    [[noreturn]] void fail(SQLSMALLINT type, SQLHANDLE handle, Phase phase) const;
    [[noreturn]] void failText(qint64 number, const QString& description) const
    {
        throw core::RuntimeError(number, maskSecrets(description, m_secrets), m_source);
    }
    QString adapted(const QString& sql) const;
    void run(Statement& st, const QString& sql, int commandTimeout, qint64 maxRecords);
    void readRows(Statement& st, RowSet* out, qint64 maxRecords);
    QString textAt(SQLHSTMT st, SQLUSMALLINT column, bool* isNull);
    QString textOf(SQLHSTMT st, SQLUSMALLINT column) const;
    bool bytesAt(SQLHSTMT st, SQLUSMALLINT column, const char** data, qsizetype* size);

    SQLHENV m_env = SQL_NULL_HENV;
    SQLHDBC m_dbc = SQL_NULL_HDBC;
    bool m_connected = false;
    bool m_sqlite = false;
    QString m_source = QStringLiteral("ODBC");
    QStringList m_secrets;
    std::vector<SQLWCHAR> m_buffer = std::vector<SQLWCHAR>(2048);
    std::vector<char> m_bytes = std::vector<char>(4096);
};

void OdbcEngine::fail(SQLSMALLINT type, SQLHANDLE handle, Phase phase) const
{
    const QList<Diagnostic> all = diagnostics(type, handle);
    const Diagnostic* first = nullptr;
    for (const Diagnostic& d : all) {
        if (!d.state.startsWith(QLatin1String("01"))) {   // warnings only explain
            first = &d;
            break;
        }
    }
    if (!first && !all.isEmpty())
        first = &all.first();
    if (!first)
        failText(err::ProviderError, QStringLiteral("The ODBC driver reported a failure without a description."));
    failText(numberFor(*first, phase), first->message);
}

QStringList registeredDrivers(SQLHENV env)
{
    QStringList out;
    SQLWCHAR desc[512];
    SQLWCHAR attrs[2048];
    SQLSMALLINT descLen = 0, attrLen = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        const SQLRETURN rc = SQLDriversW(env, direction, desc, SQLSMALLINT(std::size(desc)), &descLen, attrs,
                                         SQLSMALLINT(std::size(attrs)), &attrLen);
        if (!SQL_SUCCEEDED(rc))
            break;
        out.append(fromWide(desc, std::clamp<SQLSMALLINT>(descLen, 0, SQLSMALLINT(std::size(desc) - 1))));
        direction = SQL_FETCH_NEXT;
    }
    return out;
}

void OdbcEngine::connect(const ConnectParams& params)
{
    const OdbcTarget target = odbcTarget(params);
    m_secrets = target.secrets;

    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env)))
        failText(err::ProviderError, QStringLiteral("The ODBC driver manager cannot be started."));
    SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);

    if (!target.driver.isEmpty()) {
        const QStringList drivers = registeredDrivers(m_env);
        const bool known = std::any_of(drivers.begin(), drivers.end(), [&](const QString& d) {
            return d.compare(target.driver, Qt::CaseInsensitive) == 0;
        });
        if (!known)
            failText(err::ProviderError,
                     QStringLiteral("The ODBC driver '%1' is not registered with the ODBC driver manager; only "
                                    "registered driver names are accepted.")
                         .arg(target.driver));
        m_source = QStringLiteral("ODBC %1").arg(target.driver);
    } else if (!target.dataSource.isEmpty()) {
        m_source = QStringLiteral("ODBC %1").arg(target.dataSource);
    }

    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc)))
        fail(SQL_HANDLE_ENV, m_env, Phase::Connect);
    if (params.connectTimeout > 0)
        SQLSetConnectAttrW(m_dbc, SQL_ATTR_LOGIN_TIMEOUT,
                           reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(params.connectTimeout)), 0);

    Wide text(target.connectionString);
    if (text.len() > 32767)
        failText(err::ProviderError, QStringLiteral("The connection string is too long."));
    SQLSMALLINT outLen = 0;
    const SQLRETURN rc = SQLDriverConnectW(m_dbc, nullptr, text.ptr(), SQLSMALLINT(text.len()), nullptr, 0, &outLen,
                                           SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc))
        fail(SQL_HANDLE_DBC, m_dbc, Phase::Connect);
    m_connected = true;

    SQLWCHAR dbms[256] = {};
    SQLSMALLINT len = 0;
    if (SQL_SUCCEEDED(SQLGetInfoW(m_dbc, SQL_DBMS_NAME, dbms, sizeof dbms, &len)))
        m_sqlite = fromWide(dbms, std::clamp<SQLSMALLINT>(len / SQLSMALLINT(sizeof(SQLWCHAR)), 0, 255))
                       .contains(QLatin1String("SQLite"), Qt::CaseInsensitive);
}

QString OdbcEngine::adapted(const QString& sql) const
{
    // The builder writes Jet SQL; an SQLite database behind the driver reads
    // it after the same rewrite as on the embedded engine.
    QString text = sql;
    if (m_sqlite) {
        try {
            text = jet::toSqlite(sql);
        } catch (const core::RuntimeError& e) {
            failText(e.number(), e.description());
        }
    }
    if (text.trimmed().isEmpty())
        failText(err::StatementRejected, QStringLiteral("The statement is empty."));
    if (hasTextAfterStatement(text))
        failText(err::StatementRejected,
                 QStringLiteral("Characters found after end of SQL statement: only one statement can run at a time."));
    return text;
}

void OdbcEngine::run(Statement& st, const QString& sql, int commandTimeout, qint64 maxRecords)
{
    const QString text = adapted(sql);
    if (commandTimeout > 0)
        SQLSetStmtAttrW(st.get(), SQL_ATTR_QUERY_TIMEOUT,
                        reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(commandTimeout)), 0);
    if (maxRecords > 0)   // a hint the server may use; the rows read stop there anyway
        SQLSetStmtAttrW(st.get(), SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(maxRecords)),
                        0);
    Wide w(text);
    st.check(SQLExecDirectW(st.get(), w.ptr(), w.len()), Phase::Statement);
}

QString OdbcEngine::textAt(SQLHSTMT st, SQLUSMALLINT column, bool* isNull)
{
    QString out;
    *isNull = false;
    for (;;) {
        SQLLEN ind = 0;
        const SQLRETURN rc = SQLGetData(st, column, SQL_C_WCHAR, m_buffer.data(),
                                        SQLLEN(m_buffer.size() * sizeof(SQLWCHAR)), &ind);
        if (rc == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(rc))
            fail(SQL_HANDLE_STMT, st, Phase::Statement);
        if (ind == SQL_NULL_DATA) {
            *isNull = true;
            return {};
        }
        const qsizetype room = qsizetype(m_buffer.size()) - 1;
        if (rc == SQL_SUCCESS) {
            const qsizetype n = ind == SQL_NO_TOTAL ? room : std::min<qsizetype>(ind / SQLLEN(sizeof(SQLWCHAR)), room);
            if (out.isEmpty())
                return fromWide(m_buffer.data(), n);
            out += fromWide(m_buffer.data(), n);
            break;
        }
        // Truncated: this part fills the buffer, and the rest follows.
        out += fromWide(m_buffer.data(), room);
        if (ind != SQL_NO_TOTAL && ind / SQLLEN(sizeof(SQLWCHAR)) > room && m_buffer.size() < (1u << 20))
            m_buffer.resize(std::min<size_t>(size_t(ind / SQLLEN(sizeof(SQLWCHAR))) + 1, 1u << 20));
    }
    return out;
}

// The cell as the driver's narrow text, in m_bytes until the next call; false for Null.
bool OdbcEngine::bytesAt(SQLHSTMT st, SQLUSMALLINT column, const char** data, qsizetype* size)
{
    size_t have = 0;
    // Some drivers fill the whole buffer offered (strncpy), so the first try
    // offers little: most cells are short.
    size_t offer = std::min<size_t>(m_bytes.size(), 128);
    for (;;) {
        SQLLEN ind = 0;
        const size_t room = offer - have;
        const SQLRETURN rc = SQLGetData(st, column, SQL_C_CHAR, m_bytes.data() + have, SQLLEN(room), &ind);
        if (rc == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(rc))
            fail(SQL_HANDLE_STMT, st, Phase::Statement);
        if (ind == SQL_NULL_DATA)
            return false;
        if (rc == SQL_SUCCESS) {
            have += ind == SQL_NO_TOTAL ? room - 1 : std::min<size_t>(size_t(ind), room - 1);
            break;
        }
        // Truncated: keep this part (less its terminating zero) and make room for the rest.
        have += room - 1;
        const size_t wanted = ind != SQL_NO_TOTAL ? have + size_t(ind) - (room - 1) + 1 : offer * 2;
        if (wanted > m_bytes.size())
            m_bytes.resize(wanted);
        offer = std::max(wanted, offer + 1);
        if (offer > m_bytes.size())
            m_bytes.resize(offer);
    }
    *data = m_bytes.data();
    *size = qsizetype(have);
    return true;
}

void OdbcEngine::readRows(Statement& st, RowSet* out, qint64 maxRecords)
{
    SQLSMALLINT n = 0;
    st.check(SQLNumResultCols(st.get(), &n), Phase::Statement);
    if (n <= 0) {
        SQLLEN count = -1;
        SQLRowCount(st.get(), &count);
        out->rowsAffected = count;
        return;
    }

    std::vector<Conv> convs(static_cast<size_t>(n), Conv::Text);
    for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(n); ++i) {
        SQLWCHAR nameBuf[512];
        SQLSMALLINT nameLen = 0, sqlType = 0, digits = 0, nullable = SQL_NULLABLE_UNKNOWN;
        SQLULEN size = 0;
        st.check(SQLDescribeColW(st.get(), i, nameBuf, SQLSMALLINT(std::size(nameBuf)), &nameLen, &sqlType, &size,
                                 &digits, &nullable),
                 Phase::Statement);
        SQLLEN isUnsigned = SQL_FALSE;
        SQLColAttributeW(st.get(), i, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &isUnsigned);
        ColumnInfo c;
        c.name = fromWide(nameBuf, std::clamp<SQLSMALLINT>(nameLen, 0, SQLSMALLINT(std::size(nameBuf) - 1)));
        c.type = typeFromSql(sqlType, isUnsigned == SQL_TRUE && sqlType != SQL_BIT);
        if (m_sqlite) {
            SQLWCHAR declared[128];
            SQLSMALLINT len = 0;
            if (SQL_SUCCEEDED(SQLColAttributeW(st.get(), i, SQL_DESC_TYPE_NAME, declared, sizeof declared, &len,
                                               nullptr)))
                c.type = sqliteDeclared(
                    fromWide(declared, std::clamp<SQLSMALLINT>(len / SQLSMALLINT(sizeof(SQLWCHAR)), 0, 127)), c.type);
        }
        const Conv conv = convFor(c.type);
        c.definedSize = conv == Conv::Text || conv == Conv::Binary ? qint64(size) : octetsOf(c.type);
        c.attributes = nullable == SQL_NO_NULLS ? 0 : adFldIsNullable | adFldMayBeNull;
        if (c.type == adLongVarWChar || c.type == adLongVarChar || c.type == adLongVarBinary)
            c.attributes |= adFldLong;
        else if (octetsOf(c.type) > 0)
            c.attributes |= adFldFixed;
        convs[size_t(i - 1)] = conv;
        out->columns.append(c);
    }

    std::vector<char> bytes;
    for (;;) {
        if (maxRecords > 0 && qint64(out->rows.size()) >= maxRecords)
            break;
        const SQLRETURN rc = SQLFetch(st.get());
        if (rc == SQL_NO_DATA)
            break;
        st.check(rc, Phase::Statement);
        Row row;
        row.reserve(n);
        for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(n); ++i) {
            SQLLEN ind = 0;
            SQLRETURN r = SQL_SUCCESS;
            Conv conv = convs[size_t(i - 1)];
            // SQLite keeps dates and Booleans as text or numbers as it likes;
            // read them as the embedded engine does.
            if (m_sqlite && conv == Conv::Time)
                conv = Conv::Date;
            switch (conv) {
            case Conv::Integer: {
                SQLBIGINT v = 0;
                r = SQLGetData(st.get(), i, SQL_C_SBIGINT, &v, 0, &ind);
                if (SQL_SUCCEEDED(r))
                    row.emplace_back(ind == SQL_NULL_DATA ? core::Variant::null() : core::Variant(qint64(v)));
                break;
            }
            case Conv::Double: {
                double v = 0;
                r = SQLGetData(st.get(), i, SQL_C_DOUBLE, &v, 0, &ind);
                if (SQL_SUCCEEDED(r))
                    row.emplace_back(ind == SQL_NULL_DATA ? core::Variant::null() : core::Variant(v));
                break;
            }
            case Conv::Boolean:
                if (m_sqlite) {
                    const char* p = nullptr;
                    qsizetype len = 0;
                    if (!bytesAt(st.get(), i, &p, &len)) {
                        row.emplace_back(core::Variant::null());
                    } else {
                        core::Variant v = parseBoolean(p, len);
                        row.emplace_back(v.isEmpty() ? core::Variant(QString::fromUtf8(p, len)) : v);
                    }
                } else {
                    unsigned char v = 0;
                    r = SQLGetData(st.get(), i, SQL_C_BIT, &v, 0, &ind);
                    if (SQL_SUCCEEDED(r))
                        row.emplace_back(ind == SQL_NULL_DATA ? core::Variant::null() : core::Variant(v != 0));
                }
                break;
            case Conv::Date:
                if (m_sqlite) {
                    const char* p = nullptr;
                    qsizetype len = 0;
                    QDateTime d;
                    if (!bytesAt(st.get(), i, &p, &len))
                        row.emplace_back(core::Variant::null());
                    else if (parseIsoDate(p, len, &d))
                        row.emplace_back(d);
                    else
                        row.emplace_back(QString::fromUtf8(p, len));
                } else {
                    SQL_TIMESTAMP_STRUCT v{};
                    r = SQLGetData(st.get(), i, SQL_C_TYPE_TIMESTAMP, &v, sizeof v, &ind);
                    if (SQL_SUCCEEDED(r))
                        row.emplace_back(ind == SQL_NULL_DATA
                                             ? core::Variant::null()
                                             : core::Variant(QDateTime(QDate(v.year, v.month, v.day),
                                                                       QTime(v.hour, v.minute, v.second,
                                                                             int(v.fraction / 1000000)),
                                                                       Qt::UTC)));
                }
                break;
            case Conv::Time: {
                SQL_TIME_STRUCT v{};
                r = SQLGetData(st.get(), i, SQL_C_TYPE_TIME, &v, sizeof v, &ind);
                if (SQL_SUCCEEDED(r))
                    row.emplace_back(ind == SQL_NULL_DATA
                                         ? core::Variant::null()
                                         : core::Variant(QDateTime(QDate(1899, 12, 30), QTime(v.hour, v.minute, v.second), Qt::UTC)));
                break;
            }
            case Conv::Text: {
                if (m_sqlite) {
                    // The SQLite driver hands out the stored UTF-8 as it is;
                    // its wide text costs a conversion and an allocation more.
                    const char* p = nullptr;
                    qsizetype len = 0;
                    row.emplace_back(bytesAt(st.get(), i, &p, &len) ? core::Variant(QString::fromUtf8(p, len))
                                                                    : core::Variant::null());
                    break;
                }
                bool isNull = false;
                QString t = textAt(st.get(), i, &isNull);
                row.emplace_back(isNull ? core::Variant::null() : core::Variant(t));
                break;
            }
            case Conv::Binary: {
                QByteArray data;
                bool isNull = false;
                for (;;) {
                    char buf[8192];
                    SQLLEN got = 0;
                    r = SQLGetData(st.get(), i, SQL_C_BINARY, buf, sizeof buf, &got);
                    if (r == SQL_NO_DATA) {
                        r = SQL_SUCCESS;
                        break;
                    }
                    if (!SQL_SUCCEEDED(r))
                        break;
                    if (got == SQL_NULL_DATA) {
                        isNull = true;
                        break;
                    }
                    const SQLLEN part = (got == SQL_NO_TOTAL || got > SQLLEN(sizeof buf)) ? SQLLEN(sizeof buf) : got;
                    data.append(buf, part);
                    if (r == SQL_SUCCESS)
                        break;
                }
                if (SQL_SUCCEEDED(r))
                    row.emplace_back(isNull ? core::Variant::null() : core::Variant(QVariant(data)));
                break;
            }
            }
            if (!SQL_SUCCEEDED(r))
                fail(SQL_HANDLE_STMT, st.get(), Phase::Statement);
        }
        out->rows.push_back(std::move(row));
    }
}

RowSet OdbcEngine::query(const QString& sql, qint64 maxRecords, int commandTimeout)
{
    Statement st(this);
    run(st, sql, commandTimeout, maxRecords);
    RowSet out;
    readRows(st, &out, maxRecords);
    return out;
}

qint64 OdbcEngine::execute(const QString& sql, int commandTimeout)
{
    Statement st(this);
    run(st, sql, commandTimeout, 0);
    SQLLEN count = -1;
    SQLRowCount(st.get(), &count);
    return count < 0 ? 0 : qint64(count);
}

QString OdbcEngine::textOf(SQLHSTMT st, SQLUSMALLINT column) const
{
    SQLWCHAR buf[1024];
    SQLLEN ind = 0;
    if (!SQL_SUCCEEDED(SQLGetData(st, column, SQL_C_WCHAR, buf, sizeof buf, &ind)) || ind == SQL_NULL_DATA)
        return {};
    const qsizetype n = ind == SQL_NO_TOTAL ? qsizetype(std::size(buf) - 1)
                                            : std::min<qsizetype>(ind / SQLLEN(sizeof(SQLWCHAR)), std::size(buf) - 1);
    return fromWide(buf, n);
}

QList<TableInfo> OdbcEngine::tables()
{
    Statement st(this);
    st.check(SQLTablesW(st.get(), nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0), Phase::Schema);
    QList<TableInfo> out;
    for (;;) {
        const SQLRETURN rc = SQLFetch(st.get());
        if (rc == SQL_NO_DATA)
            break;
        st.check(rc, Phase::Schema);
        TableInfo t;
        t.name = textOf(st.get(), 3);
        t.type = textOf(st.get(), 4).toUpper();
        if (m_sqlite && t.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            t.type = QStringLiteral("SYSTEM TABLE");
        out.append(t);
    }
    std::stable_sort(out.begin(), out.end(), [](const TableInfo& a, const TableInfo& b) {
        if (a.type != b.type)
            return a.type < b.type;
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return out;
}

QList<ColumnSchemaInfo> OdbcEngine::columns(const QString& table)
{
    Statement st(this);
    // The table argument is a search pattern: its wildcards are escaped, and
    // rows of other tables that still match are left out below.
    QString pattern;
    if (!table.isEmpty()) {
        SQLWCHAR esc[8] = {};
        SQLSMALLINT len = 0;
        QString escape;
        if (SQL_SUCCEEDED(SQLGetInfoW(m_dbc, SQL_SEARCH_PATTERN_ESCAPE, esc, sizeof esc, &len)))
            escape = fromWide(esc, std::clamp<SQLSMALLINT>(len / SQLSMALLINT(sizeof(SQLWCHAR)), 0, 7));
        for (const QChar c : table) {
            if (!escape.isEmpty() && (c == u'_' || c == u'%' || QString(c) == escape))
                pattern += escape;
            pattern += c;
        }
    }
    Wide w(pattern);
    st.check(SQLColumnsW(st.get(), nullptr, 0, nullptr, 0, table.isEmpty() ? nullptr : w.ptr(),
                         table.isEmpty() ? 0 : SQLSMALLINT(w.len()), nullptr, 0),
             Phase::Schema);
    QList<ColumnSchemaInfo> out;
    QString lastTable;
    int ordinal = 0;
    for (;;) {
        const SQLRETURN rc = SQLFetch(st.get());
        if (rc == SQL_NO_DATA)
            break;
        st.check(rc, Phase::Schema);
        ColumnSchemaInfo c;
        c.tableName = textOf(st.get(), 3);
        if (!table.isEmpty() && c.tableName.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        c.columnName = textOf(st.get(), 4);
        SQLSMALLINT sqlType = 0, digits = 0, nullable = SQL_NULLABLE_UNKNOWN;
        SQLINTEGER size = 0, pos = 0;
        SQLLEN ind = 0, sizeInd = 0, digitsInd = 0, posInd = 0;
        SQLGetData(st.get(), 5, SQL_C_SSHORT, &sqlType, 0, &ind);
        const QString typeName = textOf(st.get(), 6);
        SQLGetData(st.get(), 7, SQL_C_SLONG, &size, 0, &sizeInd);
        SQLGetData(st.get(), 9, SQL_C_SSHORT, &digits, 0, &digitsInd);
        SQLGetData(st.get(), 11, SQL_C_SSHORT, &nullable, 0, &ind);
        SQLGetData(st.get(), 17, SQL_C_SLONG, &pos, 0, &posInd);
        c.type = typeFromSql(sqlType, typeName.contains(QLatin1String("unsigned"), Qt::CaseInsensitive));
        if (m_sqlite)
            c.type = sqliteDeclared(typeName, c.type);
        c.nullable = nullable != SQL_NO_NULLS;
        if (c.tableName != lastTable) {
            lastTable = c.tableName;
            ordinal = 0;
        }
        ++ordinal;
        c.ordinal = posInd != SQL_NULL_DATA && pos > 0 ? int(pos) : ordinal;
        const Conv conv = convFor(c.type);
        const bool sized = sizeInd != SQL_NULL_DATA;
        if (conv == Conv::Text)
            c.maxLength = sized ? qint64(size) : 0;
        else if (conv == Conv::Integer || conv == Conv::Double)
            numericPrecision(c, sized ? int(size) : -1, digitsInd != SQL_NULL_DATA ? int(digits) : 0, typeName);
        out.append(c);
    }
    if (table.isEmpty())
        std::stable_sort(out.begin(), out.end(), [](const ColumnSchemaInfo& a, const ColumnSchemaInfo& b) {
            return a.tableName.compare(b.tableName, Qt::CaseInsensitive) < 0;
        });
    return out;
}

} // namespace

std::unique_ptr<Engine> open(const ConnectParams& params)
{
    auto engine = std::make_unique<OdbcEngine>();
    engine->connect(params);
    return engine;
}

} // namespace ado::odbc
