// The Jet SQL adapter's cost: rewriting a long statement, and Jet's
// aggregates against SQLite's own functions on the same grouped query.
//   build/bench/jet/jet_bench
#include "platform/ado/jet/JetSql.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// A statement as the builder writes it, with criteria repeated until it
// holds 20,000 characters: brackets, dates, texts, functions and &.
QString longStatement()
{
    // The fixed head brings in the forms the adapter has to rewrite: TOP with PERCENT, LEFT, the &
    // operator, a division, nested joins in brackets and CRLF line ends.
    QString sql = QStringLiteral(
        "SELECT TOP 10 PERCENT [Orders].[OrderID], LEFT([Customers].[CompanyName], 3) & ' ' & [Customers].[City] AS Label, "
        "[Orders].[Freight]/[Orders].[ShipVia] AS Share\r\n"
        "FROM (([Orders] INNER JOIN [Customers] ON [Orders].[CustomerID] = [Customers].[CustomerID])  "
        "LEFT OUTER JOIN [Employees] ON [Orders].[EmployeeID] = [Employees].[EmployeeID])\r\nWHERE ");
    int i = 0;
    // The loop stops 200 characters short to leave room for the ORDER BY. A group of criteria runs
    // to about 230 characters, so the text can already be past 20,000 before any padding.
    while (sql.size() < 20000 - 200) {
        if (i > 0)
            sql += QStringLiteral(" OR ");
        // One arg() call fills all four %1 places with a day from 1 to 28: i = 27 gives 28 and i =
        // 28 starts again at 1. The % signs in the LIKE text stay, since no digit follows them.
        sql += QStringLiteral("([Orders].[OrderDate] BETWEEN #01/%1/2023 12:00:00 am# AND #12/%1/2023 10:30:00 pm#) AND "
                              "([Customers].[CompanyName] LIKE '%O''R%') AND (UCASE([Customers].[City]) <> 'LIMA %1') AND "
                              "([Orders].[Freight] + [Orders].[ShipVia] - 1 > %1)")
                   .arg(1 + i % 28);
        ++i;
    }
    sql += QStringLiteral("\r\nORDER BY [Orders].[Freight] DESC, [Orders].[OrderID] ASC");
    while (sql.size() < 20000)
        sql += u' ';
    return sql;
}

void BM_Adapt20000Characters(benchmark::State& state)
{
    const QString sql = longStatement();
    for (auto _ : state)
        benchmark::DoNotOptimize(ado::jet::toSqlite(sql));
    state.counters["chars"] = double(sql.size());
}
BENCHMARK(BM_Adapt20000Characters)->Unit(benchmark::kMicrosecond);

struct GroupedTable {
    sqlite3* db = nullptr;
    GroupedTable()
    {
        sqlite3_open(":memory:", &db);
        // SQLite keeps functions per connection, so they are registered on the very handle the
        // timed queries use.
        ado::jet::registerFunctions(db);
        // 7919 and 100 share no factor, so each of the 100 stations gets exactly 1,000 rows. Row 1
        // becomes station 19, value 46.59, Seq 1.
        sqlite3_exec(db,
                     "CREATE TABLE [Readings] ([Station] INTEGER, [Value] DOUBLE, [Seq] INTEGER);"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)"
                     " INSERT INTO Readings SELECT (i * 7919) % 100, ((i * 104729) % 10007) / 100.0, i FROM n;",
                     nullptr, nullptr, nullptr);
    }
    ~GroupedTable() { sqlite3_close(db); }
};

GroupedTable& table()
{
    // Built on the first call and shared by both grouped benchmarks. They call it before their
    // loops, so filling the table isn't timed.
    static GroupedTable t;
    return t;
}

void runQuery(sqlite3* db, const QByteArray& sql)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr);
    double sink = 0;
    // Both aggregates are read in each row and summed, so their results are fetched as well as
    // computed. Column 0, the station, is not read.
    while (sqlite3_step(st) == SQLITE_ROW)
        sink += sqlite3_column_double(st, 1) + sqlite3_column_double(st, 2);
    benchmark::DoNotOptimize(sink);
    sqlite3_finalize(st);
}

void BM_GroupedStdevFirst_Jet(benchmark::State& state)
{
    sqlite3* db = table().db;
    const QString jet = QStringLiteral("SELECT [Readings].[Station], STDEV([Readings].[Value]) AS STDEVOFValue, "
                                       "FIRST([Readings].[Seq]) AS FIRSTOFSeq FROM [Readings] GROUP BY [Readings].[Station]");
    // The rewriting is inside the loop, so the figure covers adapting the text as well as running
    // it.
    for (auto _ : state)
        runQuery(db, ado::jet::toSqlite(jet).toUtf8());
}
BENCHMARK(BM_GroupedStdevFirst_Jet)->Unit(benchmark::kMillisecond);

// The same question in SQLite's own functions: the sample deviation from
// sums, and min() for the first of rows that come in order.
void BM_GroupedStdevFirst_SqliteOwn(benchmark::State& state)
{
    sqlite3* db = table().db;
    // For the values 1, 2 and 3 this gives (14 - 6 * 6 / 3) / 2 = 1, whose root is 1. min(Seq)
    // matches the first row because Seq rises in the order of insertion.
    const QByteArray sql = "SELECT Station, sqrt((sum(Value * Value) - sum(Value) * sum(Value) / count(Value)) / "
                           "(count(Value) - 1)), min(Seq) FROM Readings GROUP BY Station";
    for (auto _ : state)
        runQuery(db, sql);
}
BENCHMARK(BM_GroupedStdevFirst_SqliteOwn)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
