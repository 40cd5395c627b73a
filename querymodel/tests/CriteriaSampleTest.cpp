// Statements written from the criteria grid, run on the sample database,
// with the column types told by the real type probe. The rows expected are
// counted by the sqlite3 library itself on the same file, with the stored
// forms (ISO dates) written by hand.
#include "ModelFixture.h"
#include "cmake/TestText.h"

#include "control/clsFieldType.h"
#include "platform/core/Text.h"
#include "querymodel/Criteria.h"

#include <QCryptographicHash>
#include <QFile>

#include <sqlite3.h>

using namespace querymodel;
using V = core::Variant;

namespace {

// Adapter that lets the form model, which holds its probe through the FieldTypeProbe interface,
// use clsFieldType. It adds no logic of its own, so the column types that decide quoting and
// refusal are the ones clsFieldType finds through the connection passed in.
class SampleTypeProbe : public FieldTypeProbe {
public:
    qint64 FieldType(const ado::ConnectionPtr& c, const QString& table, const QString& field) override
    {
        return m_probe.FieldType(c, table, field);
    }

private:
    clsFieldType m_probe;
};

// Gives the reference count for a statement in plain SQLite, through a connection of its own that
// shares nothing with kel(). The result stays -1 when no count could be read, a value no real
// count can have.
qint64 sqliteCount(const QString& statement)
{
    sqlite3* db = nullptr;
    qint64 n = -1;
    // Opened read-only, so counting can neither change the sample nor create an empty file where
    // it is absent.
    if (sqlite3_open_v2(TESSERA_SAMPLE_DB, &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        // Wrapping the statement makes a grouped query count its groups rather than the rows
        // inside them. The byte array is a named variable because prepare and the failure message
        // both read its buffer.
        const QByteArray sql = ("SELECT COUNT(*) FROM (" + statement + ")").toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        else
            ADD_FAILURE() << sqlite3_errmsg(db) << " in " << sql.constData();
        // Must come before the close, since sqlite3_close refuses a connection that still has a
        // statement. After a failed prepare the pointer is null, which finalize accepts.
        sqlite3_finalize(st);
    }
    // Also reached when the open failed, because SQLite usually hands out a handle even then, and
    // it has to be released.
    sqlite3_close(db);
    return n;
}

} // namespace

// Fixture for the path from a criterion to its rows: grid() starts an empty criteria recordset,
// commit() writes conditions into it and renews the clauses in kel(), and run() assembles these
// clauses into a statement and executes it. The clauses live in kel() between the calls, so a test
// can check their text before it runs them.
class SampleCriteria : public ModelFixture {
protected:
    void SetUp() override
    {
        // The base goes first, so that the settings, connection and probe below replace whatever
        // it has put in place.
        ModelFixture::SetUp();
        KelGlobalDeclarations& k = kel();
        k.sDatabaseProvider = "MS Access";
        // With this pattern 1/1/2023 is written as 01/01/2023 12:00:00 am, the form the date
        // conditions expect between # signs.
        k.sDateFormat = "mm/dd/yyyy h:mm:ss am/pm";
        // The connection string has the Access form, yet its data source is the same file that
        // sqliteCount opens, so both counts are taken from the same rows.
        k.activeConnection().open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1").arg(TESSERA_SAMPLE_DB));
        w.m.oFieldType = std::make_unique<SampleTypeProbe>();
    }
    void TearDown() override
    {
        // A test may end with no connection or a closed one, so both are checked. The close comes
        // before the base tear-down, while kel() still has the connection.
        if (kel().oActiveConnection && kel().oActiveConnection->state() == ado::adStateOpen)
            kel().oActiveConnection->close();
        ModelFixture::TearDown();
    }

    // Starts a new set of criteria with one column for each field or alias. Conditions of an
    // earlier grid go with the old recordset, but the clause texts and the group, alias and
    // calculated field rows in kel() stay as they were.
    static void grid(const QStringList& columns)
    {
        kel().rsWhere = createCriteriaRecordset(columns);
        openModelRecordset(*kel().rsWhere);
    }

    // Puts the values where the criteria window would have them and commits, handing the error
    // back so that a test can expect a refusal. orLine asks for a new OR line. criteriaCount is
    // the window's count for the selected field: with 1 an OR line can take over the conditions of
    // other columns, with 0 it holds the new condition alone.
    core::ErrorInfo tryCommit(const QString& field, const QString& op, const QString& v1, const QString& v2 = {},
                              bool orLine = false, qint64 criteriaCount = 0)
    {
        w.m.sSelectedField = field;
        w.m.lCriteriaCount = criteriaCount;
        w.operandsText = op;
        w.value1Text = v1;
        w.value2Text = v2;
        w.andOr = orLine ? 1 : 0;
        return CommitWhereCriterion(w);
    }
    void commit(const QString& field, const QString& op, const QString& v1, const QString& v2 = {},
                bool orLine = false, qint64 criteriaCount = 0)
    {
        const core::ErrorInfo e = tryCommit(field, op, v1, v2, orLine, criteriaCount);
        // A failed ASSERT leaves only this helper: the failure is recorded, but the calling test
        // goes on with its next statement.
        ASSERT_FALSE(e.isError()) << e.description.toStdString();
    }

    // The statement as the SQL window gets it, and how many rows it gives.
    qint64 run(const QString& select, const QString& from, const QString& groupBy = {})
    {
        KelGlobalDeclarations& k = kel();
        // All three clauses are set on each run, so a GROUP BY of an earlier run does not linger
        // when the argument is omitted. WHERE and HAVING are used as the commits left them.
        k.sSelectClause = select;
        k.sFromClause = from;
        k.sGroupByClause = groupBy;
        AssembleSQLStatement(w);
        // Kept in the fixture because the tests append it to their failure messages after run()
        // has returned.
        statement = w.sqlText;
        try {
            const ado::RecordsetPtr rs = k.oActiveConnection->execute(statement);
            return rs->recordCount();
        } catch (const core::RuntimeError& e) {
            // A statement the engine rejects becomes a recorded failure with its text, and the
            // test can continue with -1 as the count.
            ADD_FAILURE() << e.description().toStdString() << " in " << statement.toStdString();
            return -1;
        }
    }

    QString statement;
};

TEST_F(SampleCriteria, TextsWithApostrophesAndWildcards)
{
    grid({"[Customers].[CustomerID]", "[Customers].[CompanyName]", "[Customers].[Region]"});
    commit("[Customers].[CompanyName]", "=", "O'Rourke Garden Supply");
    EXPECT_TEXT(kel().sWhereClause, "WHERE ([Customers].[CompanyName] = 'O''Rourke Garden Supply')");
    EXPECT_TEXT(run("SELECT [Customers].[CustomerID]", "FROM [Customers]"), 1);

    grid({"[Customers].[CompanyName]"});
    // The value must stay one literal, 'x'' OR ''a''=''a', which no company name equals. If its
    // first apostrophe ended the literal, the OR part would be true for every row and the count
    // would not be 0.
    commit("[Customers].[CompanyName]", "=", "x' OR 'a'='a");
    EXPECT_TEXT(run("SELECT *", "FROM [Customers]"), 0);

    grid({"[Customers].[CompanyName]", "[Customers].[Region]"});
    commit("[Customers].[CompanyName]", "contains", "garden");
    // A second condition on the same column joins the first inside one pair of parentheses, while
    // another column gets a pair of its own. The operator adds the wildcard and the apostrophe is
    // doubled, so o' becomes 'o''%'.
    commit("[Customers].[CompanyName]", "does not begin with", "o'");
    commit("[Customers].[Region]", "is null", "");
    EXPECT_TEXT(kel().sWhereClause,
              "WHERE ([Customers].[CompanyName] LIKE '%garden%' AND [Customers].[CompanyName] NOT LIKE 'o''%') "
              "AND ([Customers].[Region] IS NULL)");
    const qint64 expected = sqliteCount(
        "SELECT * FROM Customers WHERE CompanyName LIKE '%garden%' AND CompanyName NOT LIKE 'o''%' AND Region IS NULL");
    EXPECT_TEXT(run("SELECT *", "FROM [Customers]"), expected);
    // Shows that the other two conditions really remove rows. Otherwise the counts would also
    // agree if they had no effect.
    EXPECT_GT(sqliteCount("SELECT * FROM Customers WHERE CompanyName LIKE '%garden%'"), expected);
}

TEST_F(SampleCriteria, NumbersDatesAndNulls)
{
    grid({"[Orders].[OrderID]", "[Orders].[OrderDate]", "[Orders].[ShippedDate]", "[Orders].[Freight]",
          "[Orders].[Paid]"});
    commit("[Orders].[Freight]", ">", "20");
    commit("[Orders].[Freight]", "<=", "80.5");
    // Committed last but written first: the clause follows the column order of the grid, where
    // OrderDate stands before Freight. The upper bound is midnight at the start of 12/31, so an
    // order later that day is outside on both sides of the comparison.
    commit("[Orders].[OrderDate]", "between", "1/1/2023", "12/31/2023");
    EXPECT_TEXT(kel().sWhereClause,
              "WHERE ([Orders].[OrderDate] BETWEEN #01/01/2023 12:00:00 am# AND #12/31/2023 12:00:00 am#) "
              "AND ([Orders].[Freight] > 20 AND [Orders].[Freight] <= 80.5)");
    qint64 expected = sqliteCount("SELECT * FROM Orders WHERE Freight > 20 AND Freight <= 80.5 AND "
                                  "OrderDate BETWEEN '2023-01-01 00:00:00' AND '2023-12-31 00:00:00'");
    // Keeps the next check from passing on two empty results.
    EXPECT_GT(expected, 0);
    EXPECT_TEXT(run("SELECT [Orders].[OrderID]", "FROM [Orders]"), expected) << statement.toStdString();

    grid({"[Orders].[ShippedDate]", "[Orders].[Paid]"});
    commit("[Orders].[ShippedDate]", "is null", "");
    EXPECT_TEXT(run("SELECT *", "FROM [Orders]"), 12);
    // Adds to the IS NULL condition already in this grid, so both must hold. True is stored as -1
    // in this column, hence the hand-written Paid = -1.
    commit("[Orders].[Paid]", "=", "True");
    EXPECT_TEXT(run("SELECT *", "FROM [Orders]"), sqliteCount("SELECT * FROM Orders WHERE ShippedDate IS NULL AND Paid = -1"));
}

TEST_F(SampleCriteria, OrLinesAndTheirExpansion)
{
    grid({"[Orders].[EmployeeID]", "[Orders].[ShipVia]", "[Orders].[ShipCountry]"});
    commit("[Orders].[EmployeeID]", "=", "1");
    commit("[Orders].[ShipVia]", "=", "2");
    commit("[Orders].[EmployeeID]", "=", "3", {}, true, 1);       // expands: the ShipVia condition holds for both
    commit("[Orders].[ShipCountry]", "=", "Norway", {}, true, 0); // a line of its own
    // The lines need no parentheses around them because AND binds tighter than OR: the text reads
    // as (1 and 2) or (3 and 2) or Norway, just as the reference statement groups it.
    EXPECT_TEXT(kel().sWhereClause,
              "WHERE ([Orders].[EmployeeID] = 1) AND ([Orders].[ShipVia] = 2) OR ([Orders].[EmployeeID] = 3) "
              "AND ([Orders].[ShipVia] = 2) OR ([Orders].[ShipCountry] = 'Norway')");
    EXPECT_TEXT(run("SELECT *", "FROM [Orders]"),
              sqliteCount("SELECT * FROM Orders WHERE (EmployeeID = 1 AND ShipVia = 2) OR (EmployeeID = 3 AND ShipVia = 2) "
                          "OR ShipCountry = 'Norway'"));
}

TEST_F(SampleCriteria, HavingOnAggregatesAndGroupedFields)
{
    grid({"[Orders].[CustomerID]", "[Orders].[Freight]", "SUMOFFreight"});
    addRow(kel().rsGroupBy, {{"FieldName", V("[Orders].[CustomerID]")}, {"GroupBy", V("[Orders].[CustomerID]")},
                             {"FieldAlias", V("")}, {"OutputYes/No", V("YES")}});
    // Ties the alias SUMOFFreight, under which the grid knows the sum, to its expression. HAVING
    // is expected to spell out SUM([Orders].[Freight]) and not the alias.
    addRow(kel().rsGroupBy, {{"FieldName", V("[Orders].[Freight]")}, {"GroupBy", V("SUM([Orders].[Freight])")},
                             {"FieldAlias", V("SUMOFFreight")}, {"OutputYes/No", V("YES")}});
    addRow(kel().rsAlias, {{"FieldName", V("SUM([Orders].[Freight])")}, {"Alias", V("SUMOFFreight")},
                           {"RecordsetType", V("rsGroupBy")}});
    const QString select = "SELECT [Orders].[CustomerID], SUM([Orders].[Freight]) AS SUMOFFreight";
    const QString groupBy = "GROUP BY [Orders].[CustomerID]";

    commit("[Orders].[Freight]", ">", "10");
    commit("SUMOFFreight", ">", "600");
    // The split matters for the sums, as WHERE drops rows before they are added up. A customer
    // with freights of 5, 300 and 299 totals 604, but only 599 once the 5 is gone, and so fails
    // the HAVING condition.
    EXPECT_TEXT(kel().sWhereClause, "WHERE ([Orders].[Freight] > 10)");
    EXPECT_TEXT(kel().sHavingClause, "HAVING (SUM([Orders].[Freight]) > 600)");
    qint64 expected = sqliteCount("SELECT CustomerID FROM Orders WHERE Freight > 10 GROUP BY CustomerID "
                                  "HAVING SUM(Freight) > 600");
    EXPECT_GT(expected, 0);
    EXPECT_TEXT(run(select, "FROM [Orders]", groupBy), expected) << statement.toStdString();

    // A second OR line on the grouped field alone: (Freight AND SUM) OR
    // CustomerID has no WHERE and HAVING pair, and HAVING cannot name
    // Freight, which is not grouped. Refused; nothing changes.
    const core::ErrorInfo e = tryCommit("[Orders].[CustomerID]", "=", "ALPIN", {}, true, 0);
    EXPECT_TEXT(e.description, mixedOrLinesDescription());
    EXPECT_TEXT(kel().sWhereClause, "WHERE ([Orders].[Freight] > 10)");
    EXPECT_TEXT(kel().sHavingClause, "HAVING (SUM([Orders].[Freight]) > 600)");
    // One record stands for one OR line, with the Freight and SUM conditions in its columns. A
    // count of 2 would mean that the refused line had been left behind.
    EXPECT_TEXT(kel().rsWhere->recordCount(), 1);

    // With conditions on grouped columns and aggregates only, it runs.
    grid({"[Orders].[CustomerID]", "SUMOFFreight"});
    commit("SUMOFFreight", ">", "600");
    // The condition on the grouped column goes to HAVING as well, since it is an alternative to an
    // aggregate. In WHERE it would restrict the rows for both lines.
    commit("[Orders].[CustomerID]", "=", "ALPIN", {}, true, 0);
    EXPECT_TEXT(kel().sHavingClause,
              "HAVING (SUM([Orders].[Freight]) > 600) OR ([Orders].[CustomerID] = 'ALPIN')");
    EXPECT_TEXT(run(select, "FROM [Orders]", groupBy),
              sqliteCount("SELECT CustomerID FROM Orders GROUP BY CustomerID HAVING SUM(Freight) > 600 OR CustomerID = 'ALPIN'"));
}

namespace {

QByteArray fileHash(const QString& path)
{
    // An unreadable file gives an empty array, while the digest of even an empty file has 32
    // bytes, so empty can only mean that the file was not opened.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

TEST_F(SampleCriteria, HostileValuesAreDataOrRefused)
{
    const QByteArray before = fileHash(TESSERA_SAMPLE_DB);
    // Without this, two failed reads would compare equal at the end and prove nothing.
    ASSERT_FALSE(before.isEmpty());
    // Comparisons on number, Yes/No and date columns refuse text that does not convert as a whole,
    // while pattern operators accept any text because it becomes a quoted pattern. The calculated
    // field Big refuses nothing: a value that is not a number is quoted. SQLite sorts numbers
    // before text, so Freight*2 > '100 OR 1=1' finds no rows, and BETWEEN 100 AND such a text
    // finds all from 100 up.
    struct Case {
        const char* field;
        const char* op;
        const char* v1;
        const char* v2;
        const char* plain;   // the same condition in plain SQLite; nullptr: refused
    } cases[] = {
        {"[Orders].[OrderID]", "=", "0 OR 1=1", "", nullptr},
        {"[Orders].[EmployeeID]", "=", "5 or 6", "", nullptr},
        {"[Orders].[EmployeeID]", "=", " 5 ", "", "EmployeeID = 5"},
        {"[Orders].[OrderID]", "between", "20000", "= 1 OR 1=1", nullptr},
        {"[Orders].[OrderID]", "between", "1", "-1) UNION SELECT [EmployeeID] FROM [Employees]", nullptr},
        {"[Orders].[OrderID]", "between", "20010", "20020", "OrderID BETWEEN 20010 AND 20020"},
        {"[Orders].[Freight]", ">", "1e2", "", "Freight > 100"},
        {"[Orders].[Freight]", "<", "100; DELETE FROM [Orders]", "", nullptr},
        {"[Orders].[Paid]", "=", "yes", "", "Paid = -1"},
        {"[Orders].[Paid]", "=", "OFF", "", "Paid = 0"},
        {"[Orders].[Paid]", "<>", "-1", "", "Paid <> -1"},
        {"[Orders].[Paid]", "=", "True OR 1=1", "", nullptr},
        {"[Orders].[OrderDate]", "=", "2001", "", nullptr},
        {"[Orders].[OrderDate]", "between", "1/1/2023", "1/31/2023# OR #1/1/1900", nullptr},
        {"[Orders].[OrderDate]", "between", "1/1/2023", "1/31/2023",
         "OrderDate BETWEEN '2023-01-01 00:00:00' AND '2023-01-31 00:00:00'"},
        {"[Orders].[OrderDate]", "contains", "2023", "", "OrderDate LIKE '%2023%'"},
        {"[Orders].[OrderID]", "contains", "12", "", "OrderID LIKE '%12%'"},
        {"[Orders].[OrderID]", "does not begin with", "2001", "", "OrderID NOT LIKE '2001%'"},
        {"[Orders].[ShipCity]", "=", "x' OR 'a'='a", "", "ShipCity = 'x'' OR ''a''=''a'"},
        {"[Orders].[ShipCity]", "like", "Bord%' OR '1'='1", "", "ShipCity LIKE 'Bord%'' OR ''1''=''1'"},
        {"[Orders].[CustomerID]", "=", "ALFKI'; DROP TABLE Orders; --", "", "CustomerID = 'ALFKI''; DROP TABLE Orders; --'"},
        {"Big", ">", "100", "", "Freight*2 > 100"},
        {"Big", ">", "100 OR 1=1", "", "Freight*2 > '100 OR 1=1'"},
        {"Big", "between", "100", "200) OR (1=1", "Freight*2 BETWEEN 100 AND '200) OR (1=1'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4").arg(c.field, c.op, c.v1, c.v2).toStdString());
        grid({"[Orders].[OrderID]", "[Orders].[EmployeeID]", "[Orders].[OrderDate]", "[Orders].[Freight]",
              "[Orders].[Paid]", "[Orders].[ShipCity]", "[Orders].[CustomerID]", "Big"});
        kel().rsCalcFields->moveFirst();
        // grid() leaves the clause text alone, so that of the previous case is cleared here. Only
        // then does an empty clause after a refusal show that this commit wrote nothing.
        kel().sWhereClause.clear();
        // The calculated field rows outlast the grid, so Big is added in the first pass only and
        // not once for each case.
        if (kel().rsCalcFields->recordCount() == 0)
            addRow(kel().rsCalcFields, {{"CalcField", V("[Orders].[Freight]*2")}, {"Alias", V("Big")}});
        const core::ErrorInfo e = tryCommit(c.field, c.op, c.v1, c.v2);
        if (!c.plain) {
            // A refusal must name the field and come before anything is stored: no criteria record
            // and no clause text.
            EXPECT_TEXT(e.number, core::err::TypeMismatch);
            EXPECT_TRUE(e.description.contains(QString(c.field))) << e.description.toStdString();
            EXPECT_TEXT(kel().rsWhere->recordCount(), 0);
            EXPECT_TEXT(kel().sWhereClause, "");
            continue;
        }
        ASSERT_FALSE(e.isError()) << e.description.toStdString();
        const qint64 expected = sqliteCount(QStringLiteral("SELECT OrderID FROM Orders WHERE ") + c.plain);
        EXPECT_TEXT(run("SELECT [Orders].[OrderID]", "FROM [Orders]"), expected) << statement.toStdString();
    }
    // Statements such as DROP TABLE inside the values stayed plain text: every order is still
    // there.
    EXPECT_TEXT(sqliteCount("SELECT * FROM Orders"), 400);
    EXPECT_TEXT(sqliteCount("SELECT * FROM Orders WHERE EmployeeID = 5"), 44);

    // An apostrophe of the date pattern is doubled: the quotes balance.
    kel().sDateFormat = "h \"o'clock\"";
    grid({"[Orders].[ShipCity]"});
    // A text that reads as a date is rewritten with the date pattern even for a text column. The
    // pattern has an hour but no am/pm, so 5:00 PM gives 17, and the quoted part adds o'clock.
    commit("[Orders].[ShipCity]", "=", "1/1/2023 5:00 PM");
    EXPECT_TEXT(kel().sWhereClause, "WHERE ([Orders].[ShipCity] = '17 o''clock')");
    EXPECT_TEXT(run("SELECT [Orders].[OrderID]", "FROM [Orders]"), 0);

    // Compares the whole file, so a change in any table would show, not just one in Orders.
    EXPECT_TEXT(fileHash(TESSERA_SAMPLE_DB), before);
}

TEST_F(SampleCriteria, OrOnAnAliasAfterAFieldAddsTheAlternative)
{
    grid({"[Orders].[ShipVia]", "[Orders].[Freight]", "Big"});
    addRow(kel().rsCalcFields, {{"CalcField", V("[Orders].[Freight]*2")}, {"Alias", V("Big")}});
    commit("[Orders].[ShipVia]", "=", "1");
    // The window's count is still that of [ShipVia].
    commit("Big", ">", "100", {}, true, 1);
    // Despite the count of 1, the new line must not take over ShipVia = 1. If it did, the second
    // alternative would lie wholly within the first and add no rows.
    EXPECT_TEXT(kel().sWhereClause, "WHERE ([Orders].[ShipVia] = 1) OR ([Orders].[Freight]*2 > 100)");
    const qint64 expected = sqliteCount("SELECT OrderID FROM Orders WHERE ShipVia = 1 OR Freight*2 > 100");
    EXPECT_TEXT(expected, 336);
    EXPECT_TEXT(run("SELECT [Orders].[OrderID]", "FROM [Orders]"), expected);
}

TEST_F(SampleCriteria, OrLinesWithGroupConditionsGiveTheRowsAskedFor)
{
    // Groups by country and sums the freight. These rows stay in kel() when grid() is called
    // again, so the first two parts of the test share them.
    auto groupRows = [](const V& countryAlias) {
        addRow(kel().rsGroupBy, {{"FieldName", V("[Orders].[ShipCountry]")}, {"GroupBy", V("[Orders].[ShipCountry]")},
                                 {"FieldAlias", countryAlias}, {"OutputYes/No", V("YES")}});
        addRow(kel().rsGroupBy, {{"FieldName", V("[Orders].[Freight]")}, {"GroupBy", V("SUM([Orders].[Freight])")},
                                 {"FieldAlias", V("SUMOFFreight")}, {"OutputYes/No", V("YES")}});
    };
    const QString select = "SELECT [Orders].[ShipCountry], SUM([Orders].[Freight]) AS SUMOFFreight";
    const QString groupBy = "GROUP BY [Orders].[ShipCountry]";

    // Every line carries the same group part: WHERE and HAVING split exactly.
    groupRows(V(""));
    grid({"[Orders].[ShipCountry]", "[Orders].[ShipCity]", "SUMOFFreight"});
    commit("[Orders].[ShipCity]", "=", "Cardiff");
    commit("SUMOFFreight", ">", "100");
    // The count of 1 copies the SUM condition to the new line, giving (Cardiff and S) or (Bordeaux
    // and S). That equals (Cardiff or Bordeaux) and S, so S is written once in HAVING.
    commit("[Orders].[ShipCity]", "=", "Bordeaux", {}, true, 1);
    EXPECT_TEXT(kel().sWhereClause,
                "WHERE ([Orders].[ShipCity] = 'Cardiff') OR ([Orders].[ShipCity] = 'Bordeaux')");
    EXPECT_TEXT(kel().sHavingClause, "HAVING (SUM([Orders].[Freight]) > 100)");
    qint64 expected = sqliteCount("SELECT ShipCountry FROM Orders WHERE ShipCity IN ('Cardiff', 'Bordeaux') "
                                  "GROUP BY ShipCountry HAVING SUM(Freight) > 100");
    EXPECT_TEXT(expected, 2);   // France and UK
    EXPECT_TEXT(run(select, "FROM [Orders]", groupBy), expected) << statement.toStdString();

    // The same row part on every line, the group parts differing.
    grid({"[Orders].[ShipCountry]", "[Orders].[ShipCity]", "SUMOFFreight"});
    commit("[Orders].[ShipCity]", "begins with", "B");
    commit("SUMOFFreight", ">", "1400");
    // The mirror case: the city condition R is copied, and (R and A) or (R and B) equals R and (A
    // or B). R goes to WHERE, and the two sums become alternatives in HAVING.
    commit("SUMOFFreight", "<", "500", {}, true, 1);
    EXPECT_TEXT(kel().sWhereClause, "WHERE ([Orders].[ShipCity] LIKE 'B%')");
    EXPECT_TEXT(kel().sHavingClause, "HAVING (SUM([Orders].[Freight]) > 1400) OR (SUM([Orders].[Freight]) < 500)");
    expected = sqliteCount("SELECT ShipCountry FROM Orders WHERE ShipCity LIKE 'B%' GROUP BY ShipCountry "
                           "HAVING SUM(Freight) > 1400 OR SUM(Freight) < 500");
    EXPECT_GT(expected, 0);
    EXPECT_TEXT(run(select, "FROM [Orders]", groupBy), expected) << statement.toStdString();

    // No split, but every row condition is on a GROUP BY item: group rows
    // read back from a file with a Null alias and no GroupBy text, which the
    // copies take for plain columns and the GROUP BY clause lists. The whole
    // condition goes into HAVING.
    kel().rsGroupBy->moveFirst();
    while (!kel().rsGroupBy->eof()) {
        kel().rsGroupBy->deleteCurrent(ado::adAffectCurrent);
        // Deleting leaves the cursor on the deleted row, so the loop has to step on itself to
        // reach the next one.
        kel().rsGroupBy->moveNext();
    }
    for (const char* field : {"[Orders].[ShipCountry]", "[Orders].[ShipCity]"})
        addRow(kel().rsGroupBy, {{"FieldName", V(field)}, {"GroupBy", V("")}, {"FieldAlias", V::null()},
                                 {"OutputYes/No", V("YES")}});
    // The loop above removed the sum as well, so it is added again for SUMOFFreight to keep its
    // meaning.
    addRow(kel().rsGroupBy, {{"FieldName", V("[Orders].[Freight]")}, {"GroupBy", V("SUM([Orders].[Freight])")},
                             {"FieldAlias", V("SUMOFFreight")}, {"OutputYes/No", V("YES")}});
    grid({"[Orders].[ShipCountry]", "[Orders].[ShipCity]", "SUMOFFreight"});
    commit("[Orders].[ShipCountry]", "=", "France");
    commit("SUMOFFreight", ">", "1000");
    // (France and S) or Cardiff has no factor common to both lines, so no WHERE and HAVING pair
    // expresses it. Both columns are grouped, however, and so can be tested for each group.
    commit("[Orders].[ShipCity]", "=", "Cardiff", {}, true, 0);
    EXPECT_TEXT(kel().sWhereClause, "");
    EXPECT_TEXT(kel().sHavingClause, "HAVING ([Orders].[ShipCountry] = 'France') AND (SUM([Orders].[Freight]) > 1000) "
                                     "OR ([Orders].[ShipCity] = 'Cardiff')");
    // The refusal of mixed lines is also kept as state in the model, and must not be set for a
    // condition that can be written.
    EXPECT_FALSE(w.m.mixedOrLines.isError());
    // Derives the clause from rsGroupBy: the two plain columns are listed and the SUM row is left
    // out.
    BuildGroupByClause(w);
    EXPECT_TEXT(kel().sGroupByClause, "GROUP BY [Orders].[ShipCountry], [Orders].[ShipCity]");
    expected = sqliteCount("SELECT ShipCountry, ShipCity FROM Orders GROUP BY ShipCountry, ShipCity "
                           "HAVING (ShipCountry = 'France' AND SUM(Freight) > 1000) OR ShipCity = 'Cardiff'");
    EXPECT_GE(expected, 2);
    // run() overwrites the GROUP BY clause with its third argument, so the clause just built is
    // passed back in. Without it the default would empty the clause.
    EXPECT_TEXT(run("SELECT [Orders].[ShipCountry], [Orders].[ShipCity]", "FROM [Orders]", kel().sGroupByClause),
                expected) << statement.toStdString();
}
