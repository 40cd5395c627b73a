// The rewrite itself: what changes, what must never change, and what is refused.
#include "platform/ado/AdoTypes.h"
#include "platform/ado/jet/JetSql.h"
#include "platform/core/ErrorInfo.h"

#include <gtest/gtest.h>

using ado::jet::toSqlite;

namespace {

// One row of a table: a label for the failure trace, the Jet text, and the expectation. The last
// field is the whole rewritten statement in the first test, but only a fragment of the error
// description in RefusesWhatItCannotRun.
struct Case {
    const char* name;
    const char* jet;
    const char* sqlite;
};

// Compares the full output, blanks included, so the rows also pin the spacing: an operator that
// becomes a call keeps the blanks that stood around it, as in jet_add([a] , 1).
TEST(JetSqlRewrite, GivesTheStatementSqliteRuns)
{
    // TOP with ORDER BY keeps ties by counting ranks: for 9, 8, 7, 6, 5, 5, 4 the ranks are 1, 2,
    // 3, 4, 5, 5, 7, so six rows have a rank of at most 5 and TOP 5 becomes LIMIT 6. PERCENT
    // rounds up through integer division: 10 percent of 11 rows is (110 + 99) / 100 = 2, and of no
    // rows 0. A TOP in the first part of a union is wrapped in a subquery, because SQLite accepts
    // LIMIT only after the last part. The factor 1.0 makes 1/2 give 0.5, where SQLite's integer
    // division gives 0.
    const Case cases[] = {
        {"plain statement unchanged", "SELECT [Orders].[OrderID]\r\nFROM [Orders]\r\n",
         "SELECT [Orders].[OrderID]\r\nFROM [Orders]\r\n"},
        {"TOP moves to the end", "SELECT TOP 5 [a] FROM [t] WHERE [a] > 1",
         "SELECT [a] FROM [t] WHERE [a] > 1 LIMIT 5"},
        {"TOP with ORDER BY counts the rows that tie with the last",
         "SELECT TOP 5 [a] FROM [t] WHERE [b] LIKE '%1' ORDER BY [a] DESC",
         "SELECT [a] FROM [t] WHERE [b] LIKE '%1' ORDER BY [a] DESC LIMIT (SELECT COUNT(*) FROM (SELECT RANK() OVER "
         "(ORDER BY [a] DESC) AS jet_rank FROM [t] WHERE [b] LIKE '%1') WHERE jet_rank <= 5)"},
        {"TOP after DISTINCT", "SELECT DISTINCT TOP 3 [a] FROM [t]", "SELECT DISTINCT [a] FROM [t] LIMIT 3"},
        {"TOP before a trailing line comment", "SELECT TOP 2 [a] FROM [t] -- note",
         "SELECT [a] FROM [t] LIMIT 2 -- note"},
        {"TOP in a subquery keeps its own limit",
         "SELECT [a] FROM [t] WHERE [a] IN (SELECT TOP 1 [b] FROM [u])",
         "SELECT [a] FROM [t] WHERE [a] IN (SELECT [b] FROM [u] LIMIT 1)"},
        {"TOP in the first part of a union", "SELECT TOP 3 a FROM t UNION SELECT b FROM u",
         "SELECT * FROM (SELECT a FROM t LIMIT 3) UNION SELECT b FROM u"},
        {"PERCENT counts the unordered query",
         "SELECT DISTINCT TOP 10 PERCENT [a] FROM [t] WHERE [b] = 1 ORDER BY [a]",
         "SELECT DISTINCT [a] FROM [t] WHERE [b] = 1 ORDER BY [a] LIMIT (SELECT (COUNT(*) * 10 + 99) / 100 FROM "
         "(SELECT DISTINCT [a] FROM [t] WHERE [b] = 1))"},
        {"date without time is midnight", "SELECT 1 FROM t WHERE [d] = #12/31/2001#",
         "SELECT 1 FROM t WHERE [d] = '2001-12-31 00:00:00'"},
        {"date with pm", "SELECT 1 FROM t WHERE [d] > #12/31/2001 10:30:00 PM#",
         "SELECT 1 FROM t WHERE [d] > '2001-12-31 22:30:00'"},
        {"date as the builder writes it", "SELECT 1 FROM t WHERE [d] BETWEEN #01/01/2024 12:00:00 am# AND #12/31/2024 12:00:00 am#",
         "SELECT 1 FROM t WHERE [d] BETWEEN '2024-01-01 00:00:00' AND '2024-12-31 00:00:00'"},
        {"date forms", "SELECT #1/2/03#, #2001-12-31 08:05#, #31-Dec-2001#, #Dec 31, 2001 1:02:03 am#, #10:30 PM#",
         "SELECT '2003-01-02 00:00:00', '2001-12-31 08:05:00', '2001-12-31 00:00:00', '2001-12-31 01:02:03', '22:30:00'"},
        {"nothing inside quotes or brackets changes",
         "SELECT 'TOP 5 #1/1/2001# a & b; LEFT(x)', [x & y / z], [TRUE] FROM [t;u]",
         "SELECT 'TOP 5 #1/1/2001# a & b; LEFT(x)', [x & y / z], [TRUE] FROM [t;u]"},
        {"double quotes are text", "SELECT \"it's \"\"so\"\"\" FROM t", "SELECT 'it''s \"so\"' FROM t"},
        {"functions take their SQLite names", "SELECT Left([a], 2), MID([a], 2, 1), ucase([a]), IIF([a] > 1, 1, 0), Count(*) FROM t",
         "SELECT jet_left([a], 2), jet_mid([a], 2, 1), jet_ucase([a]), iif([a] > 1, 1, 0), count(*) FROM t"},
        {"names after a point are not functions", "SELECT [t].Left, t.TRUE FROM t", "SELECT [t].Left, t.TRUE FROM t"},
        {"True and False as Jet stores them", "SELECT 1 FROM t WHERE [b] = True OR [c] = false",
         "SELECT 1 FROM t WHERE [b] = -1 OR [c] = 0"},
        {"division in floating point", "SELECT [a]/[b]/2 FROM t", "SELECT [a]* 1.0 /[b]* 1.0 /2 FROM t"},
        {"rewritten pieces never join into a comment", "SELECT [a] // [b] FROM [t] WHERE [c] = 1",
         "SELECT [a] * 1.0 / * 1.0 / [b] FROM [t] WHERE [c] = 1"},
        {"two texts side by side stay two", "SELECT 'a'\"b\" FROM t", "SELECT 'a' 'b' FROM t"},
        {"two names side by side stay two", "SELECT [a]]][b]]] FROM t", "SELECT `a]` `b]` FROM t"},
        {"a sign before True stays a sign", "SELECT -True, [a] - -True FROM t WHERE [b] = 1",
         "SELECT - -1, jet_sub([a] , - -1) FROM t WHERE [b] = 1"},
        {"& binds below + and above =", "SELECT 1 FROM t WHERE [a] + 1 & [b] = 'x' AND [c] & 'y' LIKE 'z%'",
         "SELECT 1 FROM t WHERE jet_concat(jet_add([a] , 1) , [b]) = 'x' AND jet_concat([c] , 'y') LIKE 'z%'"},
        {"+ and - from the left, signs stay", "SELECT [a] + [b] - 1, -[a] + 2 * [c], [a] - -[b] FROM t WHERE [d] BETWEEN [e] - 1 AND [e] + 1",
         "SELECT jet_sub(jet_add([a] , [b]) , 1), jet_add(-[a] , 2 * [c]), jet_sub([a] , -[b]) FROM t WHERE [d] BETWEEN "
         "jet_sub([e] , 1) AND jet_add([e] , 1)"},
        {"a sign after TOP is a sign", "SELECT TOP 2 -1 + [a] FROM t", "SELECT jet_add(-1 , [a]) FROM t LIMIT 2"},
        {"& chains and nests", "SELECT LEFT([a] & [b], 2) & ' ' & ([c] & [d]) AS x FROM t",
         "SELECT jet_concat(jet_left(jet_concat([a] , [b]), 2) , ' ' , (jet_concat([c] , [d]))) AS x FROM t"},
        {"a final semicolon goes", "SELECT 1 FROM t;  ", "SELECT 1 FROM t"},
        {"semicolons before the statement go", " ; ;SELECT TOP 1 a FROM t", "SELECT a FROM t LIMIT 1"},
        {"statements of the data layer pass", "CREATE TABLE [x] ([a] VARCHAR(10), [b] DECIMAL(10, 2))",
         "CREATE TABLE [x] ([a] VARCHAR(10), [b] DECIMAL(10, 2))"},
        {"a doubled ] inside brackets is one ] of the name, between backquotes",
         "SELECT [x]] UNION SELECT s FROM v --].[a]]b], [c`d]]] AS [e f] FROM [x]] UNION SELECT s FROM v --]",
         "SELECT `x] UNION SELECT s FROM v --`.`a]b`, `c``d]` AS [e f] FROM `x] UNION SELECT s FROM v --`"},
        {"a name that is only ]", "SELECT [a].[]]] FROM [a]", "SELECT [a].`]` FROM [a]"},
        {"insert names its table before the column list", "INSERT INTO t (a, b) VALUES (LEFT('abc', 1), #1/1/2001#)",
         "INSERT INTO t (a, b) VALUES (jet_left('abc', 1), '2001-01-01 00:00:00')"},
    };
    // Several expected blanks carry meaning. Without them - -1 would turn into --1 and start a
    // comment, 'a' 'b' would read as the single text a'b, and two backquoted names side by side
    // would merge into one name holding a backquote.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compared as std::string, which gtest prints as text when the two differ.
        EXPECT_EQ(toSqlite(QString::fromUtf8(c.jet)).toStdString(), std::string(c.sqlite));
    }
}

TEST(JetSqlRewrite, GivesTheDriverNamesHoldingASemicolonInDoubleQuotes)
{
    // Four cases in one statement: a name with a semicolon, one with only a double quote, one with
    // a doubled bracket, and a semicolon inside a text. For the driver just the first changes its
    // quoting compared with the default reader.
    const QString jet = QStringLiteral("SELECT [a;b].[c\"d], [e]]f] FROM [a;b] WHERE [x] = ';'");
    EXPECT_EQ(toSqlite(jet, ado::jet::Reader::OdbcDriver),
              QStringLiteral("SELECT \"a;b\".[c\"d], `e]f` FROM \"a;b\" WHERE [x] = ';'"));
    // The default reader keeps [a;b] in brackets. The backquotes around e]f do not depend on the
    // reader.
    EXPECT_EQ(toSqlite(jet), QStringLiteral("SELECT [a;b].[c\"d], `e]f` FROM [a;b] WHERE [x] = ';'"));
    // Moving a name into double quotes means doubling the quotes it holds: p;"q" becomes
    // "p;""q""".
    EXPECT_EQ(toSqlite(QStringLiteral("SELECT [p;\"q\"] FROM t"), ado::jet::Reader::OdbcDriver),
              QStringLiteral("SELECT \"p;\"\"q\"\"\" FROM t"));
    // The blank has to be added: "a;""b;" would be one name with a quote in its middle.
    EXPECT_EQ(toSqlite(QStringLiteral("SELECT [a;][b;] FROM t"), ado::jet::Reader::OdbcDriver),
              QStringLiteral("SELECT \"a;\" \"b;\" FROM t"));
}

// The driver's SQLite has none of Jet's functions: + and - stay its own, and
// & is its || over each term with Null read as "".
TEST(JetSqlRewrite, GivesTheDriverPlainSqliteOperators)
{
    // Hides the outer Case within this test; there is no label, so the Jet text itself serves as
    // the trace.
    struct Case {
        const char* jet;
        const char* sqlite;
    };
    // SQLite's || gives Null as soon as one side is Null, hence an IFNULL around each term: 'x' &
    // Null comes out as 'x'. SQLite also binds || tighter than +, the reverse of Jet's order for &
    // and +, so [a] + 1 has to sit whole inside its IFNULL. The outer parentheses keep a chain
    // together as one operand of = or LIKE.
    const Case cases[] = {
        {"SELECT [a] + [b] - 1, [a] - -[b] FROM t WHERE [d] BETWEEN [e] - 1 AND [e] + 1",
         "SELECT [a] + [b] - 1, [a] - -[b] FROM t WHERE [d] BETWEEN [e] - 1 AND [e] + 1"},
        {"SELECT 1 FROM t WHERE [a] + 1 & [b] = 'x' AND [c] & 'y' LIKE 'z%'",
         "SELECT 1 FROM t WHERE (IFNULL([a] + 1 , '') || IFNULL( [b], '')) = 'x' AND (IFNULL([c] , '') || IFNULL( 'y', '')) "
         "LIKE 'z%'"},
        {"SELECT UCASE([a] & [b]) & ' ' & ([c] & [d]) AS x FROM t",
         "SELECT (IFNULL(jet_ucase((IFNULL([a] , '') || IFNULL( [b], ''))) , '') || IFNULL( ' ' , '') || "
         "IFNULL( ((IFNULL([c] , '') || IFNULL( [d], ''))), '')) AS x FROM t"},
        {"SELECT TOP 2 'a'&'b' FROM t", "SELECT (IFNULL('a', '') || IFNULL('b', '')) FROM t LIMIT 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jet);
        EXPECT_EQ(toSqlite(QString::fromUtf8(c.jet), ado::jet::Reader::OdbcDriver).toStdString(), std::string(c.sqlite));
    }
}

// Refusal happens in the rewrite, before SQLite sees the text. That is why substr is refused
// although SQLite would run it: a function has to be one the rewrite knows from Jet.
TEST(JetSqlRewrite, RefusesWhatItCannotRun)
{
    // Some rows depend on how the text is split. In 'O''Brien's') the text ends after Brien, and
    // the last apostrophe opens a new one that never closes. In [abc]] the pair counts as one ] of
    // the name, so no closer is left. A comment after the semicolon does not hide the statement
    // behind it. TOP -1 is reported as '-', since the piece right after TOP must already be the
    // count, and 99999999999999999999 is beyond a 64-bit integer.
    const Case cases[] = {
        // name, statement, a word the description must hold
        {"second statement", "SELECT 1 FROM t; DELETE FROM t", "after end"},
        {"second statement after a comment", "SELECT 1 FROM t; -- x\nDROP TABLE t", "after end"},
        {"unknown function", "SELECT Foo([a]) FROM t", "'Foo'"},
        {"SQLite function that Jet does not have", "SELECT substr([a], 1) FROM t", "'substr'"},
        {"unknown function inside a subquery", "SELECT * FROM t WHERE a IN (SELECT bar(b) FROM u)", "'bar'"},
        {"wrong number of arguments", "SELECT LEFT([a]) FROM t", "LEFT([a])"},
        {"TIME takes none", "SELECT TIME([a]) FROM t", "TIME([a])"},
        {"month 13", "SELECT 1 FROM t WHERE d = #13/01/2001#", "#13/01/2001#"},
        {"30 February", "SELECT 1 FROM t WHERE d = #2/30/2001#", "#2/30/2001#"},
        {"hour 25", "SELECT 1 FROM t WHERE d = #1/1/2001 25:00#", "date"},
        {"13 pm", "SELECT 1 FROM t WHERE d = #1/1/2001 13:00 PM#", "date"},
        {"words in a date", "SELECT 1 FROM t WHERE d = #yesterday#", "date"},
        {"date without its closing #", "SELECT 1 FROM t WHERE d = #1/1/2001", "date"},
        {"TOP with a fraction", "SELECT TOP 2.5 * FROM t", "'2.5'"},
        {"TOP with a negative count", "SELECT TOP -1 * FROM t", "'-'"},
        {"TOP with a name", "SELECT TOP n * FROM t", "'n'"},
        {"TOP at the end", "SELECT TOP", "TOP"},
        {"TOP too large", "SELECT TOP 99999999999999999999 * FROM t", "TOP"},
        {"open string", "SELECT 'abc FROM t", "string"},
        {"a value with a second apostrophe left single", "SELECT 1 FROM t WHERE ([t].[n] = 'O''Brien's')", "string"},
        {"open bracket", "SELECT [abc FROM t", "bracketing"},
        {"a doubled ] does not close the name", "SELECT [abc]] FROM t", "bracketing"},
        {"missing )", "SELECT LEFT([a], 1 FROM t", "("},
        {"& without a right side", "SELECT [a] & FROM t", "&"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Caught by hand because the number, description and source of the error are checked as
        // well as its type.
        try {
            const QString out = toSqlite(QString::fromUtf8(c.jet));
            // Reached only when nothing was thrown. The failure is not fatal, so the remaining
            // rows still run, and the message shows the text that came out.
            ADD_FAILURE() << "accepted as " << qPrintable(out);
        } catch (const core::RuntimeError& e) {
            EXPECT_EQ(e.number(), ado::err::StatementRejected);
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.sqlite))) << qPrintable(e.description());
            EXPECT_FALSE(e.source().isEmpty());
        }
    }
}

// The ORDER BY matters: its rank count needs the FROM part a second time, so each level doubles
// the copies of the innermost query. Three levels give 8 copies, which is acceptable. A TOP
// without ORDER BY becomes a plain LIMIT and repeats nothing.
TEST(JetSqlRewrite, RefusesNestedTopsThatWouldGrowWithoutBound)
{
    // Every level's limit repeats the query below it: 2^40 times the text.
    QString sql = QStringLiteral("SELECT [a] FROM [t]");
    // The input itself grows by only a fixed amount per level, so its length gives no hint of the
    // size the output would reach.
    for (int level = 0; level < 40; ++level)
        sql = QStringLiteral("SELECT TOP 1 [a] FROM (%1) ORDER BY [a]").arg(sql);
    try {
        (void)toSqlite(sql);
        ADD_FAILURE() << "adapted";
    } catch (const core::RuntimeError& e) {
        // Only the number is checked here; the wording of the description is left open.
        EXPECT_EQ(e.number(), ado::err::StatementRejected);
    }
    // A few levels, as a user may write them, still adapt.
    QString few = QStringLiteral("SELECT [a] FROM [t]");
    for (int level = 0; level < 3; ++level)
        few = QStringLiteral("SELECT TOP 1 [a] FROM (%1) ORDER BY [a]").arg(few);
    // The jet_rank alias belongs to the form that counts ties, so finding it shows that the nested
    // TOPs were really rewritten.
    EXPECT_TRUE(toSqlite(few).contains(QLatin1String("jet_rank")));
}

TEST(JetSqlRewrite, LeavesTheCallersTextAlone)
{
    // Holds a TOP, an & and a date literal, so the rewrite has several changes to make.
    const QString sql = QStringLiteral("SELECT TOP 5 [a] & 'x' FROM [t] WHERE [d] = #1/1/2001#");
    // The copy shares its buffer with sql until one of them is written to; an ordinary change to
    // sql would detach it and show up in the comparison.
    const QString copy = sql;
    (void)toSqlite(sql);
    EXPECT_EQ(sql, copy);
}

} // namespace
