// Statements written from the criteria grid, run on the sample database,
// with the column types told by the real type probe. The rows expected are
// counted by the sqlite3 library itself on the same file, with the stored
// forms (ISO dates) written by hand.
#include "ModelFixture.h"
#include "cmake/TestText.h"

#include "control/clsFieldType.h"
#include "platform/core/Text.h"

#include <sqlite3.h>

using namespace querymodel;
using V = core::Variant;

namespace {

class SampleTypeProbe : public FieldTypeProbe {
public:
    qint64 FieldType(const ado::ConnectionPtr& c, const QString& table, const QString& field) override
    {
        return m_probe.FieldType(c, table, field);
    }

private:
    clsFieldType m_probe;
};

qint64 sqliteCount(const QString& statement)
{
    sqlite3* db = nullptr;
    qint64 n = -1;
    if (sqlite3_open_v2(TESSERA_SAMPLE_DB, &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = ("SELECT COUNT(*) FROM (" + statement + ")").toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        else
            ADD_FAILURE() << sqlite3_errmsg(db) << " in " << sql.constData();
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return n;
}

} // namespace

class SampleCriteria : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        KelGlobalDeclarations& k = kel();
        k.sDatabaseProvider = "MS Access";
        k.sDateFormat = "mm/dd/yyyy h:mm:ss am/pm";
        k.activeConnection().open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1").arg(TESSERA_SAMPLE_DB));
        w.m.oFieldType = std::make_unique<SampleTypeProbe>();
    }
    void TearDown() override
    {
        if (kel().oActiveConnection && kel().oActiveConnection->state() == ado::adStateOpen)
            kel().oActiveConnection->close();
        ModelFixture::TearDown();
    }

    static void grid(const QStringList& columns)
    {
        kel().rsWhere = createCriteriaRecordset(columns);
        openModelRecordset(*kel().rsWhere);
    }

    void commit(const QString& field, const QString& op, const QString& v1, const QString& v2 = {},
                bool orLine = false, qint64 criteriaCount = 0)
    {
        w.m.sSelectedField = field;
        w.m.lCriteriaCount = criteriaCount;
        w.operandsText = op;
        w.value1Text = v1;
        w.value2Text = v2;
        w.andOr = orLine ? 1 : 0;
        const core::ErrorInfo e = CommitWhereCriterion(w);
        ASSERT_FALSE(e.isError()) << e.description.toStdString();
    }

    // The statement as the SQL window gets it, and how many rows it gives.
    qint64 run(const QString& select, const QString& from, const QString& groupBy = {})
    {
        KelGlobalDeclarations& k = kel();
        k.sSelectClause = select;
        k.sFromClause = from;
        k.sGroupByClause = groupBy;
        AssembleSQLStatement(w);
        statement = w.sqlText;
        try {
            const ado::RecordsetPtr rs = k.oActiveConnection->execute(statement);
            return rs->recordCount();
        } catch (const core::RuntimeError& e) {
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
    commit("[Customers].[CompanyName]", "=", "x' OR 'a'='a");
    EXPECT_TEXT(run("SELECT *", "FROM [Customers]"), 0);

    grid({"[Customers].[CompanyName]", "[Customers].[Region]"});
    commit("[Customers].[CompanyName]", "contains", "garden");
    commit("[Customers].[CompanyName]", "does not begin with", "o'");
    commit("[Customers].[Region]", "is null", "");
    EXPECT_TEXT(kel().sWhereClause,
              "WHERE ([Customers].[CompanyName] LIKE '%garden%' AND [Customers].[CompanyName] NOT LIKE 'o''%') "
              "AND ([Customers].[Region] IS NULL)");
    const qint64 expected = sqliteCount(
        "SELECT * FROM Customers WHERE CompanyName LIKE '%garden%' AND CompanyName NOT LIKE 'o''%' AND Region IS NULL");
    EXPECT_TEXT(run("SELECT *", "FROM [Customers]"), expected);
    EXPECT_GT(sqliteCount("SELECT * FROM Customers WHERE CompanyName LIKE '%garden%'"), expected);
}

TEST_F(SampleCriteria, NumbersDatesAndNulls)
{
    grid({"[Orders].[OrderID]", "[Orders].[OrderDate]", "[Orders].[ShippedDate]", "[Orders].[Freight]",
          "[Orders].[Paid]"});
    commit("[Orders].[Freight]", ">", "20");
    commit("[Orders].[Freight]", "<=", "80.5");
    commit("[Orders].[OrderDate]", "between", "1/1/2023", "12/31/2023");
    EXPECT_TEXT(kel().sWhereClause,
              "WHERE ([Orders].[OrderDate] BETWEEN #01/01/2023 12:00:00 am# AND #12/31/2023 12:00:00 am#) "
              "AND ([Orders].[Freight] > 20 AND [Orders].[Freight] <= 80.5)");
    qint64 expected = sqliteCount("SELECT * FROM Orders WHERE Freight > 20 AND Freight <= 80.5 AND "
                                  "OrderDate BETWEEN '2023-01-01 00:00:00' AND '2023-12-31 00:00:00'");
    EXPECT_GT(expected, 0);
    EXPECT_TEXT(run("SELECT [Orders].[OrderID]", "FROM [Orders]"), expected) << statement.toStdString();

    grid({"[Orders].[ShippedDate]", "[Orders].[Paid]"});
    commit("[Orders].[ShippedDate]", "is null", "");
    EXPECT_TEXT(run("SELECT *", "FROM [Orders]"), 12);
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
    addRow(kel().rsGroupBy, {{"FieldName", V("[Orders].[Freight]")}, {"GroupBy", V("SUM([Orders].[Freight])")},
                             {"FieldAlias", V("SUMOFFreight")}, {"OutputYes/No", V("YES")}});
    addRow(kel().rsAlias, {{"FieldName", V("SUM([Orders].[Freight])")}, {"Alias", V("SUMOFFreight")},
                           {"RecordsetType", V("rsGroupBy")}});
    const QString select = "SELECT [Orders].[CustomerID], SUM([Orders].[Freight]) AS SUMOFFreight";
    const QString groupBy = "GROUP BY [Orders].[CustomerID]";

    commit("[Orders].[Freight]", ">", "10");
    commit("SUMOFFreight", ">", "600");
    EXPECT_TEXT(kel().sWhereClause, "WHERE ([Orders].[Freight] > 10)");
    EXPECT_TEXT(kel().sHavingClause, "HAVING (SUM([Orders].[Freight]) > 600)");
    qint64 expected = sqliteCount("SELECT CustomerID FROM Orders WHERE Freight > 10 GROUP BY CustomerID "
                                  "HAVING SUM(Freight) > 600");
    EXPECT_GT(expected, 0);
    EXPECT_TEXT(run(select, "FROM [Orders]", groupBy), expected) << statement.toStdString();

    // A second OR line on the grouped field alone: the whole condition goes into HAVING.
    commit("[Orders].[CustomerID]", "=", "ALPIN", {}, true, 0);
    EXPECT_TEXT(kel().sWhereClause, "");
    EXPECT_TEXT(kel().sHavingClause,
              "HAVING ([Orders].[Freight] > 10) AND (SUM([Orders].[Freight]) > 600) OR ([Orders].[CustomerID] = 'ALPIN')");
    // Freight is not grouped: Jet and SQL Server refuse such a statement
    // rather than answer another question (SQLite would take any row's value,
    // so it is not run here).

    // With conditions on grouped columns and aggregates only, it runs.
    grid({"[Orders].[CustomerID]", "SUMOFFreight"});
    commit("SUMOFFreight", ">", "600");
    commit("[Orders].[CustomerID]", "=", "ALPIN", {}, true, 0);
    EXPECT_TEXT(kel().sHavingClause,
              "HAVING (SUM([Orders].[Freight]) > 600) OR ([Orders].[CustomerID] = 'ALPIN')");
    EXPECT_TEXT(run(select, "FROM [Orders]", groupBy),
              sqliteCount("SELECT CustomerID FROM Orders GROUP BY CustomerID HAVING SUM(Freight) > 600 OR CustomerID = 'ALPIN'"));
}
