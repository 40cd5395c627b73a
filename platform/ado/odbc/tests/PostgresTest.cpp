/*
 * Runs the data layer against a live PostgreSQL server through psqlodbc and checks logins,
 * timeouts, error numbers, schema listings, exact values and row limits. One server and one set of
 * tables are made before the first test and shared from then on; the tests only read those tables,
 * so their order does not matter. What can go wrong while the server starts or is filled is kept
 * as text and reported by the per-test setup. Each test gets its own connection object, still
 * closed, so that it can set timeouts before it opens it.
 */
#include "OdbcTestSupport.h"
#include "PgServer.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/odbc/OdbcEngine.h"

#include <QElapsedTimer>

using namespace ado;
using namespace odbctest;

namespace {

// One server for the whole suite: starting a cluster takes seconds.
class PostgresTest : public ::testing::Test {
protected:
    // The tables are made only if the server started, so startFailure holds the first thing that
    // failed, or stays empty. "typed" exists in two schemas with different columns, so a lookup
    // that mixes the schemas up shows in the column names.
    static void SetUpTestSuite()
    {
        server = new PgServer;
        startFailure = new QString(server->start());
        if (startFailure->isEmpty())
            *startFailure = server->psql(QStringLiteral(
                "CREATE SCHEMA other;"
                "CREATE TABLE public.typed (id integer, label text);"
                "CREATE TABLE other.typed (id integer, amount numeric(30,10), seen timestamp(6));"
                "CREATE TABLE other.\"only]here\" (x integer);"
                "CREATE TABLE public.plain (x integer);"
                "CREATE VIEW public.plain_view AS SELECT x FROM public.plain;"
                "CREATE MATERIALIZED VIEW public.frozen AS SELECT x FROM public.plain;"
                "INSERT INTO other.typed VALUES "
                "(1, 12345678901234567890.0123456789, '2021-03-04 05:06:07.1235'),"
                "(2, -0.0000000001, '2021-03-04 05:06:07.9996'), (3, NULL, NULL),"
                "(4, 123456789012345678.0123456789, '1999-12-31 23:59:59.9996');"));
    }
    static void TearDownTestSuite()
    {
        delete server;   // stops it
        server = nullptr;
        delete startFailure;
        startFailure = nullptr;
    }
    void SetUp() override
    {
        // Without the driver the tests fail instead of being skipped. A fatal failure here keeps
        // GoogleTest from running the test body, so the bodies may take a filled server for
        // granted.
        ASSERT_TRUE(*TESSERA_PG_ODBC_DRIVER) << "psqlodbc is not installed (scripts/setup.sh --tests)";
        ASSERT_TRUE(startFailure->isEmpty()) << startFailure->toStdString();
        connection = Connection::create();
    }
    ConnectionPtr openAsRole()
    {
        connection->open(server->connectionString(), PgServer::role(), PgServer::password());
        return connection;
    }
    // Needs an open connection. The list has one entry per row, so comparing it with a one-element
    // list checks the row count as well as the value.
    QStringList column(const QString& sql, const QString& field)
    {
        RecordsetPtr rs = Recordset::create();
        rs->open(sql, connection);
        QStringList out;
        for (; !rs->eof(); rs->moveNext())
            out << rs->value(field).toString();
        return out;
    }

    // Static because GoogleTest builds a new fixture object for each test, while the server has to
    // outlive them.
    static PgServer* server;
    static QString* startFailure;
    ConnectionPtr connection;
};

PgServer* PostgresTest::server = nullptr;
QString* PostgresTest::startFailure = nullptr;

// The server is asked who is logged in, since an open state alone would not show which role the
// session runs as.
TEST_F(PostgresTest, AUserNameGivenApartLogsIn)
{
    openAsRole();
    ASSERT_EQ(connection->state(), adStateOpen);
    EXPECT_EQ(column(QStringLiteral("SELECT current_user AS who"), QStringLiteral("who")), QStringList{"tess"});
}

TEST_F(PostgresTest, ARefusedLoginIsTheLoginError)
{
    const struct {
        QString user;
        QString password;
    } cases[] = {
        {PgServer::role(), QStringLiteral("wrong-Pa55")},
        {QStringLiteral("nobody_here"), QStringLiteral("wrong-Pa55")},
    };
    // Both cases use the same connection object, so a refused open must leave it closed and fit
    // for another try. An unknown role must give the same number as a wrong password, and the
    // password must not turn up in the message.
    for (const auto& c : cases) {
        const core::RuntimeError e = errorOf([&] { connection->open(server->connectionString(), c.user, c.password); });
        EXPECT_EQ(e.number(), err::LoginFailed) << e.description().toStdString();
        EXPECT_FALSE(e.description().contains(QLatin1String("wrong-Pa55")));
        EXPECT_EQ(connection->state(), adStateClosed);
    }
}

TEST_F(PostgresTest, AListenerThatNeverAnswersEndsWithinTheDefaultTimeout)
{
    SilentListener silent;
    ASSERT_GT(silent.port(), 0);
    // Zero must not turn into an endless wait. The kernel completes the TCP connect, so what has
    // to time out here is the wait for the server's first answer, not the connect itself.
    connection->setConnectionTimeout(0);
    QElapsedTimer clock;
    clock.start();
    const core::RuntimeError e = errorOf([&] {
        connection->open(QStringLiteral("Driver={%1};Server=127.0.0.1;Port=%2;Database=x")
                             .arg(QLatin1String(kPgDriverName))
                             .arg(silent.port()),
                         PgServer::role(), PgServer::password());
    });
    EXPECT_EQ(e.number(), err::ProviderError) << e.description().toStdString();
    EXPECT_LT(clock.elapsed(), 25000);
    EXPECT_EQ(connection->state(), adStateClosed);
}

TEST_F(PostgresTest, ACommandTimeoutStopsAStatementWithTheTimeoutError)
{
    connection->setCommandTimeout(2);
    openAsRole();
    QElapsedTimer clock;
    clock.start();
    RecordsetPtr rs = Recordset::create();
    const core::RuntimeError e = errorOf([&] { rs->open(QStringLiteral("SELECT pg_sleep(10)"), connection); });
    EXPECT_EQ(e.number(), err::Timeout) << e.sqlState().toStdString() << " " << e.description().toStdString();
    // The bound lies between the timeout of 2 s and the sleep of 10 s: a statement left to run to
    // its end would break it.
    EXPECT_LT(clock.elapsed(), 8000);
    // The connection stays usable.
    EXPECT_EQ(column(QStringLiteral("SELECT 1 AS one"), QStringLiteral("one")), QStringList{"1"});
}

// The rejected statement comes first because it leaves the session alive; the second one kills its
// own session, and nothing can run on this connection after it. A lost session must not be
// numbered like a rejected statement.
TEST_F(PostgresTest, ErrorsAreNumberedByWhatHappened)
{
    openAsRole();
    RecordsetPtr rs = Recordset::create();
    EXPECT_EQ(errorOf([&] { rs->open(QStringLiteral("SELECT nope FROM typed"), connection); }).number(),
              err::StatementRejected);
    // The server ends the session under the statement.
    const core::RuntimeError lost
        = errorOf([&] { rs->open(QStringLiteral("SELECT pg_terminate_backend(pg_backend_pid())"), connection); });
    EXPECT_EQ(lost.number(), err::ProviderError) << lost.sqlState().toStdString() << " "
                                                 << lost.description().toStdString();
}

TEST_F(PostgresTest, TablesOfSeveralSchemasAreUniqueAndReachable)
{
    openAsRole();
    // The schema is named where the name alone would not find the table.
    QStringList seen;
    for (RecordsetPtr t = connection->openSchema(adSchemaTables); !t->eof(); t->moveNext())
        seen << t->value(QStringLiteral("Table_Type")).toString() + u':'
                + t->value(QStringLiteral("TABLE_SCHEMA")).toString() + u'|'
                + t->value(QStringLiteral("TABLE_NAME")).toString();
    // Rows come by type, then name, then schema. "plain" has an empty schema because the default
    // search path finds it in public; "only]here" lies outside that path, and "typed" exists
    // twice, so both its rows name their schema. A materialized view counts as a view.
    EXPECT_EQ(seen, (QStringList{"TABLE:other|only]here", "TABLE:|plain", "TABLE:other|typed", "TABLE:public|typed",
                                 "VIEW:|frozen", "VIEW:|plain_view"}));

    // An empty schema is passed as an unset restriction, and the rows found must then show an
    // empty schema too, just as the table listing does.
    const auto columnsOf = [&](const QString& schema, const QString& table) {
        QStringList out;
        RecordsetPtr c = connection->openSchema(
            adSchemaColumns, {core::Variant(), schema.isEmpty() ? core::Variant() : core::Variant(schema), table});
        for (; !c->eof(); c->moveNext()) {
            EXPECT_EQ(c->value(QStringLiteral("TABLE_SCHEMA")).toString(), schema);
            EXPECT_EQ(c->value(QStringLiteral("TABLE_NAME")).toString(), table);
            out << c->value(QStringLiteral("COLUMN_NAME")).toString();
        }
        return out;
    };
    EXPECT_EQ(columnsOf(QStringLiteral("other"), QStringLiteral("typed")), (QStringList{"id", "amount", "seen"}));
    EXPECT_EQ(columnsOf(QStringLiteral("public"), QStringLiteral("typed")), (QStringList{"id", "label"}));
    EXPECT_EQ(columnsOf(QStringLiteral("other"), QStringLiteral("only]here")), QStringList{"x"});
    EXPECT_EQ(columnsOf(QString(), QStringLiteral("plain")), QStringList{"x"});
    // A name that reads like a schema and a table is one name.
    EXPECT_EQ(columnsOf(QString(), QStringLiteral("[other].[typed]")), QStringList{});
}

TEST_F(PostgresTest, WideDecimalsAndFractionsOfSecondsComeExactThroughSaveAndOpen)
{
    const QString sql = QStringLiteral("SELECT id, amount, seen FROM other.typed ORDER BY id");
    // Decimal where 28 significant digits hold the value, exact text beyond.
    const struct {
        // 12345678901234567890.0123456789 has 20 + 10 = 30 digits and stays text;
        // 123456789012345678.0123456789 has 18 + 10 = 28 and just fits a decimal. A null pointer
        // marks the row of NULLs.
        const char* amount;
        bool decimal;
        // Microseconds are rounded to milliseconds, not cut: .1235 gives .124, and 59.9996 carries
        // through minute, hour and day into the year 2000.
        const char* seen;
    } expected[] = {
        {"12345678901234567890.0123456789", false, "2021-03-04T05:06:07.124"},
        {"-0.0000000001", true, "2021-03-04T05:06:08.000"},
        {nullptr, false, nullptr},
        {"123456789012345678.0123456789", true, "2000-01-01T00:00:00.000"},
    };
    // Takes any source of cells by row and column, 1 for the amount and 2 for the time, so the
    // same expectations serve each way of reading. The road only labels failures.
    const auto check = [&](const auto& valueAt, const char* road) {
        for (int r = 0; r < 4; ++r) {
            const core::Variant amount = valueAt(r, 1);
            const core::Variant seen = valueAt(r, 2);
            if (!expected[r].amount) {
                EXPECT_TRUE(amount.isNull() && seen.isNull()) << road;
                continue;
            }
            EXPECT_EQ(amount.toString(), expected[r].amount) << road << " row " << r;
            EXPECT_EQ(amount.isDecimal(), expected[r].decimal) << road << " row " << r;
            EXPECT_EQ(seen.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")), QLatin1String(expected[r].seen))
                << road << " row " << r;
        }
    };
    // The engine is opened directly here to choose how rows are fetched; both ways must give the
    // same values and types.
    for (const odbc::RowFetch fetch : {odbc::RowFetch::Blocks, odbc::RowFetch::Cells}) {
        ConnectParams p;
        p.connectionString = server->connectionString();
        p.userName = PgServer::role();
        p.password = PgServer::password();
        const std::unique_ptr<Engine> engine = odbc::open(p, fetch);
        const RowSet rows = engine->query(sql, 0, 0);
        ASSERT_EQ(rows.rows.size(), 4u);
        EXPECT_EQ(rows.columns[1].type, adNumeric);
        check([&](int r, int c) { return rows.rows.value(r, c); },
              fetch == odbc::RowFetch::Blocks ? "blocks" : "cells");
    }

    openAsRole();
    RecordsetPtr rs = Recordset::create();
    rs->open(sql, connection);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("typed.rst"));
    rs->save(path);
    RecordsetPtr back = Recordset::create();
    back->open(path);
    // Fatal, because the check below indexes four rows of cells whatever was read.
    ASSERT_EQ(back->recordCount(), 4);
    std::vector<std::pair<core::Variant, core::Variant>> cells;
    for (; !back->eof(); back->moveNext())
        cells.emplace_back(back->value(QStringLiteral("amount")), back->value(QStringLiteral("seen")));
    check([&](int r, int c) { return c == 1 ? cells[size_t(r)].first : cells[size_t(r)].second; }, "file");
}

TEST_F(PostgresTest, MaxRecordsGivesTheFirstRowsOfALargeResult)
{
    openAsRole();
    RecordsetPtr rs = Recordset::create();
    rs->setMaxRecords(3);
    rs->open(QStringLiteral("SELECT g AS n FROM generate_series(1, 200000) g ORDER BY g DESC"), connection);
    QStringList seen;
    for (; !rs->eof(); rs->moveNext())
        seen << rs->value(QStringLiteral("n")).toString();
    // The descending order tells the first rows of the sorted result from rows cut off before the
    // sort, which would not start at 200000.
    EXPECT_EQ(seen, (QStringList{"200000", "199999", "199998"}));
    // A statement the server refuses on the connection that fetches in blocks.
    RecordsetPtr bad = Recordset::create();
    bad->setMaxRecords(3);
    EXPECT_EQ(errorOf([&] { bad->open(QStringLiteral("SELECT nope FROM typed"), connection); }).number(),
              err::StatementRejected);
    // Unbounded statements still see what the first connection sees.
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) AS n FROM other.typed"), QStringLiteral("n")), QStringList{"4"});
}

} // namespace
