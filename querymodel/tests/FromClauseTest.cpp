/*
 * Runs BuildFromClause over a table of cases and compares the text left in sFromClause. Each case
 * sets the table collection, the number of list entries and, if joined, one join row with its
 * finished chain text. One separate test covers a table collection that does not exist.
 */
#include "ModelFixture.h"

using namespace querymodel;

namespace {

struct FromCase {
    const char* name;
    bool allowTableSelection;
    int tablesSelected;
    QStringList tables;
    bool joined;            // one join row, chain "(J)"
    QStringList tablesUsed;
    const char* from;       // expected sFromClause; the old text was "OLD"
};

// When joined, a table is listed after the chain only if it is not among the used ones. [b] does
// not equal the used [B], so it is added again after (J).
const QList<FromCase> kCases = {
    {"two tables, no joins", true, 2, {"[Orders]", "[Customers]"}, false, {},
     "FROM [Orders], [Customers]"},
    {"a single table", true, 1, {"[Orders]"}, false, {}, "FROM [Orders]"},
    {"no table in the list", false, 0, {}, false, {}, "FROM "},
    {"three tables, two joined: the third follows the chain", true, 3, {"[A]", "[B]", "[C]"}, true,
     {"[A]", "[B]"}, "FROM (J), [C]"},
    {"every table joined", true, 2, {"[A]", "[B]"}, true, {"[A]", "[B]"}, "FROM (J)"},
    {"tables compared with exact case", true, 2, {"[A]", "[b]"}, true, {"[A]", "[B]"},
     "FROM (J), [b]"},
    {"joins recorded but no table used: only the chain", true, 3, {"[A]", "[B]", "[C]"}, true, {},
     "FROM (J)"},
    {"selection allowed and nothing selected: unchanged", true, 0, {"[A]"}, false, {}, "OLD"},
    {"tables fixed by the host: listed whatever the list holds", false, 0, {"[A]", "[B]"}, false,
     {}, "FROM [A], [B]"},
};

} // namespace

using BuildFromClauseTest = ModelFixture;

TEST_F(BuildFromClauseTest, ListsTablesAfterTheJoinChain)
{
    for (const FromCase& c : kCases) {
        // The cases share one window and one global module; the reset keeps the join rows and used
        // tables of one case out of the next.
        resetKel();
        LoadQueryModel(w);
        KelGlobalDeclarations& k = kel();
        k.bAllowTableSelection = c.allowTableSelection;
        w.tablesSelected = c.tablesSelected;
        setTables(c.tables);
        if (c.joined) {
            addRow(k.rsJoins, {{"TableFrom", "[A]"}, {"TableTo", "[B] ON"}});
            // Set by hand because BuildJoinText does not run here; the row above only makes the
            // joins non-empty.
            w.m.sJoinText = "(J)";
        }
        for (const QString& t : c.tablesUsed)
            addRow(k.rsJoinTablesUsed, {{"TableName", t}});
        // Preset so that a case expecting no change can be told from one that writes an empty
        // clause.
        k.sFromClause = "OLD";
        BuildFromClause(w);
        EXPECT_EQ(k.sFromClause.toStdString(), std::string(c.from)) << c.name;
    }
}

TEST_F(BuildFromClauseTest, MissingTableListGivesTheBareKeyword)
{
    kel().bAllowTableSelection = false;
    // Removes the collection itself, which differs from an empty one as in the case without
    // tables.
    kel().colTables.reset();
    BuildFromClause(w);
    EXPECT_EQ(kel().sFromClause, QStringLiteral("FROM "));
}
