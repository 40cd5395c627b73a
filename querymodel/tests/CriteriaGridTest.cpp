// The criterion commit, the OR expansion and the WHERE and HAVING copies on
// the criteria grid.
#include "ModelFixture.h"
#include "cmake/TestText.h"

#include "platform/core/ErrorInfo.h"
#include "querymodel/Criteria.h"

#include <QHash>

using namespace querymodel;
using V = core::Variant;

namespace {

// Column types by "[Table]|[Field]"; 0 for anything else, as a failed probe.
class TypeTable : public FieldTypeProbe {
public:
    explicit TypeTable(QHash<QString, qint64> types) : m_types(std::move(types)) {}
    qint64 FieldType(const ado::ConnectionPtr&, const QString& table, const QString& field) override
    {
        asked << table + u'|' + field;
        return m_types.value(table + u'|' + field);
    }
    QStringList asked;

private:
    QHash<QString, qint64> m_types;
};

class ProbingWindow : public FakeBuilderWindow {
public:
    std::unique_ptr<FieldTypeProbe> newFieldTypeProbe() override
    {
        ++probesMade;
        return std::make_unique<TypeTable>(QHash<QString, qint64>{{"[T]|[A]", ado::adInteger}});
    }
    int probesMade = 0;
};

} // namespace

class CriteriaGrid : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        kel().sDatabaseProvider = "MS Access";
        kel().sDateFormat = "mm/dd/yyyy h:mm:ss am/pm";
        auto probe = std::make_unique<TypeTable>(QHash<QString, qint64>{
            {"[T]|[A]", ado::adInteger}, {"[T]|[B]", ado::adInteger}, {"[T]|[C]", ado::adVarChar},
            {"[T]|[D]", ado::adDate}});
        types = probe.get();
        w.m.oFieldType = std::move(probe);
        grid({"[T].[A]", "[T].[B]", "[T].[C]", "[T].[D]"});
    }

    static void grid(const QStringList& columns)
    {
        kel().rsWhere = createCriteriaRecordset(columns);
        openModelRecordset(*kel().rsWhere);
    }

    // One commit as the Add Criteria button makes it.
    core::ErrorInfo commit(const QString& field, const QString& op, const QString& v1, bool orLine = false,
                           qint64 criteriaCount = 0, const QString& v2 = {})
    {
        w.m.sSelectedField = field;
        w.m.lCriteriaCount = criteriaCount;
        w.operandsText = op;
        w.value1Text = v1;
        w.value2Text = v2;
        w.andOr = orLine ? 1 : 0;
        return CommitWhereCriterion(w);
    }

    static QStringList col(const char* name) { return column(kel().rsWhere, name); }

    static void groupRow(const QString& field, const QString& groupBy, const QString& alias)
    {
        addRow(kel().rsGroupBy, {{"FieldName", V(field)}, {"GroupBy", V(groupBy)}, {"FieldAlias", V(alias)},
                                 {"OutputYes/No", V("YES")}});
    }
    static void aliasRow(const QString& field, const QString& alias, const char* type)
    {
        addRow(kel().rsAlias, {{"FieldName", V(field)}, {"Alias", V(alias)}, {"RecordsetType", V(type)}});
    }

    TypeTable* types = nullptr;
};

TEST_F(CriteriaGrid, FirstCriterionMakesTheFirstLine)
{
    for (bool orLine : {false, true}) {
        SCOPED_TRACE(orLine ? "OR" : "AND");
        grid({"[T].[A]", "[T].[B]"});
        EXPECT_FALSE(commit("[T].[A]", ">", "5", orLine, 3).isError());
        EXPECT_TEXT(col("[T].[A]"), QStringList{"> 5"});
        EXPECT_TEXT(col("[T].[B]"), QStringList{"<null>"});
        EXPECT_TEXT(kel().sWhereClause, "WHERE ([T].[A] > 5)");
        EXPECT_TEXT(kel().sHavingClause, "");
        EXPECT_TEXT(w.m.sCommitColumn, "");
        EXPECT_TEXT(w.m.sCommitCellText, "> 5");
        EXPECT_TRUE(w.m.bCompareOperator);
    }
    EXPECT_TEXT(types->asked.last(), "[T]|[A]");
}

TEST_F(CriteriaGrid, OrOnAFieldWithoutCriteriaAddsALine)
{
    addRow(kel().rsWhere, {{"[T].[A]", V("= 1")}, {"[T].[B]", V("> 5")}});
    EXPECT_FALSE(commit("[T].[C]", "=", "x", true, 0).isError());
    EXPECT_TEXT(col("[T].[A]"), (QStringList{"= 1", "<null>"}));
    EXPECT_TEXT(col("[T].[C]"), (QStringList{"<null>", "= 'x'"}));
    EXPECT_TEXT(kel().sWhereClause, "WHERE ([T].[A] = 1) AND ([T].[B] > 5) OR ([T].[C] = 'x')");
}

TEST_F(CriteriaGrid, OrOnAFieldWithCriteriaExpandsEveryLine)
{
    addRow(kel().rsWhere, {{"[T].[A]", V("= 1")}, {"[T].[B]", V("> 5")}});
    EXPECT_FALSE(commit("[T].[A]", "=", "2", true, 1).isError());
    EXPECT_TEXT(col("[T].[A]"), (QStringList{"= 1", "= 2"}));
    EXPECT_TEXT(col("[T].[B]"), (QStringList{"> 5", "> 5"}));
    EXPECT_TEXT(kel().sWhereClause, "WHERE ([T].[A] = 1) AND ([T].[B] > 5) OR ([T].[A] = 2) AND ([T].[B] > 5)");

    // The copies that repeat a line are taken out again.
    grid({"[T].[A]", "[T].[B]"});
    addRow(kel().rsWhere, {{"[T].[A]", V("= 1")}});
    addRow(kel().rsWhere, {{"[T].[A]", V("= 2")}});
    EXPECT_FALSE(commit("[T].[A]", "=", "3", true, 2).isError());
    EXPECT_TEXT(col("[T].[A]"), (QStringList{"= 1", "= 2", "= 3"}));
    EXPECT_TEXT(kel().sWhereClause, "WHERE ([T].[A] = 1) OR ([T].[A] = 2) OR ([T].[A] = 3)");
    EXPECT_TEXT(w.m.sCommitColumn, "");
}

TEST_F(CriteriaGrid, AndGoesIntoTheLastLineAndSpreadsToEmptyCells)
{
    addRow(kel().rsWhere, {{"[T].[B]", V("= 9")}});
    addRow(kel().rsWhere, {{"[T].[A]", V("> 5")}});
    EXPECT_FALSE(commit("[T].[A]", "<", "10").isError());
    EXPECT_TEXT(col("[T].[A]"), (QStringList{"< 10", "> 5 AND < 10"}));
    EXPECT_TEXT(kel().sWhereClause,
              "WHERE ([T].[A] < 10) AND ([T].[B] = 9) OR ([T].[A] > 5 AND [T].[A] < 10)");
}

TEST_F(CriteriaGrid, SpreadingOverFilledCellsWaitsForAComparison)
{
    addRow(kel().rsWhere, {{"[T].[A]", V("= 1")}});
    addRow(kel().rsWhere, {{"[T].[A]", V("")}});
    addRow(kel().rsWhere, {{"[T].[A]", V("  ")}});
    addRow(kel().rsWhere, {{"[T].[B]", V("= 2")}});
    EXPECT_FALSE(commit("[T].[A]", "=", "3").isError());
    // "=": the filled cell is left alone; an empty text or blanks count as
    // no condition, as Null does.
    EXPECT_TEXT(col("[T].[A]"), (QStringList{"= 1", "= 3", "= 3", "= 3"}));
    EXPECT_FALSE(w.m.bCompareOperator);

    EXPECT_FALSE(commit("[T].[C]", "not like", "x%").isError());
    EXPECT_TRUE(w.m.bCompareOperator);
    EXPECT_TEXT(col("[T].[C]"), (QStringList{"NOT LIKE 'x%'", "NOT LIKE 'x%'", "NOT LIKE 'x%'", "NOT LIKE 'x%'"}));

    // From now on even "=" spreads over every line.
    EXPECT_FALSE(commit("[T].[A]", "=", "4").isError());
    EXPECT_TEXT(col("[T].[A]"), (QStringList{"= 1 AND = 4", "= 3 AND = 4", "= 3 AND = 4", "= 3 AND = 4"}));
}

TEST_F(CriteriaGrid, OrDecidesFromTheGridsOwnColumn)
{
    // The window's count still belongs to the field picked before: an alias
    // column without conditions gets a line of its own.
    grid({"[T].[A]", "Big"});
    addRow(kel().rsCalcFields, {{"CalcField", V("[T].[B]*2")}, {"Alias", V("Big")}});
    EXPECT_FALSE(commit("[T].[A]", "=", "1").isError());
    EXPECT_FALSE(commit("Big", ">", "100", true, 1).isError());
    EXPECT_TEXT(col("[T].[A]"), (QStringList{"= 1", "<null>"}));
    EXPECT_TEXT(col("Big"), (QStringList{"<null>", "> 100"}));
    EXPECT_TEXT(kel().sWhereClause, "WHERE ([T].[A] = 1) OR ([T].[B]*2 > 100)");

    // A column with conditions expands, whatever the count says; one whose
    // cells are empty texts or blanks has none.
    EXPECT_FALSE(commit("[T].[A]", "=", "2", true, 0).isError());
    EXPECT_TEXT(col("[T].[A]"), (QStringList{"= 1", "<null>", "= 2", "= 2"}));
    EXPECT_TEXT(col("Big"), (QStringList{"<null>", "> 100", "<null>", "> 100"}));
    grid({"[T].[A]", "[T].[B]"});
    addRow(kel().rsWhere, {{"[T].[A]", V(" ")}, {"[T].[B]", V("= 5")}});
    EXPECT_FALSE(commit("[T].[A]", "=", "3", true, 4).isError());
    EXPECT_TEXT(col("[T].[A]"), (QStringList{" ", "= 3"}));
    EXPECT_TEXT(col("[T].[B]"), (QStringList{"= 5", "<null>"}));
}

TEST_F(CriteriaGrid, RefusedValueChangesNothingAndNamesTheField)
{
    types->asked.clear();
    ASSERT_FALSE(commit("[T].[A]", "=", "1").isError());
    ASSERT_FALSE(commit("[T].[C]", "=", "x").isError());
    const QString where = kel().sWhereClause;
    struct Case {
        const char* field;
        const char* op;
        const char* v1;
        const char* v2;
        bool orLine;
        const char* description;
    } cases[] = {
        {"[T].[A]", "=", "0 OR 1=1", "", false, "A number is expected for [T].[A]: \"0 OR 1=1\" is not a number."},
        {"[T].[B]", ">", "5 or 6", "", true, "A number is expected for [T].[B]: \"5 or 6\" is not a number."},
        {"[T].[A]", "between", "1", "1) OR (1=1", true,
         "A number is expected for [T].[A]: \"1) OR (1=1\" is not a number."},
        {"[T].[D]", "=", "soon", "", false, "A date is expected for [T].[D]: \"soon\" is not a date."},
        {"[T].[D]", "between", "1/1/2024", "", false, "A date is expected for [T].[D]: no value was entered."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v1);
        w.busy = true;
        const core::ErrorInfo e = commit(c.field, c.op, c.v1, c.orLine, 1, c.v2);
        EXPECT_TEXT(e.number, core::err::TypeMismatch);
        EXPECT_TEXT(e.description, QString(c.description));
        EXPECT_TEXT(col("[T].[A]"), QStringList{"= 1"});
        EXPECT_TEXT(col("[T].[B]"), QStringList{"<null>"});
        EXPECT_TEXT(col("[T].[D]"), QStringList{"<null>"});
        EXPECT_TEXT(kel().sWhereClause, where);
        EXPECT_FALSE(w.m.bCompareOperator);   // a refused ">" sets nothing
        EXPECT_TEXT(w.m.sCommitColumn, "");
        EXPECT_FALSE(w.busy);
    }
    // The pattern operators take any text, quoted.
    ASSERT_FALSE(commit("[T].[A]", "contains", "1' OR '1'='1").isError());
    EXPECT_TEXT(col("[T].[A]"), QStringList{"= 1 AND LIKE '%1'' OR ''1''=''1%'"});
}

TEST_F(CriteriaGrid, DatesTextsAndAliases)
{
    EXPECT_FALSE(commit("[T].[D]", "between", "1/1/2024", false, 0, "12/31/2024").isError());
    EXPECT_FALSE(commit("[T].[C]", "=", "2024-03-05").isError());
    EXPECT_FALSE(commit("[T].[C]", "=", "O'Brien's").isError());
    EXPECT_TEXT(col("[T].[D]"), QStringList{"BETWEEN #01/01/2024 12:00:00 am# AND #12/31/2024 12:00:00 am#"});
    EXPECT_TEXT(col("[T].[C]"), QStringList{"= '03/05/2024 12:00:00 am' AND = 'O''Brien''s'"});

    // An alias has no table: the probe is not asked and the type counts as unknown.
    grid({"[T].[A]", "SUMOFA", "Total"});
    types->asked.clear();
    EXPECT_FALSE(commit("SUMOFA", ">", "100").isError());
    EXPECT_FALSE(commit("Total", "=", "3/5/2024").isError());
    EXPECT_FALSE(commit("Total", "<>", "abc").isError());
    EXPECT_TRUE(types->asked.isEmpty());
    EXPECT_TEXT(col("SUMOFA"), QStringList{"> 100"});
    EXPECT_TEXT(col("Total"), QStringList{"= #03/05/2024 12:00:00 am# AND <> 'abc'"});
    kel().sDatabaseProvider = "SQL Server";
    EXPECT_FALSE(commit("Total", "=", "3/5/2024").isError());
    EXPECT_TEXT(col("Total"), QStringList{"= #03/05/2024 12:00:00 am# AND <> 'abc' AND = '03/05/2024 12:00:00 am'"});
}

TEST_F(CriteriaGrid, ProbeIsMadeAtTheFirstCommitAndKept)
{
    ProbingWindow pw;
    LoadQueryModel(pw);
    grid({"[T].[A]"});
    pw.m.sSelectedField = "[T].[A]";
    pw.operandsText = "=";
    pw.value1Text = "7";
    EXPECT_FALSE(CommitWhereCriterion(pw).isError());
    pw.value1Text = "8";
    EXPECT_FALSE(CommitWhereCriterion(pw).isError());
    EXPECT_TEXT(pw.probesMade, 1);
    EXPECT_TEXT(column(kel().rsWhere, "[T].[A]"), QStringList{"= 7 AND = 8"});
    EXPECT_TRUE(kel().oActiveConnection != nullptr);   // made, unopened, for the probe

    // A window that offers no probe: every column counts as of unknown type.
    FakeBuilderWindow plain;
    LoadQueryModel(plain);
    grid({"[T].[C]"});
    plain.m.sSelectedField = "[T].[C]";
    plain.operandsText = "=";
    plain.value1Text = "5";
    EXPECT_FALSE(CommitWhereCriterion(plain).isError());
    EXPECT_TEXT(column(kel().rsWhere, "[T].[C]"), QStringList{"= 5"});
}

TEST_F(CriteriaGrid, FailedCommitChangesNothingAndSaysSo)
{
    addRow(kel().rsWhere, {{"[T].[C]", V("= 'a'")}});
    addRow(kel().rsWhere, {{"[T].[A]", V("= 1")}});
    ASSERT_FALSE(commit("[T].[A]", "=", "2").isError());
    const QString where = kel().sWhereClause;
    const QStringList a = col("[T].[A]");
    const QStringList c = col("[T].[C]");

    struct Case {
        const char* what;
        std::function<core::ErrorInfo()> run;
        qint64 number;
    } cases[] = {
        {"too long for the last line", [&] { return commit("[T].[C]", "=", QString(548, 'x')); },
         ado::err::MultipleStepErrors},
        {"too long for a line it spreads to",
         [&] { return commit("[T].[C]", ">", QString(541, 'y')); }, ado::err::MultipleStepErrors},
        {"too long for a new line", [&] { return commit("[T].[C]", "=", QString(600, 'z'), true, 0); },
         ado::err::MultipleStepErrors},
        {"too long for the expanded lines", [&] { return commit("[T].[A]", "=", QString(600, '9'), true, 1); },
         ado::err::MultipleStepErrors},
        {"no such column", [&] { return commit("[T].[X]", "=", "1"); }, ado::err::ItemNotFound},
        {"no operator", [&] { return commit("[T].[A]", "", "1"); }, core::err::InvalidProcedureCall},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        w.busy = true;
        const core::ErrorInfo e = k.run();
        EXPECT_TEXT(e.number, k.number);
        EXPECT_FALSE(e.description.isEmpty());
        EXPECT_TEXT(col("[T].[A]"), a);
        EXPECT_TEXT(col("[T].[C]"), c);
        EXPECT_TEXT(kel().sWhereClause, where);
        EXPECT_FALSE(w.m.bCompareOperator);   // a failed ">" sets nothing
        EXPECT_TEXT(w.m.sCommitColumn, "");
        EXPECT_FALSE(w.busy);
    }

    // A grid that has no columns yet (closed).
    kel().rsWhere = ado::Recordset::create();
    EXPECT_TEXT(commit("[T].[A]", "=", "1").number, ado::err::ObjectClosed);
    EXPECT_TEXT(kel().sWhereClause, where);
}

TEST_F(CriteriaGrid, ExpansionWithoutACommitRemovesRepeatsOnly)
{
    grid({"[T].[A]", "[T].[B]"});
    addRow(kel().rsWhere, {{"[T].[A]", V("= 1")}});
    addRow(kel().rsWhere, {{"[T].[B]", V("= 1")}});
    addRow(kel().rsWhere, {{"[T].[A]", V("= 1")}, {"[T].[B]", V::null()}});
    addRow(kel().rsWhere, {{"[T].[A]", V("= A")}});
    addRow(kel().rsWhere, {{"[T].[A]", V("= a")}});
    addRow(kel().rsWhere, {});
    addRow(kel().rsWhere, {{"[T].[A]", V("= 1")}, {"[T].[B]", V("")}});
    addRow(kel().rsWhere, {{"[T].[A]", V("")}});
    ExpandOrCriterion(w);
    // First of each group stays; Null and "" are the same; letter case counts.
    EXPECT_TEXT(col("[T].[A]"), (QStringList{"= 1", "<null>", "= A", "= a", "<null>"}));
    EXPECT_TEXT(col("[T].[B]"), (QStringList{"<null>", "= 1", "<null>", "<null>", "<null>"}));
    // The working copy is left open with the grid's columns and no rows.
    EXPECT_TEXT(kel().rsCriteriaClone->state(), ado::adStateOpen);
    EXPECT_TEXT(columnNames(kel().rsCriteriaClone), (QStringList{"[T].[A]", "[T].[B]"}));
    EXPECT_TEXT(kel().rsCriteriaClone->recordCount(), 0);

    ExpandOrCriterion(w);   // nothing more to do
    EXPECT_TEXT(kel().rsWhere->recordCount(), 5);

    // A commit column that names no column: the copies repeat and go again.
    w.m.sCommitColumn = "[T].[Z]";
    w.m.sCommitCellText = "= 9";
    ExpandOrCriterion(w);
    EXPECT_TEXT(kel().rsWhere->recordCount(), 5);
    EXPECT_TEXT(w.m.sCommitColumn, "");

    // An empty grid: only the copy's columns are made.
    grid({"[T].[A]"});
    ExpandOrCriterion(w);
    EXPECT_TEXT(kel().rsWhere->recordCount(), 0);
    EXPECT_TEXT(columnNames(kel().rsCriteriaClone), QStringList{"[T].[A]"});
}

TEST_F(CriteriaGrid, ExpansionPutsTheCommitIntoACopyOfEveryLine)
{
    grid({"[T].[A]", "[T].[B]", "[T].[C]"});
    addRow(kel().rsWhere, {{"[T].[A]", V("= 1")}, {"[T].[C]", V("= 3")}});
    addRow(kel().rsWhere, {{"[T].[B]", V("= 2")}});
    addRow(kel().rsWhere, {{"[T].[B]", V("= 9")}});
    w.m.sCommitColumn = "[T].[B]";
    w.m.sCommitCellText = "= 9";
    ExpandOrCriterion(w);
    // The copies of the second and third lines repeat the third and go.
    EXPECT_TEXT(col("[T].[A]"), (QStringList{"= 1", "<null>", "<null>", "= 1"}));
    EXPECT_TEXT(col("[T].[B]"), (QStringList{"<null>", "= 2", "= 9", "= 9"}));
    EXPECT_TEXT(col("[T].[C]"), (QStringList{"= 3", "<null>", "<null>", "= 3"}));
}

TEST_F(CriteriaGrid, BlankCellsCountInTheGridButNotInTheCopies)
{
    grid({"[T].[A]", "[T].[B]"});
    addRow(kel().rsWhere, {{"[T].[A]", V("= 1")}, {"[T].[B]", V("  ")}});
    addRow(kel().rsWhere, {{"[T].[A]", V("= 1")}});
    ExpandOrCriterion(w);
    EXPECT_TEXT(col("[T].[B]"), (QStringList{"  ", "<null>"}));
    BuildWhereCriteriaCopy(w);
    EXPECT_TEXT(kel().sWhereClause, "WHERE ([T].[A] = 1)");
}

TEST_F(CriteriaGrid, CopiesSplitTheColumnsBetweenWhereAndHaving)
{
    grid({"[T].[A]", "[T].[G]", "[T].[Amount]", "SUMOFAmount", "Calc", "SUM([T].[B])", "Plain"});
    groupRow("[T].[G]", "[T].[G]", "");
    groupRow("[T].[Amount]", "SUM([T].[Amount])", "SUMOFAmount");
    aliasRow("SUM([T].[Amount])", "SUMOFAmount", "rsGroupBy");
    aliasRow("avg([T].[C])", "Calc", "rsCalcFields");
    aliasRow("[T].[A] * 2", "Plain", "rsCalcFields");
    addRow(kel().rsCalcFields, {{"CalcField", V("avg([T].[C])")}, {"Alias", V("Calc")}});
    addRow(kel().rsCalcFields, {{"CalcField", V("SUM([T].[B])")}, {"Alias", V("Other")}});
    addRow(kel().rsCalcFields, {{"CalcField", V("[T].[A] * 2")}, {"Alias", V("Plain")}});
    addRow(kel().rsWhere, {{"[T].[A]", V("= 1")}, {"[T].[G]", V("= 2")}, {"[T].[Amount]", V("> 3")},
                           {"SUMOFAmount", V("> 4")}, {"Calc", V("> 5")}, {"SUM([T].[B])", V("> 6")},
                           {"Plain", V("> 7")}});
    BuildWhereCriteriaCopy(w);
    BuildHavingCriteriaCopy(w);
    EXPECT_TEXT(kel().sWhereClause, "WHERE ([T].[A] = 1) AND ([T].[Amount] > 3) AND ([T].[A] * 2 > 7)");
    EXPECT_TEXT(kel().sHavingClause,
              "HAVING ([T].[G] = 2) AND (SUM([T].[Amount]) > 4) AND (avg([T].[C]) > 5) AND (SUM([T].[B]) > 6)");
    EXPECT_TEXT(kel().rsCriteriaClone->state(), ado::adStateClosed);
    // The lookups are left on their first rows; the alias table is not read.
    EXPECT_TEXT(kel().rsCalcFields->absolutePosition(), 1);
    EXPECT_TEXT(kel().rsAlias->absolutePosition(), 3);

    // A Null FieldAlias is no plain group row.
    grid({"[T].[N]"});
    addRow(kel().rsGroupBy, {{"FieldName", V("[T].[N]")}, {"GroupBy", V("x")}, {"FieldAlias", V::null()}});
    addRow(kel().rsWhere, {{"[T].[N]", V("= 1")}});
    BuildWhereCriteriaCopy(w);
    EXPECT_TEXT(kel().sWhereClause, "WHERE ([T].[N] = 1)");
}

TEST_F(CriteriaGrid, OfSeveralGroupsOfEqualLinesTheLastOfEachStays)
{
    // Dropping one repeated line must not shift the lines already compared
    // against: every repeat goes, and the rest keep their order.
    grid({"[T].[A]"});
    for (const char* cell : {"= 1", "= 2", "= 1", "= 2", "= 3", "= 1", "= 3"})
        addRow(kel().rsWhere, {{"[T].[A]", V(cell)}});
    BuildWhereCriteriaCopy(w);
    EXPECT_TEXT(kel().sWhereClause, "WHERE ([T].[A] = 2) OR ([T].[A] = 1) OR ([T].[A] = 3)");
}

TEST_F(CriteriaGrid, OneLineSplitsSeveralMixedLinesGoIntoHaving)
{
    grid({"[T].[A]", "SUMOFAmount"});
    groupRow("[T].[A]", "[T].[A]", "");
    groupRow("[T].[Amount]", "SUM([T].[Amount])", "SUMOFAmount");
    aliasRow("SUM([T].[Amount])", "SUMOFAmount", "rsGroupBy");
    // [T].[A] is grouped here, so make a plain column for the WHERE kind.
    grid({"[T].[K]", "SUMOFAmount"});
    addRow(kel().rsWhere, {{"[T].[K]", V("= 1")}, {"SUMOFAmount", V("> 10")}});
    BuildWhereCriteriaCopy(w);
    BuildHavingCriteriaCopy(w);
    EXPECT_TEXT(kel().sWhereClause, "WHERE ([T].[K] = 1)");
    EXPECT_TEXT(kel().sHavingClause, "HAVING (SUM([T].[Amount]) > 10)");

    EXPECT_FALSE(w.m.mixedOrLines.isError());

    // Typed into the grid or opened from a file, a shape no WHERE and HAVING
    // pair can say goes into HAVING whole, and the window is told.
    addRow(kel().rsWhere, {{"[T].[K]", V("= 2")}});
    BuildWhereCriteriaCopy(w);
    BuildHavingCriteriaCopy(w);
    EXPECT_TEXT(kel().sWhereClause, "");
    EXPECT_TEXT(kel().sHavingClause, "HAVING ([T].[K] = 1) AND (SUM([T].[Amount]) > 10) OR ([T].[K] = 2)");
    EXPECT_TEXT(w.m.mixedOrLines.description, mixedOrLinesDescription());

    // Equal lines count once: still one line, still split.
    grid({"[T].[K]", "SUMOFAmount"});
    addRow(kel().rsWhere, {{"[T].[K]", V("= 1")}, {"SUMOFAmount", V("> 10")}});
    addRow(kel().rsWhere, {{"[T].[K]", V("= 1")}, {"SUMOFAmount", V("> 10")}});
    addRow(kel().rsWhere, {{"[T].[K]", V("  ")}});
    BuildWhereCriteriaCopy(w);
    BuildHavingCriteriaCopy(w);
    EXPECT_TEXT(kel().sWhereClause, "WHERE ([T].[K] = 1)");
    EXPECT_TEXT(kel().sHavingClause, "HAVING (SUM([T].[Amount]) > 10)");
    EXPECT_FALSE(w.m.mixedOrLines.isError());

    // Lines of one kind each: several plain lines and one aggregate line.
    grid({"[T].[K]", "SUMOFAmount"});
    addRow(kel().rsWhere, {{"[T].[K]", V("= 1")}});
    addRow(kel().rsWhere, {{"SUMOFAmount", V("> 10")}});
    BuildWhereCriteriaCopy(w);
    BuildHavingCriteriaCopy(w);
    EXPECT_TEXT(kel().sWhereClause, "");
    EXPECT_TEXT(kel().sHavingClause, "HAVING ([T].[K] = 1) OR (SUM([T].[Amount]) > 10)");
}

TEST_F(CriteriaGrid, MixedOrLinesSplitWhereExactRefusedWhereNot)
{
    grid({"[T].[K]", "[T].[L]", "SUMOFAmount", "MAXOFAmount"});
    groupRow("[T].[Amount]", "SUM([T].[Amount])", "SUMOFAmount");
    groupRow("[T].[Amount]", "MAX([T].[Amount])", "MAXOFAmount");
    types->asked.clear();

    // The OR expansion gives every line the same group part: the split is exact.
    ASSERT_FALSE(commit("[T].[K]", "=", "1").isError());
    ASSERT_FALSE(commit("SUMOFAmount", ">", "10").isError());
    ASSERT_FALSE(commit("[T].[K]", "=", "2", true, 1).isError());
    EXPECT_TEXT(kel().sWhereClause, "WHERE ([T].[K] = 1) OR ([T].[K] = 2)");
    EXPECT_TEXT(kel().sHavingClause, "HAVING (SUM([T].[Amount]) > 10)");
    EXPECT_FALSE(w.m.mixedOrLines.isError());

    // The same row part on every line, the group parts differing: exact too.
    grid({"[T].[K]", "[T].[L]", "SUMOFAmount", "MAXOFAmount"});
    ASSERT_FALSE(commit("[T].[K]", "=", "1").isError());
    ASSERT_FALSE(commit("SUMOFAmount", ">", "10").isError());
    ASSERT_FALSE(commit("SUMOFAmount", "<", "5", true, 1).isError());
    EXPECT_TEXT(kel().sWhereClause, "WHERE ([T].[K] = 1)");
    EXPECT_TEXT(kel().sHavingClause, "HAVING (SUM([T].[Amount]) > 10) OR (SUM([T].[Amount]) < 5)");

    // A line of its own on a plain field: (K AND SUM) OR L has no split.
    const QStringList k = col("[T].[K]");
    const QStringList sum = col("SUMOFAmount");
    const QString where = kel().sWhereClause;
    const QString having = kel().sHavingClause;
    for (const auto& [field, criteriaCount] : {std::pair{"[T].[L]", 0}, std::pair{"MAXOFAmount", 3}}) {
        SCOPED_TRACE(field);
        const core::ErrorInfo e = commit(field, "=", "7", true, criteriaCount);
        EXPECT_TEXT(e.number, core::err::InvalidProcedureCall);
        EXPECT_TEXT(e.description, mixedOrLinesDescription());
        EXPECT_TEXT(col("[T].[K]"), k);
        EXPECT_TEXT(col("SUMOFAmount"), sum);
        EXPECT_TEXT(col("[T].[L]"), (QStringList{"<null>", "<null>"}));
        EXPECT_TEXT(kel().sWhereClause, where);
        EXPECT_TEXT(kel().sHavingClause, having);
        EXPECT_FALSE(w.m.mixedOrLines.isError());
    }
    // An AND after the OR lines spreads to every line, so they keep one group part.
    grid({"[T].[K]", "[T].[L]", "SUMOFAmount", "MAXOFAmount"});
    ASSERT_FALSE(commit("[T].[K]", "=", "1").isError());
    ASSERT_FALSE(commit("[T].[K]", "=", "2", true, 1).isError());
    ASSERT_FALSE(commit("SUMOFAmount", ">", "10").isError());
    EXPECT_TEXT(kel().sWhereClause, "WHERE ([T].[K] = 1) OR ([T].[K] = 2)");
    EXPECT_TEXT(kel().sHavingClause, "HAVING (SUM([T].[Amount]) > 10)");
}

TEST_F(CriteriaGrid, MixedOrLinesOnGroupByItemsGoIntoHavingWhole)
{
    // A group row with a Null FieldAlias and no GroupBy text (read back from a
    // file) is no grouping column for the copies, yet the GROUP BY clause
    // lists its field: HAVING may name it.
    setQueryFields({"[T].[N]", "[T].[M]", "[T].[K]"});
    grid({"[T].[N]", "[T].[M]", "[T].[K]", "SUMOFAmount"});
    for (const char* field : {"[T].[N]", "[T].[M]"})
        addRow(kel().rsGroupBy, {{"FieldName", V(field)}, {"GroupBy", V("")}, {"FieldAlias", V::null()}});
    groupRow("[T].[Amount]", "SUM([T].[Amount])", "SUMOFAmount");
    addRow(kel().rsWhere, {{"[T].[N]", V("= 1")}, {"SUMOFAmount", V("> 10")}});
    ASSERT_FALSE(commit("[T].[M]", "=", "2", true, 0).isError());
    EXPECT_TEXT(kel().sWhereClause, "");
    EXPECT_TEXT(kel().sHavingClause, "HAVING ([T].[N] = 1) AND (SUM([T].[Amount]) > 10) OR ([T].[M] = 2)");
    EXPECT_FALSE(w.m.mixedOrLines.isError());

    // A line without a row part among lines with one: not exact, and [T].[K]
    // is not grouped. The rebuild writes it whole and says so.
    grid({"[T].[N]", "[T].[M]", "[T].[K]", "SUMOFAmount"});
    addRow(kel().rsWhere, {{"[T].[K]", V("= 1")}, {"SUMOFAmount", V("> 10")}});
    addRow(kel().rsWhere, {{"SUMOFAmount", V("> 10")}});
    RebuildSQL(w);
    EXPECT_TEXT(kel().sWhereClause, "");
    EXPECT_TEXT(kel().sHavingClause, "HAVING ([T].[K] = 1) AND (SUM([T].[Amount]) > 10) OR (SUM([T].[Amount]) > 10)");
    EXPECT_TRUE(w.m.mixedOrLines.isError());
    // Once the grid is plain again, the notice goes.
    kel().rsWhere->moveFirst();
    kel().rsWhere->deleteCurrent(ado::adAffectCurrent);
    RebuildSQL(w);
    EXPECT_TEXT(kel().sHavingClause, "HAVING (SUM([T].[Amount]) > 10)");
    EXPECT_FALSE(w.m.mixedOrLines.isError());
}

TEST_F(CriteriaGrid, AliasesResolveThroughTheCurrentQueryOnly)
{
    // Rows of the alias table left from an earlier query.
    aliasRow("[T].[X]*9", "Big", "rsCalcFields");
    aliasRow("SUM([T].[Old])", "SUMOFAmount", "rsGroupBy");
    aliasRow("SUM([T].[Gone])", "SUMOFGone", "rsGroupBy");
    grid({"Big", "SUMOFAmount", "SUMOFGone"});
    addRow(kel().rsCalcFields, {{"CalcField", V("[T].[B]*2")}, {"Alias", V("Big")}});
    groupRow("[T].[Amount]", "SUM([T].[Amount])", "SUMOFAmount");
    addRow(kel().rsWhere, {{"Big", V("> 1")}, {"SUMOFAmount", V("> 2")}});
    BuildWhereCriteriaCopy(w);
    BuildHavingCriteriaCopy(w);
    EXPECT_TEXT(kel().sWhereClause, "WHERE ([T].[B]*2 > 1)");
    EXPECT_TEXT(kel().sHavingClause, "HAVING (SUM([T].[Amount]) > 2)");

    // An alias the current query does not know stands for itself, and is no
    // grouping column because a stale row says it was an aggregate.
    grid({"SUMOFGone"});
    addRow(kel().rsWhere, {{"SUMOFGone", V("> 3")}});
    BuildWhereCriteriaCopy(w);
    BuildHavingCriteriaCopy(w);
    EXPECT_TEXT(kel().sWhereClause, "WHERE (SUMOFGone > 3)");
    EXPECT_TEXT(kel().sHavingClause, "");
}

TEST_F(CriteriaGrid, CopiesDropEmptyAndRepeatedLines)
{
    grid({"[T].[A]", "[T].[B]"});
    addRow(kel().rsWhere, {{"[T].[A]", V("= 1")}});
    addRow(kel().rsWhere, {{"[T].[B]", V("= 1")}});
    addRow(kel().rsWhere, {{"[T].[A]", V("")}, {"[T].[B]", V::null()}});
    addRow(kel().rsWhere, {{"[T].[A]", V("= 2")}});
    addRow(kel().rsWhere, {{"[T].[A]", V("= 1")}, {"[T].[B]", V("")}});
    BuildWhereCriteriaCopy(w);
    // The last of equal lines stays; the same text in two columns is no repeat.
    EXPECT_TEXT(kel().sWhereClause, "WHERE ([T].[B] = 1) OR ([T].[A] = 2) OR ([T].[A] = 1)");
    EXPECT_TEXT(kel().rsWhere->recordCount(), 5);   // the grid keeps every line

    // No grouping column: HAVING is empty, whatever it said before.
    kel().sHavingClause = "HAVING (old)";
    BuildHavingCriteriaCopy(w);
    EXPECT_TEXT(kel().sHavingClause, "");

    // Every column grouped: WHERE is empty, never left from an earlier commit.
    groupRow("[T].[A]", "[T].[A]", "");
    groupRow("[T].[B]", "[T].[B]", "");
    BuildWhereCriteriaCopy(w);
    EXPECT_TEXT(kel().sWhereClause, "");

    // No line with a condition.
    grid({"[T].[A]"});
    addRow(kel().rsWhere, {{"[T].[A]", V("")}});
    kel().sWhereClause = "WHERE (old)";
    BuildWhereCriteriaCopy(w);
    EXPECT_TEXT(kel().sWhereClause, "");
}

TEST_F(CriteriaGrid, WritersReadTheCopyAndCloseIt)
{
    kel().rsCriteriaClone = createCriteriaRecordset({"[T].[A]", "[T].[B]", "SUMOFAmount"});
    openModelRecordset(*kel().rsCriteriaClone);
    groupRow("[T].[Amount]", "SUM([T].[Amount])", "SUMOFAmount");
    addRow(kel().rsCriteriaClone, {{"[T].[A]", V("= 1")}, {"[T].[B]", V("> 2")}});
    addRow(kel().rsCriteriaClone, {{"[T].[A]", V("= 3")}, {"SUMOFAmount", V("> 100")}});
    w.busy = true;
    WriteWhereClause(w);
    EXPECT_TEXT(kel().sWhereClause,
              "WHERE ([T].[A] = 1) AND ([T].[B] > 2) OR ([T].[A] = 3) AND (SUM([T].[Amount]) > 100)");
    EXPECT_TEXT(kel().rsCriteriaClone->state(), ado::adStateClosed);
    EXPECT_TEXT(kel().rsCriteriaCursor->state(), ado::adStateClosed);
    EXPECT_FALSE(w.busy);

    // A copy that cannot be read leaves the clause as it was.
    w.busy = true;
    kel().sHavingClause = "HAVING (kept)";
    WriteHavingClause(w);
    EXPECT_TEXT(kel().sHavingClause, "HAVING (kept)");
    EXPECT_FALSE(w.busy);

    // An open copy without rows gives the empty clause.
    kel().rsCriteriaClone = createCriteriaRecordset({"[T].[A]"});
    openModelRecordset(*kel().rsCriteriaClone);
    WriteHavingClause(w);
    EXPECT_TEXT(kel().sHavingClause, "");
}

TEST_F(CriteriaGrid, CloneHelpersCopyByExactNameAndEmptyTheCopy)
{
    grid({"[T].[A]", "[T].[B]"});
    addRow(kel().rsWhere, {{"[T].[A]", V("= 1")}, {"[T].[B]", V("= 2")}});
    addRow(kel().rsWhere, {{"[T].[B]", V("= 3")}});
    kel().rsCriteriaClone = createCriteriaRecordset({"[T].[B]", "[T].[Other]"});
    openModelRecordset(*kel().rsCriteriaClone);
    SQLWhereCloneRS(w);
    EXPECT_TEXT(column(kel().rsCriteriaClone, "[T].[B]"), (QStringList{"= 2", "= 3"}));
    EXPECT_TEXT(column(kel().rsCriteriaClone, "[T].[Other]"), (QStringList{"<null>", "<null>"}));
    EXPECT_TRUE(kel().rsWhere->eof());
    DestroyRSClone(w);
    EXPECT_TEXT(kel().rsCriteriaClone->recordCount(), 0);
}
