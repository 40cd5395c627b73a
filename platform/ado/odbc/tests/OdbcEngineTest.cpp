#include "OdbcTestSupport.h"

#include "platform/ado/AdoTypes.h"
#include "platform/ado/odbc/OdbcEngine.h"

#include <QDateTime>
#include <QFileInfo>

using namespace ado;
using namespace odbctest;

namespace {

// The path is chosen in SetUp and the tests build their connection strings from it, so a derived
// fixture can point them at another file.
class OdbcEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = OdbcSetup::dir() + QStringLiteral("/engine.db");
        makeFreshDatabase(path, kSampleScript);
    }
    // With the default timeout of 0 the engine sets its own limits, 15 seconds for connecting and
    // 30 for a statement, so a test that hangs still ends.
    static std::unique_ptr<Engine> connect(const QString& cs, const QString& user = {}, const QString& password = {},
                                           int timeout = 0)
    {
        ConnectParams p;
        p.connectionString = cs;
        p.userName = user;
        p.password = password;
        p.connectTimeout = timeout;
        p.commandTimeout = timeout;
        return odbc::open(p);
    }
    QString providerForm() const
    {
        // The provider form's Initial Catalog becomes the DATABASE key, which this driver reads as
        // the path of the file to open. The data source is needed for the form but plays no part
        // in finding the file.
        return QStringLiteral("Provider=SQLOLEDB;Data Source=localhost;Initial Catalog=%1").arg(path);
    }
    QString path;
};

TEST_F(OdbcEngineTest, EveryFormReachesTheDatabaseAndListsItsTables)
{
    // The third form writes the driver's name in small letters, so registered names have to match
    // without regard to case. The last one names no driver at all and relies on the registered
    // source.
    const QString forms[] = {
        providerForm(),
        QStringLiteral("Driver={SQL Server};Server=localhost;Database=%1").arg(path),
        QStringLiteral("driver={sql server};Database=%1").arg(path),
        QStringLiteral("DSN=Registered Source;Database=%1").arg(path),
    };
    for (const QString& cs : forms) {
        std::unique_ptr<Engine> e = connect(cs, {}, {}, 5);
        QStringList seen;
        for (const TableInfo& t : e->tables())
            seen << t.type + u':' + t.name;
        EXPECT_EQ(seen, (QStringList{"TABLE:Customers", "TABLE:Order_Lines", "TABLE:OrderXLines", "VIEW:ActiveCustomers"}))
            << cs;
        EXPECT_EQ(e->name(), "ODBC");
    }
}

TEST_F(OdbcEngineTest, ColumnsSchemaGivesTheLayersTypes)
{
    auto e = connect(providerForm());
    const QList<ColumnSchemaInfo> cols = e->columns(QStringLiteral("customers"), QString());
    ASSERT_EQ(cols.size(), 7);
    const struct {
        const char* name;
        DataType type;
        bool nullable;
        qint64 maxLength;
        int precision;
        int scale;
    } expected[] = {
        {"CustomerID", adInteger, true, -1, 10, -1},  {"Name", adVarChar, false, 50, -1, -1},
        {"Joined", adDBTimeStamp, true, -1, -1, -1},  {"Active", adBoolean, true, -1, -1, -1},
        {"Balance", adNumeric, true, -1, 10, 2},      {"Rating", adDouble, true, -1, 15, -1},
        {"Notes", adVarWChar, true, 0, -1, -1},
    };
    for (int i = 0; i < cols.size(); ++i) {
        const auto& x = expected[i];
        EXPECT_EQ(cols[i].tableName, "Customers");
        EXPECT_EQ(cols[i].columnName, QString::fromUtf8(x.name));
        EXPECT_EQ(cols[i].ordinal, i + 1);
        EXPECT_EQ(cols[i].type, x.type) << x.name;
        EXPECT_EQ(cols[i].nullable, x.nullable) << x.name;
        EXPECT_EQ(cols[i].maxLength, x.maxLength) << x.name;
        EXPECT_EQ(cols[i].precision, x.precision) << x.name;
        EXPECT_EQ(cols[i].scale, x.scale) << x.name;
    }
    // "_" is a wildcard for the driver, never for us.
    const QList<ColumnSchemaInfo> lines = e->columns(QStringLiteral("Order_Lines"), QString());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1].columnName, "Amount");
    EXPECT_EQ(lines[1].type, adBigInt);
    QStringList tables;
    for (const ColumnSchemaInfo& c : e->columns(QString(), QString()))
        if (!tables.contains(c.tableName))
            tables << c.tableName;
    EXPECT_EQ(tables, (QStringList{"ActiveCustomers", "Customers", "Order_Lines", "OrderXLines"}));
}

TEST_F(OdbcEngineTest, QueryGivesTypedValuesAndStopsAtMaxRecords)
{
    auto e = connect(providerForm());
    // A maximum of 0 means no limit, so all three customers are expected.
    const RowSet all = e->query(QStringLiteral("SELECT * FROM Customers ORDER BY CustomerID"), 0, 5);
    ASSERT_EQ(all.columns.size(), 7);
    ASSERT_EQ(all.rows.size(), 3u);
    EXPECT_EQ(all.columns[0].type, adInteger);
    EXPECT_EQ(all.columns[1].type, adVarChar);
    EXPECT_EQ(all.columns[1].definedSize, 50);
    EXPECT_EQ(all.columns[2].type, adDBTimeStamp);
    EXPECT_EQ(all.columns[3].type, adBoolean);
    EXPECT_EQ(all.columns[4].type, adNumeric);

    const Row& first = all.rows[0];
    // Integers arrive as 64-bit values even where the column's type is adInteger, so callers deal
    // with one integer type.
    EXPECT_EQ(first[0].qvariant().userType(), QMetaType::LongLong);
    EXPECT_EQ(first[0].toLongLong(), 1);
    EXPECT_EQ(first[1].toString(), QString::fromUtf8("Ärger & Söhne"));
    // The time carries UTC, so the comparison below does not depend on the time zone of the
    // machine.
    EXPECT_EQ(first[2].toDateTime().timeSpec(), Qt::UTC);
    EXPECT_EQ(first[2].toDateTime(), QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC));
    EXPECT_EQ(first[3].qvariant().userType(), QMetaType::Bool);
    EXPECT_TRUE(first[3].toBool());
    EXPECT_DOUBLE_EQ(first[4].toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(first[5].toDouble(), 4.25);
    EXPECT_TRUE(first[6].isNull());
    EXPECT_EQ(all.rows[1][2].toDateTime(), QDateTime(QDate(2020, 1, 2), QTime(0, 0), Qt::UTC));
    EXPECT_FALSE(all.rows[1][3].toBool());
    EXPECT_EQ(all.rows[1][6].toString(), "x;y");
    // The third customer has Null in the date, boolean, numeric and double columns, which checks
    // that a Null survives each of these conversions instead of turning into 0 or false.
    for (int c = 2; c < 6; ++c)
        EXPECT_TRUE(all.rows[2][c].isNull()) << c;
    EXPECT_TRUE(all.rows[2][6].hasValue());   // the empty text is not Null
    EXPECT_EQ(all.rows[2][6].toString(), "");

    // The limit of 2 is below the three rows there are, so the fetch has to stop early and still
    // keep the order.
    const RowSet two = e->query(QStringLiteral("SELECT Name FROM Customers ORDER BY CustomerID"), 2, 0);
    ASSERT_EQ(two.rows.size(), 2u);
    EXPECT_EQ(two.rows[1][0].toString(), "Bramble");

    // Statements travel as wide text.
    const RowSet umlaut = e->query(QString::fromUtf8("SELECT CustomerID FROM Customers WHERE Name = 'Ärger & Söhne'"), 0, 0);
    ASSERT_EQ(umlaut.rows.size(), 1u);
    EXPECT_EQ(umlaut.rows[0][0].toLongLong(), 1);

    // A long text comes back whole.
    const QString longText(5000, u'ü');
    // The text has 5000 characters but 10000 bytes in UTF-8, so a read that mixed up the two
    // counts, or kept only the first piece from the driver, would not match.
    e->execute(QStringLiteral("UPDATE Customers SET Notes = '%1' WHERE CustomerID = 3").arg(longText), 0);
    EXPECT_EQ(e->query(QStringLiteral("SELECT Notes FROM Customers WHERE CustomerID = 3"), 0, 0).rows[0][0].toString(),
              longText);
}

// Neither TOP nor a date between # signs is SQLite syntax, so these statements can succeed only if
// the engine rewrites them before they reach the driver.
TEST_F(OdbcEngineTest, JetStatementsAreAdaptedForSqlite)
{
    auto e = connect(providerForm());
    // The limit must apply after the sorting: with the highest ID first, the one row left is
    // Corvid.
    const RowSet top = e->query(QStringLiteral("SELECT TOP 1 Name FROM Customers ORDER BY CustomerID DESC"), 0, 0);
    ASSERT_EQ(top.rows.size(), 1u);
    EXPECT_EQ(top.rows[0][0].toString(), "Corvid");
    // Only the first customer joined after that day, on 2021-03-04. The second joined on
    // 2020-01-02, and the third has Null, which no comparison selects.
    const RowSet dated = e->query(QStringLiteral("SELECT Name FROM Customers WHERE Joined > #2020-06-01#"), 0, 0);
    ASSERT_EQ(dated.rows.size(), 1u);
    EXPECT_EQ(dated.rows[0][0].toString(), QString::fromUtf8("Ärger & Söhne"));
}

TEST_F(OdbcEngineTest, ExecuteCountsRowsAndAStatementWithoutRowsGivesNoColumns)
{
    auto e = connect(providerForm());
    EXPECT_EQ(e->execute(QStringLiteral("UPDATE Customers SET Rating = 2 WHERE CustomerID < 3"), 0), 2);
    // query also takes a statement that returns no rows. The caller can tell by the empty column
    // list, and the count of changed rows is in rowsAffected.
    const RowSet none = e->query(QStringLiteral("DELETE FROM Customers WHERE CustomerID = 3"), 0, 0);
    EXPECT_TRUE(none.columns.isEmpty());
    EXPECT_EQ(none.rowsAffected, 1);
    // Reads the update back in a later statement: customers 1 and 2 hold the new rating, and the
    // delete in between took neither of them.
    EXPECT_EQ(e->query(QStringLiteral("SELECT count(*) FROM Customers WHERE Rating = 2"), 0, 0).rows[0][0].toLongLong(), 2);
}

TEST_F(OdbcEngineTest, RejectedAndSecondStatementsFailWithTheStatementNumber)
{
    auto e = connect(providerForm());
    core::RuntimeError rejected = errorOf([&] { e->query(QStringLiteral("SELECT * FROM NoSuchTable"), 0, 0); });
    EXPECT_EQ(rejected.number(), err::StatementRejected);
    EXPECT_TRUE(rejected.description().contains(QLatin1String("no such table"))) << rejected.description();
    EXPECT_EQ(rejected.source(), "ODBC SQL Server");

    rejected = errorOf([&] { e->execute(QStringLiteral("UPDATE Nowhere SET x = 1"), 0); });
    EXPECT_EQ(rejected.number(), err::StatementRejected);

    const core::RuntimeError second =
        errorOf([&] { e->query(QStringLiteral("SELECT 1; DROP TABLE Customers"), 0, 0); });
    EXPECT_EQ(second.number(), err::StatementRejected);
    EXPECT_EQ(e->columns(QStringLiteral("Customers"), QString()).size(), 7);
    EXPECT_EQ(e->query(QStringLiteral("SELECT ';' AS x;"), 0, 0).rows[0][0].toString(), ";");
}

TEST_F(OdbcEngineTest, DriverPathsAndUnregisteredDriversAreRefusedBeforeLoading)
{
    // The second case names a registered driver, so there it is the FILEDSN key that causes the
    // refusal; the others fail on the driver itself.
    const QString cases[] = {
        // The real driver library, given by its path: loadable, and still refused.
        QStringLiteral("Driver=%1;Database=%2").arg(QStringLiteral(TESSERA_SQLITE_ODBC_DRIVER), path),
        QStringLiteral("Driver={SQL Server};FILEDSN=%1/x.dsn").arg(OdbcSetup::dir()),
        QStringLiteral("Driver={Not Registered};Server=SQL Server;Database=%1").arg(path),
        // A bare library name would be searched for by the loader.
        QStringLiteral("Driver=libsqlite3odbc.so;Database=%1;SQL Server").arg(path),
    };
    for (const QString& cs : cases) {
        const core::RuntimeError e = errorOf([&] { connect(cs); });
        EXPECT_EQ(e.number(), err::ProviderError) << cs;
        // The word is looked for so that a failure from trying to load the library, or to open the
        // file, does not pass for the refusal.
        EXPECT_TRUE(e.description().contains(QLatin1String("registered"))) << e.description();
        EXPECT_TRUE(e.source().startsWith(QLatin1String("ODBC"))) << e.source();
    }
}

TEST_F(OdbcEngineTest, CredentialsCannotAddKeysAndNeverShowInErrors)
{
    const QString other = OdbcSetup::dir() + QStringLiteral("/other.db");
    QFile::remove(other);
    // Without quoting, the driver would open (and create) the other file.
    auto e = connect(providerForm(), QStringLiteral("sa;Database=%1").arg(other),
                     QStringLiteral("Zebra;fish}42;Database=%1").arg(other));
    EXPECT_EQ(e->columns(QStringLiteral("Customers"), QString()).size(), 7);
    EXPECT_FALSE(QFileInfo::exists(other));

    auto withSecret = connect(providerForm(), QStringLiteral("sa"), QStringLiteral("Zebrafish42"));
    const core::RuntimeError shown = errorOf([&] { withSecret->query(QStringLiteral("SELECT Zebrafish42 FROM Customers"), 0, 0); });
    EXPECT_EQ(shown.number(), err::StatementRejected);
    EXPECT_FALSE(shown.description().contains(QLatin1String("Zebrafish42"))) << shown.description();
    EXPECT_TRUE(shown.description().contains(QLatin1String("****"))) << shown.description();

    // A database the driver cannot open: the driver's failure, without the password.
    const core::RuntimeError failed = errorOf([&] {
        connect(QStringLiteral("Provider=SQLOLEDB;Data Source=x;Initial Catalog=%1/missing/dir/x.db;Password=Sekrit99")
                    .arg(OdbcSetup::dir()));
    });
    EXPECT_EQ(failed.number(), err::ProviderError);
    EXPECT_FALSE(failed.description().isEmpty());
    EXPECT_FALSE(failed.description().contains(QLatin1String("Sekrit99")));
    EXPECT_EQ(failed.source(), "ODBC SQL Server");
}

} // namespace

// Rows read in blocks of bound buffers, against the same rows read one cell
// at a time: over-long values at the edges of blocks and in a run, Nulls of
// every type, values SQLite keeps in another type than declared, and a
// maxRecords that ends inside a block.
class OdbcBlockFetchTest : public OdbcEngineTest {
protected:
    // Runs in place of the base fixture's SetUp, so only blocks.db is made, and providerForm()
    // points to it because it reads the same path.
    void SetUp() override
    {
        path = OdbcSetup::dir() + QStringLiteral("/blocks.db");
        // The query n counts from 1 to 3000, and in each CASE the first condition that fits wins.
        // SQLite has no function to repeat a text, so hex(zeroblob(601)) makes 601 pairs of "00"
        // and replace turns each pair into one letter. That is the text for ID 1, as 600 + 1 % 50
        // is 601. It fits in VARCHAR(5) because SQLite does not enforce declared lengths.
        makeFreshDatabase(path, R"(
CREATE TABLE Mixed (ID INTEGER PRIMARY KEY, Short VARCHAR(5), Notes TEXT, Joined DATETIME, Flag BOOLEAN,
                    Amount DECIMAL(10,2), Born DATE, At TIME, Data BLOB, Loose);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)
INSERT INTO Mixed SELECT i,
  CASE WHEN i % 7 = 0 THEN NULL
       WHEN i % 101 = 0 OR i IN (1, 2, 3, 1024, 1025, 2999, 3000) THEN replace(hex(zeroblob(600 + i % 50)), '00', 'ü')
       ELSE 's' || i END,
  CASE WHEN i % 5 = 0 THEN NULL WHEN i % 97 = 0 THEN replace(hex(zeroblob(300)), '00', 'é') || i ELSE 'note ' || i END,
  CASE WHEN i % 11 = 0 THEN NULL WHEN i % 13 = 0 THEN 'not a date' WHEN i % 17 = 0 THEN '2020-02-30'
       WHEN i % 2 = 0 THEN '2021-03-04' ELSE strftime('%Y-%m-%d %H:%M:%S', '2020-01-01', '+' || i || ' hours') END,
  CASE WHEN i % 19 = 0 THEN 'yes' WHEN i % 23 = 0 THEN 'maybe' WHEN i % 3 = 0 THEN NULL ELSE i % 2 END,
  CASE WHEN i % 4 = 0 THEN NULL ELSE i * 0.25 END,
  CASE WHEN i % 6 = 0 THEN NULL ELSE date('2000-01-01', '+' || i || ' days') END,
  CASE WHEN i % 8 = 0 THEN NULL ELSE '10:11:12' END,
  CASE WHEN i % 9 = 0 THEN NULL ELSE zeroblob(i % 700) END,
  CASE i % 3 WHEN 0 THEN i WHEN 1 THEN 'text ' || i ELSE i * 1.5 END
FROM n;
)");
    }
    // Picks the way of fetching by hand, which the open with a single argument leaves to the
    // engine. No credentials are needed for these files.
    static std::unique_ptr<Engine> open(odbc::RowFetch fetch, const QString& cs)
    {
        ConnectParams p;
        p.connectionString = cs;
        return odbc::open(p, fetch);
    }
};

TEST_F(OdbcBlockFetchTest, BlocksReadWhatCellsRead)
{
    // The second form hands StepAPI=1 on to the driver, so the two ways of fetching are compared
    // with and without that setting.
    const QString forms[] = {providerForm(), QStringLiteral("Driver={SQL Server};Database=%1;StepAPI=1").arg(path)};
    // The limits cover none, one within a block, a single row, and one above the 3000 rows there
    // are. The fifth query puts a computed column, which has no declared type, beside over-long
    // texts at IDs 2999 and 3000. The last returns no rows but must still describe its columns.
    const struct {
        const char* sql;
        qint64 maxRecords;
        size_t rows;
    } cases[] = {
        {"SELECT * FROM Mixed ORDER BY ID", 0, 3000},
        {"SELECT * FROM Mixed ORDER BY ID", 1499, 1499},   // a prime: inside a block whatever its size
        {"SELECT * FROM Mixed ORDER BY ID", 1, 1},
        {"SELECT * FROM Mixed ORDER BY ID", 5000, 3000},
        {"SELECT Short, ID, Short || Notes AS Both FROM Mixed WHERE ID > 2990 ORDER BY ID", 0, 10},
        {"SELECT * FROM Mixed WHERE ID < 0", 0, 0},
    };
    for (const QString& cs : forms) {
        auto blocks = open(odbc::RowFetch::Blocks, cs);
        auto cells = open(odbc::RowFetch::Cells, cs);
        for (const auto& c : cases) {
            const QString sql = QString::fromLatin1(c.sql);
            const RowSet a = blocks->query(sql, c.maxRecords, 0);
            const RowSet b = cells->query(sql, c.maxRecords, 0);
            // Both results are held to the known count, since two readers that lost the same rows
            // would agree with each other. These checks end the test on failure, because the loops
            // below index b by the sizes of a.
            ASSERT_EQ(a.rows.size(), c.rows) << c.sql << " " << c.maxRecords;
            ASSERT_EQ(b.rows.size(), c.rows) << c.sql << " " << c.maxRecords;
            ASSERT_EQ(a.columns.size(), b.columns.size());
            for (qsizetype k = 0; k < a.columns.size(); ++k) {
                EXPECT_EQ(a.columns[k].type, b.columns[k].type) << c.sql << " " << k;
                EXPECT_EQ(a.columns[k].definedSize, b.columns[k].definedSize) << c.sql << " " << k;
            }
            for (size_t r = 0; r < a.rows.size(); ++r) {
                for (qsizetype k = 0; k < a.rows[r].size(); ++k) {
                    const core::Variant& x = a.rows[r][k];
                    const core::Variant& y = b.rows[r][k];
                    ASSERT_EQ(x.isNull(), y.isNull()) << c.sql << " row " << r << " column " << k;
                    // The type is compared apart from the value because QVariant's == can call
                    // numbers of different types equal, such as 1 and 1.0.
                    ASSERT_EQ(x.qvariant().userType(), y.qvariant().userType()) << c.sql << " row " << r << " column " << k;
                    ASSERT_TRUE(x.qvariant() == y.qvariant()) << c.sql << " row " << r << " column " << k << ": "
                                                                << x.toString() << " / " << y.toString();
                }
            }
        }

        // What both read, checked on its own.
        const RowSet all = blocks->query(QStringLiteral("SELECT * FROM Mixed ORDER BY ID"), 0, 0);
        // Row r holds ID r + 1, so index 1023 is ID 1024, and 1024 % 50 is 24, which gives 624
        // letters.
        const QString longShort(600 + 1024 % 50, u'ü');
        EXPECT_EQ(all.rows[0][1].toString(), QString(601, u'ü'));
        EXPECT_EQ(all.rows[1023][1].toString(), longShort);
        EXPECT_EQ(all.rows[2999][1].toString(), QString(600, u'ü'));
        EXPECT_EQ(all.rows[3][1].toString(), "s4");
        EXPECT_TRUE(all.rows[6][1].isNull());
        // ID 97 is the first multiple of 97: 300 letters followed by the ID itself, so a cut at
        // the end of the value would lose the digits.
        EXPECT_EQ(all.rows[96][2].toString(), QString(300, u'é') + QStringLiteral("97"));
        // The entry for column 0 is only a filler, as ID is the key and has no Null; the loop
        // starts at 1. For Short the entry is 7, the first ID with i % 7 = 0, found at row 6.
        const int nullAt[] = {0, 7, 5, 11, 3, 4, 6, 8, 9};   // the first ID with a Null, by column
        for (int k = 1; k <= 8; ++k) {
            EXPECT_TRUE(all.rows[size_t(nullAt[k] - 1)][k].isNull()) << k;
            // ID 1 has a value in these eight columns, so a reader that gave Null everywhere would
            // fail here.
            EXPECT_FALSE(all.rows[0][k].isNull()) << k;
        }
        // A text in the date column that is no date is kept as text rather than lost or turned
        // into Null.
        EXPECT_EQ(all.rows[12][3].toString(), "not a date");
        EXPECT_EQ(all.rows[1][3].toDateTime(), QDateTime(QDate(2021, 3, 4), QTime(0, 0), Qt::UTC));
        // ID 19 stores the word "yes" in the boolean column and it is read as a Bool, while
        // "maybe" at ID 23 has no such meaning and stays text.
        EXPECT_EQ(all.rows[18][4].qvariant().userType(), QMetaType::Bool);
        EXPECT_EQ(all.rows[22][4].toString(), "maybe");
        // ID 699 holds 699 zero bytes, the longest blob in the table. A read that took a zero byte
        // for the end of the value would return nothing.
        EXPECT_EQ(all.rows[698][8].qvariant().toByteArray().size(), 699);
        // The column Loose has no declared type and holds integers, texts and fractions in turn;
        // ID 1 stores "text 1", which has to come back as a string.
        EXPECT_EQ(all.rows[0][9].qvariant().userType(), QMetaType::QString);
    }
}
