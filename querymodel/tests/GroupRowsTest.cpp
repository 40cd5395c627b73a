/*
 * Drives CommitGroupByRow from the Group list and checks the rows it leaves in the group and alias
 * recordsets. commit() picks a list position, an operator and one answer, then runs the call;
 * groupRows() and aliasRows() give each row as its cells joined by |. A new expression on a query
 * field leads to a question about output, while a calculated field brings its own flag. The list
 * has to follow the order of the query fields, with the calculated fields after them, since the
 * position tells which field is meant.
 */
#include "SelectTestSupport.h"

using namespace querymodel;

namespace {

class GroupRows : public SelectModelTest {
protected:
    void SetUp() override
    {
        SelectModelTest::SetUp();
        queryFields({"[Sales].[Amount]", "[Orders].[Amount]", "[Sales].[Order Date]",
                     "[Sales].[Unit Sale Price]", "[Sales].[a.b]"});
        // The last argument is the output flag that a group row on this field takes over: YES for
        // Total, empty for Twice.
        calcField("[Sales].[Price]*[Sales].[Qty]", "Total", "YES");
        calcField("[Sales].[Qty]*2", "Twice", "");
        fillGroupList();
    }

    // The Group list: field parts of the query fields, then the calculated
    // fields without an aggregate opening.
    void fillGroupList()
    {
        // Positions 0 and 1 show the same text but stand for [Sales].[Amount] and
        // [Orders].[Amount], so only the position tells them apart. Total is at 5 and Twice at 6.
        w.selectedFieldsItems = {"[Amount]", "[Amount]", "[Order Date]", "[Unit Sale Price]", "[a.b]",
                                 "Total", "Twice"};
    }

    void commit(int position, const QString& op, int answer = core::vbYes)
    {
        w.selectedFieldsIndex = position;
        w.operandsText = op;
        // Replaces the whole queue, so an answer left over from a commit that asked nothing cannot
        // serve this one.
        w.answers = {answer};
        // Cleared before the call, so the number of questions afterwards belongs to this commit
        // alone.
        w.questions.clear();
        CommitGroupByRow(w);
    }
};

// The expression and alias expected when the operator is committed on [Sales].[Amount]; an empty
// alias means that no alias row may be added.
struct OperatorCase {
    const char* op;
    const char* groupBy;
    const char* alias;
};

// DISTINCT moves inside the bracket of the expression and loses its blank in the alias: SUM
// DISTINCT gives SUM(DISTINCT [Sales].[Amount]) and SUMDISTINCTOFAmount.
const OperatorCase kOperators[] = {
    {"GROUP BY", "[Sales].[Amount]", ""},
    {"SUM", "SUM([Sales].[Amount])", "SUMOFAmount"},
    {"COUNT", "COUNT([Sales].[Amount])", "COUNTOFAmount"},
    {"AVG", "AVG([Sales].[Amount])", "AVGOFAmount"},
    {"MIN", "MIN([Sales].[Amount])", "MINOFAmount"},
    {"MAX", "MAX([Sales].[Amount])", "MAXOFAmount"},
    {"STDEV", "STDEV([Sales].[Amount])", "STDEVOFAmount"},
    {"VAR", "VAR([Sales].[Amount])", "VAROFAmount"},
    {"FIRST", "FIRST([Sales].[Amount])", "FIRSTOFAmount"},
    {"LAST", "LAST([Sales].[Amount])", "LASTOFAmount"},
    {"SUM DISTINCT", "SUM(DISTINCT [Sales].[Amount])", "SUMDISTINCTOFAmount"},
    {"COUNT DISTINCT", "COUNT(DISTINCT [Sales].[Amount])", "COUNTDISTINCTOFAmount"},
    {"AVG DISTINCT", "AVG(DISTINCT [Sales].[Amount])", "AVGDISTINCTOFAmount"},
    {"MIN DISTINCT", "MIN(DISTINCT [Sales].[Amount])", "MINDISTINCTOFAmount"},
    {"MAX DISTINCT", "MAX(DISTINCT [Sales].[Amount])", "MAXDISTINCTOFAmount"},
};

class GroupOperator : public GroupRows, public ::testing::WithParamInterface<OperatorCase> {};

TEST_P(GroupOperator, RowAliasAndQuestion)
{
    const OperatorCase& c = GetParam();
    // Counted before the commit, so the check holds whatever alias rows the set-up has left.
    const int aliasesBefore = int(aliasRows().size());
    // Answering No still writes the group row; the answer only decides its last cell, here NO.
    commit(0, c.op, core::vbNo);

    ASSERT_EQ(w.questions.size(), 1);
    // The prompt puts the operator as chosen before the short list text, not the finished
    // expression: SUM DISTINCT asks about SUM DISTINCT([Amount]).
    EXPECT_EQ(w.questions[0].prompt,
              QString("Do you want to include %1([Amount]) as an Output Field ?").arg(c.op));
    EXPECT_EQ(w.questions[0].buttons, core::vbYesNo | core::vbQuestion);
    EXPECT_EQ(w.questions[0].title, "Query Builder");

    EXPECT_EQ(groupRows(), QStringList{QString("[Sales].[Amount]|%1|%2|NO").arg(c.groupBy, c.alias)});
    const QStringList aliases = aliasRows();
    if (QString(c.alias).isEmpty()) {
        EXPECT_EQ(aliases.size(), aliasesBefore);
    } else {
        ASSERT_EQ(aliases.size(), aliasesBefore + 1);
        EXPECT_EQ(aliases.last(), QString("%1|%2|rsGroupBy").arg(c.groupBy, c.alias));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryOperator, GroupOperator, ::testing::ValuesIn(kOperators),
                         [](const auto& info) {
                             // Google Test accepts only letters, digits and underscores in a
                             // parameter name, so SUM DISTINCT becomes SUMDISTINCT.
                             return QString(info.param.op).remove(' ').toStdString();
                         });

} // namespace

TEST_F(GroupRows, YesShowsTheRow)
{
    commit(0, "SUM");
    EXPECT_EQ(groupRows(), QStringList{"[Sales].[Amount]|SUM([Sales].[Amount])|SUMOFAmount|YES"});
}

// Brackets, blanks and dots are left out of the field part of an alias, so [a.b] gives SUMOFab.
// The expression keeps the name unchanged.
TEST_F(GroupRows, AliasKeepsOnlyWhatABareNameCanHold)
{
    commit(2, "MAX");
    commit(3, "SUM");
    commit(4, "SUM");
    commit(3, "SUM DISTINCT");
    EXPECT_EQ(groupRows(), (QStringList{
                               "[Sales].[Order Date]|MAX([Sales].[Order Date])|MAXOFOrderDate|YES",
                               "[Sales].[Unit Sale Price]|SUM([Sales].[Unit Sale Price])|SUMOFUnitSalePrice|YES",
                               "[Sales].[a.b]|SUM([Sales].[a.b])|SUMOFab|YES",
                               "[Sales].[Unit Sale Price]|SUM(DISTINCT [Sales].[Unit Sale Price])|"
                               "SUMDISTINCTOFUnitSalePrice|YES",
                           }));
}

// A field name without a letter gets Expr and a number instead of an operator alias. The first SUM
// takes Expr1, COUNT passes over the calculated field Expr2 to Expr3, and MAX takes Expr4.
// Underscores and accented letters count as usable and stay in the alias.
TEST_F(GroupRows, NameWithoutALetterGivesExprAndTheNextFreeNumber)
{
    // Starts from an empty module so that the fields made in SetUp() cannot affect the numbering;
    // the quotes and the caption are therefore given again before the load.
    resetKel();
    kel().vQuotePrefix = "[";
    kel().vQuoteSuffix = "]";
    kel().sRunTimeControlCaption = "Query Builder";
    LoadQueryModel(w);
    queryFields({"[Sales].[2024]", "[Sales].[ . ]", "[Sales].[Unit_Price]", "[Sales].[Été]"});
    calcField("[Sales].[Qty]*3", "Expr2", "YES");
    calcField("[Sales].[Qty]*4", "My Total", "YES");
    w.selectedFieldsItems = {"[2024]", "[ . ]", "[Unit_Price]", "[Été]", "Expr2", "My Total"};
    commit(0, "SUM");
    commit(1, "COUNT");
    commit(0, "MAX");
    commit(2, "SUM");
    commit(3, "AVG");
    commit(5, "SUM");
    EXPECT_EQ(groupRows(), (QStringList{
                               "[Sales].[2024]|SUM([Sales].[2024])|Expr1|YES",
                               "[Sales].[ . ]|COUNT([Sales].[ . ])|Expr3|YES",   // Expr2 is a calculated field
                               "[Sales].[2024]|MAX([Sales].[2024])|Expr4|YES",
                               "[Sales].[Unit_Price]|SUM([Sales].[Unit_Price])|SUMOFUnit_Price|YES",
                               "[Sales].[Été]|AVG([Sales].[Été])|AVGOFÉté|YES",
                               "[Sales].[Qty]*4|SUM([Sales].[Qty]*4)|SUMOFMyTotal|YES",
                           }));
    // Each of the six commits added one alias row, so the row of the first commit is the sixth
    // from the end.
    EXPECT_EQ(aliasRows().mid(aliasRows().size() - 6, 1), QStringList{"SUM([Sales].[2024])|Expr1|rsGroupBy"});
}

// Rows are told apart by their expression, not by their field: a second SUM is dropped, while AVG
// and GROUP BY on the same field each add a row.
TEST_F(GroupRows, SameExpressionAgainChangesNothingAndAsksNothing)
{
    commit(0, "SUM");
    commit(0, "SUM");
    EXPECT_TRUE(w.questions.isEmpty());
    commit(0, "AVG");
    commit(0, "GROUP BY");
    commit(0, "GROUP BY");
    EXPECT_EQ(groupRows(), (QStringList{
                               "[Sales].[Amount]|SUM([Sales].[Amount])|SUMOFAmount|YES",
                               "[Sales].[Amount]|AVG([Sales].[Amount])|AVGOFAmount|YES",
                               "[Sales].[Amount]|[Sales].[Amount]||YES",
                           }));
}

// Two fields with the same short name give the same alias. The first keeps SUMOFAmount and
// numbering starts at 2 for the next, separately for each operator alias.
TEST_F(GroupRows, TakenAliasGetsTheNextFreeNumber)
{
    commit(0, "SUM");
    commit(1, "SUM");
    // The alias matches but the expression differs, so this is a new row and the question is
    // asked.
    EXPECT_EQ(w.questions.size(), 1);
    commit(0, "SUM DISTINCT");
    commit(1, "SUM DISTINCT");
    EXPECT_EQ(groupRows(), (QStringList{
                               "[Sales].[Amount]|SUM([Sales].[Amount])|SUMOFAmount|YES",
                               "[Orders].[Amount]|SUM([Orders].[Amount])|SUMOFAmount2|YES",
                               "[Sales].[Amount]|SUM(DISTINCT [Sales].[Amount])|SUMDISTINCTOFAmount|YES",
                               "[Orders].[Amount]|SUM(DISTINCT [Orders].[Amount])|SUMDISTINCTOFAmount2|YES",
                           }));
    EXPECT_TRUE(aliasRows().contains("SUM([Orders].[Amount])|SUMOFAmount2|rsGroupBy"));

    // A calculated field named like an aggregate alias takes its name too.
    calcField("[Sales].[Qty]+1", "SUMOFAmount3", "YES");
    // The query fields and the list are replaced together to keep their positions in step.
    queryFields({"[Sales].[Amount]", "[Orders].[Amount]", "[Other].[Amount]"});
    w.selectedFieldsItems = {"[Amount]", "[Amount]", "[Amount]"};
    // SUMOFAmount and SUMOFAmount2 belong to group rows and SUMOFAmount3 to the calculated field,
    // so 4 is the first free number.
    commit(2, "SUM");
    EXPECT_EQ(groupRows().last(), "[Other].[Amount]|SUM([Other].[Amount])|SUMOFAmount4|YES");
}

TEST_F(GroupRows, AliasesDifferingOnlyInLetterCaseCollide)
{
    // The criteria grid and the database take the two names for one.
    queryFields({"[Sales].[amount]", "[Orders].[Amount]"});
    w.selectedFieldsItems = {"[amount]", "[Amount]"};
    // The alias keeps the letter case of its field, SUMOFamount, yet it blocks SUMOFAmount for the
    // next commit, which gets the number 2.
    commit(0, "SUM");
    commit(1, "SUM");
    EXPECT_EQ(groupRows(), (QStringList{
                               "[Sales].[amount]|SUM([Sales].[amount])|SUMOFamount|YES",
                               "[Orders].[Amount]|SUM([Orders].[Amount])|SUMOFAmount2|YES",
                           }));
}

// An alias row without a group row behind it does not make the name taken: the name is used again
// without a number, and the row gets the new expression.
TEST_F(GroupRows, AliasRowOfAnEarlierQueryIsRewritten)
{
    aliasRow("SUM([Old].[Amount])", "SUMOFAmount", "rsGroupBy");
    commit(0, "SUM");
    const QStringList aliases = aliasRows();
    EXPECT_TRUE(aliases.contains("SUM([Sales].[Amount])|SUMOFAmount|rsGroupBy"));
    EXPECT_FALSE(aliases.join('\n').contains("[Old]"));
}

TEST_F(GroupRows, CalculatedFieldTakesItsOwnOutputFlagWithoutAQuestion)
{
    commit(5, "SUM");
    EXPECT_TRUE(w.questions.isEmpty());
    // The expression wraps the whole formula, while the alias is built from the calculated field's
    // own name, Total.
    EXPECT_EQ(groupRows(), QStringList{"[Sales].[Price]*[Sales].[Qty]|SUM([Sales].[Price]*[Sales].[Qty])|SUMOFTotal|YES"});
    EXPECT_TRUE(aliasRows().contains("SUM([Sales].[Price]*[Sales].[Qty])|SUMOFTotal|rsGroupBy"));

    // At most one group row per calculated field, whatever the operator.
    commit(5, "AVG");
    commit(5, "GROUP BY");
    EXPECT_EQ(groupRows().size(), 1);

    // GROUP BY on a calculated field: the expression only, no alias row; an
    // empty output flag stays unwritten.
    const int aliases = int(aliasRows().size());
    commit(6, "GROUP BY");
    EXPECT_EQ(groupRows().last(), "[Sales].[Qty]*2|||");
    EXPECT_EQ(aliasRows().size(), aliases);
}

TEST_F(GroupRows, CommitWithoutUsableSelectionIsIgnored)
{
    commit(-1, "SUM");
    // The list has seven entries, so index 9 reads as empty text from the fake window.
    commit(9, "SUM");   // beyond the list: no calculated field of that name
    EXPECT_TRUE(groupRows().isEmpty());
    EXPECT_TRUE(w.questions.isEmpty());
}
