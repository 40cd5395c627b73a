// A 100,000-row result read into rows and into a static recordset, through
// unixODBC and the SQLite ODBC driver (registered as "SQL Server" in a private
// odbcinst.ini) and through the embedded SQLite engine, on the same file.
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/odbc/OdbcEngine.h"
#include "platform/ado/sqlite/SqliteEngine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <vector>

namespace {

// Has to agree with the limit written in the INSERT in prepare(), or checkRows() fails every
// benchmark.
constexpr int kRows = 100000;
// TESSERA_BENCH_QUERY replaces the statement, to time one column at a time.
const QByteArray kQueryText = qEnvironmentVariableIsSet("TESSERA_BENCH_QUERY")
    ? qgetenv("TESSERA_BENCH_QUERY")
    : QByteArray("SELECT ID, Name, Joined, Amount, Flag, Code FROM Rows");
// Points into kQueryText's own buffer, so it must be declared after it; objects at this level are
// initialised in the order they stand in the file.
const char* const kQuery = kQueryText.constData();
// Set by prepare() and deleted at the end of main. dbPath() reads through it, so it can't be
// called outside that span.
QTemporaryDir* g_dir = nullptr;

QString dbPath()
{
    return g_dir->filePath(QStringLiteral("bench.db"));
}

// Has to run before the first ODBC call, because the driver manager finds its configuration
// through the environment variables set here.
void prepare()
{
    g_dir = new QTemporaryDir;
    QFile ini(g_dir->filePath(QStringLiteral("odbcinst.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        std::abort();
    // The driver's path is a string literal from the build, joined to its neighbours at compile
    // time.
    ini.write("[SQL Server]\nDriver=" TESSERA_SQLITE_ODBC_DRIVER "\n");
    ini.close();
    // ODBCSYSINI names the directory and ODBCINSTINI the file inside it. ODBCINI points to a file
    // that isn't written here, which keeps the user's own data sources out of the run.
    qputenv("ODBCSYSINI", QFile::encodeName(g_dir->path()));
    qputenv("ODBCINSTINI", "odbcinst.ini");
    qputenv("ODBCINI", QFile::encodeName(g_dir->filePath(QStringLiteral("odbc.ini"))));

    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(dbPath()).constData(), &db);
    // Row 1 is 'Customer number 1', 2020-01-01 01:00:00, 1.25, 1, 1. The hours wrap at 1,000, so
    // the latest date is 2020-02-11 15:00:00.
    sqlite3_exec(db,
                 "CREATE TABLE Rows (ID INTEGER PRIMARY KEY, Name VARCHAR(40), Joined DATETIME, Amount REAL,"
                 " Flag BOOLEAN, Code INTEGER);"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)"
                 " INSERT INTO Rows SELECT i, 'Customer number ' || i,"
                 " strftime('%Y-%m-%d %H:%M:%S', '2020-01-01', '+' || (i % 1000) || ' hours'),"
                 " i * 1.25, i % 2, i % 97 FROM n;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

ado::ConnectParams odbcParams()
{
    ado::ConnectParams p;
    // The database file's path travels in the place of the catalog name.
    p.connectionString = QStringLiteral("Provider=SQLOLEDB;Data Source=local;Initial Catalog=%1").arg(dbPath());
    return p;
}

// A wrong count marks the benchmark as failed, so a short or empty result can't pass for a fast
// one. It returns to its caller either way.
void checkRows(benchmark::State& state, size_t n)
{
    if (n != size_t(kRows))
        state.SkipWithError("wrong number of rows");
}

void BM_NativeRows(benchmark::State& state)
{
    // Opened once before the loop, so connecting isn't timed. Each pass covers the query and also
    // the release of its rows, which go out of scope inside the loop.
    auto engine = ado::SqliteEngine::openFile(dbPath());
    for (auto _ : state) {
        ado::RowSet rows = engine->query(QString::fromLatin1(kQuery), 0, 0);
        checkRows(state, rows.rows.size());
        benchmark::DoNotOptimize(rows);
    }
}

void BM_OdbcRows(benchmark::State& state)
{
    auto engine = ado::odbc::open(odbcParams());
    for (auto _ : state) {
        ado::RowSet rows = engine->query(QString::fromLatin1(kQuery), 0, 0);
        checkRows(state, rows.rows.size());
        benchmark::DoNotOptimize(rows);
    }
}

// The same through the driver form with the SQLite driver's own option to step
// through the result instead of copying all of it as text first.
void BM_OdbcRowsStepping(benchmark::State& state)
{
    ado::ConnectParams p;
    // The driver is named directly here so that StepAPI=1 can be added to the string; the rest
    // matches BM_OdbcRows.
    p.connectionString = QStringLiteral("Driver={SQL Server};Database=%1;StepAPI=1").arg(dbPath());
    auto engine = ado::odbc::open(p);
    for (auto _ : state) {
        ado::RowSet rows = engine->query(QString::fromLatin1(kQuery), 0, 0);
        checkRows(state, rows.rows.size());
        benchmark::DoNotOptimize(rows);
    }
}

// The driver manager and the driver alone: every cell fetched into a buffer
// on the stack and dropped, as the engine fetches it. What the engine takes
// beyond this is ours.
void BM_OdbcDriverOnly(benchmark::State& state)
{
    SQLHENV env = nullptr;
    SQLHDBC dbc = nullptr;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    // ODBC wants the version set on the environment before a connection handle is allocated from
    // it.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    const QByteArray cs = QStringLiteral("DRIVER={SQL Server};DATABASE=%1").arg(dbPath()).toUtf8();
    if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, (SQLCHAR*)cs.constData(), SQL_NTS, nullptr, 0, nullptr,
                                        SQL_DRIVER_NOPROMPT)))
        state.SkipWithError("no connection");
    for (auto _ : state) {
        SQLHSTMT st = nullptr;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
        SQLExecDirect(st, (SQLCHAR*)kQuery, SQL_NTS);
        SQLSMALLINT n = 0;
        SQLNumResultCols(st, &n);
        // ODBC numbers columns from 1, so one extra element lets types[i] be used without
        // shifting: six columns take seven elements and element 0 stays unused.
        std::vector<SQLLEN> types(size_t(n) + 1);
        for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(n); ++i)
            SQLColAttribute(st, i, SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr, &types[i]);
        size_t rows = 0;
        // Any result other than SQL_SUCCESS ends the loop, the end of the data and an error alike.
        // An early end shows up in the row count checked below.
        while (SQLFetch(st) == SQL_SUCCESS) {
            for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(n); ++i) {
                // The longest text in the table, 'Customer number 100000', has 22 characters, so
                // one SQLGetData call fetches a whole cell.
                char buf[128];
                SQLLEN ind = 0;
                const SQLLEN type = types[i];
                // Integers and floating-point numbers are fetched as 8-byte values; all other
                // types, dates included, come as text.
                if (type == SQL_INTEGER || type == SQL_BIGINT)
                    SQLGetData(st, i, SQL_C_SBIGINT, buf, 8, &ind);
                else if (type == SQL_DOUBLE || type == SQL_FLOAT || type == SQL_REAL)
                    SQLGetData(st, i, SQL_C_DOUBLE, buf, 8, &ind);
                else
                    SQLGetData(st, i, SQL_C_CHAR, buf, sizeof buf, &ind);
                benchmark::DoNotOptimize(buf);
            }
            ++rows;
        }
        // Freeing the statement also closes its cursor, so the next pass starts with a new
        // statement on the same connection.
        SQLFreeHandle(SQL_HANDLE_STMT, st);
        checkRows(state, rows);
    }
    // ODBC wants this order: disconnect, then free the connection, then the environment it came
    // from.
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
}

// The connection is opened before the loop, so a pass measures creating, opening and releasing one
// static, read-only recordset.
void recordsetRun(benchmark::State& state, const QString& cs)
{
    ado::ConnectionPtr c = ado::Connection::create();
    c->open(cs);
    for (auto _ : state) {
        ado::RecordsetPtr rs = ado::Recordset::create();
        rs->open(QString::fromLatin1(kQuery), c, ado::adOpenStatic, ado::adLockReadOnly, ado::adCmdText);
        checkRows(state, size_t(rs->recordCount()));
    }
}

void BM_NativeRecordset(benchmark::State& state)
{
    // Same file and statement as the ODBC case; only the connection string differs, so the two
    // figures compare the engines beneath the recordset.
    recordsetRun(state, QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1").arg(dbPath()));
}

void BM_OdbcRecordset(benchmark::State& state)
{
    recordsetRun(state, odbcParams().connectionString);
}

BENCHMARK(BM_NativeRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OdbcRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OdbcRowsStepping)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OdbcDriverOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NativeRecordset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OdbcRecordset)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Comes before the benchmarks run, as all of them open the file it makes.
    prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Removes the directory with the database and the ini file, once no benchmark uses them.
    delete g_dir;
    return 0;
}
