/*
 * Checks how BuildJoinText turns the join rows into one bracketed chain, where it leaves the
 * recordset and which tabs it opens. The TableTo cell tells the two kinds of row apart: a table
 * followed by ON starts a new join, while AND adds a condition to the join before it. The tab test
 * fills only the table recordsets, because the tabs depend on how many query tables there are and
 * how many are used.
 */
#include "ModelFixture.h"

using namespace querymodel;

namespace {

// One rsJoins row, its six columns in order; nullptr stands for Null.
struct JoinRowCells {
    const char* tableFrom;
    const char* join;
    const char* tableTo;
    const char* fieldFrom;
    const char* compare;
    const char* fieldTo;
};

// Makes a true Null for nullptr, which the chain must handle differently from a text.
core::Variant cell(const char* text)
{
    return text ? core::Variant(text) : core::Variant::null();
}

void addJoin(const JoinRowCells& r)
{
    auto& rs = kel().rsJoins;
    rs->addNew();
    const char* values[] = {r.tableFrom, r.join, r.tableTo, r.fieldFrom, r.compare, r.fieldTo};
    // Cells are set by position, so the array above has to keep the column order of rsJoins. Null
    // cells are written too, so none is left unset.
    for (int i = 0; i < 6; ++i)
        rs->field(i).setValue(cell(values[i]));
    rs->update();
}

struct JoinCase {
    const char* name;
    QList<JoinRowCells> rows;
    const char* text;
};

// Only the first row names TableFrom. Later rows leave it Null, since the chain built so far is
// their left side.
const JoinRowCells AB{"[A]", "INNER JOIN", "[B] ON", "[A].[x]", "=", "[B].[x]"};
const JoinRowCells AB2{nullptr, nullptr, "AND", "[A].[y]", "=", "[B].[y]"};

// Each further table puts one more bracket pair round the chain so far, and an AND row adds none:
// two tables open with one bracket, three with two and four with three.
const QList<JoinCase> kCases = {
    {"no rows", {}, ""},
    {"one pair, one condition", {AB}, "([A] INNER JOIN [B] ON [A].[x] = [B].[x])"},
    {"one pair, two conditions: one bracket pair in all",
     {AB, AB2}, "([A] INNER JOIN [B] ON [A].[x] = [B].[x] AND [A].[y] = [B].[y])"},
    {"three tables: two blanks before the later join kind",
     {AB, AB2, {nullptr, "LEFT OUTER JOIN", "[C] ON", "[B].[z]", "=", "[C].[z]"}},
     "(([A] INNER JOIN [B] ON [A].[x] = [B].[x] AND [A].[y] = [B].[y])  LEFT OUTER JOIN [C] ON "
     "[B].[z] = [C].[z])"},
    {"four tables, the last pair with a further condition",
     {AB,
      {nullptr, "FULL OUTER JOIN", "[C] ON", "[A].[y]", "=", "[C].[y]"},
      {nullptr, "LEFT OUTER JOIN", "[D] ON", "[B].[z]", "=", "[D].[z]"},
      {nullptr, nullptr, "AND", "[B].[w]", "<>", "[D].[w]"}},
     "((([A] INNER JOIN [B] ON [A].[x] = [B].[x])  FULL OUTER JOIN [C] ON [A].[y] = [C].[y])  "
     "LEFT OUTER JOIN [D] ON [B].[z] = [D].[z] AND [B].[w] <> [D].[w])"},
    {"a Null FieldTo keeps the blank before it",
     {{"[A]", "INNER JOIN", "[B] ON", "[A].[x]", "=", nullptr}},
     "([A] INNER JOIN [B] ON [A].[x] = )"},
    {"a Null TableTo counts as AND: no bracket of its own",
     {AB, {nullptr, nullptr, nullptr, "[A].[y]", "=", "[B].[y]"}},
     "([A] INNER JOIN [B] ON [A].[x] = [B].[x]  [A].[y] = [B].[y])"},
};

} // namespace

using BuildJoinTextTest = ModelFixture;

TEST_F(BuildJoinTextTest, WritesTheBracketedChain)
{
    for (const JoinCase& c : kCases) {
        resetKel();
        LoadQueryModel(w);
        for (const JoinRowCells& r : c.rows)
            addJoin(r);
        // Old text that must be replaced even when there are no rows and the result is empty.
        w.m.sJoinText = "stale";
        BuildJoinText(w);
        EXPECT_EQ(w.m.sJoinText.toStdString(), std::string(c.text)) << c.name;
    }
}

TEST_F(BuildJoinTextTest, ChangingACompareChangesOnlyThatOperator)
{
    addJoin(AB);
    addJoin(AB2);
    BuildJoinText(w);
    const QString before = w.m.sJoinText;
    // BuildJoinText leaves the joins on their first row, so the cursor must be moved to reach the
    // second condition.
    kel().rsJoins->moveLast();
    kel().rsJoins->setValue("Compare", "<>");
    kel().rsJoins->update();
    BuildJoinText(w);
    // Derived from the first result, so a change anywhere else in the chain would show as a
    // difference.
    QString expected = before;
    expected.replace("[A].[y] = [B].[y]", "[A].[y] <> [B].[y]");
    EXPECT_EQ(w.m.sJoinText, expected);
}

TEST_F(BuildJoinTextTest, LeavesTheJoinsOnTheirFirstRow)
{
    addJoin(AB);
    addJoin(AB2);
    // Moved off the first row beforehand, so position 1 (counted from 1) can only come from the
    // call.
    kel().rsJoins->moveLast();
    BuildJoinText(w);
    EXPECT_EQ(kel().rsJoins->absolutePosition(), 1);
}

// The three later tabs are enabled when both table counts are equal: 3 and 3 opens them, 3 and 2
// does not. Two empty counts are equal as well, so a model without tables opens them too.
TEST_F(BuildJoinTextTest, OpensTheLaterTabsOnlyWhenEveryTableIsJoined)
{
    struct TabCase {
        const char* name;
        int queryTables;
        int tablesUsed;
        bool enabled;
    };
    const TabCase cases[] = {
        {"no joins, two query tables", 2, 0, false},
        {"no tables at all", 0, 0, true},
        {"two of three tables joined", 3, 2, false},
        {"all three joined", 3, 3, true},
    };
    for (const TabCase& c : cases) {
        resetKel();
        LoadQueryModel(w);
        // Forgets tabs written before this point, so contains() shows only what BuildJoinText
        // writes.
        w.tabEnabled.clear();
        for (int i = 0; i < c.queryTables; ++i)
            addRow(kel().rsJoinTable, {{"TableName", QString("[T%1]").arg(i)}, {"Visable", true}});
        for (int i = 0; i < c.tablesUsed; ++i)
            addRow(kel().rsJoinTablesUsed, {{"TableName", QString("[T%1]").arg(i)}});
        BuildJoinText(w);
        for (int t : {tab::SelectFields, tab::BuildQuery, tab::QueryResults}) {
            // Stops before the next line, where [] would insert false for an unwritten tab and let
            // a disabled case pass.
            ASSERT_TRUE(w.tabEnabled.contains(t)) << c.name;
            EXPECT_EQ(w.tabEnabled[t], c.enabled) << c.name << " tab " << t;
        }
        EXPECT_FALSE(w.tabEnabled.contains(tab::SelectTables));
        EXPECT_FALSE(w.tabEnabled.contains(tab::BuildJoins));
    }
}

// Covers a closed recordset first and then a missing one; both must clear the old chain and still
// reach the step that sets the tabs.
TEST_F(BuildJoinTextTest, UnreadableJoinsGiveAnEmptyChainAndStillEnd)
{
    kel().rsJoins->close();
    w.m.sJoinText = "stale";
    BuildJoinText(w);
    EXPECT_EQ(w.m.sJoinText, QString());
    kel().rsJoins.reset();
    BuildJoinText(w);
    EXPECT_EQ(w.m.sJoinText, QString());
    EXPECT_TRUE(w.tabEnabled[tab::BuildQuery]);   // both counts 0
}
