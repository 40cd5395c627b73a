// Connections and statement recordsets over real SQLite files made here.
#include "TestSupport.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/sqlite/SqliteEngine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace ado;
using core::Variant;

namespace {

// Drives connections, recordsets and the SQLite engine against a database file built from this
// script, and compares states, types, values and error numbers with fixed expectations. The
// fixture writes the file into a temporary folder, connect opens it through a connection string,
// and run reads a statement into a client-side static recordset. Failures come back from errorOf
// as a core::RuntimeError, whose number, source and description tell which layer refused. The
// tests of declared types and of the memory database use the engine without the fixture.
const char* kScript = R"(
CREATE TABLE Orders (
  Id INTEGER PRIMARY KEY, Customer VARCHAR(40) NOT NULL, Amount MONEY, Qty SMALLINT,
  Ordered DATETIME, Shipped BOOLEAN, Note TEXT, Memo MEMO, Ratio REAL, Small TINYINT,
  Big BIGINT, Price DECIMAL(10,2), Single SINGLE, Kind CHAR(3), Stamp TIMESTAMP, Day DATE, At TIME, Data BLOB);
INSERT INTO Orders VALUES (1, 'Smith', 12.5, 3, '2024-03-05 10:20:30', 1, 'n1', NULL, 0.25, 7,
  9000000000, 10.75, 1.5, 'ABC', '2024-01-02T03:04:05', '2024-12-31', '13:14:15', x'0102');
INSERT INTO Orders VALUES (2, 'Jones', NULL, NULL, NULL, 0, '', 'long', NULL, NULL, NULL, NULL, NULL, NULL,
  NULL, NULL, NULL, NULL);
CREATE TABLE [Order Details] (OrderId INT, Line INT, Product NVARCHAR(30));
CREATE VIEW BigOrders AS SELECT * FROM Orders WHERE Amount > 10;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50)
  INSERT INTO [Order Details] SELECT i % 2 + 1, i, 'P' || i FROM n;
)";

class ConnectionTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("shop.db");
        makeDatabase(path, kScript);
    }
    // The provider names Jet although the file is SQLite. The connection takes this string and
    // serves it with the SQLite engine, as the error source in later tests shows.
    QString accessString(const QString& file) const
    {
        return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file;
    }
    ConnectionPtr connect()
    {
        ConnectionPtr c = Connection::create();
        c->open(accessString(path));
        return c;
    }
    RecordsetPtr run(const ConnectionPtr& c, const QString& sql, qint64 maxRecords = 0)
    {
        RecordsetPtr rs = Recordset::create();
        // The limit has to be set before open, because an open recordset refuses it with
        // ObjectOpen. Zero leaves the recordset's own default in place, with which all 50 detail
        // rows arrive.
        if (maxRecords > 0)
            rs->setMaxRecords(maxRecords);
        rs->setCursorLocation(adUseClient);
        rs->open(sql, c, adOpenStatic, adLockReadOnly, adCmdUnspecified);
        return rs;
    }

    // Deleted with the fixture object, and the framework makes a new fixture for each test, so no
    // test sees another's changes.
    QTemporaryDir dir;
    QString path;
};

} // namespace

TEST_F(ConnectionTest, OpenCloseAndTheStateErrors)
{
    ConnectionPtr c = Connection::create();
    EXPECT_EQ(c->state(), adStateClosed);
    EXPECT_EQ(errorOf([&] { c->close(); }).number(), err::ObjectClosed);
    const core::RuntimeError closed = errorOf([&] { c->execute("SELECT 1"); });
    EXPECT_EQ(closed.number(), err::ConnectionUnusable);
    EXPECT_EQ(closed.source(), "ADODB.Connection");
    EXPECT_EQ(errorOf([&] { run(c, "SELECT 1"); }).number(), err::ConnectionUnusable);

    c->setConnectionTimeout(5);
    c->setCommandTimeout(7);
    c->setConnectionString(accessString(path));
    // The empty first argument makes open fall back on the connection string property set just
    // before.
    c->open("", "user", "secret", -1);   // user and password mean nothing to an SQLite file
    EXPECT_EQ(c->state(), adStateOpen);
    EXPECT_EQ(c->connectionString(), accessString(path));
    EXPECT_EQ(errorOf([&] { c->open(); }).number(), err::ObjectOpen);
    EXPECT_EQ(errorOf([&] { c->setConnectionString("x"); }).number(), err::ObjectOpen);
    EXPECT_EQ(errorOf([&] { c->setConnectionTimeout(1); }).number(), err::ObjectOpen);
    c->setCommandTimeout(9);
    EXPECT_EQ(c->commandTimeout(), 9);
    c->close();
    EXPECT_EQ(c->state(), adStateClosed);
    c->open();   // again, from the property
    EXPECT_EQ(c->state(), adStateOpen);
}

TEST_F(ConnectionTest, ProviderThatIsNotThere)
{
    ConnectionPtr c = Connection::create();
    // The data source does not exist either, but the provider is looked at first: the error is
    // ProviderNotFound from the connection, not a file error from SQLite.
    const core::RuntimeError e = errorOf([&] { c->open("Provider=Other.Thing;Data Source=x"); });
    EXPECT_EQ(e.number(), err::ProviderNotFound);
    EXPECT_EQ(e.description(), "Provider cannot be found. It may not be properly installed.");
    EXPECT_EQ(e.source(), "ADODB.Connection");
    EXPECT_EQ(c->state(), adStateClosed);
}

// Each of the five paths fails at open, not at the first query, and leaves the disk as it was.
// SQLite by default creates a missing file and takes an empty one as a new database, so refusing
// those two needs more than a plain open.
TEST_F(ConnectionTest, BadFilesFailCleanlyAndStayAsTheyWere)
{
    const QString missing = dir.filePath("missing.mdb");
    const QString text = dir.filePath("notes.mdb");
    const QString empty = dir.filePath("empty.db");
    const QString damaged = dir.filePath("damaged.db");
    writeBytes(text, "This is not a database at all, only a text file of some length.\n");
    writeBytes(empty, QByteArray());
    // Keeps the first 100 bytes of a good database, so the signature is right, and fills what
    // follows with 0xFF. A look at the signature alone would accept this file.
    QByteArray header = fileBytes(path);
    header.truncate(100);   // an SQLite header and nothing behind it
    header.append(QByteArray(4096, '\xff'));
    writeBytes(damaged, header);

    const QString folder = dir.filePath("folder.db");
    QDir().mkdir(folder);
    for (const QString& file : {missing, text, empty, damaged, folder}) {
        SCOPED_TRACE(file.toStdString());
        const QByteArray before = fileBytes(file);
        const bool existed = QFileInfo::exists(file);
        ConnectionPtr c = Connection::create();
        const core::RuntimeError e = errorOf([&] { c->open(accessString(file)); });
        EXPECT_EQ(e.number(), err::ProviderError);
        EXPECT_EQ(e.source(), "SQLite");
        EXPECT_TRUE(e.description().contains(file)) << e.description();
        EXPECT_EQ(c->state(), adStateClosed);
        EXPECT_EQ(QFileInfo::exists(file), existed);   // never created
        EXPECT_EQ(fileBytes(file), before);
        EXPECT_FALSE(QFileInfo::exists(file + "-journal"));
    }
}

TEST_F(ConnectionTest, ALockedDatabaseFailsInsteadOfWaiting)
{
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
    // The exclusive transaction keeps other connections from reading, and its DELETE stays
    // uncommitted. The open below has to read the file to notice the lock, since SQLite reads
    // nothing when it merely creates a handle.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; DELETE FROM Orders;", nullptr, nullptr, nullptr), SQLITE_OK);
    QElapsedTimer clock;
    clock.start();
    ConnectionPtr c = Connection::create();
    c->setConnectionTimeout(0);   // SQLite's default: no waiting at all
    const core::RuntimeError e = errorOf([&] { c->open(accessString(path)); });
    EXPECT_EQ(e.number(), err::ProviderError);
    EXPECT_TRUE(e.description().contains("locked")) << e.description();
    EXPECT_LT(clock.elapsed(), 5000);
    // The rollback brings both orders back and frees the lock, so it has to come before the second
    // open. That open uses the same connection object, which shows that a failed attempt leaves it
    // usable.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    c->open(accessString(path));
    EXPECT_EQ(run(c, "SELECT * FROM Orders")->recordCount(), 2);
}

TEST_F(ConnectionTest, UnreadableFile)
{
    QFile::setPermissions(path, QFileDevice::Permissions());
    // Permission bits do not stop a user such as root. The test tries to read the file itself and
    // skips when that works, because the engine would then have no reason to fail.
    if (QFile(path).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "running with rights that read every file";
    const core::RuntimeError e = errorOf([&] { SqliteEngine::openFile(path); });
    EXPECT_EQ(e.number(), err::ProviderError);
    EXPECT_EQ(e.source(), "SQLite");
    EXPECT_FALSE(e.description().isEmpty());
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(ConnectionTest, RejectedStatementsAndOneStatementAtATime)
{
    ConnectionPtr c = connect();
    struct Case {
        const char* sql;
        bool rejected;
    };
    // A statement may be followed by blanks, comments and further semicolons, and a semicolon may
    // stand before it. A second statement after it is refused, and so is text that holds no
    // statement. The unclosed comment passes because SQLite lets a comment run to the end of the
    // text.
    const Case cases[] = {
        {"SELEC * FROM Orders", true},
        {"SELECT * FROM NoSuchTable", true},
        {"SELECT Nope FROM Orders", true},
        {"", true},
        {"SELECT Id FROM Orders; DELETE FROM Orders", true},
        {"SELECT Id FROM Orders;SELECT 1", true},
        {"SELECT Id FROM Orders; -- the end\n", false},
        {"SELECT Id FROM Orders ; ; /* done */ ", false},
        {"SELECT Id FROM Orders /* unclosed", false},
        {"; SELECT Id FROM Orders", false},
        {";", true},
        {"-- only a comment", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.sql);
        if (k.rejected) {
            const core::RuntimeError e = errorOf([&] { run(c, k.sql); });
            EXPECT_EQ(e.number(), err::StatementRejected);
            EXPECT_EQ(e.source(), "SQLite");
            EXPECT_FALSE(e.description().isEmpty());
        } else {
            EXPECT_EQ(run(c, k.sql)->recordCount(), 2);
        }
    }
    // The first half is valid by itself. If it ran before the second half was found, one order
    // would be left, so the count of 2 below proves that the text is checked before anything is
    // executed.
    const core::RuntimeError second = errorOf([&] { c->execute("DELETE FROM Orders WHERE Id = 1; DROP TABLE Orders"); });
    EXPECT_TRUE(second.description().contains("one statement")) << second.description();
    EXPECT_EQ(run(c, "SELECT * FROM Orders")->recordCount(), 2);   // nothing of it ran
    // The connection stays usable after a rejected statement.
    EXPECT_EQ(run(c, "SELECT COUNT(*) AS N FROM [Order Details]")->value("N").toLongLong(), 50);
}

TEST_F(ConnectionTest, TypesSizesAndValuesFromTheDeclaredTypes)
{
    ConnectionPtr c = connect();
    RecordsetPtr rs = run(c, "SELECT * FROM Orders ORDER BY Id");
    struct Expect {
        const char* name;
        DataType type;
        qint64 size;
    };
    // One entry for each column, in table order. Types of fixed width report their own size
    // whatever is declared, so DECIMAL(10,2) gives 19. Sized text reports its declared length, as
    // 40 for VARCHAR(40), and unbounded text and blobs report 0.
    const Expect expected[] = {
        {"Id", adInteger, 4},        {"Customer", adVarWChar, 40}, {"Amount", adCurrency, 8},
        {"Qty", adSmallInt, 2},      {"Ordered", adDate, 8},       {"Shipped", adBoolean, 2},
        {"Note", adVarWChar, 0},     {"Memo", adLongVarWChar, 0},  {"Ratio", adDouble, 8},
        {"Small", adUnsignedTinyInt, 1}, {"Big", adBigInt, 8},     {"Price", adNumeric, 19},
        {"Single", adSingle, 4},     {"Kind", adVarWChar, 3},      {"Stamp", adDate, 8},
        {"Day", adDate, 8},          {"At", adDBTime, 8},          {"Data", adLongVarBinary, 0},
    };
    ASSERT_EQ(rs->fields().count(), int(std::size(expected)));
    for (int i = 0; i < rs->fields().count(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(rs->field(i).name(), expected[i].name);
        EXPECT_EQ(rs->field(i).type(), expected[i].type);
        EXPECT_EQ(rs->field(i).definedSize(), expected[i].size);
    }
    // The value is held as a 64-bit number although the field calls itself a 4-byte adInteger.
    EXPECT_EQ(rs->value("Id").qvariant().typeId(), QMetaType::LongLong);
    EXPECT_EQ(rs->value("Customer").toString(), "Smith");
    EXPECT_EQ(rs->value("Amount").qvariant().typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(rs->value("Amount").toDouble(), 12.5);
    EXPECT_EQ(rs->value("Ordered").qvariant().typeId(), QMetaType::QDateTime);
    // Text without a time zone is read as UTC, so the comparison does not depend on the machine's
    // zone. A blank or a T may part day and time, and a day alone means midnight.
    EXPECT_EQ(rs->value("Ordered").toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30), Qt::UTC));
    EXPECT_EQ(rs->value("Stamp").toDateTime(), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));
    EXPECT_EQ(rs->value("Day").toDateTime(), QDateTime(QDate(2024, 12, 31), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(rs->value("At").toDateTime().time(), QTime(13, 14, 15));
    EXPECT_EQ(rs->value("Shipped").qvariant().typeId(), QMetaType::Bool);
    EXPECT_TRUE(rs->value("Shipped").toBool());
    EXPECT_EQ(rs->value("Big").toLongLong(), 9000000000LL);
    EXPECT_EQ(rs->value("Data").qvariant().toByteArray(), QByteArray("\x01\x02"));
    EXPECT_TRUE(rs->value("Memo").isNull());
    rs->moveNext();
    EXPECT_FALSE(rs->value("Shipped").toBool());
    EXPECT_TRUE(rs->value("Amount").isNull());
    EXPECT_TRUE(rs->value("Ordered").isNull());
    EXPECT_TRUE(rs->value("Note").hasValue());   // the empty text, not Null
    EXPECT_EQ(rs->value("Note").toString(), "");

    // Expressions take their type from their values.
    RecordsetPtr e = run(c, "SELECT COUNT(*) AS N, 1.5 AS F, 'x' AS T, NULL AS Unknown, 9000000000 AS B");
    // COUNT(*) over no table is 1 and fits 32 bits, so it is adInteger. 9000000000 is above
    // 2147483647, so it is adBigInt. NULL gives nothing to judge by and falls back to text.
    EXPECT_EQ(e->field("N").type(), adInteger);
    EXPECT_EQ(e->field("F").type(), adDouble);
    EXPECT_EQ(e->field("T").type(), adVarWChar);
    EXPECT_EQ(e->field("Unknown").type(), adVarWChar);
    EXPECT_EQ(e->field("B").type(), adBigInt);
    // A table without rows still gives its columns and their types.
    RecordsetPtr none = run(c, "SELECT Amount FROM Orders WHERE 0", 1);
    EXPECT_EQ(none->recordCount(), 0);
    EXPECT_EQ(none->field(0).type(), adCurrency);
}

TEST(SqliteTypes, DeclarationsMapToTheTypeNumbers)
{
    struct Case {
        const char* declared;
        DataType type;
        qint64 size;
    };
    // Letter case and blanks within the parentheses do not matter, and an empty declaration counts
    // as text. A length is returned for text types only: VARCHAR(50) gives 50, while DECIMAL(10,2)
    // gives 0. The widths that fields report, such as 4 for integers, are not part of this result.
    const Case cases[] = {
        {"integer", adInteger, 0},        {"INT", adInteger, 0},           {"BIGINT", adBigInt, 0},
        {"SMALLINT", adSmallInt, 0},      {"TINYINT", adUnsignedTinyInt, 0}, {"BYTE", adUnsignedTinyInt, 0},
        {"REAL", adDouble, 0},            {"DOUBLE", adDouble, 0},         {"FLOAT", adDouble, 0},
        {"SINGLE", adSingle, 0},          {"DECIMAL(10,2)", adNumeric, 0}, {"NUMERIC", adNumeric, 0},
        {"MONEY", adCurrency, 0},         {"CURRENCY", adCurrency, 0},     {"BOOLEAN", adBoolean, 0},
        {"BIT", adBoolean, 0},            {"YESNO", adBoolean, 0},         {"DATE", adDate, 0},
        {"DATETIME", adDate, 0},          {"TIMESTAMP", adDate, 0},        {"TIME", adDBTime, 0},
        {"TEXT", adVarWChar, 0},          {"VARCHAR(50)", adVarWChar, 50}, {"char( 8 )", adVarWChar, 8},
        {"NVARCHAR(255)", adVarWChar, 255}, {"MEMO", adLongVarWChar, 0},   {"LONGTEXT", adLongVarWChar, 0},
        {"BLOB", adLongVarBinary, 0},     {"UNSIGNED INTEGER", adInteger, 0}, {"", adVarWChar, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declared);
        // Starts at a value that no case expects, so a call that left the size unwritten would
        // fail even where 0 is right.
        qint64 size = -1;
        EXPECT_EQ(SqliteEngine::typeFromDeclaration(c.declared, &size), c.type);
        EXPECT_EQ(size, c.size);
    }
}

TEST_F(ConnectionTest, MaxRecordsAndStatementRecordsetsAreStaticAndReadOnly)
{
    ConnectionPtr c = connect();
    EXPECT_EQ(run(c, "SELECT * FROM [Order Details]")->recordCount(), 50);
    EXPECT_EQ(run(c, "SELECT * FROM [Order Details]", 10)->recordCount(), 10);
    RecordsetPtr rs = run(c, "SELECT * FROM [Order Details] ORDER BY Line DESC", 1);
    EXPECT_EQ(rs->recordCount(), 1);
    EXPECT_EQ(rs->value("Line").toLongLong(), 50);
    EXPECT_EQ(rs->cursorType(), adOpenStatic);
    EXPECT_EQ(rs->lockType(), adLockReadOnly);
    EXPECT_EQ(rs->cursorLocation(), adUseClient);
    EXPECT_EQ(errorOf([&] { rs->setMaxRecords(5); }).number(), err::ObjectOpen);
    EXPECT_EQ(errorOf([&] { rs->addNew(); }).number(), err::CannotUpdate);
    EXPECT_EQ(errorOf([&] { rs->setValue("Line", 1); }).number(), err::CannotUpdate);
    // Sorting a result touches neither its rows nor the database.
    RecordsetPtr all = run(c, "SELECT Line, Product FROM [Order Details]");
    all->setSort("Line DESC");
    EXPECT_EQ(all->value("Line").toLongLong(), 50);
    // The rows stay with the recordset and its clone when the connection closes.
    RecordsetPtr clone = all->clone();
    c->close();
    EXPECT_EQ(all->recordCount(), 50);
    // The clone has its own order and position. It was made from the sorted recordset but still
    // starts at P1, the first row as read.
    EXPECT_EQ(clone->value("Product").toString(), "P1");
}

TEST_F(ConnectionTest, ExecuteWithoutRowsGivesAClosedRecordset)
{
    ConnectionPtr c = connect();
    qint64 affected = -5;
    // The script sets OrderId to i % 2 + 1 for i from 1 to 50: even lines belong to order 1 and
    // odd lines to order 2, which makes 25 rows each.
    RecordsetPtr rs = c->execute("UPDATE [Order Details] SET Product = 'X' WHERE OrderId = 1", &affected);
    EXPECT_EQ(rs->state(), adStateClosed);
    EXPECT_EQ(affected, 25);
    RecordsetPtr q = c->execute("SELECT Product FROM [Order Details] WHERE OrderId = 1", &affected);
    EXPECT_EQ(q->state(), adStateOpen);
    EXPECT_EQ(q->value("Product").toString(), "X");
    RecordsetPtr viaOpen = Recordset::create();
    viaOpen->open("DELETE FROM [Order Details] WHERE OrderId = 2", c);
    EXPECT_EQ(viaOpen->state(), adStateClosed);
    // Order 2 lost its 25 rows through the recordset above, so deleting the rest finds 25, not 50.
    // That proves the earlier DELETE ran although its recordset stayed closed.
    EXPECT_EQ(c->engine()->execute("DELETE FROM [Order Details]", 0), 25);
}

TEST_F(ConnectionTest, TablesSchema)
{
    // Adds to the file made by SetUp instead of replacing it, since the listing below has the old
    // tables too. AUTOINCREMENT makes SQLite create sqlite_sequence, which gives the list a system
    // table.
    makeDatabase(path, "CREATE TABLE Counted (Id INTEGER PRIMARY KEY AUTOINCREMENT, X TEXT); INSERT INTO Counted(X) VALUES ('a');");
    ConnectionPtr c = connect();
    RecordsetPtr rs = c->openSchema(adSchemaTables);
    EXPECT_EQ(rs->field(0).name(), "TABLE_CATALOG");
    EXPECT_EQ(rs->fields().count(), 9);
    QStringList seen;
    while (!rs->eof()) {
        seen << rs->value("TABLE_NAME").toString() + "=" + rs->value("Table_Type").toString();
        rs->moveNext();
    }
    // Rows come sorted by type and then by name, so the system table leads and the view ends.
    // "Order Details" precedes "Orders" because a blank sorts before a letter.
    EXPECT_EQ(seen, QStringList({"sqlite_sequence=SYSTEM TABLE", "Counted=TABLE", "Order Details=TABLE",
                                 "Orders=TABLE", "BigOrders=VIEW"}));
    RecordsetPtr views = c->openSchema(adSchemaTables, {Variant(), Variant(), Variant(), "VIEW"});
    EXPECT_EQ(views->recordCount(), 1);
    EXPECT_EQ(views->value("TABLE_NAME").toString(), "BigOrders");
}

// Restrictions go by position, with the table third and the column fourth, and an empty Variant
// restricts nothing. The unrestricted call at the end finds 39 columns because the view repeats
// the 18 of Orders.
TEST_F(ConnectionTest, ColumnsSchema)
{
    ConnectionPtr c = connect();
    RecordsetPtr rs = c->openSchema(adSchemaColumns, {Variant(), Variant(), "Order Details", Variant()});
    QStringList names;
    while (!rs->eof()) {
        names << rs->value("COLUMN_NAME").toString();
        rs->moveNext();
    }
    EXPECT_EQ(names, QStringList({"OrderId", "Line", "Product"}));
    rs->moveLast();
    EXPECT_EQ(rs->value("ORDINAL_POSITION").toLongLong(), 3);
    EXPECT_EQ(rs->value("DATA_TYPE").toLongLong(), adVarWChar);
    EXPECT_EQ(rs->value("CHARACTER_MAXIMUM_LENGTH").toLongLong(), 30);
    EXPECT_TRUE(rs->value("IS_NULLABLE").toBool());
    rs->moveFirst();
    EXPECT_EQ(rs->value("DATA_TYPE").toLongLong(), adInteger);
    EXPECT_TRUE(rs->value("CHARACTER_MAXIMUM_LENGTH").isNull());

    // Both names differ in case from the script, so restrictions match without regard to case.
    RecordsetPtr one = c->openSchema(adSchemaColumns, {Variant(), Variant(), "orders", "CUSTOMER"});
    ASSERT_EQ(one->recordCount(), 1);
    EXPECT_FALSE(one->value("IS_NULLABLE").toBool());
    EXPECT_EQ(one->value("ORDINAL_POSITION").toLongLong(), 2);
    EXPECT_EQ(c->openSchema(adSchemaColumns, {Variant(), Variant(), "NoSuchTable"})->recordCount(), 0);
    // Without a table restriction, every table's columns.
    EXPECT_EQ(c->openSchema(adSchemaColumns)->recordCount(), 18 + 3 + 18);
}

TEST_F(ConnectionTest, CommandTimeoutStopsALongStatement)
{
    ConnectionPtr c = connect();
    c->setCommandTimeout(1);
    const core::RuntimeError e = errorOf([&] {
        // The recursion has no end condition and COUNT(*) needs its last row, so no result can
        // appear. The statement ends only because the one-second timeout interrupts it.
        run(c, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT COUNT(*) FROM n");
    });
    EXPECT_EQ(e.number(), err::Timeout);
    EXPECT_EQ(e.source(), "SQLite");
    // Zero does not mean an immediate timeout. The same connection then answers a new statement,
    // so an interrupted one leaves nothing behind that blocks it.
    c->setCommandTimeout(0);
    EXPECT_EQ(run(c, "SELECT 1 AS One")->value("One").toLongLong(), 1);
}

TEST(SqliteMemory, AnEmptyDatabaseForLoaders)
{
    auto engine = SqliteEngine::openMemory();
    ASSERT_NE(engine->handle(), nullptr);
    engine->execute("CREATE TABLE [Sheet1$] (A TEXT, B DOUBLE)", 0);
    engine->execute("INSERT INTO [Sheet1$] VALUES ('x', 2)", 0);
    const RowSet rows = engine->query("SELECT * FROM [Sheet1$]", 0, 0);
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows.rows[0][1].toDouble(), 2.0);
    EXPECT_EQ(engine->tables().size(), 1);
    EXPECT_EQ(engine->name(), "SQLite");
}
