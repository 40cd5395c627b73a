/*
 * Opens SQLite databases, runs SQL on them and returns rows, change counts and schema lists.
 * openFile and openMemory hand the connection to a SqliteEngine, which closes it in its
 * destructor. query and execute first look for a view alteration, which runs as a drop and a
 * create inside one savepoint; other text goes through jet::toSqlite, is prepared as a single
 * statement and is stepped under a CommandTimer. query picks a Conv from a column's declared type,
 * and storeCell uses it to turn cells into values. Failures are thrown as core::RuntimeError
 * through fail, failEngine or failStep.
 */
#include "SqliteEngine.h"

#include "platform/ado/EngineValues_p.h"
#include "platform/ado/jet/JetSql.h"
#include "platform/ado/jet/SqliteStatements.h"
#include "platform/core/ErrorInfo.h"
#include "platform/core/MemoryBudget.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <optional>

namespace ado {

namespace {

const QString& engineName()
{
    static const QString s = QStringLiteral("SQLite");
    return s;
}

[[noreturn]] void fail(qint64 number, const QString& description)
{
    throw core::RuntimeError(number, description, engineName());
}

QString lastError(sqlite3* db)
{
    // SQLite owns the message and may overwrite it at the next call on the connection, so it is
    // copied here.
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// The engine's own failure, with SQLite's result code as the native error and
// the SQLSTATE its text stands for.
[[noreturn]] void failEngine(sqlite3* db, qint64 number)
{
    // Text and code describe the latest call on db, so this has to run before anything else uses
    // the connection.
    core::ErrorInfo info{number, lastError(db), engineName()};
    info.sqlState = jet::sqlStateOfMessage(info.description);
    info.nativeError = sqlite3_errcode(db);
    throw core::RuntimeError(std::move(info));
}

// Owns one prepared statement and finalizes it when the scope ends, also when an exception passes
// through. Finalizing null does nothing, so a Statement that was never filled needs no check.
// out() hands the pointer over for overwriting: use it only while get() is null, or the earlier
// statement leaks.
class Statement {
public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(m_stmt); }
    sqlite3_stmt** out() { return &m_stmt; }
    sqlite3_stmt* get() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

// True when only blanks, semicolons and comments are left.
bool onlyFiller(const char* p, const char* end)
{
    while (p < end) {
        const char c = *p;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == ';') {
            ++p;
        } else if (c == '-' && p + 1 < end && p[1] == '-') {
            // Stops on the newline itself, which the next pass skips as a blank.
            while (p < end && *p != '\n')
                ++p;
        } else if (c == '/' && p + 1 < end && p[1] == '*') {
            p += 2;
            while (p + 1 < end && !(p[0] == '*' && p[1] == '/'))
                ++p;
            if (p + 1 >= end)
                return true;   // an unclosed comment runs to the end
            p += 2;
        } else {
            return false;
        }
    }
    return true;
}

// Stops a statement that runs longer than its command timeout.
class CommandTimer {
public:
    // The clock starts at construction, so time spent preparing the statement beforehand isn't
    // counted. Seconds are widened to qint64 before the multiplication, which keeps large timeouts
    // from overflowing; zero or less means no limit.
    CommandTimer(sqlite3* db, int seconds)
        : m_db(db)
        , m_limitMs(qint64(seconds) * 1000)
    {
        if (m_limitMs > 0) {
            m_clock.start();
            // SQLite calls check about every 4000 virtual machine instructions and keeps the raw
            // this pointer, so the timer must stay in place until its destructor removes the
            // handler. A connection has a single progress handler, so timers on one connection
            // must not overlap.
            sqlite3_progress_handler(m_db, 4000, &CommandTimer::check, this);
        }
    }
    ~CommandTimer()
    {
        if (m_limitMs > 0)
            sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    }

private:
    static int check(void* self)
    {
        auto* t = static_cast<CommandTimer*>(self);
        // Non-zero makes SQLite abandon the running step with SQLITE_INTERRUPT, which failStep
        // reports as a timeout. With a limit of 30 seconds, 30000 ms still passes and 30001 ms
        // stops.
        return t->m_clock.elapsed() > t->m_limitMs ? 1 : 0;
    }
    sqlite3* m_db;
    qint64 m_limitMs;
    QElapsedTimer m_clock;
};

[[noreturn]] void failStep(sqlite3* db, int rc)
{
    if (rc == SQLITE_INTERRUPT)
        fail(err::Timeout, QStringLiteral("Query timeout expired"));
    // A plain SQLITE_ERROR is blamed on the statement; other codes, such as a busy database or a
    // broken constraint, count as provider errors.
    failEngine(db, rc == SQLITE_ERROR ? err::StatementRejected : err::ProviderError);
}

// How the cells of a column are turned into values.
enum class Conv : unsigned char { Storage, Integer, Double, Boolean, Date, Text, Blob };

// Conv::Storage is never returned here: query keeps it for columns without a declared type.
// Currency, decimal and numeric columns go to Double, so a 2 that SQLite stored as an integer in a
// NUMERIC column is still read as 2.0.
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
    case adDate: case adDBDate: case adDBTime: case adDBTimeStamp:
        return Conv::Date;
    case adLongVarBinary: case adVarBinary: case adBinary:
        return Conv::Blob;
    default:
        return Conv::Text;
    }
}

// A Boolean kept as a word or a number, in any case, blanks around; none
// for any other text.
std::optional<bool> booleanText(const char* text, int bytes)
{
    const QByteArray t = QByteArray(text, bytes).trimmed().toLower();
    if (t == "true" || t == "yes" || t == "1" || t == "-1")
        return true;
    if (t == "false" || t == "no" || t == "0")
        return false;
    return std::nullopt;
}

// One cell into the row being filled: a single look at the engine's value,
// its text taken as the stored UTF-8.
void storeCell(RowTable::Writer& w, sqlite3_stmt* s, int i, Conv conv)
{
    // The stored kind decides first and conv only adjusts it, because SQLite lets a cell hold a
    // value that doesn't fit its column's declared type.
    sqlite3_value* v = sqlite3_column_value(s, i);
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return;   // the row starts Null
    case SQLITE_INTEGER: {
        const qint64 x = sqlite3_value_int64(v);
        // Integers in Date or Text columns aren't converted: they fall to setInteger like those in
        // Integer and Storage columns.
        if (conv == Conv::Boolean)
            w.setBool(i, x != 0);
        else if (conv == Conv::Double)
            w.setDouble(i, double(x));
        else
            w.setInteger(i, x);
        return;
    }
    case SQLITE_FLOAT: {
        const double x = sqlite3_value_double(v);
        // A fraction in a column declared INTEGER stays a double, so 2.5 isn't cut to 2.
        if (conv == Conv::Boolean)
            w.setBool(i, x != 0.0);
        else
            w.setDouble(i, x);
        return;
    }
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
        // Asked for after sqlite3_value_text, so that the count belongs to the UTF-8 form that
        // call produced.
        const int bytes = sqlite3_value_bytes(v);
        if (conv == Conv::Date) {
            QDate date;
            QTime time;
            if (detail::parseIsoDate(text, bytes, &date, &time)) {
                w.setDate(i, date, time);
                return;
            }
        } else if (conv == Conv::Boolean) {
            if (const std::optional<bool> b = booleanText(text, bytes)) {
                w.setBool(i, *b);
                return;
            }
        }
        // Also reached by dates that don't parse and by words booleanText doesn't know: the cell
        // keeps its text instead of failing the query. Text in a number column arrives here too.
        w.setUtf8(i, text, bytes);
        return;
    }
    default: {
        // The bytes belong to SQLite and last only until the statement moves on, so QByteArray
        // takes a copy. The blob stays a blob whatever conv says.
        const auto* blob = static_cast<const char*>(sqlite3_value_blob(v));
        const int bytes = sqlite3_value_bytes(v);
        w.set(i, core::Variant(QVariant(QByteArray(blob, bytes))));
        return;
    }
    }
}

// Splits a declaration into an upper-case name and the text between its parentheses: " decimal
// (10,2)" gives "DECIMAL" and "10,2". Anything after the closing parenthesis is dropped, a missing
// one lets the arguments run to the end, and without an opening one args is left untouched.
QString bareTypeName(const QString& declared, QString* args)
{
    QString up = declared.trimmed().toUpper();
    const qsizetype open = up.indexOf(u'(');
    if (open >= 0) {
        const qsizetype close = up.indexOf(u')', open);
        if (args)
            *args = up.mid(open + 1, close < 0 ? -1 : close - open - 1);
        up = up.left(open).trimmed();
    }
    // Runs of inner blanks become one, so "double   precision" matches the two-word name in the
    // table.
    return up.simplified();
}

} // namespace

DataType SqliteEngine::typeFromDeclaration(const QString& declared, qint64* size, int* precision, int* scale)
{
    QString args;
    const QString t = bareTypeName(declared, &args);
    const QStringList parts = args.split(u',', Qt::SkipEmptyParts);
    // toLongLong gives 0 for an argument that isn't a number, so VARCHAR(MAX) reports the same
    // size as VARCHAR without a length.
    const qint64 first = parts.isEmpty() ? 0 : parts[0].trimmed().toLongLong();
    if (size)
        *size = 0;
    // -1 stands for "not given"; within this function only DECIMAL and NUMERIC replace it.
    if (precision)
        *precision = -1;
    if (scale)
        *scale = -1;
    auto text = [&](DataType type) {
        if (size)
            *size = qMax<qint64>(0, first);
        return type;
    };
    static const struct {
        const char* name;
        DataType type;
    } exact[] = {
        {"INTEGER", adInteger}, {"INT", adInteger}, {"MEDIUMINT", adInteger}, {"LONG", adInteger},
        {"INT4", adInteger}, {"COUNTER", adInteger}, {"AUTOINCREMENT", adInteger},
        {"BIGINT", adBigInt}, {"INT8", adBigInt}, {"UNSIGNED BIG INT", adBigInt},
        {"SMALLINT", adSmallInt}, {"SHORT", adSmallInt}, {"INT2", adSmallInt},
        {"TINYINT", adUnsignedTinyInt}, {"BYTE", adUnsignedTinyInt},
        {"REAL", adDouble}, {"DOUBLE", adDouble}, {"DOUBLE PRECISION", adDouble}, {"FLOAT", adDouble},
        {"FLOAT8", adDouble}, {"SINGLE", adSingle}, {"FLOAT4", adSingle},
        {"DECIMAL", adNumeric}, {"NUMERIC", adNumeric},
        {"MONEY", adCurrency}, {"CURRENCY", adCurrency}, {"SMALLMONEY", adCurrency},
        {"BOOLEAN", adBoolean}, {"BOOL", adBoolean}, {"BIT", adBoolean}, {"YESNO", adBoolean},
        {"LOGICAL", adBoolean},
        {"DATE", adDate}, {"DATETIME", adDate}, {"TIMESTAMP", adDate}, {"SMALLDATETIME", adDate},
        {"DATETIME2", adDate}, {"TIME", adDBTime},
        {"MEMO", adLongVarWChar}, {"LONGTEXT", adLongVarWChar}, {"LONGCHAR", adLongVarWChar},
        {"NTEXT", adLongVarWChar}, {"MEDIUMTEXT", adLongVarWChar}, {"CLOB", adLongVarWChar},
        {"BLOB", adLongVarBinary}, {"LONGBINARY", adLongVarBinary}, {"BINARY", adLongVarBinary},
        {"VARBINARY", adLongVarBinary}, {"IMAGE", adLongVarBinary}, {"OLEOBJECT", adLongVarBinary},
    };
    // Whole names are tried before the substring rules below: BIGINT contains INT and would
    // otherwise come out as adInteger.
    for (const auto& e : exact) {
        if (t == QLatin1String(e.name)) {
            if (e.type == adNumeric) {
                if (precision)
                    *precision = parts.isEmpty() ? 18 : int(first);
                if (scale)
                    *scale = parts.size() > 1 ? parts[1].trimmed().toInt() : 0;
            }
            return e.type;
        }
    }
    static const char* const texts[] = {"TEXT", "VARCHAR", "CHAR", "NVARCHAR", "NCHAR", "CHARACTER",
                                        "VARYING CHARACTER", "NATIVE CHARACTER", "NVARCHAR2", "VARCHAR2",
                                        "STRING", "CHARACTER VARYING"};
    for (const char* name : texts)
        if (t == QLatin1String(name))
            return text(adVarWChar);
    // Any other name, by SQLite's own affinity rules.
    if (t.contains(QLatin1String("INT")))
        return adInteger;
    // The order of these tests matters: a name holding both INT and CHAR has already been taken as
    // an integer.
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")))
        return text(adVarWChar);
    if (t.contains(QLatin1String("BLOB")))
        return adLongVarBinary;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")))
        return adDouble;
    // Reached by an empty declaration and by names no rule matches. The size stays 0 here, even
    // when the declaration has a length.
    return adVarWChar;
}

SqliteEngine::SqliteEngine(sqlite3* db, int busyTimeoutMs)
    : m_db(db)
    , m_busyTimeoutMs(busyTimeoutMs)
{
    // Zero leaves SQLite's default, where a locked database fails the statement at once.
    if (m_busyTimeoutMs > 0)
        sqlite3_busy_timeout(m_db, m_busyTimeoutMs);
}

SqliteEngine::~SqliteEngine()
{
    // The _v2 form puts off the real close while statements on the connection are still alive,
    // which matters because handle() gives the connection out.
    sqlite3_close_v2(m_db);
}

QString SqliteEngine::name() const
{
    return engineName();
}

std::unique_ptr<SqliteEngine> SqliteEngine::openFile(const QString& path, int connectTimeout, bool readOnly)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || !info.isFile())
        fail(err::ProviderError, QStringLiteral("Could not find file '%1'.").arg(path));
    {
        // Look at the header ourselves: SQLite takes an empty file for an empty
        // database and would write to it at the first change.
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            fail(err::ProviderError,
                 QStringLiteral("The file '%1' cannot be opened: %2.").arg(path, f.errorString()));
        const QByteArray head = f.read(16);
        // The signature is 16 bytes with its closing zero, so the literal spells the zero out and
        // memcmp is used instead of a string compare. A shorter file is refused before the compare
        // could read past its data.
        if (head.size() < 16 || std::memcmp(head.constData(), "SQLite format 3\0", 16) != 0)
            fail(err::ProviderError, QStringLiteral("Unrecognized database format '%1'.").arg(path));
    }
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE, a file that vanishes after the checks above gives an error
    // instead of a new database. SQLITE_OPEN_NOMUTEX drops the connection's own lock, so two
    // threads must not use one engine at the same time.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                                   (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) {
        // A failed open can still return a handle. It holds the message, so the text is copied
        // before the close; closing a null handle does nothing.
        const QString message = db ? lastError(db) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        fail(err::ProviderError, QStringLiteral("The file '%1' cannot be opened: %2.").arg(path, message));
    }
    // The busy wait is counted in milliseconds of an int: a timeout of more
    // than 24 days waits as long as one can.
    const int busyMs = int(std::clamp<qint64>(qint64(connectTimeout) * 1000, 0, std::numeric_limits<int>::max()));
    // The engine owns db from here on, so the failures below need no close of their own.
    std::unique_ptr<SqliteEngine> engine(new SqliteEngine(db, busyMs));
    // Reading the schema proves the rest of the file is a database too.
    char* message = nullptr;
    // sqlite3_open_v2 doesn't read the file's content yet, so damage behind a valid header first
    // shows in this query.
    const int probe = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &message);
    if (probe != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : sqlite3_errstr(probe));
        // The message was allocated by SQLite and must be freed with sqlite3_free, after text has
        // copied it and before fail throws.
        sqlite3_free(message);
        // The low byte is the primary result code; the mask makes extended codes match as well.
        if ((probe & 0xFF) == SQLITE_NOTADB || (probe & 0xFF) == SQLITE_CORRUPT)
            fail(err::ProviderError, QStringLiteral("Unrecognized database format '%1' (%2).").arg(path, text));
        fail(err::ProviderError, QStringLiteral("The file '%1' cannot be opened: %2.").arg(path, text));
    }
    // Functions are registered per connection, so both ways of opening have to do this before the
    // first statement runs.
    jet::registerFunctions(db);
    return engine;
}

void SqliteEngine::makeReadOnly()
{
    if (sqlite3_exec(m_db, "PRAGMA query_only = 1", nullptr, nullptr, nullptr) != SQLITE_OK)
        failEngine(m_db, err::ProviderError);
}

std::unique_ptr<SqliteEngine> SqliteEngine::openMemory()
{
    sqlite3* db = nullptr;
    // Each call gets a database of its own, which disappears when its connection closes.
    const int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(db);
        fail(err::ProviderError, QString::fromUtf8(sqlite3_errstr(rc)));
    }
    std::unique_ptr<SqliteEngine> engine(new SqliteEngine(db, 0));
    jet::registerFunctions(db);
    return engine;
}

namespace {

// Prepares exactly one statement of the text, as it stands.
void prepareSqlite(sqlite3* db, const QString& sqliteText, Statement* stmt)
{
    // start, tail and end point into this buffer, so it must outlive the loop and the check for
    // trailing text.
    const QByteArray utf8 = sqliteText.toUtf8();
    const char* const end = utf8.constData() + utf8.size();
    const char* start = utf8.constData();
    const char* tail = nullptr;
    for (;;) {
        const int rc = sqlite3_prepare_v2(db, start, int(end - start), stmt->out(), &tail);
        if (rc != SQLITE_OK)
            failEngine(db, err::StatementRejected);
        // Ends on a real statement, or when only filler is left. The test for tail <= start ends
        // the loop if SQLite made no progress, which would otherwise repeat forever.
        if (stmt->get() || !tail || tail <= start || onlyFiller(tail, end))
            break;
        start = tail;   // an empty statement (a lone ";") before the real one
    }
    if (!stmt->get())
        fail(err::StatementRejected, QStringLiteral("The statement is empty."));
    // "SELECT 1; -- done" passes, while "SELECT 1; SELECT 2" is refused. Nothing has run by then,
    // since preparing only compiles the first statement.
    if (tail && !onlyFiller(tail, end))
        fail(err::StatementRejected,
             QStringLiteral("Characters found after end of SQL statement: only one statement can run at a time."));
}

// Prepares exactly one statement of the caller's text, adapted for SQLite.
void prepareOne(sqlite3* db, const QString& sql, Statement* stmt)
{
    prepareSqlite(db, jet::toSqlite(sql), stmt);
}

// Expects text already in SQLite's dialect: execute adapts it beforehand, and the two halves of a
// view rewrite come ready from the jet code.
qint64 runToEnd(sqlite3* db, const QString& sqliteText, int commandTimeout)
{
    Statement stmt;
    prepareSqlite(db, sqliteText, &stmt);
    CommandTimer timer(db, commandTimeout);
    int rc;
    // Rows are stepped over and dropped; a statement has done all its work only at SQLITE_DONE.
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        failStep(db, rc);
    return sqlite3_changes64(db);
}

// DROP VIEW and CREATE VIEW together: a failing CREATE leaves the old view.
void alterView(sqlite3* db, const jet::ViewRewrite& view, int commandTimeout)
{
    // A savepoint also works inside a transaction that is already open, where BEGIN would fail.
    if (sqlite3_exec(db, "SAVEPOINT tessera_alter_view", nullptr, nullptr, nullptr) != SQLITE_OK)
        failEngine(db, err::ProviderError);
    try {
        // The drop comes first because the old view still holds the name. Each of the two runs
        // gets the full commandTimeout.
        runToEnd(db, view.drop, commandTimeout);
        runToEnd(db, view.create, commandTimeout);
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK TO tessera_alter_view", nullptr, nullptr, nullptr);
        // ROLLBACK TO undoes the changes but leaves the savepoint open, so it has to be released
        // as well. The results of both calls are ignored so that the first error is the one thrown
        // on.
        sqlite3_exec(db, "RELEASE tessera_alter_view", nullptr, nullptr, nullptr);
        throw;
    }
    // With no outer transaction this release is the commit, so it can fail in its own right.
    if (sqlite3_exec(db, "RELEASE tessera_alter_view", nullptr, nullptr, nullptr) != SQLITE_OK)
        failEngine(db, err::ProviderError);
}

} // namespace

RowSet SqliteEngine::query(const QString& sql, qint64 maxRecords, int commandTimeout)
{
    if (const auto view = jet::alterViewForSqlite(sql)) {
        alterView(m_db, *view, commandTimeout);
        RowSet none;
        none.rowsAffected = 0;
        return none;
    }
    Statement stmt;
    prepareOne(m_db, sql, &stmt);
    sqlite3_stmt* s = stmt.get();
    // Declared after stmt, so the handler is removed before the statement is finalized.
    CommandTimer timer(m_db, commandTimeout);
    RowSet out;
    const int n = sqlite3_column_count(s);
    // No result columns means a change or a definition: it runs to its end whatever maxRecords
    // says, and the caller gets a count instead of rows.
    if (n == 0) {
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            failStep(m_db, rc);
        out.rowsAffected = sqlite3_changes64(m_db);
        return out;
    }

    // typed says that a column's reported type is settled, while convs governs how its cells are
    // read. Both are set together for declared columns only.
    std::vector<Conv> convs(size_t(n), Conv::Storage);
    std::vector<bool> typed(size_t(n), false);
    out.columns.reserve(n);
    for (int i = 0; i < n; ++i) {
        ColumnInfo c;
        c.name = QString::fromUtf8(sqlite3_column_name(s, i));
        c.attributes = adFldIsNullable | adFldMayBeNull;
        // SQLite gives a declared type only for a result column taken straight from a table
        // column; for an expression the pointer is null.
        if (const char* decl = sqlite3_column_decltype(s, i)) {
            qint64 size = 0;
            c.type = typeFromDeclaration(QString::fromUtf8(decl), &size);
            c.definedSize = convFor(c.type) == Conv::Text ? size : detail::octetsOf(c.type);
            convs[size_t(i)] = convFor(c.type);
            typed[size_t(i)] = true;
        }
        out.columns.append(c);
    }

    out.rows = RowTable(n);
    out.rows.setMemoryLimit(core::memoryBudget());
    int rc;
    // Checked before the step, so no row beyond the limit is computed. Zero or less reads them
    // all.
    while (maxRecords <= 0 || qint64(out.rows.size()) < maxRecords) {
        rc = sqlite3_step(s);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            failStep(m_db, rc);
        // True only while the first row is current, so this must come before appendRow. It sets
        // the type the column reports and leaves convs at Storage: with 6 in the first row the
        // column is adInteger, yet a 52.8 in the second is still kept as a double.
        if (out.rows.empty()) {
            // An expression has no declared type: the first row's values give it.
            for (int i = 0; i < n; ++i) {
                if (typed[size_t(i)])
                    continue;
                ColumnInfo& c = out.columns[i];
                switch (sqlite3_column_type(s, i)) {
                case SQLITE_INTEGER: {
                    const qint64 v = sqlite3_column_int64(s, i);
                    // The limit is 2147483647, so 9000000000 makes the column adBigInt. Later rows
                    // don't widen it.
                    c.type = v >= INT32_MIN && v <= INT32_MAX ? adInteger : adBigInt;
                    typed[size_t(i)] = true;
                    break;
                }
                case SQLITE_FLOAT:
                    c.type = adDouble;
                    typed[size_t(i)] = true;
                    break;
                case SQLITE_TEXT:
                    c.type = adVarWChar;
                    typed[size_t(i)] = true;
                    break;
                case SQLITE_BLOB:
                    c.type = adLongVarBinary;
                    typed[size_t(i)] = true;
                    break;
                // A Null tells nothing. The column stays untyped, and since later rows aren't
                // examined it ends as adVarWChar even if numbers follow.
                default:
                    break;
                }
                c.definedSize = detail::octetsOf(c.type);
            }
        }
        RowTable::Writer row = out.rows.appendRow();
        for (int i = 0; i < n; ++i)
            storeCell(row, s, i, convs[size_t(i)]);
    }
    // Covers results without rows as well as a Null in the first row.
    for (int i = 0; i < n; ++i)
        if (!typed[size_t(i)])
            out.columns[i].type = adVarWChar;   // no value told: the widest type
    // Waits until here because the flags depend on types that the first row or the fallback above
    // may have settled.
    for (ColumnInfo& c : out.columns) {
        if (c.type == adLongVarWChar || c.type == adLongVarBinary)
            c.attributes |= adFldLong;
        else if (detail::octetsOf(c.type) > 0)
            c.attributes |= adFldFixed;
    }
    out.rows.setMemoryLimit(0);   // the fill is done; what the recordset adds later is its own
    return out;
}

qint64 SqliteEngine::execute(const QString& sql, int commandTimeout)
{
    if (const auto view = jet::alterViewForSqlite(sql)) {
        alterView(m_db, *view, commandTimeout);
        // An altered view changes no rows, so the count is 0, as in query.
        return 0;
    }
    return runToEnd(m_db, jet::toSqlite(sql), commandTimeout);
}

QList<TableInfo> SqliteEngine::tables()
{
    Statement stmt;
    // Unqualified, sqlite_master is the main database's schema: tables of attached databases and
    // temporary ones aren't listed.
    if (sqlite3_prepare_v2(m_db, "SELECT name, type FROM sqlite_master WHERE type IN ('table','view')", -1,
                           stmt.out(), nullptr) != SQLITE_OK)
        fail(err::ProviderError, lastError(m_db));
    QList<TableInfo> out;
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        TableInfo t;
        t.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0)));
        const bool view = std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 1)), "view") == 0;
        // The prefix is tested before the view flag, so it decides the type whatever kind of
        // object carries it.
        if (t.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            t.type = QStringLiteral("SYSTEM TABLE");
        else
            t.type = view ? QStringLiteral("VIEW") : QStringLiteral("TABLE");
        out.append(t);
    }
    if (rc != SQLITE_DONE)
        failStep(m_db, rc);
    // The platform's order: by type, then by name.
    std::stable_sort(out.begin(), out.end(), [](const TableInfo& a, const TableInfo& b) {
        // Compared as text, which puts SYSTEM TABLE before TABLE and TABLE before VIEW.
        if (a.type != b.type)
            return a.type < b.type;
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return out;
}

QList<ColumnSchemaInfo> SqliteEngine::columns(const QString& table, const QString& schema)
{
    QStringList names;
    if (table.isEmpty()) {
        QList<TableInfo> all = tables();
        // tables() groups by type first; here tables and views are mixed in one order by name.
        std::stable_sort(all.begin(), all.end(), [](const TableInfo& a, const TableInfo& b) {
            return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
        });
        for (const TableInfo& t : all)
            names.append(t.name);
    } else {
        names.append(table);
    }
    // An attached database is SQLite's schema.
    const bool inSchema = !table.isEmpty() && !schema.isEmpty();
    Statement stmt;
    if (sqlite3_prepare_v2(m_db,
                           inSchema ? "SELECT name, type, \"notnull\" FROM pragma_table_info(?1, ?2)"
                                    : "SELECT name, type, \"notnull\" FROM pragma_table_info(?1)",
                           -1, stmt.out(), nullptr)
        != SQLITE_OK)
        fail(err::ProviderError, lastError(m_db));
    const QByteArray schemaUtf8 = schema.toUtf8();
    QList<ColumnSchemaInfo> out;
    for (const QString& name : names) {
        // One statement serves all the names. It must be reset before binding, since SQLite
        // refuses to bind to a statement that has been stepped and not reset.
        sqlite3_reset(stmt.get());
        const QByteArray utf8 = name.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, as utf8 lives for one pass only.
        sqlite3_bind_text(stmt.get(), 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        if (inSchema)
            sqlite3_bind_text(stmt.get(), 2, schemaUtf8.constData(), int(schemaUtf8.size()), SQLITE_TRANSIENT);
        int ordinal = 0;
        int rc;
        // A name that doesn't exist gives no rows and so adds no columns, without an error.
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            ColumnSchemaInfo c;
            c.tableName = name;
            if (inSchema)
                c.schema = schema;
            c.columnName = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0)));
            // Counts from 1 and starts again for each table.
            c.ordinal = ++ordinal;
            qint64 size = 0;
            c.type = typeFromDeclaration(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 1))), &size,
                &c.precision, &c.scale);
            c.nullable = sqlite3_column_int(stmt.get(), 2) == 0;
            // Only text columns report a length, with 0 when none was declared; others get -1.
            c.maxLength = convFor(c.type) == Conv::Text ? size : -1;
            // Fixed decimal digits for the number types. adNumeric isn't listed because
            // typeFromDeclaration has already filled in its declared precision and scale.
            switch (c.type) {
            case adUnsignedTinyInt: c.precision = 3; break;
            case adSmallInt: c.precision = 5; break;
            case adInteger: c.precision = 10; break;
            case adBigInt: c.precision = 19; break;
            case adSingle: c.precision = 7; break;
            case adDouble: c.precision = 15; break;
            case adCurrency: c.precision = 19; c.scale = 4; break;
            default: break;
            }
            out.append(c);
        }
        if (rc != SQLITE_DONE)
            failStep(m_db, rc);
    }
    return out;
}

} // namespace ado
