/*
 * Opens databases through real ODBC drivers with OpenDatabaseConnection and checks both the
 * collection it returns and the state it leaves in kel(). A good connection returns an empty
 * collection; a refused one returns three items, counted from 1: text, number and source.
 * FillTablesFromSchema then builds colTables from the schema the connection left in kel(), so a
 * test connects before it fills. Because kel() is shared, it is reset around the tests. One suite
 * gives SQL Server style strings a database file as their catalog, the other runs a PostgreSQL
 * server.
 */
#include "control/KelGlobalDeclarations.h"
#include "control/OpenDatabaseConnection.h"
#include "control/TableListFill.h"
#include "platform/ado/AdoTypes.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/odbc/tests/OdbcTestSupport.h"
#include "platform/ado/odbc/tests/PgServer.h"
#include "control/clsFieldRetrieval.h"

using namespace odbctest;

namespace {

class ConnectionRoutineOdbc : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetKel();
        path = OdbcSetup::dir() + QStringLiteral("/routine.db");
        makeFreshDatabase(path, kSampleScript);
    }
    void TearDown() override { resetKel(); }

    static core::Collection connect(const QString& cs, const QString& user = {}, const QString& password = {})
    {
        return OpenDatabaseConnection(cs, 15, 30, user, password);
    }
    QString path;
};

TEST_F(ConnectionRoutineOdbc, BothSqlServerFormsOpenAndFillTheTableList)
{
    const QString forms[] = {
        QStringLiteral("Provider=SQLOLEDB.1;Data Source=srv;Initial Catalog=%1").arg(path),
        QStringLiteral("Driver={SQL Server};Server=srv;Database=%1").arg(path),
    };
    for (const QString& cs : forms) {
        // The semicolon and the closing brace both mean something in a connection string, so this
        // password survives only if it is quoted on its way to the driver.
        const core::Collection errors = connect(cs, QStringLiteral("sa"), QStringLiteral("a;b}c"));
        // The message after << is evaluated only when the check fails, so item(1) is not asked of
        // an empty collection.
        ASSERT_EQ(errors.count(), 0) << errors.item(1).toString().toStdString();
        EXPECT_EQ(kel().sDatabaseProvider, "SQL Server");
        EXPECT_EQ(kel().oActiveConnection->state(), ado::adStateOpen);
        EXPECT_EQ(kel().rsSchemaTables->recordCount(), 4);
        FillTablesFromSchema(true);
        EXPECT_EQ(kel().colTables->toStringList(),
                  (QStringList{"[Customers]", "[Order_Lines]", "[OrderXLines]", "[ActiveCustomers]"}));
    }
    // The same string again: the open connection is closed and opened anew.
    EXPECT_EQ(connect(forms[1]).count(), 0);
    EXPECT_EQ(kel().oActiveConnection->state(), ado::adStateOpen);
}

TEST_F(ConnectionRoutineOdbc, RefusedDriversComeBackAsThreeItemsWithoutThePassword)
{
    ASSERT_EQ(connect(QStringLiteral("Driver={SQL Server};Database=%1").arg(path)).count(), 0);
    // Kept to compare after each refusal: a failed attempt must leave the recordset of the last
    // good connection in place.
    const ado::RecordsetPtr schemaBefore = kel().rsSchemaTables;
    const QString cases[] = {
        QStringLiteral("Driver=%1;Database=%2;SQL Server").arg(QStringLiteral(TESSERA_SQLITE_ODBC_DRIVER), path),
        QStringLiteral("Driver={Not Registered};Server=SQL Server"),
        QStringLiteral("Provider=SQLOLEDB;Data Source=x;Initial Catalog=%1/no/such/dir.db;Password=Sekr3t!x").arg(OdbcSetup::dir()),
    };
    for (const QString& cs : cases) {
        const core::Collection errors = connect(cs, QStringLiteral("sa"), QStringLiteral("Sekr3t!x"));
        ASSERT_EQ(errors.count(), 3) << cs.toStdString();
        EXPECT_FALSE(errors.item(1).toString().isEmpty());
        EXPECT_FALSE(errors.item(1).toString().contains(QLatin1String("Sekr3t!x")));
        EXPECT_EQ(errors.item(2).toLongLong(), ado::err::ProviderError);
        EXPECT_TRUE(errors.item(3).toString().startsWith(QLatin1String("ODBC")));
        EXPECT_EQ(kel().sDatabaseProvider, "SQL Server");
        EXPECT_EQ(kel().rsSchemaTables, schemaBefore);
    }
}

TEST_F(ConnectionRoutineOdbc, ErrorTextsNeverShowThePassword)
{
    // The registered driver fails on the database file, a failure that
    // involves no host: neither the driver's text nor the source shows the password.
    const core::Collection errors = connect(
        QStringLiteral("Provider=SQLOLEDB;Data Source=(local);Initial Catalog=%1/no/such/dir/db.db;User ID=sa;"
                       "Password=Sekr3t!")
            .arg(OdbcSetup::dir()),
        QStringLiteral("sa"), QStringLiteral("Sekr3t!"));
    ASSERT_EQ(errors.count(), 3);
    EXPECT_FALSE(errors.item(1).toString().isEmpty());
    EXPECT_FALSE(errors.item(1).toString().contains(QStringLiteral("Sekr3t!")));
    EXPECT_FALSE(errors.item(3).toString().contains(QStringLiteral("Sekr3t!")));
}

} // namespace

namespace {

TEST(ConnectionRoutinePostgres, OneTableNameInTwoSchemasConnectsAndListsBoth)
{
    ASSERT_TRUE(*TESSERA_PG_ODBC_DRIVER) << "psqlodbc is not installed (scripts/setup.sh --tests)";
    PgServer server;
    const QString failed = server.start();
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    // And a table of the default schema whose name only looks qualified.
    ASSERT_EQ(server.psql(QStringLiteral("CREATE SCHEMA other; CREATE TABLE public.typed (a integer);"
                                         "CREATE TABLE other.typed (b integer, c text); CREATE VIEW v AS SELECT 1 AS one;"
                                         "CREATE TABLE public.\"[other].[typed]\" (z integer)")),
              QString());
    resetKel();
    const core::Collection errors
        = OpenDatabaseConnection(server.connectionString(), 0, 0, PgServer::role(), PgServer::password());
    ASSERT_EQ(errors.count(), 0) << errors.item(1).toString().toStdString();
    FillTablesFromSchema(true);
    // Here only typed, which exists in two schemas, is listed with its schema. A closing bracket
    // inside a name is doubled: the table named [other].[typed] becomes [other]].[typed]] and,
    // once bracketed, [[other]].[typed]]], so it cannot be confused with typed of the schema
    // other.
    EXPECT_EQ(kel().colTables->toStringList(),
              (QStringList{"[[other]].[typed]]]", "[other].[typed]", "[public].[typed]", "[v]"}));

    clsFieldRetrieval lister;
    // Besides the connection the lister gets only the quoted names, so the quoting must lead back
    // to the right table: z belongs to the oddly named one, b and c to the schema other.
    const auto fields = lister.FieldCollection(kel().oActiveConnection, *kel().colTables);
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->toStringList(), (QStringList{"[[other]].[typed]]].[z]", "[other].[typed].[b]",
                                                   "[other].[typed].[c]", "[public].[typed].[a]", "[v].[one]"}));
    // The connection lives in kel(), beyond this scope, so it is closed before the local server
    // object is destroyed.
    kel().oActiveConnection->close();
    resetKel();
}

} // namespace
