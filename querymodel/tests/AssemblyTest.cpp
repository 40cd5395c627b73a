/*
 * Checks how the six clause texts in kel() become the statement shown in the builder window. A
 * table of cases fixes the line breaks and the treatment of empty or blank clauses; two further
 * tests cover the change made to sWhereClause itself and the keyword colouring. Each test works on
 * the shared model, which the fixture resets before and after, and reads the result from a fake
 * window.
 */
#include "FakeBuilderWindow.h"
#include "querymodel/QueryModel.h"

#include <gtest/gtest.h>

namespace {

struct AssemblyCase {
    const char* name;
    const char* select;
    const char* from;
    const char* where;
    const char* groupBy;
    const char* having;
    const char* orderBy;
    const char* statement;
};

// The breaks are CR LF. SELECT and FROM get theirs even when empty; WHERE, GROUP BY and HAVING
// bring one only when they have a line, and ORDER BY ends the text without one.
const AssemblyCase kCases[] = {
    {"no criteria, grouping or ordering: two lines, the last with its break",
     "SELECT *", "FROM [T]", "", "", "", "",
     "SELECT *\r\nFROM [T]\r\n"},
    {"criteria and ordering: four lines, nothing after ORDER BY",
     "SELECT *", "FROM [T]", "WHERE ([T].[A] = 1)", "", "", "ORDER BY [T].[A] ASC",
     "SELECT *\r\nFROM [T]\r\nWHERE ([T].[A] = 1)\r\nORDER BY [T].[A] ASC"},
    {"all six clauses in order",
     "SELECT [T].[A], SUM([T].[B]) AS SUMOFB", "FROM [T]", "WHERE ([T].[A] > 1)",
     "GROUP BY [T].[A]", "HAVING (SUM([T].[B]) > 10)", "ORDER BY [T].[A] DESC",
     "SELECT [T].[A], SUM([T].[B]) AS SUMOFB\r\nFROM [T]\r\nWHERE ([T].[A] > 1)\r\n"
     "GROUP BY [T].[A]\r\nHAVING (SUM([T].[B]) > 10)\r\nORDER BY [T].[A] DESC"},
    {"HAVING without GROUP BY keeps its own line",
     "SELECT *", "FROM [T]", "", "", "HAVING (x)", "ORDER BY y",
     "SELECT *\r\nFROM [T]\r\nHAVING (x)\r\nORDER BY y"},
    {"empty SELECT and FROM still give their breaks",
     "", "", "", "", "", "",
     "\r\n\r\n"},
    {"empty SELECT with a FROM: the text begins with an empty line",
     "", "FROM [T]", "", "", "", "",
     "\r\nFROM [T]\r\n"},
    {"a WHERE of one blank gives no line",
     "SELECT *", "FROM [T]", " ", "", "", "",
     "SELECT *\r\nFROM [T]\r\n"},
    {"a WHERE of two blanks is a line of two blanks",
     "SELECT *", "FROM [T]", "  ", "", "", "",
     "SELECT *\r\nFROM [T]\r\n  \r\n"},
};

} // namespace

class AssembleSQLStatementTest : public ::testing::Test {
protected:
    void SetUp() override { resetKel(); }
    void TearDown() override { resetKel(); }
};

TEST_F(AssembleSQLStatementTest, JoinsTheClausesOnePerLine)
{
    for (const AssemblyCase& c : kCases) {
        KelGlobalDeclarations& k = kel();
        // All six clauses are set on each pass, because the fixture does not reset the model
        // between cases and a text from the previous one would otherwise remain.
        k.sSelectClause = c.select;
        k.sFromClause = c.from;
        k.sWhereClause = c.where;
        k.sGroupByClause = c.groupBy;
        k.sHavingClause = c.having;
        k.sOrderByClause = c.orderBy;
        FakeBuilderWindow w;
        // Text already in the window must be replaced, not added to.
        w.sqlText = "old text";
        querymodel::AssembleSQLStatement(w);
        EXPECT_EQ(w.sqlText.toStdString(), std::string(c.statement)) << c.name;
    }
}

TEST_F(AssembleSQLStatementTest, ClearsAWhereClauseOfOneBlankItself)
{
    kel().sWhereClause = " ";
    FakeBuilderWindow w;
    querymodel::AssembleSQLStatement(w);
    EXPECT_EQ(kel().sWhereClause, QString());

    // Two blanks must survive: only the text of exactly one blank counts as no clause.
    kel().sWhereClause = "  ";
    querymodel::AssembleSQLStatement(w);
    EXPECT_EQ(kel().sWhereClause, QStringLiteral("  "));
}

TEST_F(AssembleSQLStatementTest, ColoursTheNewText)
{
    kel().sSelectClause = "SELECT *";
    kel().sFromClause = "FROM [T]";
    FakeBuilderWindow w;
    querymodel::AssembleSQLStatement(w);
    // One colouring per assembly, and its spans must fit the final text, line breaks included.
    EXPECT_EQ(w.sqlColourings, 1);
    EXPECT_EQ(w.sqlColouring.spans, querymodel::computeKeywordColouring(w.sqlText).spans);
}
