// What the data layer does alike on the two roads to an SQLite database: the
// embedded engine ("MS Access" kind) and the SQLite ODBC driver registered as
// "SQL Server": the read-only open, the SQLSTATE of its errors, ALTER VIEW.
#include "OdbcTestSupport.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/core/MemoryBudget.h"

#include <QRegularExpression>

using namespace ado;
using namespace odbctest;

namespace {

enum class Road { Native, Odbc };

class SqliteRoadsTest : public ::testing::TestWithParam<Road> {
protected:
    void SetUp() override
    {
        path = OdbcSetup::dir() + QStringLiteral("/roads.db");
        makeFreshDatabase(path, kSampleScript);
        makeDatabase(path, "CREATE VIEW [My View] AS SELECT 1 AS A; CREATE VIEW \"x]y\" AS SELECT 1 AS A;");
        connection = Connection::create();
    }

    QString connectionString() const
    {
        return GetParam() == Road::Native
            ? QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1").arg(path)
            : QStringLiteral("Driver={SQL Server};Server=local;Database=%1").arg(path);
    }

    void open(ConnectMode mode = adModeUnknown)
    {
        connection->setMode(mode);
        connection->open(connectionString());
    }

    // The first column of every row, as text.
    QStringList column(const QString& sql)
    {
        RecordsetPtr rs = connection->execute(sql);
        QStringList out;
        for (; !rs->eof(); rs->moveNext())
            out << rs->field(0).value().toString();
        return out;
    }

    // Every object of the file with its definition, read past the data layer.
    QStringList schema() const
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT type || ' ' || name || ': ' || sql FROM sqlite_master ORDER BY name", -1, &st,
                           nullptr);
        QStringList out;
        while (sqlite3_step(st) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }

    QString path;
    ConnectionPtr connection;
};

TEST_P(SqliteRoadsTest, ReadOnlyOpenReadsAndRefusesEveryChange)
{
    open(adModeRead);
    EXPECT_EQ(connection->mode(), adModeRead);
    EXPECT_EQ(errorOf([&] { connection->setMode(adModeReadWrite); }).number(), err::ObjectOpen);
    EXPECT_EQ(column(QStringLiteral("SELECT Name FROM Customers ORDER BY CustomerID")).size(), 3);

    const QStringList before = schema();
    for (const char* change : {"INSERT INTO Customers (CustomerID, Name) VALUES (9, 'New')",
                               "DELETE FROM Customers", "CREATE TABLE Extra (A INTEGER)",
                               "DROP VIEW ActiveCustomers", "ALTER VIEW ActiveCustomers AS SELECT 1 AS One"}) {
        SCOPED_TRACE(change);
        const core::RuntimeError e = errorOf([&] { connection->execute(QString::fromUtf8(change)); });
        EXPECT_NE(e.number(), 0);
        EXPECT_FALSE(e.description().isEmpty());
    }
    EXPECT_EQ(schema(), before);
    EXPECT_EQ(column(QStringLiteral("SELECT Name FROM Customers")).size(), 3);

    // The same connection object opens for writing again once told so.
    connection->close();
    open(adModeReadWrite);
    connection->execute(QStringLiteral("DELETE FROM Customers WHERE CustomerID = 3"));
    EXPECT_EQ(column(QStringLiteral("SELECT Name FROM Customers")).size(), 2);
}

TEST_P(SqliteRoadsTest, ErrorsCarryTheSqlStateOfWhatSqliteSaid)
{
    open();
    struct Case {
        const char* sql;
        const char* state;
    };
    const Case cases[] = {
        {"CREATE TABLE Customers (A INTEGER)", "42S01"},
        {"CREATE VIEW [ActiveCustomers] AS SELECT 1 AS One", "42S01"},
        {"CREATE VIEW [My View] AS SELECT 2 AS Two", "42S01"},
        {"SELECT * FROM NoSuchTable", "42S02"},
        {"DROP VIEW NoSuchView", "42S02"},
        {"SELECT FROM WHERE", ""},   // the driver's general error, or none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const core::RuntimeError e = errorOf([&] { connection->execute(QString::fromUtf8(c.sql)); });
        EXPECT_EQ(e.number(), err::StatementRejected);
        if (*c.state)
            EXPECT_EQ(e.sqlState(), c.state);
        else
            EXPECT_TRUE(e.sqlState().isEmpty() || e.sqlState() == "HY000") << e.sqlState();
        EXPECT_EQ(e.nativeError(), 1);   // SQLite's own code for an SQL error, on both roads
        EXPECT_EQ(e.info().sqlState, e.sqlState());
    }
}

TEST_P(SqliteRoadsTest, AlterViewReplacesTheViewInOneTransaction)
{
    open();
    connection->execute(QStringLiteral("ALTER VIEW ActiveCustomers AS SELECT TOP 2 Name FROM Customers ORDER BY CustomerID DESC"));
    EXPECT_EQ(column(QStringLiteral("SELECT * FROM ActiveCustomers")), (QStringList{"Corvid", "Bramble"}));
    // Committed: another connection to the file sees the new view.
    EXPECT_TRUE(schema().filter(QStringLiteral("view ActiveCustomers")).value(0).contains(QLatin1String("ORDER BY CustomerID DESC")))
        << schema().join(u'\n').toStdString();

    // Names in brackets: a blank, and a "]" written doubled.
    connection->execute(QStringLiteral("ALTER VIEW [My View] AS SELECT 'two' AS B"));
    EXPECT_EQ(column(QStringLiteral("SELECT B FROM [My View]")), QStringList{"two"});
    connection->execute(QStringLiteral("ALTER VIEW [x]]y] AS\r\nSELECT 'three' AS C"));
    EXPECT_EQ(column(QStringLiteral("SELECT C FROM \"x]y\"")), QStringList{"three"});

    const QStringList before = schema();
    struct Case {
        const char* sql;
        const char* state;   // "" where the text alone is rejected
    };
    const Case failing[] = {
        // A view that is not there fails, as ALTER does on a server, and none is made.
        {"ALTER VIEW Missing AS SELECT 1 AS One", "42S02"},
        {"ALTER VIEW Customers AS SELECT 1 AS One", ""},   // a table is no view
        // A CREATE that fails leaves the old view.
        {"ALTER VIEW ActiveCustomers AS SELECT FROM WHERE", ""},
        {"ALTER VIEW ActiveCustomers AS SELECT Name FROM Customers; DROP TABLE Customers", ""},
        // Whatever the brackets hold is the name and nothing more.
        {"ALTER VIEW [ActiveCustomers]]; DROP TABLE Customers; --] AS SELECT 1 AS One", "42S02"},
        {"ALTER VIEW [ActiveCustomers]; DROP TABLE Customers; --] AS SELECT 1 AS One", ""},
        {"ALTER VIEW [ActiveCustomers] AS SELECT 1 AS One; DROP TABLE Customers; --]", ""},
        {"ALTER VIEW [\"; DROP TABLE Customers; --] AS SELECT 1 AS One", "42S02"},
    };
    for (const Case& c : failing) {
        SCOPED_TRACE(c.sql);
        const core::RuntimeError e = errorOf([&] { connection->execute(QString::fromUtf8(c.sql)); });
        EXPECT_EQ(e.number(), err::StatementRejected);
        if (*c.state) {
            EXPECT_EQ(e.sqlState(), c.state);
        }
        EXPECT_EQ(schema(), before);
    }
    EXPECT_EQ(column(QStringLiteral("SELECT * FROM ActiveCustomers")), (QStringList{"Corvid", "Bramble"}));
    EXPECT_EQ(column(QStringLiteral("SELECT Name FROM Customers")).size(), 3);

    // Other ALTER statements are SQLite's own business.
    connection->execute(QStringLiteral("ALTER TABLE Order_Lines ADD COLUMN Note TEXT"));
    EXPECT_EQ(connection->execute(QStringLiteral("SELECT * FROM Order_Lines"))->fields().count(), 3);
    EXPECT_TRUE(schema().filter(QStringLiteral("table Order_Lines")).value(0).contains(QLatin1String("Note TEXT")));
}

TEST_P(SqliteRoadsTest, AResultBeyondTheMemoryBudgetFailsNamingItsRowsAndTheBudget)
{
    open();
    // 200,000 rows of a number and a text of their own: some 10 MiB.
    const QString sql = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
                                       "SELECT i, 'row number ' || i AS t FROM n");
    core::setMemoryBudget(qint64(1) << 20);
    RecordsetPtr rs = Recordset::create();
    const core::RuntimeError e = errorOf([&] { rs->open(sql, connection, adOpenStatic, adLockReadOnly); });
    core::setMemoryBudget(0);
    EXPECT_EQ(e.number(), err::OutOfMemory);
    EXPECT_EQ(rs->state(), adStateClosed);
    const QRegularExpressionMatch rows = QRegularExpression(QStringLiteral("after (\\d+) rows")).match(e.description());
    ASSERT_TRUE(rows.hasMatch()) << e.description();
    EXPECT_GT(rows.captured(1).toLongLong(), 1000);
    EXPECT_LT(rows.captured(1).toLongLong(), 200000);
    EXPECT_TRUE(e.description().contains(QLatin1String("1.0 MiB"))) << e.description();

    // The connection goes on, and within the budget the same rows are read whole.
    rs->open(sql, connection, adOpenStatic, adLockReadOnly);
    EXPECT_EQ(rs->recordCount(), 200000);
    rs->moveLast();
    EXPECT_EQ(rs->field(1).value().toString(), QStringLiteral("row number 200000"));
}

INSTANTIATE_TEST_SUITE_P(Roads, SqliteRoadsTest, ::testing::Values(Road::Native, Road::Odbc),
                         [](const ::testing::TestParamInfo<Road>& info) {
                             return info.param == Road::Native ? std::string("Native") : std::string("Odbc");
                         });

} // namespace
