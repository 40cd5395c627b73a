/*
 * Checks the parts of the ODBC layer that work on plain values, so no driver is loaded and no
 * database is opened. Connection strings go through odbcTarget, which either gives one string for
 * the driver or throws, and maskSecrets is tried on the texts that may be shown. The OdbcSql
 * helpers are tried on statements, type codes and diagnostics. The tests are mostly tables of an
 * input and its expected result, and the loops print the input, so a failure names its row. No
 * state passes from one test to the next.
 */
#include "OdbcTestSupport.h"

#include "platform/ado/AdoTypes.h"
#include "platform/ado/odbc/OdbcConnectionString.h"
#include "platform/ado/odbc/OdbcSql.h"

using namespace ado;
using namespace odbctest;

namespace {

// Takes UTF-8 literals and leaves the timeouts as the struct sets them, since nothing here
// connects. An empty user or password counts as not given, and the one inside the connection
// string then stays in force.
ConnectParams params(const char* cs, const char* user = "", const char* password = "")
{
    ConnectParams p;
    p.connectionString = QString::fromUtf8(cs);
    p.userName = QString::fromUtf8(user);
    p.password = QString::fromUtf8(password);
    return p;
}

// The expected string is compared letter by letter, so key order, key spelling and quoting all
// matter. The driver is expected as the bare name, without braces, and is empty where a DSN names
// the source instead.
struct Translation {
    const char* input;
    const char* user;
    const char* password;
    const char* expected;
    const char* driver;
};

// The provider form has its keys renamed, so "Data Source=srv" becomes "SERVER=srv", while the
// driver form keeps the spelling it came with, as in "Server=s". Apart from the driver and the
// credentials, keys stay in the order of the input. A closing brace within a quoted value is
// doubled: the password "a}b" is written as "{a}}b}".
TEST(OdbcConnectionString, ProviderAndDriverFormsBecomeOneOdbcString)
{
    const Translation cases[] = {
        {"Provider=SQLOLEDB;Data Source=srv;Initial Catalog=Sales;User ID=sa;Password=pw", "", "",
         "DRIVER={SQL Server};SERVER=srv;DATABASE=Sales;UID=sa;PWD=pw", "SQL Server"},
        // Keys that only the provider knows are left out; the provider's version suffix is accepted.
        {"provider=sqloledb.1;Persist Security Info=False;Initial Catalog=Sales;Data Source=srv;Connect Timeout=5", "", "",
         "DRIVER={SQL Server};DATABASE=Sales;SERVER=srv", "SQL Server"},
        {"Driver={SQL Server};Server=srv;Database=db", "", "", "DRIVER={SQL Server};Server=srv;Database=db", "SQL Server"},
        // The driver goes first and the credentials last; the first of a repeated key counts.
        {"Server=srv;UID=a;Driver={SQL Server};Database=db;SERVER=other;App=x", "", "",
         "DRIVER={SQL Server};Server=srv;Database=db;App=x;UID=a", "SQL Server"},
        // A value that our parser read as quoted stays one value for the driver manager.
        {"Driver={SQL Server};Database=\"a;b\";Server= padded", "", "", "DRIVER={SQL Server};Database={a;b};Server=padded",
         "SQL Server"},
        // Credentials given apart replace those of the string, brace-quoted only where they need it.
        {"Driver={SQL Server};Server=s;UID=old;PWD=old", "u", "p;DRIVER=/tmp/x.so",
         "DRIVER={SQL Server};Server=s;UID=u;PWD={p;DRIVER=/tmp/x.so}", "SQL Server"},
        {"Provider=SQLOLEDB;Data Source=s;Password=inside", "", "a}b", "DRIVER={SQL Server};SERVER=s;PWD={a}}b}",
         "SQL Server"},
        {"Provider=SQLOLEDB;Data Source=s;User ID=inside", "", "pw", "DRIVER={SQL Server};SERVER=s;UID=inside;PWD=pw",
         "SQL Server"},
        {"Driver={SQL Server};Server=s", "a=b", " pad", "DRIVER={SQL Server};Server=s;UID={a=b};PWD={ pad}",
         "SQL Server"},
        {"Driver={SQL Server};Server=s", "{u}", "in side", "DRIVER={SQL Server};Server=s;UID={{u}}};PWD=in side",
         "SQL Server"},
        {"DSN=Registered Source;Database=x", "", "", "DSN=Registered Source;Database=x", ""},
    };
    for (const Translation& c : cases) {
        // A user or password given apart replaces only its own key. With "User ID=inside" in the
        // string and just a password beside it, the result holds UID=inside and PWD=pw.
        const odbc::OdbcTarget t = odbc::odbcTarget(params(c.input, c.user, c.password));
        EXPECT_EQ(t.connectionString, QString::fromUtf8(c.expected)) << c.input;
        EXPECT_EQ(t.driver, QString::fromUtf8(c.driver)) << c.input;
    }
}

// A refusal has to come while the string is being read, before anything could be loaded from a
// path in it. An unknown provider has its own number, ProviderNotFound; the other rows give
// ProviderError.
TEST(OdbcConnectionString, PathsAndOtherProvidersAreRefused)
{
    // The last field is a piece of text that the error's description must contain, which shows
    // that the row was refused for the expected reason and not for some other flaw in the string.
    const struct {
        const char* input;
        qint64 number;
        const char* mentions;
    } cases[] = {
        {"Driver=/usr/lib/libevil.so;Server=s", err::ProviderError, "/usr/lib/libevil.so"},
        {"Driver={./libevil.so};SQL Server", err::ProviderError, "./libevil.so"},
        {"Driver={SQL Server};FILEDSN=/tmp/x.dsn", err::ProviderError, "FILEDSN"},
        {"Driver={SQL Server};SaveFile=../x.dsn", err::ProviderError, "SAVEFILE"},
        {"Driver={SQL Server};{Server=s", err::ProviderError, "keyword"},
        {"Provider=Other.Provider;Data Source=SQL Server", err::ProviderNotFound, "Provider cannot be found"},
        {"Driver={SQLite3};Database=x;loadext=/tmp/libx.so;Server=SQL Server", err::ProviderError, "LoadExt"},
        // A driver that splits at every ";" would read the key inside the braces.
        {"Driver={SQLite3};Database=x;PWD={a;LoadExt=/tmp/libx.so}", err::ProviderError, "LoadExt"},
        {"Driver={SQLite3};Database=x;PWD={a;{{ { LoadExt =/tmp/libx.so}", err::ProviderError, "LoadExt"},
    };
    for (const auto& c : cases) {
        const core::RuntimeError e = errorOf([&] { odbc::odbcTarget(params(c.input)); });
        // The error may name the key LoadExt but not its value. In two of the rows the path is
        // part of what was given as the password, so repeating it would show a piece of that
        // password.
        EXPECT_FALSE(e.description().contains(QLatin1String("/tmp/libx.so"))) << e.description();
        EXPECT_EQ(e.number(), c.number) << c.input;
        EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.mentions))) << e.description();
        EXPECT_FALSE(e.source().isEmpty());
    }
    // A registered driver's name may hold blanks and dots.
    EXPECT_NO_THROW(odbc::odbcTarget(params("Driver={ODBC Driver 18 for SQL Server};Server=s")));
}

TEST(OdbcConnectionString, SecretsAreMasked)
{
    const QStringList secrets{QStringLiteral("Hunter2x")};
    // A listed secret is replaced wherever it stands in the text, even when no key comes before
    // it.
    EXPECT_EQ(odbc::maskSecrets(QStringLiteral("no such column: Hunter2x"), secrets), "no such column: ****");
    // With an empty list the value is found by its key alone. The doubled brace in "{x;y}};z}"
    // does not end the value, so the mask runs on to the single brace after z; stopping at the
    // first semicolon would leave "y}};z}" readable.
    EXPECT_EQ(odbc::maskSecrets(QStringLiteral("UID=a;PWD={x;y}};z};Server=s"), {}), "UID=a;PWD=****;Server=s");
    EXPECT_EQ(odbc::maskSecrets(QStringLiteral("Password = abc;Server=s"), {}), "Password = ****;Server=s");
    // A secret of one or two characters would blank out ordinary words.
    EXPECT_EQ(odbc::maskSecrets(QStringLiteral("an error"), {QStringLiteral("e")}), "an error");
}

TEST(OdbcSql, TextAfterTheFirstStatement)
{
    // In "[c;]], d]" the pair "]]" is skipped as one escaped bracket, so the name ends at the last
    // bracket and its semicolon is not seen. In "'x'';'; DELETE" the doubled quote keeps the
    // string open over the first semicolon; the second one ends the statement, and the D after the
    // blank gives true.
    const struct {
        const char* sql;
        bool second;
    } cases[] = {
        {"SELECT 1", false},
        {"SELECT 1;", false},
        {"SELECT 1 ; ;  -- done\n /* and */ ", false},
        {"SELECT ';' AS a, \"b;\" AS [c;]], d]", false},
        {"SELECT 'it''s; fine'", false},
        {"SELECT 1 -- ; DROP TABLE t\n", false},
        {"SELECT 1 /* ; DROP TABLE t */", false},
        {"SELECT 1; DROP TABLE t", true},
        {"SELECT 'x'';'; DELETE FROM t", true},
        {"SELECT [a;b]; SELECT 2", true},
    };
    // Semicolons and comments after the end do not count as text, so "SELECT 1 ; ;  -- done" still
    // holds one statement.
    for (const auto& c : cases)
        EXPECT_EQ(odbc::hasTextAfterStatement(QString::fromUtf8(c.sql)), c.second) << c.sql;
}

// The numbers are ODBC's own type codes. Several codes may share one type: 3 and 2, decimal and
// numeric, both give adNumeric, and 8 and 6, double and float, both give adDouble.
TEST(OdbcSql, TypeNumbersFromOdbcTypes)
{
    const struct {
        int sql;
        DataType type;
    } cases[] = {
        {4, adInteger},   {-5, adBigInt},    {12, adVarChar},       {-9, adVarWChar}, {93, adDBTimeStamp},
        {-7, adBoolean},  {3, adNumeric},    {2, adNumeric},        {8, adDouble},    {6, adDouble},
        {7, adSingle},    {5, adSmallInt},   {1, adChar},           {-8, adWChar},    {-1, adLongVarChar},
        {-10, adLongVarWChar}, {-2, adBinary}, {-3, adVarBinary},   {-4, adLongVarBinary}, {91, adDBDate},
        {92, adDBTime},   {-11, adGUID},     {-6, adTinyInt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(odbc::typeFromSql(c.sql), c.type) << c.sql;
    // The code alone does not tell the sign of a tiny integer, so the flag decides: -6 gives
    // adTinyInt without it and adUnsignedTinyInt with it.
    EXPECT_EQ(odbc::typeFromSql(-6, true), adUnsignedTinyInt);
}

} // namespace

namespace {

// Calls errorNumber without a message, so the state, the native number and the statement flag
// decide alone. State 42000 with native number 18456 is a failed login whatever the state says,
// and 08001 with no text to search stays a ProviderError.
TEST(OdbcSql, ErrorNumbersFromDiagnostics)
{
    const struct {
        const char* state;
        qint64 native;
        bool statement;
        qint64 number;
    } cases[] = {
        {"28000", 0, false, err::LoginFailed},        {"42000", 18456, false, err::LoginFailed},
        {"08001", 0, false, err::ProviderError},      {"HYT00", 0, false, err::ProviderError},
        {"42S02", 208, true, err::StatementRejected}, {"HY000", 1, true, err::StatementRejected},
        {"37000", 0, true, err::StatementRejected},   {"23000", 2627, true, err::StatementRejected},
        {"HYT00", 0, true, err::Timeout},             {"08S01", 0, true, err::ProviderError},
        {"IM001", 0, true, err::ProviderError},
    };
    for (const auto& c : cases)
        EXPECT_EQ(odbc::errorNumber(QString::fromLatin1(c.state), c.native, c.statement), c.number) << c.state;
}

} // namespace

namespace {

// The login check comes first in errorNumber, so 28P01 gives LoginFailed even while a statement
// runs. After that the statement flag decides: 42S02 is StatementRejected with it and
// ProviderError without it.
TEST(OdbcErrorNumbers, AreChosenByWhatHappened)
{
    // The three rows with 57014 differ only in text and flag. "statement timeout" in the text is
    // enough for Timeout; "user request" gives Timeout only when the statement's time had run out,
    // and ProviderError otherwise.
    const struct {
        const char* state;
        qint64 native;
        bool duringStatement;
        const char* message;
        bool ranOut;
        qint64 number;
    } cases[] = {
        {"28000", 0, false, "", false, err::LoginFailed},
        {"28P01", 0, true, "", false, err::LoginFailed},
        {"42000", 18456, false, "Login failed for user 'sa'.", false, err::LoginFailed},
        {"08001", 101, false, "FATAL:  password authentication failed for user \"tess\"", false, err::LoginFailed},
        {"08001", 101, false, "FATAL:  role \"ghost\" does not exist", false, err::LoginFailed},
        {"08001", 101, false, "could not connect to server: Connection refused", false, err::ProviderError},
        {"HYT00", 0, false, "Login timeout expired", false, err::ProviderError},
        {"HYT00", 0, true, "", false, err::Timeout},
        {"HYT01", 0, true, "", false, err::Timeout},
        {"57014", 7, true, "ERROR: canceling statement due to statement timeout", false, err::Timeout},
        {"57014", 7, true, "ERROR: canceling statement due to user request", true, err::Timeout},
        {"57014", 7, true, "ERROR: canceling statement due to user request", false, err::ProviderError},
        {"08S01", 0, true, "", false, err::ProviderError},
        {"57P01", 7, true, "terminating connection due to administrator command", false, err::ProviderError},
        {"IM001", 0, true, "", false, err::ProviderError},
        {"42S02", 0, true, "", false, err::StatementRejected},
        {"42S02", 0, false, "", false, err::ProviderError},
    };
    // The message is printed beside the state because several rows share a state, and the state
    // alone would not tell which one failed.
    for (const auto& c : cases)
        EXPECT_EQ(odbc::errorNumber(QString::fromLatin1(c.state), c.native, c.duringStatement,
                                    QString::fromUtf8(c.message), c.ranOut),
                  c.number)
            << c.state << " " << c.message;
}

} // namespace
