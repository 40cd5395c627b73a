/*
 * Drives the ODBC engine from the outside, through Connection and Recordset, to show that the kind
 * of connection string picks the engine and that its results and errors arrive unchanged in
 * meaning. The fixture builds a new database file and a closed connection before each test; the
 * test then opens the connection on that file and reads schemas or records through it.
 */
#include "OdbcTestSupport.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

using namespace ado;
using namespace odbctest;

namespace {

// The connection is handed over closed, because the tests set a timeout or a string first, or
// expect the opening itself to fail.
class OdbcConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = OdbcSetup::dir() + QStringLiteral("/connection.db");
        // Building the file anew for each test lets the row counts and names below be fixed
        // values.
        makeFreshDatabase(path, kSampleScript);
        connection = Connection::create();
    }
    QString path;
    ConnectionPtr connection;
};

TEST_F(OdbcConnectionTest, SqlServerStringsOpenThroughTheFactoryAndGiveTheSchemas)
{
    connection->setConnectionTimeout(3);
    connection->setConnectionString(
        QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=srv;Initial Catalog=%1").arg(path));
    // The semicolon in the password would start a new key if it were copied as it is; as a braced
    // value, {p;w}, it stays one password.
    connection->open({}, QStringLiteral("sa"), QStringLiteral("p;w"));
    ASSERT_EQ(connection->state(), adStateOpen);

    RecordsetPtr tables = connection->openSchema(adSchemaTables);
    QStringList seen;
    for (; !tables->eof(); tables->moveNext())
        seen << tables->value(QStringLiteral("Table_Type")).toString() + u':'
                + tables->value(QStringLiteral("TABLE_NAME")).toString();
    // The whole list is compared, so the order counts too: tables come before the view.
    EXPECT_EQ(seen, (QStringList{"TABLE:Customers", "TABLE:Order_Lines", "TABLE:OrderXLines", "VIEW:ActiveCustomers"}));

    // The restrictions go by position: catalog, schema, table name. The two empty values leave the
    // first two open.
    RecordsetPtr cols = connection->openSchema(adSchemaColumns, {core::Variant(), core::Variant(), QStringLiteral("Customers")});
    ASSERT_EQ(cols->recordCount(), 7);
    // Moves two rows on from the first, to the third column, which is why the ordinal below is 3.
    cols->move(2);
    EXPECT_EQ(cols->value(QStringLiteral("COLUMN_NAME")).toString(), "Joined");
    EXPECT_EQ(cols->value(QStringLiteral("DATA_TYPE")).toLongLong(), adDBTimeStamp);
    EXPECT_EQ(cols->value(QStringLiteral("ORDINAL_POSITION")).toLongLong(), 3);

    // Opening again while open is the platform's 3705, as on every engine.
    EXPECT_EQ(errorOf([&] { connection->open(); }).number(), err::ObjectOpen);
    connection->close();
    connection->setConnectionString(QStringLiteral("Driver={SQL Server};Server=srv;Database=%1").arg(path));
    connection->open();
    EXPECT_EQ(connection->openSchema(adSchemaTables)->recordCount(), 4);
}

TEST_F(OdbcConnectionTest, RecordsetOfAStatementHonoursMaxRecords)
{
    connection->open(QStringLiteral("Driver={SQL Server};Database=%1").arg(path));
    RecordsetPtr rs = Recordset::create();
    // The limit has to be set before open, which is when the rows are fetched. Of the three
    // customers the first two remain, so moveLast lands on Bramble.
    rs->setMaxRecords(2);
    rs->open(QStringLiteral("SELECT CustomerID, Name, Joined FROM Customers ORDER BY CustomerID"), connection,
             adOpenStatic, adLockReadOnly, adCmdText);
    EXPECT_EQ(rs->recordCount(), 2);
    EXPECT_EQ(rs->fields().count(), 3);
    EXPECT_EQ(rs->field(2).type(), adDBTimeStamp);
    rs->moveLast();
    EXPECT_EQ(rs->value(QStringLiteral("Name")).toString(), "Bramble");
    // The recordset was opened with adLockReadOnly, so changing a field must fail.
    EXPECT_EQ(errorOf([&] { rs->setValue(QStringLiteral("Name"), QStringLiteral("x")); }).number(), err::CannotUpdate);

    RecordsetPtr bad = Recordset::create();
    const core::RuntimeError e = errorOf([&] { bad->open(QStringLiteral("SELECT nope FROM Customers"), connection); });
    EXPECT_EQ(e.number(), err::StatementRejected);
    EXPECT_EQ(e.source(), "ODBC SQL Server");
}

TEST_F(OdbcConnectionTest, FailedOpensLeaveTheConnectionClosed)
{
    const QString cases[] = {
        QStringLiteral("Driver=/tmp/libx.so;SQL Server"),
        QStringLiteral("Driver={Unknown Driver};Server=SQL Server"),
    };
    for (const QString& cs : cases) {
        const core::RuntimeError e = errorOf([&] { connection->open(cs, {}, QStringLiteral("hidden-pw")); });
        EXPECT_EQ(e.number(), err::ProviderError) << cs;
        EXPECT_FALSE(e.description().contains(QLatin1String("hidden-pw")));
        // Both cases use the same connection. Had the first failure left it open, the second open
        // would fail with ObjectOpen instead of ProviderError.
        EXPECT_EQ(connection->state(), adStateClosed);
    }
}

} // namespace
