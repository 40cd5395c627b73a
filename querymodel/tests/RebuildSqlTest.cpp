/*
 * Checks that a full rebuild derives the whole SQL statement from the stored rows, whatever the
 * clause texts held before. The fixture sets up one fixed table with three fields, two of them
 * chosen for output, and creates the criteria grid last, because cells can be written only to
 * columns that exist. Some tests store rows directly and compare the finished statement. Others go
 * through the commits, keep the statement those produce and require a rebuild to give the same
 * text.
 */
#include "SelectTestSupport.h"

using namespace querymodel;

namespace {

// A query on one fixed table [Sales], as the host hands it over.
class Rebuild : public SelectModelTest {
protected:
    void SetUp() override
    {
        SelectModelTest::SetUp();
        auto& k = kel();
        k.vQuotePrefix = "[";
        k.vQuoteSuffix = "]";
        k.sDatabaseProvider = "MS Access";
        // The table comes from the host's collection, so the number of tables selected in the
        // window does not matter here.
        k.bAllowTableSelection = false;
        k.colTables = std::make_unique<core::Collection>();
        k.colTables->add(QStringLiteral("[Sales]"));
        queryFields({"[Sales].[Region]", "[Sales].[Amount]", "[Sales].[Qty]"});
        // These counts match the lists: two of three fields chosen and one left over, which makes
        // SELECT name the fields instead of writing a star.
        w.outputFields = 2;
        w.availableFields = 1;
        outputFields({"[Sales].[Region]", "[Sales].[Amount]"});
        RefreshQueryModel(w);   // the criteria grid gets its columns
    }

    static void criteriaRow(const QString& column, const QString& cell)
    {
        addRow(kel().rsWhere, {column}, {cell});
    }

    // Enters one criterion in criteria mode and assembles the statement from the clauses, without
    // a full rebuild. The criteria count is raised here, after the commit, so a test calling this
    // twice moves on by one each time.
    void commitWhere(const QString& field, const QString& op, const QString& value)
    {
        w.queryOption = 0;
        w.m.sSelectedField = field;
        w.operandsText = op;
        w.value1Text = value;
        w.andOr = 0;
        CommitWhereCriterion(w);
        w.m.lCriteriaCount += 1;
        AssembleSQLStatement(w);
    }
};

} // namespace

TEST_F(Rebuild, EmptyModelParts_ClearTheirClausesWithoutTheirBuilders)
{
    // No group, order or criteria row stands behind these texts, so a clause that survives the
    // rebuild was carried over instead of derived.
    auto& k = kel();
    k.sWhereClause = "WHERE stale";
    k.sHavingClause = "HAVING stale";
    k.sGroupByClause = "GROUP BY stale";
    k.sOrderByClause = "ORDER BY stale";
    RebuildSQL(w);
    EXPECT_EQ(k.sWhereClause, "");
    EXPECT_EQ(k.sHavingClause, "");
    EXPECT_EQ(k.sGroupByClause, "");
    EXPECT_EQ(k.sOrderByClause, "");
    EXPECT_EQ(w.sqlText, "SELECT [Sales].[Region], [Sales].[Amount]\r\nFROM [Sales]\r\n");
    EXPECT_EQ(w.sqlVisibility, (QList<bool>{false, true}));
}

TEST_F(Rebuild, WholeGroupedQuery)
{
    groupRow("[Sales].[Region]", "[Sales].[Region]", QString(), "YES");
    groupRow("[Sales].[Amount]", "SUM([Sales].[Amount])", "SUMOFAmount", "YES");
    aliasRow("SUM([Sales].[Amount])", "SUMOFAmount", "rsGroupBy");
    orderRow("SUM([Sales].[Amount])", "SUM([Sales].[Amount]) DESC");
    orderRow("[Sales].[Qty]", "[Sales].[Qty] ASC");   // not grouped: left out
    // The grid was created before the group rows were stored and lacks a SUMOFAmount column; it
    // must be renewed before a cell can be put there.
    RebuildWhereColumns(w);
    // One grid row feeds two clauses: the plain field goes to WHERE, the aggregate's alias to
    // HAVING, with the alias replaced by its expression.
    addRow(kel().rsWhere, {"[Sales].[Qty]", "SUMOFAmount"}, {"> 1", "> 100"});

    RebuildSQL(w);
    EXPECT_EQ(w.sqlText,
              "SELECT [Sales].[Region], SUM([Sales].[Amount]) AS SUMOFAmount\r\n"
              "FROM [Sales]\r\n"
              "WHERE ([Sales].[Qty] > 1)\r\n"
              "GROUP BY [Sales].[Region]\r\n"
              "HAVING (SUM([Sales].[Amount]) > 100)\r\n"
              "ORDER BY SUM([Sales].[Amount]) DESC");

    // The last group row gone: GROUP BY and HAVING go with it.
    kel().rsGroupBy->moveFirst();
    kel().rsGroupBy->deleteCurrent();
    // The cursor has to be moved to a remaining row before the second delete.
    kel().rsGroupBy->moveFirst();
    kel().rsGroupBy->deleteCurrent();
    RebuildSQL(w);
    EXPECT_EQ(kel().sGroupByClause, "");
    EXPECT_EQ(kel().sHavingClause, "");
}

TEST_F(Rebuild, HavingOnAnAggregateCalculatedFieldSurvivesTheRebuild)
{
    calcField("SUM([Sales].[Amount])", "Total", "YES");
    // Total was stored after the grid was made, so the model is brought up to date before a
    // criterion names it.
    RebuildSQL(w);
    commitWhere("Total", ">", "1000");
    const QString afterCommit = w.sqlText;
    // HAVING appears although no group row exists, because the calculated field is itself an
    // aggregate.
    EXPECT_TRUE(afterCommit.contains("HAVING (SUM([Sales].[Amount]) > 1000)")) << afterCommit.toStdString();
    RebuildSQL(w);
    EXPECT_EQ(w.sqlText, afterCommit);
}

// Guards against the two ways of producing the statement drifting apart: after a criterion, a
// group row and an order row, the text must not change when everything is rebuilt.
TEST_F(Rebuild, StatementAfterEachCommitEqualsTheRebuiltOne)
{
    RebuildSQL(w);
    commitWhere("[Sales].[Qty]", ">", "1");
    QString afterCommit = w.sqlText;
    RebuildSQL(w);
    EXPECT_EQ(w.sqlText, afterCommit);

    // A group commit ends in the window's SQL view, which rebuilds.
    w.queryOption = 1;
    w.selectedFieldsItems = {"[Region]", "[Amount]", "[Qty]"};
    w.selectedFieldsIndex = 1;
    w.operandsText = "SUM";
    CommitGroupByRow(w);
    // Gives the grid its SUMOFAmount column, which the criterion committed below needs.
    RebuildWhereColumns(w);
    BuildSelectClause(w);
    RebuildSQL(w);
    commitWhere("SUMOFAmount", ">", "100");
    afterCommit = w.sqlText;
    RebuildSQL(w);
    EXPECT_EQ(w.sqlText, afterCommit);

    w.queryOption = 2;
    w.selectedFieldsItems = {"[Region]", "[Amount]", "[Qty]", "SUMOFAmount"};
    // Index 3 is the alias, yet the clause checked at the end orders by SUM([Sales].[Amount]).
    w.selectedFieldsIndex = 3;
    w.operandsText = "DESC";
    CommitOrderByRow(w);
    BuildOrderByClause(w);
    AssembleSQLStatement(w);
    afterCommit = w.sqlText;
    RebuildSQL(w);
    EXPECT_EQ(w.sqlText, afterCommit);
    EXPECT_TRUE(afterCommit.endsWith("ORDER BY SUM([Sales].[Amount]) DESC")) << afterCommit.toStdString();
}

TEST_F(Rebuild, GridThatCannotBeReadGivesNoCriteria)
{
    auto& k = kel();
    groupRow("[Sales].[Region]", "[Sales].[Region]", "", "YES");
    k.sWhereClause = "WHERE ([Sales].[Amount] > 1)";
    k.sHavingClause = "HAVING ([Sales].[Region] = 'x')";
    // An error left from earlier must be cleared as well, even though the closed grid offers no
    // rows to examine.
    w.m.mixedOrLines = {5, "earlier", {}};
    k.rsWhere->close();
    RebuildSQL(w);
    EXPECT_EQ(k.sWhereClause, "");
    EXPECT_EQ(k.sHavingClause, "");
    EXPECT_FALSE(w.m.mixedOrLines.isError());
    EXPECT_EQ(w.sqlText, "SELECT [Sales].[Region]\r\nFROM [Sales]\r\nGROUP BY [Sales].[Region]\r\n");

    // Never given columns at all: the same.
    k.rsWhere = ado::Recordset::create();
    k.sWhereClause = "WHERE stale";
    k.sHavingClause = "HAVING stale";
    RebuildSQL(w);
    EXPECT_EQ(k.sWhereClause, "");
    EXPECT_EQ(k.sHavingClause, "");
}
