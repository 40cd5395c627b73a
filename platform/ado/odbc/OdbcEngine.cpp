#include "OdbcEngine.h"

#include "OdbcConnectionString.h"
#include "OdbcSql.h"
#include "platform/ado/AdoTypes.h"
#include "platform/ado/EngineValues_p.h"
#include "platform/ado/jet/JetSql.h"
#include "platform/ado/jet/SqliteStatements.h"
#include "platform/core/Decimal.h"
#include "platform/core/ErrorInfo.h"
#include "platform/core/MemoryBudget.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>

// Buffers pass between QString and SQLWCHAR by a plain cast, and byte counts are divided by this
// size. With 4-byte wide characters every one of those casts would misread the text, so such a
// build stops here.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager's wide characters must be UTF-16");

namespace ado::odbc {

namespace {

// Qt text as the driver manager's wide characters, and back.
struct Wide {
    // Holds a QString of its own, so that the pointer stays valid for the length of the call even
    // when the argument was a temporary.
    explicit Wide(const QString& s) : text(s) {}
    // The ODBC functions take their input text through non-const pointers, hence the cast.
    // constData does not detach, so the characters may be shared with other strings and must not
    // be written through this pointer.
    SQLWCHAR* ptr() { return reinterpret_cast<SQLWCHAR*>(const_cast<QChar*>(text.constData())); }
    SQLINTEGER len() const { return SQLINTEGER(text.size()); }
    QString text;
};

// Copies n UTF-16 units, so the driver's buffer can be reused afterwards. The callers bring n
// within their buffer first, because ODBC reports the full length of a value even when it cut the
// text short.
QString fromWide(const SQLWCHAR* p, qsizetype n)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(p), n);
}

// What was going on when a call failed. Only Statement changes the outcome in fail: it is passed
// on to errorNumber and it allows a failure to count as a timeout.
enum class Phase { Connect, Statement, Schema };

struct Diagnostic {
    QString state;
    SQLINTEGER native = 0;
    QString message;
};

// Reads the records in the order the driver manager ranks them, at most 20, so that a driver that
// never reports the end cannot hold up the error. A null handle gives an empty list, which fail
// turns into a general message.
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
        // The length is that of the whole message, which may exceed the buffer. Clamped to 1023
        // characters, a long message is cut rather than read past the end.
        len = std::clamp<SQLSMALLINT>(len, 0, SQLSMALLINT(std::size(buf) - 1));
        out.append({fromWide(state, 5), native, fromWide(buf, len)});
    }
    return out;
}

// Moves the cells of one column from the driver into Variants. Any is a
// column SQLite gives no type, an expression's: each cell is of the kind
// SQLite keeps it as. TextOrAny is such a column the driver calls text after
// its first value, which is a text or Null: the first row tells which of
// Text or Any it is from then on.
enum class Conv : unsigned char { Integer, Double, Boolean, Date, Time, Text, Binary, Decimal, Any, TextOrAny };

// Chooses how a cell is fetched from the type the column is reported as. Types not named here,
// such as GUIDs and variants, are read as text. Decimals come out as Double, and readRows changes
// that to Decimal for databases other than SQLite.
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

// A Boolean kept as a number or a word; Empty when it is neither.
core::Variant parseBoolean(const char* p, qsizetype n)
{
    // Blanks are trimmed by moving the bounds, because the text lies in the driver's buffer and
    // need not end in a zero. The array made from it below copies nothing and must not outlive
    // that buffer.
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
    // Other numbers count as in C: "2" and "0.5" are true, "0.0" is false. Text that is no number,
    // the empty text included, falls through to an Empty variant, which sqliteBoolean takes as the
    // sign to keep the text.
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
    // Only the name before the parenthesis is compared, so "decimal(10, 2)" becomes "DECIMAL" and
    // gives adNumeric. A name outside the table, such as "VARCHAR(20)", keeps the type of the
    // driver's own code.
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
    // Types of a fixed size get their known digits and return, so size and digits from the driver
    // matter for decimals only. Currency also has a fixed scale of 4.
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
        // "DECIMAL(10,2)" leaves "10,2" after the cut, so precision 10 and scale 2; "DECIMAL(8)"
        // gives scale 0. Where the first argument is not a positive number, the driver's figures
        // below are used.
        const QStringList args = declared.mid(open + 1).remove(u')').split(u',');
        bool ok = false;
        const int p = args.value(0).trimmed().toInt(&ok);
        if (ok && p > 0) {
            c.precision = p;
            c.scale = args.size() > 1 ? args[1].trimmed().toInt() : 0;
            return;
        }
    }
    // The caller passes -1 for a size the driver left Null; that and 0 both end as 18 digits.
    c.precision = size > 0 ? size : 18;
    c.scale = digits;
}

// The platform's dates hold milliseconds: the driver's nanoseconds are
// rounded to them, into the next second (or day) where they carry.
core::Variant timestampValue(const SQL_TIMESTAMP_STRUCT& v)
{
    // A fraction of 999,600,000 ns gives 1000 ms here, more than a QTime can hold. That is why the
    // milliseconds are added to the finished date and time: 23:59:59 then carries into midnight of
    // the next day. A fraction of 123,456,789 ns gives 123 ms.
    const int ms = int((v.fraction + 500000) / 1000000);
    const QDateTime whole(QDate(v.year, v.month, v.day), QTime(v.hour, v.minute, v.second), Qt::UTC);
    return ms ? whole.addMSecs(ms) : whole;
}

// A numeric value as the driver writes it: exact as a Decimal where it fits
// one, else as its text, which a double would not keep either.
core::Variant decimalValue(QStringView text)
{
    // Reading through text rather than a double keeps digits that binary floating point would
    // change. The price is that a column may mix Decimals and strings when a few of its values do
    // not fit.
    core::Decimal d;
    if (core::Decimal::fromString(text, &d))
        return d;
    return text.toString();
}

core::Variant timeValue(const SQL_TIME_STRUCT& v)
{
    // A time without a date is placed on 30 December 1899, day zero of OLE Automation dates, so
    // that only its time part counts.
    return QDateTime(QDate(1899, 12, 30), QTime(v.hour, v.minute, v.second), Qt::UTC);
}

core::Variant sqliteBoolean(const char* p, qsizetype len)
{
    // SQLite does not hold a column to its declared type, so a column declared BOOLEAN may contain
    // any word. Such a value is returned as its text and not lost.
    core::Variant v = parseBoolean(p, len);
    return v.isEmpty() ? core::Variant(QString::fromUtf8(p, len)) : v;
}

core::Variant sqliteDate(const char* p, qsizetype len)
{
    // A date column may hold text that is no ISO date; the cell then comes back as that text
    // instead of failing the whole result.
    QDateTime d;
    if (detail::parseIsoDate(p, len, &d))
        return d;
    return QString::fromUtf8(p, len);
}

// Whether a column's values are long or of a fixed size, by its type.
int lengthAttributes(DataType t)
{
    if (t == adLongVarWChar || t == adLongVarChar || t == adLongVarBinary)
        return adFldLong;
    return detail::octetsOf(t) > 0 ? adFldFixed : 0;
}

// A text attribute of a result column; empty where the driver has none.
QString attributeText(SQLHSTMT st, SQLUSMALLINT column, SQLUSMALLINT field)
{
    SQLWCHAR text[128];
    SQLSMALLINT len = 0;
    if (!SQL_SUCCEEDED(SQLColAttributeW(st, column, field, text, sizeof text, &len, nullptr)))
        return {};
    return fromWide(text, std::clamp<SQLSMALLINT>(len / SQLSMALLINT(sizeof(SQLWCHAR)), 0, 127));
}

// The driver types a column SQLite leaves untyped by its first value and
// writes these names for it; a declared type keeps the spelling it was given
// and has its table, which an expression has not.
bool sqliteUntyped(const QString& typeName, const QString& table)
{
    return table.isEmpty()
        && (typeName == QLatin1String("integer") || typeName == QLatin1String("double")
            || typeName == QLatin1String("varchar"));
}

// How SQLite keeps a cell of an untyped column, told from the text the driver
// makes of it: integers and reals as SQLite writes them, blobs as X'..' hex.
// Any other text is a text, numbers that SQLite would write otherwise too.
enum class Kept { Integer, Real, Blob, Text };

Kept sqliteKept(const char* p, qsizetype n, qint64* integer, double* real)
{
    const char* end = p + n;
    const char* digits = n > 0 && *p == '-' ? p + 1 : p;
    if (digits < end && *digits >= '0' && *digits <= '9') {
        const auto [stop, ec] = std::from_chars(p, end, *integer);
        // No "-0", no leading zeros: SQLite writes neither.
        if (ec == std::errc() && stop == end && (*digits != '0' || (end - digits == 1 && digits == p)))
            return Kept::Integer;
        if (ec == std::errc::result_out_of_range || std::find(digits, end, '.') == end)
            return Kept::Text;
        if (n > 40)
            return Kept::Text;   // longer than any real SQLite writes
        const auto [last, fail] = std::from_chars(p, end, *real);
        if (fail != std::errc() || last != end)
            return Kept::Text;
        // SQLite's "%!.15g": fifteen digits, and ".0" where they show no point.
        char again[48];
        int len = std::snprintf(again, sizeof again, "%.15g", *real);
        char* e = std::find(again, again + len, 'e');
        if (std::find(again, e, '.') == e) {
            std::memmove(e + 2, e, size_t(again + len - e) + 1);
            std::memcpy(e, ".0", 2);
            len += 2;
        }
        return qsizetype(len) == n && std::memcmp(again, p, size_t(n)) == 0 ? Kept::Real : Kept::Text;
    }
    const QByteArrayView t(p, n);
    if (t == "Inf" || t == "-Inf") {
        *real = *p == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return Kept::Real;
    }
    if (n >= 3 && n % 2 == 1 && p[0] == 'X' && p[1] == '\'' && p[n - 1] == '\''
        && std::all_of(p + 2, end - 1, [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }))
        return Kept::Blob;
    return Kept::Text;
}

QByteArray sqliteBlob(const char* p, qsizetype n)
{
    return QByteArray::fromHex(QByteArray::fromRawData(p + 2, n - 3));
}

core::Variant sqliteValue(const char* p, qsizetype n)
{
    qint64 integer = 0;
    double real = 0;
    switch (sqliteKept(p, n, &integer, &real)) {
    case Kept::Integer: return integer;
    case Kept::Real: return real;
    case Kept::Blob: return core::Variant(QVariant(sqliteBlob(p, n)));
    case Kept::Text: break;
    }
    return QString::fromUtf8(p, n);
}

// One column of a block of rows bound to buffers of the engine's.
struct Binding {
    // The conversion after cellConv, so storeBound and cellAt can use it as it stands.
    Conv conv = Conv::Text;
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLLEN width = 0;          // bytes of one cell's buffer
    // For text, width less one character: the driver writes a terminating zero, which is not part
    // of the length it reports. Binary values have no terminator, so there room equals width.
    SQLLEN room = 0;           // bytes of a value that fits whole (less the terminating zero)
    SQLLEN longest = 0;        // of the values too long in this block; SQL_NO_TOTAL when one had no length
    std::vector<char> data;    // operator new aligns it for every C type bound
    std::vector<SQLLEN> ind;

    const char* at(size_t row) const { return data.data() + row * size_t(width); }
    // The driver reports the length the value had before it was cut, so a length above room means
    // the buffer holds only its beginning. SQL_NO_TOTAL means that it could not tell, and the
    // value is read again to be sure.
    bool truncated(size_t row) const { return ind[row] == SQL_NO_TOTAL || ind[row] > room; }
};

} // namespace

// Maps the SQL type codes of a driver to the data layer's types. The sign matters for the integer
// types only. A code not listed is treated as variable wide text, which convFor then reads as
// text, so an unfamiliar type still shows a value.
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
    explicit OdbcEngine(RowFetch fetch) : m_fetch(fetch) {}
    ~OdbcEngine() override
    {
        // ODBC wants handles released from the inside out: a connection is closed before its
        // handle is freed, and both connections go before the environment. The separate tests also
        // cover an engine whose connect stopped halfway, for example with a handle allocated but
        // never connected.
        if (m_blockDbc) {
            SQLDisconnect(m_blockDbc);
            SQLFreeHandle(SQL_HANDLE_DBC, m_blockDbc);
        }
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
    struct Listed {
        QString schema, name, type;
        bool qualified = false;   // the name alone is not enough: the statement names the schema too
    };
    QList<Listed> listing();
    QString defaultSchema();
    QList<ColumnSchemaInfo> columns(const QString& table, const QString& schema) override;
    QString name() const override { return QStringLiteral("ODBC"); }

private:
    // Owns one statement handle for the length of a scope. Freeing the handle also closes its
    // cursor, so a call that throws in the middle of a result leaves nothing open on the
    // connection.
    class Statement {
    public:
        explicit Statement(OdbcEngine* e) : Statement(e, e->m_dbc) {}
        Statement(OdbcEngine* e, SQLHDBC dbc) : m_engine(e)
        {
            // There is no statement to ask when its allocation fails, so the reason is read from
            // the connection it was meant for, which may be the second one.
            if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &m_stmt)))
                e->fail(SQL_HANDLE_DBC, dbc, Phase::Statement);
        }
        ~Statement() { SQLFreeHandle(SQL_HANDLE_STMT, m_stmt); }
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;
        SQLHSTMT get() const { return m_stmt; }
        void check(SQLRETURN rc, Phase phase)
        {
            // SQL_NO_DATA is let through because it is an ordinary answer: the end of a result, or
            // an UPDATE or DELETE that matched no row.
            if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
                m_engine->fail(SQL_HANDLE_STMT, m_stmt, phase);
        }

    private:
        OdbcEngine* m_engine;
        SQLHSTMT m_stmt = SQL_NULL_HSTMT;
    };

    [[noreturn]] void fail(SQLSMALLINT type, SQLHANDLE handle, Phase phase) const;
    [[noreturn]] void failText(qint64 number, const QString& description, const QString& sqlState = {},
                               qint64 nativeError = 0) const
    {
        // Drivers may quote the connection string in their messages, so the description is masked
        // here, at the point where the engine's own errors and the driver's come together.
        core::ErrorInfo info{number, maskSecrets(description, m_secrets), m_source};
        info.sqlState = sqlState;
        info.nativeError = nativeError;
        throw core::RuntimeError(std::move(info));
    }
    QString adapted(const QString& sql) const;
    QString checked(const QString& text) const;
    void run(Statement& st, const QString& sql, int commandTimeout, qint64 maxRecords);
    void runText(Statement& st, const QString& text, int commandTimeout, qint64 maxRecords);
    void alterView(const jet::ViewRewrite& view, int commandTimeout);
    void readRows(Statement& st, RowSet* out, qint64 maxRecords);
    void readCells(Statement& st, const std::vector<Conv>& convs, RowSet* out, qint64 maxRecords);
    bool readBlocks(Statement& st, const std::vector<Conv>& convs, const std::vector<qint64>& widths, RowSet* out,
                    qint64 maxRecords);
    Conv cellConv(Conv conv) const;
    static void settle(Conv* conv, const RowTable& rows, int column);
    core::Variant cellAt(SQLHSTMT st, SQLUSMALLINT column, Conv conv);
    void storeBound(RowTable::Writer& row, int column, const Binding& b, size_t slot) const;
    QString textAt(SQLHSTMT st, SQLUSMALLINT column, bool* isNull);
    QString textOf(SQLHSTMT st, SQLUSMALLINT column) const;
    bool bytesAt(SQLHSTMT st, SQLUSMALLINT column, const char** data, qsizetype* size);

    SQLHDBC blockFetchConnection();

    SQLHENV m_env = SQL_NULL_HENV;
    SQLHDBC m_dbc = SQL_NULL_HDBC;
    // A driver that reads a whole result at execute unless its connection is
    // told otherwise: the option that tells it, and a second connection made
    // with it on the first statement with a limit on its rows.
    QString m_blockFetchOption;
    QString m_connectionString;
    bool m_readOnly = false;
    int m_loginTimeout = 0;
    SQLHDBC m_blockDbc = SQL_NULL_HDBC;
    // Set before the attempt, so a second connection that cannot be made is tried once and not
    // before each limited query.
    bool m_blockDbcTried = false;
    bool m_connected = false;
    // Decided once from the DBMS name at the end of connect. It switches on the Jet rewrite, the
    // declared types, narrow text and the lenient reading of dates and Booleans.
    bool m_sqlite = false;
    QString m_dbms;
    QString m_defaultSchema;
    bool m_defaultSchemaKnown = false;
    RowFetch m_fetch = RowFetch::Blocks;
    // A mask of SQL_GD_ bits; 0 when the driver does not answer, which sends every result through
    // readCells.
    SQLUINTEGER m_getData = 0;   // what SQLGetData may do beside bound columns and block cursors
    bool m_positionsForwardOnly = false;   // SQLSetPos can point at one row of a forward-only block
    // The source named in errors. connect adds the driver or data source name to it once that is
    // known.
    QString m_source = QStringLiteral("ODBC");
    QStringList m_secrets;
    int m_timeout = 0;            // of the statement that runs, in seconds
    QElapsedTimer m_running;      // since it was sent
    // Scratch space for textAt. It grows with long values and keeps its size, so a column of long
    // texts pays for the growth once; the growth stops at 1,048,576 characters, and longer values
    // arrive in several parts.
    std::vector<SQLWCHAR> m_buffer = std::vector<SQLWCHAR>(2048);
    // Scratch space for bytesAt, whose result points into it: the text must be converted before
    // the next cell is read.
    std::vector<char> m_bytes = std::vector<char>(4096);
};

void OdbcEngine::fail(SQLSMALLINT type, SQLHANDLE handle, Phase phase) const
{
    // The list must live as long as first does, which points into it.
    const QList<Diagnostic> all = diagnostics(type, handle);
    const Diagnostic* first = nullptr;
    for (const Diagnostic& d : all) {
        if (!d.state.startsWith(QLatin1String("01"))) {   // warnings only explain
            first = &d;
            break;
        }
    }
    // When the driver gives nothing but warnings, the first of them still says more than the
    // general text below.
    if (!first && !all.isEmpty())
        first = &all.first();
    if (!first)
        failText(err::ProviderError, QStringLiteral("The ODBC driver reported a failure without a description."));
    QString state = first->state;
    // SQLite gives no number for its failures; its driver reports them all as
    // a general error with SQLite's own code 1, and the text tells them apart.
    if (m_sqlite && first->native == 1 && (state == QLatin1String("S1000") || state == QLatin1String("HY000"))) {
        // The state found in the message replaces the general one both for choosing the error
        // number and in the error the caller sees. A message that is not recognised keeps the
        // driver's state.
        const QString known = jet::sqlStateOfMessage(first->message);
        if (!known.isEmpty())
            state = known;
    }
    // Drivers differ in how they report a query timeout, so the clock is consulted too. The 100 ms
    // allow for a driver that gives up slightly early: with a limit of 30 seconds, a failure
    // counts from 29,900 ms on.
    const bool ranOut = phase == Phase::Statement && m_timeout > 0 && m_running.isValid()
        && m_running.elapsed() >= qint64(m_timeout) * 1000 - 100;
    failText(errorNumber(state, first->native, phase == Phase::Statement, first->message, ranOut), first->message,
             state, first->native);
}

QStringList registeredDrivers(SQLHENV env)
{
    QStringList out;
    SQLWCHAR desc[512];
    SQLWCHAR attrs[2048];
    SQLSMALLINT descLen = 0, attrLen = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    // The first call starts the enumeration and the later ones continue it. Any failure ends the
    // list in the same way as its regular end, so a driver manager that cannot answer seems to
    // have no drivers, and connect then refuses the name.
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
    // Runs before any handle exists: a string that is refused throws here without the driver
    // manager having been called.
    const OdbcTarget target = odbcTarget(params);
    // Stored before the first call that can fail, so that even the earliest error text is masked.
    m_secrets = target.secrets;

    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env)))
        failText(err::ProviderError, QStringLiteral("The ODBC driver manager cannot be started."));
    // The version has to be declared before a connection handle is allocated from the environment;
    // the driver manager refuses that allocation otherwise.
    SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);

    if (!target.driver.isEmpty()) {
        // Names are compared without regard to case against the registered ones. A name that is
        // not registered stops here, before the driver manager is asked to connect with it.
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
    // Access mode and login timeout are set ahead of the connection because the driver applies
    // them while it connects. A driver that rejects read-only mode ends the attempt, since going
    // on would open a connection that can write.
    if (params.readOnly
        && !SQL_SUCCEEDED(SQLSetConnectAttrW(m_dbc, SQL_ATTR_ACCESS_MODE,
                                             reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_MODE_READ_ONLY)), 0)))
        fail(SQL_HANDLE_DBC, m_dbc, Phase::Connect);
    // A driver given no limit may wait for ever on a server that never answers.
    const int loginTimeout = params.connectTimeout > 0 ? params.connectTimeout : kDefaultConnectionTimeout;
    SQLSetConnectAttrW(m_dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(loginTimeout)),
                       0);

    Wide text(target.connectionString);
    // The length is passed as a SQLSMALLINT, whose largest value is 32767; a longer string would
    // turn into a wrong or negative length.
    if (text.len() > 32767)
        failText(err::ProviderError, QStringLiteral("The connection string is too long."));
    SQLSMALLINT outLen = 0;
    // SQL_DRIVER_NOPROMPT makes an incomplete string an error instead of a dialog asking for the
    // rest.
    const SQLRETURN rc = SQLDriverConnectW(m_dbc, nullptr, text.ptr(), SQLSMALLINT(text.len()), nullptr, 0, &outLen,
                                           SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc))
        fail(SQL_HANDLE_DBC, m_dbc, Phase::Connect);
    m_connected = true;
    m_connectionString = target.connectionString;
    m_readOnly = params.readOnly;
    m_loginTimeout = loginTimeout;
    {
        SQLWCHAR driver[256] = {};
        SQLSMALLINT driverLen = 0;
        // SQLGetInfoW counts in bytes, not characters, so its length is halved before use: 24
        // bytes are 12 characters. The clamp keeps a name longer than the buffer to the 255
        // characters that fit.
        if (SQL_SUCCEEDED(SQLGetInfoW(m_dbc, SQL_DRIVER_NAME, driver, sizeof driver, &driverLen))
            && fromWide(driver, std::clamp<SQLSMALLINT>(driverLen / SQLSMALLINT(sizeof(SQLWCHAR)), 0, 255))
                   .contains(QLatin1String("psqlodbc"), Qt::CaseInsensitive))
            m_blockFetchOption = QStringLiteral("UseDeclareFetch=1;Fetch=256");
    }
    if (!SQL_SUCCEEDED(SQLGetInfoW(m_dbc, SQL_GETDATA_EXTENSIONS, &m_getData, sizeof m_getData, nullptr)))
        m_getData = 0;
    SQLUINTEGER forward = 0;
    // Both conditions are needed: a driver that does not know the attribute is taken as one that
    // cannot position, and readBlocks then needs a scrolling cursor.
    m_positionsForwardOnly = SQL_SUCCEEDED(SQLGetInfoW(m_dbc, SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1, &forward,
                                                       sizeof forward, nullptr))
        && (forward & SQL_CA1_POS_POSITION);

    SQLWCHAR dbms[256] = {};
    SQLSMALLINT len = 0;
    if (SQL_SUCCEEDED(SQLGetInfoW(m_dbc, SQL_DBMS_NAME, dbms, sizeof dbms, &len)))
        m_dbms = fromWide(dbms, std::clamp<SQLSMALLINT>(len / SQLSMALLINT(sizeof(SQLWCHAR)), 0, 255));
    m_sqlite = m_dbms.contains(QLatin1String("SQLite"), Qt::CaseInsensitive);
    // The access mode is only a hint to a driver, and the SQLite driver takes
    // no notice of it; SQLite itself then refuses every change.
    if (params.readOnly && m_sqlite) {
        Statement st(this);
        runText(st, QStringLiteral("PRAGMA query_only = 1"), 0, 0);
    }
}

QString OdbcEngine::adapted(const QString& sql) const
{
    // The builder writes Jet SQL; an SQLite database behind the driver reads
    // it after the same rewrite as on the embedded engine.
    QString text = sql;
    if (m_sqlite) {
        try {
            text = jet::toSqlite(sql, jet::Reader::OdbcDriver);
        } catch (const core::RuntimeError& e) {
            failText(e.number(), e.description());
        }
    }
    return checked(text);
}

QString OdbcEngine::checked(const QString& text) const
{
    if (text.trimmed().isEmpty())
        failText(err::StatementRejected, QStringLiteral("The statement is empty."));
    // Refused for every database, also where the driver would accept a batch, so that a single
    // call never runs a second statement the caller did not expect.
    if (hasTextAfterStatement(text))
        failText(err::StatementRejected,
                 QStringLiteral("Characters found after end of SQL statement: only one statement can run at a time."));
    return text;
}

void OdbcEngine::run(Statement& st, const QString& sql, int commandTimeout, qint64 maxRecords)
{
    runText(st, adapted(sql), commandTimeout, maxRecords);
}

void OdbcEngine::runText(Statement& st, const QString& text, int commandTimeout, qint64 maxRecords)
{
    // Zero or a negative limit means the default, not an endless wait. The value is kept because
    // fail compares the running time with it.
    m_timeout = commandTimeout > 0 ? commandTimeout : kDefaultCommandTimeout;
    // The result is not checked: a driver without query timeouts still runs the statement, just
    // without the limit.
    SQLSetStmtAttrW(st.get(), SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(m_timeout)), 0);
    if (maxRecords > 0)   // a hint the server may use; the rows read stop there anyway
        SQLSetStmtAttrW(st.get(), SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(maxRecords)),
                        0);
    Wide w(text);
    // Started right before the statement is sent, so time spent on rewriting and checking does not
    // count towards the limit.
    m_running.start();
    st.check(SQLExecDirectW(st.get(), w.ptr(), w.len()), Phase::Statement);
}

QString OdbcEngine::textAt(SQLHSTMT st, SQLUSMALLINT column, bool* isNull)
{
    QString out;
    *isNull = false;
    // SQLGetData hands out a long value in parts, each call going on where the last one stopped,
    // until it returns plain success or SQL_NO_DATA.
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
        // One character of the buffer goes to the terminating zero the driver writes after each
        // part; it must not end up in the middle of the text.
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
        // The length counts what was left before this call. A text of 5000 characters gives 2047
        // with the first call; the buffer then grows to 5001, and the second call brings the other
        // 2953.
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
        // Each further part is written straight behind the last one, over its terminating zero, so
        // the value ends up in one piece without copying.
        const size_t room = offer - have;
        const SQLRETURN rc = SQLGetData(st, column, SQL_C_CHAR, m_bytes.data() + have, SQLLEN(room), &ind);
        if (rc == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(rc))
            fail(SQL_HANDLE_STMT, st, Phase::Statement);
        if (ind == SQL_NULL_DATA)
            return false;
        if (rc == SQL_SUCCESS) {
            // The length reported with the last part covers that part only, so it is added to what
            // is there. The bound of room - 1 holds even if the driver reports more than it wrote.
            have += ind == SQL_NO_TOTAL ? room - 1 : std::min<size_t>(size_t(ind), room - 1);
            break;
        }
        // Truncated: keep this part (less its terminating zero) and make room for the rest.
        have += room - 1;
        // A value of 300 bytes: the first call offers 128 and keeps 127, wanted is 127 + 300 - 127
        // + 1 = 301, and the second call has room for the remaining 173 bytes and the zero.
        // Without a length the offer doubles each time.
        const size_t wanted = ind != SQL_NO_TOTAL ? have + size_t(ind) - (room - 1) + 1 : offer * 2;
        if (wanted > m_bytes.size())
            m_bytes.resize(wanted);
        // Growing by at least one byte ensures that each round makes progress, even where the
        // driver reports a length that would ask for no more space.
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
    std::vector<qint64> widths(static_cast<size_t>(n), 0);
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
        Conv conv = convFor(c.type);
        if (m_sqlite) {
            const QString declared = attributeText(st.get(), i, SQL_DESC_TYPE_NAME);
            if (sqliteUntyped(declared, attributeText(st.get(), i, SQL_DESC_TABLE_NAME)))
                conv = declared == QLatin1String("varchar") ? Conv::TextOrAny : Conv::Any;
            else
                conv = convFor(c.type = sqliteDeclared(declared, c.type));
        }
        // SQLite keeps no exact decimals; other databases' are read as text.
        if (!m_sqlite && (c.type == adNumeric || c.type == adDecimal))
            conv = Conv::Decimal;
        c.definedSize = conv == Conv::Text || conv == Conv::Binary ? qint64(size) : detail::octetsOf(c.type);
        c.attributes = (nullable == SQL_NO_NULLS ? 0 : adFldIsNullable | adFldMayBeNull) | lengthAttributes(c.type);
        convs[size_t(i - 1)] = conv;
        // Long values have no useful size to bind by.
        widths[size_t(i - 1)] = (c.attributes & adFldLong) || size == 0 || size > SQLULEN(1) << 30 ? 0 : qint64(size);
        out->columns.append(c);
    }

    out->rows = RowTable(int(n));
    out->rows.setMemoryLimit(core::memoryBudget());
    const bool blocks = m_fetch == RowFetch::Blocks && readBlocks(st, convs, widths, out, maxRecords);
    if (!blocks)
        readCells(st, convs, out, maxRecords);
    out->rows.setMemoryLimit(0);   // the fill is done; what the recordset adds later is its own

    // An untyped column is typed as the embedded engine types it, by its first value.
    for (size_t k = 0; k < convs.size(); ++k) {
        if (convs[k] != Conv::Any && convs[k] != Conv::TextOrAny)
            continue;
        ColumnInfo& c = out->columns[qsizetype(k)];
        switch (out->rows.empty() ? CellKind::Null : out->rows.kind(0, int(k))) {
        case CellKind::Integer: {
            const qint64 v = out->rows.integerAt(0, int(k));
            c.type = v >= INT32_MIN && v <= INT32_MAX ? adInteger : adBigInt;
            break;
        }
        case CellKind::Double: c.type = adDouble; break;
        case CellKind::Other: c.type = adLongVarBinary; break;
        default: c.type = adVarWChar; break;
        }
        c.definedSize = detail::octetsOf(c.type);
        c.attributes = (c.attributes & ~(adFldFixed | adFldLong)) | lengthAttributes(c.type);
    }
}

// After the first row: a column the driver calls text is one of texts when
// its first value is one, else of values of any kind.
void OdbcEngine::settle(Conv* conv, const RowTable& rows, int column)
{
    if (*conv == Conv::TextOrAny)
        *conv = rows.kind(0, column) == CellKind::Null ? Conv::Any : Conv::Text;
}

// SQLite keeps dates and Booleans as text or numbers as it likes; they are
// read as the embedded engine reads them, and its times are dates.
Conv OdbcEngine::cellConv(Conv conv) const
{
    return m_sqlite && conv == Conv::Time ? Conv::Date : conv;
}

core::Variant OdbcEngine::cellAt(SQLHSTMT st, SQLUSMALLINT i, Conv conv)
{
    SQLLEN ind = 0;
    SQLRETURN r = SQL_SUCCESS;
    core::Variant out;
    switch (conv) {
    case Conv::Integer: {
        SQLBIGINT v = 0;
        r = SQLGetData(st, i, SQL_C_SBIGINT, &v, 0, &ind);
        if (SQL_SUCCEEDED(r))
            out = ind == SQL_NULL_DATA ? core::Variant::null() : core::Variant(qint64(v));
        break;
    }
    case Conv::Double: {
        double v = 0;
        r = SQLGetData(st, i, SQL_C_DOUBLE, &v, 0, &ind);
        if (SQL_SUCCEEDED(r))
            out = ind == SQL_NULL_DATA ? core::Variant::null() : core::Variant(v);
        break;
    }
    case Conv::Boolean:
        if (m_sqlite) {
            const char* p = nullptr;
            qsizetype len = 0;
            out = bytesAt(st, i, &p, &len) ? sqliteBoolean(p, len) : core::Variant::null();
        } else {
            unsigned char v = 0;
            r = SQLGetData(st, i, SQL_C_BIT, &v, 0, &ind);
            if (SQL_SUCCEEDED(r))
                out = ind == SQL_NULL_DATA ? core::Variant::null() : core::Variant(v != 0);
        }
        break;
    case Conv::Date:
        if (m_sqlite) {
            const char* p = nullptr;
            qsizetype len = 0;
            out = bytesAt(st, i, &p, &len) ? sqliteDate(p, len) : core::Variant::null();
        } else {
            SQL_TIMESTAMP_STRUCT v{};
            r = SQLGetData(st, i, SQL_C_TYPE_TIMESTAMP, &v, sizeof v, &ind);
            if (SQL_SUCCEEDED(r))
                out = ind == SQL_NULL_DATA ? core::Variant::null() : timestampValue(v);
        }
        break;
    case Conv::Time: {
        SQL_TIME_STRUCT v{};
        r = SQLGetData(st, i, SQL_C_TYPE_TIME, &v, sizeof v, &ind);
        if (SQL_SUCCEEDED(r))
            out = ind == SQL_NULL_DATA ? core::Variant::null() : timeValue(v);
        break;
    }
    case Conv::Any: {
        const char* p = nullptr;
        qsizetype len = 0;
        out = bytesAt(st, i, &p, &len) ? sqliteValue(p, len) : core::Variant::null();
        break;
    }
    case Conv::TextOrAny:
    case Conv::Text: {
        if (m_sqlite) {
            // The SQLite driver hands out the stored UTF-8 as it is;
            // its wide text costs a conversion and an allocation more.
            const char* p = nullptr;
            qsizetype len = 0;
            out = bytesAt(st, i, &p, &len) ? core::Variant(QString::fromUtf8(p, len)) : core::Variant::null();
            break;
        }
        bool isNull = false;
        QString t = textAt(st, i, &isNull);
        out = isNull ? core::Variant::null() : core::Variant(t);
        break;
    }
    case Conv::Decimal: {
        const char* p = nullptr;
        qsizetype len = 0;
        out = bytesAt(st, i, &p, &len) ? decimalValue(QString::fromLatin1(p, len)) : core::Variant::null();
        break;
    }
    case Conv::Binary: {
        QByteArray data;
        bool isNull = false;
        for (;;) {
            char buf[8192];
            SQLLEN got = 0;
            r = SQLGetData(st, i, SQL_C_BINARY, buf, sizeof buf, &got);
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
            out = isNull ? core::Variant::null() : core::Variant(QVariant(data));
        break;
    }
    }
    if (!SQL_SUCCEEDED(r))
        fail(SQL_HANDLE_STMT, st, Phase::Statement);
    return out;
}

void OdbcEngine::readCells(Statement& st, const std::vector<Conv>& convs, RowSet* out, qint64 maxRecords)
{
    const qsizetype n = qsizetype(convs.size());
    std::vector<Conv> now(convs.size());
    std::transform(convs.begin(), convs.end(), now.begin(), [this](Conv c) { return cellConv(c); });
    for (;;) {
        if (maxRecords > 0 && qint64(out->rows.size()) >= maxRecords)
            break;
        const SQLRETURN rc = SQLFetch(st.get());
        if (rc == SQL_NO_DATA)
            break;
        st.check(rc, Phase::Statement);
        {
            RowTable::Writer row = out->rows.appendRow();
            for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(n); ++i)
                row.set(int(i - 1), cellAt(st.get(), i, now[size_t(i - 1)]));
        }
        if (out->rows.size() == 1)
            for (qsizetype k = 0; k < n; ++k)
                settle(&now[size_t(k)], out->rows, int(k));
    }
}

// One bound cell into the row being filled, with no Variant between: texts
// go to the column's arena (shared when they repeat), numbers and dates into
// the cell itself.
void OdbcEngine::storeBound(RowTable::Writer& row, int column, const Binding& b, size_t slot) const
{
    const SQLLEN ind = b.ind[slot];
    if (ind == SQL_NULL_DATA)
        return;   // the row starts Null
    const char* p = b.at(slot);
    switch (b.conv) {
    case Conv::Integer: {
        SQLBIGINT v;
        std::memcpy(&v, p, sizeof v);
        row.setInteger(column, qint64(v));
        return;
    }
    case Conv::Double: {
        double v;
        std::memcpy(&v, p, sizeof v);
        row.setDouble(column, v);
        return;
    }
    case Conv::Boolean:
        if (m_sqlite)
            row.set(column, sqliteBoolean(p, qsizetype(ind)));
        else
            row.setBool(column, *reinterpret_cast<const unsigned char*>(p) != 0);
        return;
    case Conv::Date:
        if (m_sqlite) {
            QDate date;
            QTime time;
            if (detail::parseIsoDate(p, qsizetype(ind), &date, &time))
                row.setDate(column, date, time);
            else
                row.setUtf8(column, p, qsizetype(ind));
            return;
        }
        row.set(column, timestampValue(*reinterpret_cast<const SQL_TIMESTAMP_STRUCT*>(p)));
        return;
    case Conv::Time:
        row.set(column, timeValue(*reinterpret_cast<const SQL_TIME_STRUCT*>(p)));
        return;
    case Conv::Any: {
        qint64 integer = 0;
        double real = 0;
        switch (sqliteKept(p, qsizetype(ind), &integer, &real)) {
        case Kept::Integer: row.setInteger(column, integer); return;
        case Kept::Real: row.setDouble(column, real); return;
        case Kept::Blob: row.set(column, core::Variant(QVariant(sqliteBlob(p, qsizetype(ind))))); return;
        case Kept::Text: row.setUtf8(column, p, qsizetype(ind)); return;
        }
        return;
    }
    case Conv::TextOrAny:
    case Conv::Text:
        if (m_sqlite)
            row.setUtf8(column, p, qsizetype(ind));
        else
            row.setText(column, QStringView(reinterpret_cast<const char16_t*>(p), qsizetype(ind) / qsizetype(sizeof(SQLWCHAR))));
        return;
    case Conv::Decimal:
        row.set(column, decimalValue(QString::fromLatin1(p, qsizetype(ind))));
        return;
    case Conv::Binary:
        // An empty value is the null array, as from SQLGetData.
        row.set(column, core::Variant(QVariant(ind > 0 ? QByteArray(p, qsizetype(ind)) : QByteArray())));
        return;
    }
}

// Rows in blocks, every column bound to a buffer of its own: one call to the
// driver per block rather than one per cell. A value longer than its buffer
// is read again whole with SQLGetData, which needs the driver to position on
// one row of the block, or a cursor that scrolls back to it. False when the
// driver can do neither or refuses block cursors; nothing is fetched then.
bool OdbcEngine::readBlocks(Statement& st, const std::vector<Conv>& convs, const std::vector<qint64>& widths,
                            RowSet* out, qint64 maxRecords)
{
    constexpr SQLUINTEGER anyCell = SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER | SQL_GD_BOUND;
    if ((m_getData & anyCell) != anyCell)
        return false;
    SQLULEN cursor = SQL_CURSOR_FORWARD_ONLY;
    if (!SQL_SUCCEEDED(SQLGetStmtAttrW(st.get(), SQL_ATTR_CURSOR_TYPE, &cursor, 0, nullptr)))
        cursor = SQL_CURSOR_FORWARD_ONLY;
    const bool scrolls = cursor != SQL_CURSOR_FORWARD_ONLY;
    const bool positions = !scrolls && (m_getData & SQL_GD_BLOCK) && m_positionsForwardOnly;
    if (!positions && !scrolls)
        return false;

    const auto roundUp = [](qint64 v) { return SQLLEN((v + 7) / 8 * 8); };
    std::vector<Binding> bound(convs.size());
    size_t rowBytes = 0;
    for (size_t c = 0; c < convs.size(); ++c) {
        Binding& b = bound[c];
        b.conv = cellConv(convs[c]);
        const qint64 size = widths[c];
        const bool narrow = m_sqlite
            && (b.conv == Conv::Text || b.conv == Conv::Boolean || b.conv == Conv::Date || b.conv == Conv::Any
                || b.conv == Conv::TextOrAny);
        if (narrow) {
            // Declared lengths bind nothing in SQLite, and UTF-8 takes more
            // bytes than characters: a size to start from; longer cells are
            // read again. Unknown lengths get a size most short texts fit.
            b.cType = SQL_C_CHAR;
            b.width = roundUp(size > 0 ? std::clamp<qint64>(size + 1, 32, 512) : 256);
            b.room = b.width - 1;
        } else {
            switch (b.conv) {
            case Conv::Integer:
                b.cType = SQL_C_SBIGINT;
                b.width = b.room = sizeof(SQLBIGINT);
                break;
            case Conv::Double:
                b.cType = SQL_C_DOUBLE;
                b.width = b.room = sizeof(double);
                break;
            case Conv::Boolean:
                b.cType = SQL_C_BIT;
                b.width = roundUp(1);
                b.room = b.width;
                break;
            case Conv::Date:
                b.cType = SQL_C_TYPE_TIMESTAMP;
                b.width = roundUp(sizeof(SQL_TIMESTAMP_STRUCT));
                b.room = b.width;
                break;
            case Conv::Time:
                b.cType = SQL_C_TYPE_TIME;
                b.width = roundUp(sizeof(SQL_TIME_STRUCT));
                b.room = b.width;
                break;
            case Conv::Text: case Conv::Any: case Conv::TextOrAny:   // the last two only from SQLite, narrow
                b.cType = SQL_C_WCHAR;
                b.width = roundUp((size > 0 ? std::min<qint64>(size, 2000) + 1 : 256) * qint64(sizeof(SQLWCHAR)));
                b.room = b.width - SQLLEN(sizeof(SQLWCHAR));
                break;
            case Conv::Decimal:
                // Digits, sign and point; a longer value is read again.
                b.cType = SQL_C_CHAR;
                b.width = roundUp(std::clamp<qint64>(size + 3, 48, 512));
                b.room = b.width - 1;
                break;
            case Conv::Binary:
                b.cType = SQL_C_BINARY;
                b.width = roundUp(size > 0 ? std::min<qint64>(size, 8000) : 512);
                b.room = b.width;
                break;
            }
        }
        rowBytes += size_t(b.width) + sizeof(SQLLEN);
    }
    // About a quarter of a megabyte per block.
    SQLULEN rows = SQLULEN(std::clamp<size_t>((size_t(1) << 18) / std::max<size_t>(rowBytes, 1), 16, 1024));
    if (maxRecords > 0)
        rows = std::min<SQLULEN>(rows, SQLULEN(maxRecords));
    if (rows < 2)
        return false;

    const auto setRowsetSize = [&](SQLULEN size) {
        return SQLSetStmtAttrW(st.get(), SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(size), 0);
    };
    SQLULEN fetched = 0;
    std::vector<SQLUSMALLINT> status(rows, SQL_ROW_NOROW);
    // Whatever happens, the statement keeps no pointer into these buffers.
    struct Unbind {
        SQLHSTMT st;
        ~Unbind()
        {
            SQLFreeStmt(st, SQL_UNBIND);
            SQLSetStmtAttrW(st, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
            SQLSetStmtAttrW(st, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
            SQLSetStmtAttrW(st, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
        }
    } unbind{st.get()};

    if (!SQL_SUCCEEDED(SQLSetStmtAttrW(st.get(), SQL_ATTR_ROW_BIND_TYPE,
                                       reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_BIND_BY_COLUMN)), 0))
        || !SQL_SUCCEEDED(setRowsetSize(rows)))
        return false;
    SQLULEN granted = 0;
    if (!SQL_SUCCEEDED(SQLGetStmtAttrW(st.get(), SQL_ATTR_ROW_ARRAY_SIZE, &granted, 0, nullptr)) || granted < 2
        || granted > rows)
        return false;
    rows = granted;
    if (!SQL_SUCCEEDED(SQLSetStmtAttrW(st.get(), SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0))
        || !SQL_SUCCEEDED(SQLSetStmtAttrW(st.get(), SQL_ATTR_ROW_STATUS_PTR, status.data(), 0)))
        return false;
    for (size_t c = 0; c < bound.size(); ++c) {
        Binding& b = bound[c];
        b.data.resize(size_t(b.width) * rows);
        b.ind.resize(rows);
        if (!SQL_SUCCEEDED(SQLBindCol(st.get(), SQLUSMALLINT(c + 1), b.cType, b.data.data(), b.width, b.ind.data())))
            return false;
    }

    const qsizetype n = qsizetype(bound.size());
    SQLULEN next = 1;          // the number of the next block's first row
    bool scrolled = false;     // a row was fetched again: the next block is fetched by its number
    for (;;) {
        if (maxRecords > 0 && qint64(out->rows.size()) >= maxRecords)
            break;
        const SQLRETURN rc = scrolled ? SQLFetchScroll(st.get(), SQL_FETCH_ABSOLUTE, SQLLEN(next))
                                      : SQLFetchScroll(st.get(), SQL_FETCH_NEXT, 0);
        if (rc == SQL_NO_DATA)
            break;
        st.check(rc, Phase::Statement);
        const SQLULEN got = std::min(fetched, rows);
        const SQLULEN first = next;
        next += got;
        for (SQLULEN r = 0; r < got; ++r) {
            if (maxRecords > 0 && qint64(out->rows.size()) >= maxRecords)
                break;
            if (status[r] == SQL_ROW_ERROR)
                fail(SQL_HANDLE_STMT, st.get(), Phase::Statement);
            if (status[r] == SQL_ROW_NOROW)
                break;
            const auto cut = [&](const Binding& b, size_t slot) {
                return b.ind[slot] != SQL_NULL_DATA && b.truncated(slot);
            };
            size_t slot = size_t(r);
            const bool whole = std::none_of(bound.begin(), bound.end(), [&](const Binding& b) { return cut(b, slot); });
            if (!whole) {
                if (positions) {
                    st.check(SQLSetPos(st.get(), SQLSETPOSIROW(r + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE),
                             Phase::Statement);
                } else {
                    // Back to this one row, alone: the driver writes it into
                    // the first place of every buffer, whose row is read already.
                    st.check(setRowsetSize(1), Phase::Statement);
                    const SQLRETURN again = SQLFetchScroll(st.get(), SQL_FETCH_ABSOLUTE, SQLLEN(first + r));
                    if (again == SQL_NO_DATA)
                        failText(err::ProviderError, QStringLiteral("The ODBC driver lost a row of the result."));
                    st.check(again, Phase::Statement);
                    st.check(setRowsetSize(rows), Phase::Statement);
                    scrolled = true;
                    slot = 0;
                }
            }
            RowTable::Writer row = out->rows.appendRow();
            for (qsizetype c = 0; c < n; ++c) {
                const Binding& b = bound[size_t(c)];
                if (whole || !cut(b, slot)) {
                    storeBound(row, int(c), b, slot);
                    continue;
                }
                row.set(int(c), cellAt(st.get(), SQLUSMALLINT(c + 1), b.conv));
                Binding& grows = bound[size_t(c)];
                const SQLLEN ind = b.ind[slot];
                grows.longest = ind == SQL_NO_TOTAL || grows.longest == SQL_NO_TOTAL ? SQL_NO_TOTAL
                                                                                    : std::max(grows.longest, ind);
            }
            if (out->rows.size() == 1)
                for (qsizetype c = 0; c < n; ++c)
                    settle(&bound[size_t(c)].conv, out->rows, int(c));
        }
        // A column whose values outgrow its buffer gets a larger one for the
        // blocks still to come, up to a few megabytes a column.
        for (size_t c = 0; c < bound.size(); ++c) {
            Binding& b = bound[c];
            if (b.longest == 0)
                continue;
            const SQLLEN terminator = b.width - b.room;
            const SQLLEN most = std::max<SQLLEN>(b.width, SQLLEN(std::min<size_t>(size_t(1) << 16, (size_t(1) << 23) / rows)) / 8 * 8);
            const SQLLEN wanted = b.longest == SQL_NO_TOTAL ? b.width * 2 : roundUp(b.longest + terminator);
            const SQLLEN width = std::min(wanted, most);
            b.longest = 0;
            if (width <= b.width)
                continue;
            std::vector<char> data(size_t(width) * rows);
            if (!SQL_SUCCEEDED(SQLBindCol(st.get(), SQLUSMALLINT(c + 1), b.cType, data.data(), width, b.ind.data())))
                continue;   // the old buffer stays bound
            b.data = std::move(data);
            b.width = width;
            b.room = width - terminator;
        }
    }
    return true;
}

void OdbcEngine::alterView(const jet::ViewRewrite& view, int commandTimeout)
{
    // DROP VIEW and CREATE VIEW in one transaction: a failing CREATE leaves the old view.
    const QString create = checked(view.create);
    auto autocommit = [this](SQLULEN on) {
        return SQL_SUCCEEDED(SQLSetConnectAttrW(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(on), 0));
    };
    // With autocommit on, the DROP would be final as soon as it ran. If it cannot be switched off,
    // nothing has been done yet.
    if (!autocommit(SQL_AUTOCOMMIT_OFF))
        fail(SQL_HANDLE_DBC, m_dbc, Phase::Statement);
    try {
        {
            // Each statement has a scope of its own, so its handle is freed before the next step
            // and before the commit.
            Statement st(this);
            runText(st, view.drop, commandTimeout, 0);
        }
        {
            Statement st(this);
            runText(st, create, commandTimeout, 0);
        }
        if (!SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_COMMIT)))
            fail(SQL_HANDLE_DBC, m_dbc, Phase::Statement);
    } catch (...) {
        // Also reached when the commit itself fails. The results of the rollback and of switching
        // autocommit back are not checked, so that the caller gets the error that started it.
        SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_ROLLBACK);
        autocommit(SQL_AUTOCOMMIT_ON);
        throw;
    }
    autocommit(SQL_AUTOCOMMIT_ON);
}

RowSet OdbcEngine::query(const QString& sql, qint64 maxRecords, int commandTimeout)
{
    if (m_sqlite) {
        if (const auto view = jet::alterViewForSqlite(sql, jet::Reader::OdbcDriver)) {
            alterView(*view, commandTimeout);
            RowSet none;
            none.rowsAffected = 0;
            return none;
        }
    }
    Statement st(this, maxRecords > 0 ? blockFetchConnection() : m_dbc);
    // The SQLite driver copies the whole result at the start whatever the
    // cursor; scrolling through that copy is how a cell too long for its
    // bound buffer is read again.
    if (m_sqlite && m_fetch == RowFetch::Blocks)
        SQLSetStmtAttrW(st.get(), SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), 0);
    run(st, sql, commandTimeout, maxRecords);
    RowSet out;
    readRows(st, &out, maxRecords);
    return out;
}

SQLHDBC OdbcEngine::blockFetchConnection()
{
    if (m_blockFetchOption.isEmpty())
        return m_dbc;
    if (m_blockDbcTried)
        return m_blockDbc ? m_blockDbc : m_dbc;
    m_blockDbcTried = true;
    // Where the second connection cannot be made, the first one serves.
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, m_env, &dbc)))
        return m_dbc;
    if (m_readOnly)
        SQLSetConnectAttrW(dbc, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_MODE_READ_ONLY)),
                           0);
    SQLSetConnectAttrW(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(m_loginTimeout)), 0);
    // The option is put in front so that it counts where the string already has the same key and
    // the driver keeps the first one.
    Wide text(m_blockFetchOption + u';' + m_connectionString);
    SQLSMALLINT outLen = 0;
    if (!SQL_SUCCEEDED(SQLDriverConnectW(dbc, nullptr, text.ptr(), SQLSMALLINT(text.len()), nullptr, 0, &outLen,
                                         SQL_DRIVER_NOPROMPT))) {
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        return m_dbc;
    }
    m_blockDbc = dbc;
    return m_blockDbc;
}

qint64 OdbcEngine::execute(const QString& sql, int commandTimeout)
{
    if (m_sqlite) {
        if (const auto view = jet::alterViewForSqlite(sql, jet::Reader::OdbcDriver)) {
            alterView(*view, commandTimeout);
            return 0;
        }
    }
    Statement st(this);
    run(st, sql, commandTimeout, 0);
    SQLLEN count = -1;
    SQLRowCount(st.get(), &count);
    return count < 0 ? 0 : qint64(count);
}

// For the short texts of catalog results. Unlike textAt it makes a single call, cuts at 1023
// characters and gives an empty string for Null and for a failure, so an optional column that a
// driver does not supply does not stop the listing.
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

QString OdbcEngine::defaultSchema()
{
    if (m_defaultSchemaKnown)
        return m_defaultSchema;
    // Set before asking, so that a server that fails to answer is not asked again for every
    // listing.
    m_defaultSchemaKnown = true;
    // ODBC has no call for it; the servers that have schemas each tell it.
    QString ask;
    if (m_dbms.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive))
        ask = QStringLiteral("SELECT current_schema()");
    else if (m_dbms.contains(QLatin1String("SQL Server"), Qt::CaseInsensitive))
        ask = QStringLiteral("SELECT SCHEMA_NAME()");
    if (ask.isEmpty())
        return {};
    try {
        Statement st(this);
        runText(st, ask, 0, 0);
        if (SQL_SUCCEEDED(SQLFetch(st.get())))
            m_defaultSchema = textOf(st.get(), 1);
    } catch (const core::RuntimeError&) {
        // Without it every table of a schema is listed qualified.
    }
    return m_defaultSchema;
}

QList<OdbcEngine::Listed> OdbcEngine::listing()
{
    const QString home = defaultSchema();
    Statement st(this);
    st.check(SQLTablesW(st.get(), nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0), Phase::Schema);
    QList<Listed> out;
    for (;;) {
        const SQLRETURN rc = SQLFetch(st.get());
        if (rc == SQL_NO_DATA)
            break;
        st.check(rc, Phase::Schema);
        Listed t;
        t.schema = textOf(st.get(), 2);
        t.name = textOf(st.get(), 3);
        t.type = textOf(st.get(), 4).toUpper();
        if (m_sqlite && t.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            t.type = QStringLiteral("SYSTEM TABLE");
        else if (t.type == QLatin1String("MATVIEW") || t.type == QLatin1String("MATERIALIZED VIEW"))
            t.type = QStringLiteral("VIEW");
        out.append(t);
    }
    // A name is enough where it is the only one and lies in the default
    // schema; every other entry names its schema, so that each is unique.
    QHash<QString, int> uses;
    for (const Listed& t : out)
        ++uses[t.name];
    for (Listed& t : out)
        t.qualified = !t.schema.isEmpty() && (t.schema != home || uses.value(t.name) > 1);
    return out;
}

QList<TableInfo> OdbcEngine::tables()
{
    QList<TableInfo> out;
    for (const Listed& t : listing())
        out.append({t.name, t.type, t.qualified ? t.schema : QString()});
    std::stable_sort(out.begin(), out.end(), [](const TableInfo& a, const TableInfo& b) {
        if (a.type != b.type)
            return a.type < b.type;
        if (const int byName = a.name.compare(b.name, Qt::CaseInsensitive))
            return byName < 0;
        return a.schema.compare(b.schema, Qt::CaseInsensitive) < 0;
    });
    return out;
}

QList<ColumnSchemaInfo> OdbcEngine::columns(const QString& table, const QString& tableSchema)
{
    // Which table: one of the listing, by its name alone or with its schema.
    const QString& name = table;
    const bool qualified = !table.isEmpty() && !tableSchema.isEmpty();
    const QString schema = table.isEmpty() ? QString() : qualified ? tableSchema : defaultSchema();
    // The schema each table is listed with, for the rows of every table.
    QHash<QPair<QString, QString>, bool> listedQualified;
    if (table.isEmpty())
        for (const Listed& t : listing())
            listedQualified.insert({t.schema, t.name}, t.qualified);

    Statement st(this);
    // The arguments are search patterns: their wildcards are escaped, and
    // rows of other tables that still match are left out below.
    QString escape;
    if (!table.isEmpty()) {
        SQLWCHAR esc[8] = {};
        SQLSMALLINT len = 0;
        if (SQL_SUCCEEDED(SQLGetInfoW(m_dbc, SQL_SEARCH_PATTERN_ESCAPE, esc, sizeof esc, &len)))
            escape = fromWide(esc, std::clamp<SQLSMALLINT>(len / SQLSMALLINT(sizeof(SQLWCHAR)), 0, 7));
    }
    const auto pattern = [&](const QString& text) {
        QString out;
        for (const QChar c : text) {
            if (!escape.isEmpty() && (c == u'_' || c == u'%' || QString(c) == escape))
                out += escape;
            out += c;
        }
        return out;
    };
    Wide w(pattern(name));
    Wide ws(pattern(schema));
    const bool bySchema = !table.isEmpty() && !schema.isEmpty();
    st.check(SQLColumnsW(st.get(), nullptr, 0, bySchema ? ws.ptr() : nullptr, bySchema ? SQLSMALLINT(ws.len()) : 0,
                         table.isEmpty() ? nullptr : w.ptr(), table.isEmpty() ? 0 : SQLSMALLINT(w.len()), nullptr, 0),
             Phase::Schema);
    QList<ColumnSchemaInfo> out;
    QString lastTable, lastSchema;
    int ordinal = 0;
    for (;;) {
        const SQLRETURN rc = SQLFetch(st.get());
        if (rc == SQL_NO_DATA)
            break;
        st.check(rc, Phase::Schema);
        ColumnSchemaInfo c;
        const QString rowSchema = textOf(st.get(), 2);
        c.tableName = textOf(st.get(), 3);
        if (!table.isEmpty()) {
            if (c.tableName.compare(name, Qt::CaseInsensitive) != 0
                || (bySchema && rowSchema.compare(schema, Qt::CaseInsensitive) != 0))
                continue;
            if (qualified)
                c.schema = tableSchema;
        } else if (listedQualified.value({rowSchema, c.tableName})) {
            c.schema = rowSchema;
        }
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
        if (c.tableName != lastTable || c.schema != lastSchema) {
            lastTable = c.tableName;
            lastSchema = c.schema;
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
    // A driver may find nothing for a name longer than it can take, though
    // it lists the table: that is no table without columns.
    if (out.isEmpty() && !table.isEmpty()) {
        SQLUSMALLINT longest = 0;
        if (SQL_SUCCEEDED(SQLGetInfoW(m_dbc, SQL_MAX_TABLE_NAME_LEN, &longest, sizeof longest, nullptr))
            && longest > 0 && name.size() > longest)
            failText(err::ProviderError,
                     QStringLiteral("The columns of a table whose name is longer than %1 characters cannot be listed "
                                    "through this ODBC driver (the name has %2).")
                         .arg(longest)
                         .arg(name.size()));
    }
    return out;
}

} // namespace

std::unique_ptr<Engine> open(const ConnectParams& params)
{
    // Blocks are the default; a driver that cannot deliver them is still served cell by cell.
    return open(params, RowFetch::Blocks);
}

std::unique_ptr<Engine> open(const ConnectParams& params, RowFetch fetch)
{
    auto engine = std::make_unique<OdbcEngine>(fetch);
    // When connect throws, the engine is destroyed on the way out and releases the handles it had
    // got so far, so a caller receives either a connected engine or an exception.
    engine->connect(params);
    return engine;
}

} // namespace ado::odbc
