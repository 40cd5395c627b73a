/*
 * Runs provider detection, the opening of the shared connection, both fills of the table list and
 * password masking against temporary SQLite files. OpenDatabaseConnection reports through a
 * collection, which is empty on success and holds text, number and source on failure, and it
 * leaves its results in the globals behind kel(). FillTablesFromSchema then reads the schema
 * recordset stored there, so a test has to connect before that fill, whereas
 * FillTablesFromTableString works from its argument alone. Both fills leave their result in
 * kel().colTables. Since this state is shared by the whole process, the fixture resets it before
 * and after a test.
 */
#include "MsgBoxRecorder.h"
#include "SqliteFixture.h"

#include "control/KelGlobalDeclarations.h"
#include "control/OpenDatabaseConnection.h"
#include "control/TableListFill.h"
#include "platform/ado/Recordset.h"
#include "platform/core/ErrorInfo.h"

namespace {

class ConnectionRoutine : public ::testing::Test {
protected:
    void SetUp() override { resetKel(); }
    void TearDown() override { resetKel(); }

    // The timeouts 15 and 30 are fixed here and read back from the globals in the first fixture
    // test, so the two places must change together.
    static core::Collection connect(const QString& cs, const QString& user = {}, const QString& password = {})
    {
        return OpenDatabaseConnection(cs, 15, 30, user, password);
    }
};

// Two tables and a view give at least three schema rows. The space in Order Details makes a name
// that only works when quoted.
const char* const kTwoTables =
    "CREATE TABLE Orders (OrderID INTEGER PRIMARY KEY, Amount DECIMAL(10,2));"
    "CREATE TABLE [Order Details] (OrderID INTEGER, Qty INTEGER);"
    "CREATE VIEW BigOrders AS SELECT * FROM Orders WHERE Amount > 100;";

// A plain TEST is enough, because detection takes the string and returns the kind, with no
// connection or shared state to reset.
TEST(ProviderDetection, FirstTextFoundDecidesTheKind)
{
    struct Case {
        const char* connectionString;
        const char* kind;
    };
    // Letter case does not matter: provider=sqloledb gives the same kind as Provider=SQLOLEDB.1. A
    // provider outside the known kinds and an empty string both give an empty kind instead of an
    // error.
    const Case cases[] = {
        {"Provider=SQLOLEDB.1;Data Source=srv", "SQL Server"},
        {"Driver={SQL Server};Server=srv", "SQL Server"},
        {"provider=sqloledb;data source=srv", "SQL Server"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=c:\\db.mdb", "MS Access"},
        {"DSN=MS Access Database", "MS Access"},
        {"Driver={Microsoft Excel Driver (*.xls)};DBQ=a.xls", "MS Excel"},
        // A path that happens to hold the words decides as well, and the earlier text wins.
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/my sql server files/db.mdb", "SQL Server"},
        {"Provider=MSDAORA;Data Source=x", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetectDatabaseProvider(QString::fromUtf8(c.connectionString)), QString::fromUtf8(c.kind))
            << c.connectionString;
}

TEST_F(ConnectionRoutine, OpensTheSharedConnectionAndReadsTheTablesSchema)
{
    SqliteFile db(kTwoTables);
    const core::Collection errors = connect(db.connectionString());
    // The streamed message is evaluated only when the assertion fails, so item(1) is not asked of
    // an empty collection.
    ASSERT_EQ(errors.count(), 0) << errors.item(1).toString().toStdString();

    KelGlobalDeclarations& g = kel();
    EXPECT_EQ(g.sDatabaseProvider, "MS Access");
    EXPECT_EQ(g.vQuotePrefix, "[");
    EXPECT_EQ(g.vQuoteSuffix, "]");
    EXPECT_EQ(g.sConnectionString, db.connectionString());
    EXPECT_EQ(g.lConnectTimeout, 15);
    EXPECT_EQ(g.lCommandTimeout, 30);
    ASSERT_TRUE(g.oActiveConnection);
    EXPECT_EQ(g.oActiveConnection->state(), ado::adStateOpen);
    ASSERT_TRUE(g.rsSchemaTables);
    // A lower bound, because the schema recordset can also list system tables besides the two
    // tables and the view.
    EXPECT_GE(g.rsSchemaTables->recordCount(), 3);
}

TEST_F(ConnectionRoutine, SecondCallReplacesTheOpenConnection)
{
    SqliteFile first(kTwoTables);
    SqliteFile second("CREATE TABLE Other (A INTEGER);", QStringLiteral("second.db"));
    ASSERT_EQ(connect(first.connectionString()).count(), 0);
    // The same string again: an open connection must not get in the way of a repeated call.
    ASSERT_EQ(connect(first.connectionString()).count(), 0);
    ASSERT_EQ(connect(second.connectionString()).count(), 0);

    FillTablesFromSchema(false);
    // Only the table of the second file is listed, which shows that the schema was reloaded
    // together with the connection and that nothing of the first file is left over.
    EXPECT_EQ(kel().colTables->toStringList(), QStringList{QStringLiteral("[Other]")});
}

TEST_F(ConnectionRoutine, UnsupportedProviderFailsWithoutTouchingTheConnection)
{
    SqliteFile db(kTwoTables);
    ASSERT_EQ(connect(db.connectionString()).count(), 0);
    // Kept to show that the failed call leaves this recordset in place instead of clearing or
    // reloading it.
    const ado::RecordsetPtr schemaBefore = kel().rsSchemaTables;

    const core::Collection errors = connect(QStringLiteral("Provider=MSDAORA;Data Source=x"));
    ASSERT_EQ(errors.count(), 3);
    EXPECT_EQ(errors.item(1).toString(), "Database Provider not supported");
    EXPECT_EQ(errors.item(2).toLongLong(), -2147221491);
    EXPECT_EQ(errors.item(3).toString(), "Provider Property");
    // After this failure the globals are mixed. The provider and the connection string already
    // describe the refused call, while the quotes, the open connection and the schema still belong
    // to the earlier one. Code that reads them after an error cannot assume that they match.
    EXPECT_EQ(kel().sDatabaseProvider, "");
    EXPECT_EQ(kel().vQuotePrefix, "[");   // once set, the quotes stay
    EXPECT_EQ(kel().oActiveConnection->state(), ado::adStateOpen);
    EXPECT_EQ(kel().rsSchemaTables, schemaBefore);
    EXPECT_EQ(kel().sConnectionString, "Provider=MSDAORA;Data Source=x");
}

TEST_F(ConnectionRoutine, ATimeoutBeyond32BitsOverflowsAndConnectsNothing)
{
    SqliteFile db(kTwoTables);
    // The values are chosen to look harmless if cut to 32 bits: 4294967297 is 2^32 + 1 and would
    // become 1, and -2147483649 would wrap round to 2147483647. Both arguments are tried, as
    // either one alone must stop the call.
    for (const auto& [connect, command] : {std::pair<qint64, qint64>{99999999999, 30}, {15, 4294967297},
                                           {15, -2147483649}}) {
        // Without a reset in every round, a connection left by an earlier round could hide what
        // this one did.
        resetKel();
        const core::Collection errors = OpenDatabaseConnection(db.connectionString(), connect, command, {}, {});
        ASSERT_EQ(errors.count(), 3) << connect << " " << command;
        EXPECT_EQ(errors.item(1).toString(), "Overflow");
        EXPECT_EQ(errors.item(2).toLongLong(), 6);
        EXPECT_NE(kel().activeConnection().state(), ado::adStateOpen);
    }
    // The largest a Long holds is taken as it is.
    resetKel();
    EXPECT_EQ(OpenDatabaseConnection(db.connectionString(), 2147483647, 2147483647, {}, {}).count(), 0);
    EXPECT_EQ(kel().activeConnection().connectionTimeout(), 2147483647);
    EXPECT_EQ(kel().activeConnection().commandTimeout(), 2147483647);
}

TEST_F(ConnectionRoutine, MissingFileReturnsThePlatformErrorAndKeepsTheOldSchema)
{
    SqliteFile db(kTwoTables);
    ASSERT_EQ(connect(db.connectionString()).count(), 0);
    const ado::RecordsetPtr schemaBefore = kel().rsSchemaTables;

    // The path lies in the fixture's own directory, but no file is created there.
    const QString missing = db.dirPath(QStringLiteral("missing.db"));
    const core::Collection errors =
        connect(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + missing);
    ASSERT_EQ(errors.count(), 3);
    // Text, number and source come from the platform here, so the test asks only that they are
    // filled in and does not pin their wording.
    EXPECT_FALSE(errors.item(1).toString().isEmpty());
    EXPECT_NE(errors.item(2).toLongLong(), 0);
    EXPECT_FALSE(errors.item(3).toString().isEmpty());
    EXPECT_EQ(kel().rsSchemaTables, schemaBefore);
    // SQLite creates a missing file when it is opened in its default mode, so a mistyped path
    // could leave an empty database behind. The failed call must not do that.
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(ConnectionRoutine, TableStringCuts)
{
    struct Case {
        const char* tableString;
        QStringList entries;
        qint64 error;
    };
    // Empty pieces are skipped: ";[A];;[B];" has a leading, a doubled and a trailing separator and
    // still gives two entries. On a duplicate the error comes at the second copy, and the entry
    // added before it stays in the list.
    const Case cases[] = {
        {";[A];;[B];", {"[A]", "[B]"}, 0},
        {"[A]", {"[A]"}, 0},
        {" [A] ;[B]", {" [A] ", "[B]"}, 0},   // pieces are not trimmed
        {"", {}, 0},
        {";;;", {}, 0},
        {"[A];[A]", {"[A]"}, core::err::DuplicateKey},
        {"[A];[a]", {"[A]"}, core::err::DuplicateKey},   // keys ignore letter case
    };
    // No reset is needed between cases, because a fill starts with an empty list. The empty string
    // relies on this: it expects no entries right after a case that left two.
    for (const Case& c : cases) {
        // Zero stands for no exception, so one comparison covers both the cases that pass and
        // those that throw.
        qint64 error = 0;
        try {
            FillTablesFromTableString(QString::fromUtf8(c.tableString));
        } catch (const core::RuntimeError& e) {
            error = e.number();
        }
        EXPECT_EQ(error, c.error) << c.tableString;
        EXPECT_EQ(kel().colTables->toStringList(), c.entries) << c.tableString;
    }
}

TEST_F(ConnectionRoutine, TableStringLongerThan32767CharactersOverflowsBeforeAnyEntry)
{
    QString longString = QStringLiteral("[A];");
    // "[A];" has 4 characters, so 32763 more bring the string to exactly 32767, the largest signed
    // 16-bit number. The run of x is the second entry.
    longString += QString(32767 - longString.size(), u'x');
    EXPECT_NO_THROW(FillTablesFromTableString(longString));
    EXPECT_EQ(kel().colTables->count(), 2);

    longString += u'x';
    try {
        FillTablesFromTableString(longString);
        FAIL() << "no overflow";
    } catch (const core::RuntimeError& e) {
        EXPECT_EQ(e.number(), 6);
    }
    // The list is emptied before the length overflows, so the two entries of the previous fill are
    // gone and [A] has not been added.
    EXPECT_EQ(kel().colTables->count(), 0);
}

// The mask is eight asterisks for a password of one character as for one of seven, so it does not
// give away the length.
TEST(PasswordMasking, EveryPasswordGoesWhateverItsLengthAndShortOnesOnlyAsWords)
{
    struct Case {
        const char* text;
        const char* connectionString;
        const char* password;
        const char* masked;
    };
    // Length decides how a bare password is matched. The seven characters of hunter2 are replaced
    // even inside hunter2x, while the two of ab are replaced only where they stand alone, which
    // leaves "Tab about labs" as it was.
    const Case cases[] = {
        // As the value of a password keyword, of any length.
        {"Login failed: pwd=x", "", "", "Login failed: pwd=********"},
        {"Cannot open Password=ab;Data Source=h", "", "", "Cannot open Password=********;Data Source=h"},
        // The argument and the string's password, wherever they stand.
        {"user sa with Sekr3t refused", "", "Sekr3t", "user sa with ******** refused"},
        {"no such file /data/hunter2x.db", "Data Source=h;PWD=hunter2", "", "no such file /data/********x.db"},
        // Short ones only as words of their own: ordinary words stay.
        {"Table 'ab' not found in table ab.", "", "ab", "Table '********' not found in table ********."},
        {"Tab about labs", "Password=ab", "", "Tab about labs"},
        {"a : a", "", "a", "******** : ********"},
        {"nothing", "", "", "nothing"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaskPasswords(QString::fromUtf8(c.text), QString::fromUtf8(c.connectionString),
                                QString::fromUtf8(c.password))
                      .toStdString(),
                  c.masked)
            << c.text;
}

TEST_F(ConnectionRoutine, NoItemOfTheErrorCollectionShowsThePassword)
{
    SqliteFile db(kTwoTables);
    // The platform quotes the file it cannot open, whose name holds the password.
    const QString missing = db.dirPath(QStringLiteral("no-such-dir/pw/Sekr3t.db"));
    // Two different passwords are in play, pw in the connection string and Sekr3t as the argument,
    // and the path contains both, so masking just one of them would fail the test.
    const core::Collection errors =
        connect(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Password=pw").arg(missing), "ann",
                "Sekr3t");
    ASSERT_EQ(errors.count(), 3);
    // Item 2 is the error number, so only the two texts are searched.
    for (int i : {1, 3}) {
        const QString item = errors.item(i).toString();
        EXPECT_FALSE(item.contains("Sekr3t")) << item.toStdString();
        // The slashes tie the check to the directory name, since the letters pw alone might also
        // occur elsewhere in the path.
        EXPECT_FALSE(item.contains("/pw/")) << item.toStdString();
    }
}

TEST_F(ConnectionRoutine, SchemaFillWithAndWithoutSystemTables)
{
    // An AUTOINCREMENT key makes SQLite keep a system table beside the others.
    const QByteArray sql = QByteArray(kTwoTables) + "CREATE TABLE Counted (Id INTEGER PRIMARY KEY AUTOINCREMENT);";
    SqliteFile db(sql.constData());
    ASSERT_EQ(connect(db.connectionString()).count(), 0);

    FillTablesFromSchema(false);
    // Without the filter every schema row becomes an entry.
    EXPECT_EQ(kel().colTables->count(), kel().rsSchemaTables->recordCount());
    // Makes sure there is a system table to leave out; otherwise the filtered half would prove
    // nothing.
    ASSERT_TRUE(kel().colTables->toStringList().contains("[sqlite_sequence]"));

    FillTablesFromSchema(true);
    const QStringList filtered = kel().colTables->toStringList();
    EXPECT_TRUE(filtered.contains("[Orders]"));
    EXPECT_TRUE(filtered.contains("[Order Details]"));
    EXPECT_TRUE(filtered.contains("[BigOrders]"));
    EXPECT_TRUE(filtered.contains("[Counted]"));
    EXPECT_FALSE(filtered.contains("[sqlite_sequence]"));
    // Exactly one row goes, sqlite_sequence, so the filter drops no table or view by mistake.
    EXPECT_EQ(filtered.size(), kel().rsSchemaTables->recordCount() - 1);
    EXPECT_TRUE(kel().colTables->containsKey("[Orders]"));
}

TEST_F(ConnectionRoutine, SchemaFillTakesNoRowWhoseTypeIsNullWhenSystemTablesGo)
{
    SqliteFile db(kTwoTables);
    ASSERT_EQ(connect(db.connectionString()).count(), 0);
    // A schema as a provider may give it: a row without a type among the others.
    auto schema = ado::Recordset::create();
    schema->fields().append(QStringLiteral("TABLE_NAME"), ado::adVarWChar, 128);
    schema->fields().append(QStringLiteral("TABLE_TYPE"), ado::adVarWChar, 32);
    schema->open();
    // With the filter on, only the exact types TABLE and VIEW pass. The row typed "table" is left
    // out like the one with null, so this comparison respects letter case.
    const std::pair<const char*, core::Variant> rows[] = {
        {"Plain", QStringLiteral("TABLE")}, {"Untyped", core::Variant::null()}, {"Shown", QStringLiteral("VIEW")},
        {"Lower", QStringLiteral("table")}};
    for (const auto& [name, type] : rows) {
        schema->addNew();
        schema->setValue(QStringLiteral("TABLE_NAME"), QString::fromLatin1(name));
        schema->setValue(QStringLiteral("TABLE_TYPE"), type);
        schema->update();
    }
    // Has to follow connect(), which stores its own schema in the same global.
    kel().rsSchemaTables = schema;

    FillTablesFromSchema(true);
    EXPECT_EQ(kel().colTables->toStringList(), (QStringList{"[Plain]", "[Shown]"}));
    // Reads the same recordset a second time, so a fill must start from the first row wherever the
    // previous one stopped.
    FillTablesFromSchema(false);
    EXPECT_EQ(kel().colTables->toStringList(), (QStringList{"[Plain]", "[Untyped]", "[Shown]", "[Lower]"}));
}

TEST_F(ConnectionRoutine, SchemaFillOfAnEmptyDatabaseGivesAnEmptyList)
{
    // Setting user_version makes SQLite write a database header, which gives a real file without
    // any table.
    SqliteFile db("PRAGMA user_version = 1;");
    ASSERT_EQ(connect(db.connectionString()).count(), 0);
    // A recordset without rows has no first record to move to, so the fill must cope with that
    // without throwing.
    EXPECT_NO_THROW(FillTablesFromSchema(true));
    EXPECT_EQ(kel().colTables->count(), 0);
}

} // namespace
