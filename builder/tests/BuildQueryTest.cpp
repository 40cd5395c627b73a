/*
 * Drives the query builder's presenter through its control states, with no widgets on screen, and
 * compares the lists, captions, enabled flags and SQL clauses that come out. A test opens the
 * window on a small SQLite database, then either acts as the user through the fixture's pick and
 * click helpers or writes rows straight into the shared recordsets of kel() and calls a handler.
 * Order matters: the window must be open before its state is read, and a field and an operator are
 * picked before a commit. The grid tests add a helper that edits a cell of the Where recordset and
 * then notifies the presenter.
 */
#include "builder/tests/BuildQueryFixture.h"

#include "platform/core/ErrorInfo.h"
#include "querymodel/QueryModel.h"

namespace {

// Both tables have an ID column, so a bare [ID] is ambiguous and only its place in the list tells
// which table is meant. The second table's name holds a point, which a split of the qualified name
// at the first point would cut in two. Region has a Null and a value with an apostrophe and an
// ampersand, and Sold has two Nulls beside two dates.
const char* const kTwoTables = R"(
CREATE TABLE Sales (ID INTEGER, Region TEXT, Amount REAL, Sold DATETIME);
CREATE TABLE "Q1.2001$" (ID INTEGER, Note TEXT);
INSERT INTO Sales VALUES (1, 'North', 10.5, '2001-12-31 00:00:00');
INSERT INTO Sales VALUES (2, 'South', 20, '2002-01-05 00:00:00');
INSERT INTO Sales VALUES (3, NULL, 30, NULL);
INSERT INTO Sales VALUES (4, 'O''Neil & Sons', 40, NULL);
INSERT INTO "Q1.2001$" VALUES (1, 'a.b');
)";

// The database file is a member of this derived class, so it would be destroyed before the window
// in the base. TearDown runs ahead of both destructors and drops the window first.
class BuildQuery : public BuildQueryTab {
protected:
    // The order of the tables fixes the positions the tests pick by number: 0 to 3 are ID, Region,
    // Amount and Sold of Sales, 4 and 5 are ID and Note of the second table.
    frmKelPresenter& openTwo()
    {
        return open(db.connectionString(), {QStringLiteral("[Sales]"), QStringLiteral("[Q1.2001$]")});
    }
    // Built with the fixture, so each test starts from a fresh copy of the tables, and the file is
    // there before openTwo asks for its connection string.
    SqliteFile db{kTwoTables};
};

// ---------------------------------------------------------------- field lists

TEST_F(BuildQuery, TheFieldListsOfTheModesWithAliasesAndTheAggregateRule)
{
    openTwo();
    KelGlobalDeclarations& k = kel();
    // A group row counts in the field list by its alias. This one has SUMOFAmount; the next has no
    // alias and so adds no entry.
    addRow(k.rsGroupBy, {{"FieldName", "[Sales].[Amount]"}, {"GroupBy", "SUM([Sales].[Amount])"},
                         {"FieldAlias", "SUMOFAmount"}, {"OutputYes/No", "YES"}});
    addRow(k.rsGroupBy, {{"FieldName", "[Sales].[Region]"}, {"GroupBy", "[Sales].[Region]"}, {"OutputYes/No", "YES"}});
    addRow(k.rsCalcFields, {{"CalcField", "[Sales].[Amount] * 2"}, {"Alias", "Twice"}, {"OutputYes/No", "YES"}});
    // Lower case and a blank before the parenthesis must still be seen as an aggregate: "Summed"
    // is expected in the query list but not in the Group list, as a sum cannot be grouped by.
    addRow(k.rsCalcFields, {{"CalcField", "sum ([Sales].[Amount])"}, {"Alias", "Summed"}, {"OutputYes/No", "YES"}});
    addRow(k.rsCalcFields, {{"CalcField", "Max([Sales].[ID])"}, {"Alias", "Highest"}, {"OutputYes/No", "YES"}});
    // A Null alias gives the list nothing to show, so this expression appears in neither list. The
    // next row is the reverse: a Null expression with an alias, listed for the query but left out
    // for Group.
    addRow(k.rsCalcFields, {{"CalcField", "[Sales].[ID] + 1"}, {"Alias", core::Variant::null()}, {"OutputYes/No", "YES"}});
    addRow(k.rsCalcFields, {{"CalcField", core::Variant::null()}, {"Alias", "Unknown"}, {"OutputYes/No", "YES"}});

    // Table by table, and in column order within a table; the repeated [ID] stays and is not
    // merged.
    const QStringList fields = {"[ID]", "[Region]", "[Amount]", "[Sold]", "[ID]", "[Note]"};
    window->FillQueryFieldList();
    EXPECT_EQ(s().lstSelectedFields.items(),
              (fields + QStringList{"SUMOFAmount", "Twice", "Summed", "Highest", "Unknown"}));

    // Of the five calculated rows only "Twice" is left: two are aggregates, one has no alias and
    // one has no expression.
    window->FillGroupFieldList();
    EXPECT_EQ(s().lstSelectedFields.items(), fields + QStringList{"Twice"});

    // The query-field list leaves the Group mode's list alone.
    s().optQuery.userSelect(1);
    // The list is kept as it stands in Group mode, since the call that follows is expected to
    // change nothing.
    const QStringList group = s().lstSelectedFields.items();
    window->FillQueryFieldList();
    EXPECT_EQ(s().lstSelectedFields.items(), group);
}

// A plain field is stored under its qualified name, found by list position. An alias is stored as
// it is, and only the tooltip shows the expression behind it.
TEST_F(BuildQuery, AFieldPickNamesTheQueryFieldAtItsPlaceAndAnAliasByItsExpression)
{
    openTwo();
    KelGlobalDeclarations& k = kel();
    // Picked by index because a search for "[ID]" would stop at the first one, at position 0.
    // Position 4 is past the four columns of Sales, hence the second table.
    pickField(4);   // the second [ID]
    EXPECT_EQ(m().sSelectedField, "[Q1.2001$].[ID]");
    EXPECT_EQ(s().lstSelectedFields.toolTip(), "[Q1.2001$].[ID]");
    EXPECT_TRUE(s().lstOperands.enabled());

    addRow(k.rsCalcFields, {{"CalcField", "[Sales].[Amount] * 2"}, {"Alias", "Twice"}, {"OutputYes/No", "YES"}});
    // The alias row pairs the name "Twice" with its expression and names the recordset it comes
    // from. It is added before the Where columns and the list are rebuilt, so both see it.
    addRow(k.rsAlias, {{"FieldName", "[Sales].[Amount] * 2"}, {"Alias", "Twice"}, {"RecordsetType", "rsCalcFields"}});
    querymodel::RebuildWhereColumns(*window);
    window->FillQueryFieldList();
    pickField(QStringLiteral("Twice"));
    EXPECT_EQ(m().sSelectedField, "Twice");
    EXPECT_EQ(s().lstSelectedFields.toolTip(), "[Sales].[Amount] * 2");
    EXPECT_TRUE(s().lstOperands.enabled());
}

// A field pick recounts the criteria that stand in the field's column of the Where recordset, and
// the count then decides the And/Or preset. With no rows at all, the old count is kept.
TEST_F(BuildQuery, TheCountScanOfAFieldPick)
{
    openTwo();
    KelGlobalDeclarations& k = kel();
    struct Case {
        const char* name;
        bool rows;
        const char* regionCell;
        qint64 before;
        qint64 after;
        int andOr;
    };
    // The start count differs from the expected one wherever a recount is due, so a scan that did
    // not run would show: the last case goes from 3 to 0. That case also follows one that ended on
    // OR, so its 0 shows the pick going back to AND.
    const Case cases[] = {
        {"no rows keeps the count", false, nullptr, 5, 5, 0},
        {"a condition of the field", true, "= 'North'", 0, 1, 1},
        {"a cell of blanks counts", true, " ", 0, 1, 1},
        {"none for the field", true, nullptr, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one recordset, so it is emptied first. The move to the first row gives
        // each delete a current row, and the loop ends when none is left.
        while (k.rsWhere->recordCount() > 0) {
            k.rsWhere->moveFirst();
            k.rsWhere->deleteCurrent();
        }
        if (c.rows) {
            // A condition on another field keeps the recordset from being empty, so the last case
            // tests "rows, but none for Region" and not "no rows".
            addRow(k.rsWhere, {{"[Sales].[ID]", "> 1"}});
            // A null regionCell becomes an unwritten value, which does not count, whereas the
            // single blank of the third case does.
            addRow(k.rsWhere, {{"[Sales].[Region]", c.regionCell ? core::Variant(c.regionCell) : core::Variant()}});
        }
        m().lCriteriaCount = c.before;
        // The preset reads the operator that stands picked: "=" gives OR.
        s().lstOperands.setText(QStringLiteral("="));
        // Position 1 is [Region] of Sales, the column the cases fill.
        pickField(1);
        EXPECT_EQ(m().lCriteriaCount, c.after);
        EXPECT_EQ(s().optAndOr.selected(), c.andOr);
    }
}

// ---------------------------------------------------------------- operators

TEST_F(BuildQuery, TheOperatorListsByModeAndProvider)
{
    // The aggregates on offer depend on the provider: FIRST and LAST for Access and Excel, the
    // DISTINCT forms for SQL Server. The Where and Order lists are the same for the providers
    // tried here.
    openTwo();
    KelGlobalDeclarations& k = kel();
    const QStringList where = {"=",           "<>",
                               ">",           ">=",
                               "<",           "<=",
                               "between",     "like",
                               "not like",    "contains",
                               "does not contain", "begins with",
                               "does not begin with", "ends with",
                               "does not end with", "is null",
                               "is not null"};
    const QStringList group = {"GROUP BY", "SUM", "COUNT", "AVG", "MIN", "MAX", "STDEV", "VAR"};
    // As the window is designed, before a mode is chosen.
    EXPECT_EQ(s().lstOperands.items(), where);
    struct Case {
        int mode;
        const char* provider;
        QStringList items;
    };
    const Case cases[] = {
        {0, "MS Access", where},
        {0, "SQL Server", where},
        {1, "MS Access", group + QStringList{"FIRST", "LAST"}},
        {1, "MS Excel", group + QStringList{"FIRST", "LAST"}},
        {1, "SQL Server",
         group + QStringList{"SUM DISTINCT", "COUNT DISTINCT", "AVG DISTINCT", "MIN DISTINCT", "MAX DISTINCT"}},
        {2, "SQL Server", {"ASC", "DESC"}},
        {2, "MS Access", {"ASC", "DESC"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.provider) + " mode " + std::to_string(c.mode));
        // Set ahead of the mode choice, because the list is made when the mode is chosen and reads
        // the provider then.
        k.sDatabaseProvider = QString::fromLatin1(c.provider);
        // Puts the option on a different mode first, so that the user's choice is a real change
        // even when two cases in a row have the same mode. Mode 0 starts from 2, modes 1 and 2
        // start from 0.
        s().optQuery.setValue(c.mode == 0 ? 2 : 0, true);
        s().optQuery.userSelect(c.mode);
        EXPECT_EQ(s().lstOperands.items(), c.items);
        // No field has been picked yet, so the operators are listed but cannot be chosen.
        EXPECT_FALSE(s().lstOperands.enabled());
        EXPECT_EQ(s().fraBuildQuery.caption(), s().optQuery[c.mode].caption());
    }
}

// The operator decides which value boxes are open, and the commit needs a value in each open box:
// none for "is null", one for "=", two for "between".
TEST_F(BuildQuery, AddCriteriaIsEnabledExactlyWhenTheOperatorHasItsValues)
{
    openTwo();
    pickField(2);   // [Amount]
    struct Case {
        const char* op;
        const char* value1;
        const char* value2;
        bool box1, box2, commit;
    };
    // The cases run on one window, so each starts from what the last one left. In "is not null"
    // with "7" the text does not matter, as its box is closed; in "between" with only "9" the
    // missing first value keeps the commit off.
    const Case cases[] = {
        {"is null", "", "", false, false, true},
        {"=", "", "", true, false, false},   // after "is null" with an empty box
        {"=", "5", "", true, false, true},
        {"=", "   ", "", true, false, false},   // blanks are no value
        {"between", "1", "", true, true, false},
        {"between", "1", "9", true, true, true},
        {"between", "", "9", true, true, false},
        {"is not null", "7", "", false, false, true},
        {">", "7", "", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " '" + c.value1 + "' '" + c.value2 + "'");
        // The operator goes first, as it opens or closes the boxes; the two texts then make the
        // presenter work out the commit button again.
        pickOperator(QString::fromLatin1(c.op));
        s().cmbAvailableValues1.userSetText(QString::fromLatin1(c.value1));
        s().cmbAvailableValues2.userSetText(QString::fromLatin1(c.value2));
        EXPECT_EQ(s().cmbAvailableValues1.enabled(), c.box1);
        EXPECT_EQ(s().cmbAvailableValues2.enabled(), c.box2);
        EXPECT_EQ(s().cmdCommit.enabled(), c.commit);
        EXPECT_TRUE(s().cmdFieldValues.enabled());
    }
    // A pick of the operator alone, with the values standing, works it out again.
    s().cmbAvailableValues1.userSetText(QString());
    // Here no text changes after the pick, so the button can only follow from the operator itself:
    // on for "is null", off again for "=" with an empty box.
    pickOperator(QStringLiteral("is null"));
    EXPECT_TRUE(s().cmdCommit.enabled());
    pickOperator(QStringLiteral("="));
    EXPECT_FALSE(s().cmdCommit.enabled());
}

// A second criterion on a field is usually an alternative after "=" and a further limit after ">",
// so the operator presets OR (1) or AND (0) for it. The preset applies only while the field has
// criteria.
TEST_F(BuildQuery, TheAndOrPresetOfEveryOperator)
{
    openTwo();
    struct Case {
        int mode;
        const char* op;
        int andOr;
    };
    // The comparisons other than "=" and the negated text operators give AND. The rest give OR,
    // "is not null" and "between" included, and so do the Group and Order operators.
    const Case cases[] = {
        {0, ">", 0}, {0, ">=", 0}, {0, "<>", 0}, {0, "<", 0}, {0, "<=", 0}, {0, "not like", 0},
        {0, "does not contain", 0}, {0, "does not begin with", 0}, {0, "does not end with", 0},
        {0, "=", 1}, {0, "contains", 1}, {0, "begins with", 1}, {0, "ends with", 1}, {0, "is null", 1},
        {0, "is not null", 1}, {0, "between", 1}, {0, "like", 1}, {1, "SUM", 1}, {2, "ASC", 1},
    };
    // Written straight into the count, as no criterion is committed here and a count of 0 would
    // switch the preset off.
    m().lCriteriaCount = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        if (s().optQuery.selected() != c.mode)
            s().optQuery.userSelect(c.mode);
        // Starts from the opposite option, so the pick must move it to pass: for ">" the expected
        // 0 begins at 1.
        s().optAndOr.setValue(1 - c.andOr, true);
        pickOperator(QString::fromLatin1(c.op));
        EXPECT_EQ(s().optAndOr.selected(), c.andOr);
    }
    // Without criteria of the field the pick leaves the option alone.
    s().optQuery.userSelect(0);
    m().lCriteriaCount = 0;
    // AND is set by hand, and "=" would turn it to OR if the count were above 0.
    s().optAndOr.setValue(0, true);
    pickOperator(QStringLiteral("="));
    EXPECT_EQ(s().optAndOr.selected(), 0);
}

// The frame's caption is rebuilt on a pick and on typing, from the mode's caption, the listed
// field name, the operator and the values. The field appears as in the list, without its table.
TEST_F(BuildQuery, ThePreviewShowsTheEntryAsListed)
{
    openTwo();
    pickField(2);
    // The two blanks at the end are the separators before the operator and the value, which are
    // both still empty.
    EXPECT_EQ(s().fraBuildQuery.caption(), "&Where [Amount]  ");
    pickOperator(QStringLiteral("between"));
    s().cmbAvailableValues1.userSetText(QStringLiteral("10"));
    // The word AND comes only with the second value, so a half-filled "between" shows just its
    // first bound.
    EXPECT_EQ(s().fraBuildQuery.caption(), "&Where [Amount] between 10");
    s().cmbAvailableValues2.userSetText(QStringLiteral("20"));
    EXPECT_EQ(s().fraBuildQuery.caption(), "&Where [Amount] between 10 AND 20");
    EXPECT_EQ(s().cmbAvailableValues2.toolTip(), "20");
    pickOperator(QStringLiteral("="));
    s().cmbAvailableValues2.userSetText(QString());
    // The ampersand is expected once, as typed, and not doubled for the caption.
    s().cmbAvailableValues1.userSetText(QStringLiteral("A&B"));
    EXPECT_EQ(s().fraBuildQuery.caption(), "&Where [Amount] = A&B");
}

// ---------------------------------------------------------------- commit

TEST_F(BuildQuery, AWhereCommitCountsKeepsThePicksAndEmptiesTheValues)
{
    // After a Where commit the field and the operator stay picked while the values are emptied, so
    // the next criterion on the same field needs only a value.
    openTwo();
    QStringList shown;
    // Collects each status text as it is set. After the click only the last one could be read, and
    // "Building SQL .." would go unseen.
    s().stbOrv.onChange = [&] { shown << s().stbOrv.text(); };
    addCriterion(QStringLiteral("[Amount]"), QStringLiteral(">"), QStringLiteral("15"));
    EXPECT_EQ(shown, (QStringList{"Building SQL ..", "Ready .."}));
    // The listed [Amount] is written with its table in the clause, and the number goes in without
    // quotes.
    EXPECT_EQ(kel().sWhereClause, "WHERE ([Sales].[Amount] > 15)");
    EXPECT_TRUE(s().txtSQL.text().contains("WHERE ([Sales].[Amount] > 15)"));
    EXPECT_EQ(m().lCriteriaCount, 1);
    EXPECT_EQ(s().cmbAvailableValues1.text(), "");
    // Follows from the emptied box: ">" needs a value, so the commit is off until one is typed.
    EXPECT_FALSE(s().cmdCommit.enabled());
    EXPECT_EQ(s().stbOrv.text(), "Ready ..");
    EXPECT_EQ(s().lstOperands.text(), ">");
    EXPECT_EQ(s().lstSelectedFields.text(), "[Amount]");
    EXPECT_EQ(s().optAndOr.selected(), 0);   // after ">" the next is preset to AND
    EXPECT_TRUE(s().optAndOr[1].enabled());
    // A depth of 0 means that each busy pointer set during the commit was taken back.
    EXPECT_EQ(forms::BusyPointer::depth(), 0);

    // "is null" needs no value, so the same criterion can go again at once.
    pickField(QStringLiteral("[Region]"));
    // Picking [Region] recounts and finds 0, since the only criterion so far is on [Amount]; the
    // commit then brings the count to 1.
    pickOperator(QStringLiteral("is null"));
    s().cmdCommit.userClick();
    EXPECT_TRUE(s().cmdCommit.enabled());
    EXPECT_EQ(m().lCriteriaCount, 1);   // the pick found none for [Region], the commit made one
}

// A value that cannot stand as one operand is refused before it reaches the statement. The user
// gets a message, and the text stays in the box to be corrected.
TEST_F(BuildQuery, ARefusedWhereCommitSaysWhyAndKeepsTheValues)
{
    openTwo();
    pickField(QStringLiteral("[Amount]"));
    pickOperator(QStringLiteral(">"));
    s().cmbAvailableValues1.userSetText(QStringLiteral("5; DROP TABLE Sales"));
    // Taken before the click, to show that the refusal leaves the statement as it was.
    const QString before = s().txtSQL.text();
    s().cmdCommit.userClick();
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].buttons, core::vbCritical | core::vbOKOnly);
    EXPECT_EQ(boxes.boxes[0].title, "Sales queries");
    EXPECT_FALSE(boxes.boxes[0].prompt.isEmpty());
    EXPECT_EQ(m().lCriteriaCount, 0);
    EXPECT_EQ(s().cmbAvailableValues1.text(), "5; DROP TABLE Sales");
    EXPECT_EQ(s().txtSQL.text(), before);
    // The failing path must also restore the status text and the pointer, or the window would go
    // on looking busy.
    EXPECT_EQ(s().stbOrv.text(), "Ready ..");
    EXPECT_EQ(forms::BusyPointer::depth(), 0);
}

// Unlike Where, these modes need no value: a field and an operator are enough. After a commit the
// button is off until an operator is picked again.
TEST_F(BuildQuery, GroupAndOrderCommits)
{
    openTwo();
    s().optQuery.userSelect(2);
    pickField(QStringLiteral("[Amount]"));
    pickOperator(QStringLiteral("DESC"));
    s().cmdCommit.userClick();
    EXPECT_EQ(kel().sOrderByClause, "ORDER BY [Sales].[Amount] DESC");
    EXPECT_FALSE(s().cmdCommit.enabled());
    EXPECT_EQ(s().lstSelectedFields.toolTip(), "");
    // The Order commit emptied the tooltip but kept the field, so one operator pick makes the
    // entry complete again.
    pickOperator(QStringLiteral("ASC"));   // no new field pick needed
    EXPECT_TRUE(s().cmdCommit.enabled());
    s().optQuery.userSelect(1);
    pickField(QStringLiteral("[Region]"));
    // The change of mode dropped the earlier operator, so the field alone is not enough.
    EXPECT_FALSE(s().cmdCommit.enabled());
    pickOperator(QStringLiteral("GROUP BY"));
    EXPECT_TRUE(s().cmdCommit.enabled());
    s().cmdCommit.userClick();
    EXPECT_EQ(kel().sGroupByClause, "GROUP BY [Sales].[Region]");
    EXPECT_FALSE(s().cmdCommit.enabled());
    EXPECT_FALSE(s().lstOperands.enabled());   // the return to the SQL window emptied the picks
    EXPECT_EQ(s().lstOperands.text(), "");
    EXPECT_EQ(s().lstSelectedFields.toolTip(), "");

}

// ---------------------------------------------------------------- options

TEST_F(BuildQuery, TheRowLimit)
{
    // The typed limit becomes a TOP clause only if it is a whole number from 1 to 2147483647, the
    // largest signed 32-bit value. Otherwise both the clause and the box are emptied.
    openTwo();
    struct Case {
        const char* typed;
        int percent;
        const char* clause;
        const char* box;
    };
    // With percent ticked, 100 still gives PERCENT but 150 is over the whole and is taken as a
    // plain row count. Blanks around " 25 " are ignored for the clause and left in the box. Both
    // "2.5" and "1,5" are refused, whichever decimal sign is used.
    const Case cases[] = {
        {"10", 0, "TOP 10", "10"},
        {"10", 1, "TOP 10 PERCENT", "10"},
        {"100", 1, "TOP 100 PERCENT", "100"},
        {"150", 1, "TOP 150", "150"},
        {" 25 ", 0, "TOP 25", " 25 "},
        {"2147483647", 0, "TOP 2147483647", "2147483647"},
        {"2147483648", 0, "", ""},
        {"x", 0, "", ""},
        {"-5", 0, "", ""},
        {"2.5", 0, "", ""},
        {"1,5", 0, "", ""},
        {"0", 0, "", ""},
        {"", 1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Puts a valid limit in first, so that a refused entry has a clause to remove; without it
        // an empty result would prove nothing.
        s().txtTopX.userSetText(QStringLiteral("1"));
        // Set before the text, because the same digits give another clause with percent ticked.
        s().chkPercent.userSetValue(c.percent);
        s().txtTopX.userSetText(QString::fromLatin1(c.typed));
        EXPECT_EQ(m().sTopClause, c.clause);
        EXPECT_EQ(s().txtTopX.text(), c.box);
        // For a refused entry the head is just "SELECT ", which fits with or without a limit. The
        // check of sTopClause above is the one that tells there.
        const QString head = QStringLiteral("SELECT ") + (c.clause[0] ? QString::fromLatin1(c.clause) + " " : QString());
        EXPECT_TRUE(s().txtSQL.text().startsWith(head)) << s().txtSQL.text().toStdString();
    }
    // Ten thousand digits go far past any integer type and must be refused like the other
    // overflow.
    s().txtTopX.userSetText(QString(10000, u'9'));
    EXPECT_EQ(s().txtTopX.text(), "");
    EXPECT_EQ(m().sTopClause, "");

    s().chkDistinct.userSetValue(1);
    EXPECT_TRUE(s().txtSQL.text().startsWith("SELECT DISTINCT "));
}

// ---------------------------------------------------------------- value search

TEST_F(BuildQuery, TheValueSearch)
{
    // The search fills both boxes' lists with the distinct values of the picked field, sorted,
    // with one empty entry first if there are Nulls. The first value is then put into the box, or
    // into both for "between".
    openTwo();
    QStringList shown;
    s().stbOrv.onChange = [&] { shown << s().stbOrv.text(); };
    pickField(QStringLiteral("[Region]"));
    pickOperator(QStringLiteral("between"));
    s().cmdFieldValues.userClick();
    const QStringList values = {"", "North", "O'Neil & Sons", "South"};   // the Null first
    EXPECT_EQ(s().cmbAvailableValues1.items(), values);
    EXPECT_EQ(s().cmbAvailableValues2.items(), values);
    // The texts are empty because the first value is the Null's entry, not because no value was
    // chosen.
    EXPECT_EQ(s().cmbAvailableValues1.text(), "");
    EXPECT_EQ(s().cmbAvailableValues2.text(), "");
    EXPECT_EQ(shown, (QStringList{"Retrieving Values ...", "Ready ..."}));
    EXPECT_TRUE(boxes.boxes.isEmpty());

    // The first value goes into the first box, and with between into both.
    pickField(QStringLiteral("[Amount]"));
    pickOperator(QStringLiteral("="));
    s().cmdFieldValues.userClick();
    EXPECT_EQ(s().cmbAvailableValues1.text(), "10.5");
    EXPECT_EQ(s().cmbAvailableValues2.text(), "");
    // The second list is filled for "=" too, with 10.5, 20, 30 and 40, though its box gets no
    // text.
    EXPECT_EQ(s().cmbAvailableValues2.listCount(), 4);
    EXPECT_TRUE(s().cmdCommit.enabled());
    pickOperator(QStringLiteral("between"));
    s().cmdFieldValues.userClick();
    EXPECT_EQ(s().cmbAvailableValues1.text(), "10.5");
    EXPECT_EQ(s().cmbAvailableValues2.text(), "10.5");
    // Both bounds now hold 10.5, which is enough for "between": the button asks for values, not
    // for a range of some width.
    EXPECT_TRUE(s().cmdCommit.enabled());

    // Nulls and dates: one empty entry for the Nulls, first.
    pickField(QStringLiteral("[Sold]"));
    pickOperator(QStringLiteral("="));
    s().cmdFieldValues.userClick();
    // Four rows give three entries: two dates, and one for the two Nulls together.
    ASSERT_EQ(s().cmbAvailableValues1.listCount(), 3);
    EXPECT_EQ(s().cmbAvailableValues1.list(0), "");
    EXPECT_FALSE(s().cmdCommit.enabled());   // the first value is the Null's empty entry

    // A table whose name holds a point.
    pickField(5);
    // Position 5 is [Note]. Its qualified name is [Q1.2001$].[Note], so the table and the field
    // must be parted at the brackets and not at the first point.
    s().cmdFieldValues.userClick();
    EXPECT_EQ(s().cmbAvailableValues1.items(), QStringList{"a.b"});
}

// An alias stands for an expression and not for a table column, so there is no column to read
// values from and the search answers with a message.
TEST_F(BuildQuery, TheValueSearchRefusesAnAlias)
{
    openTwo();
    KelGlobalDeclarations& k = kel();
    addRow(k.rsGroupBy, {{"FieldName", "[Sales].[Amount]"}, {"GroupBy", "SUM([Sales].[Amount])"},
                         {"FieldAlias", "SUMOFAmount"}, {"OutputYes/No", "YES"}});
    window->FillQueryFieldList();
    pickField(QStringLiteral("SUMOFAmount"));
    pickOperator(QStringLiteral("="));
    // An old entry is put in to show that the list is emptied on a refusal as well, so values of
    // an earlier field do not stay on offer.
    s().cmbAvailableValues1.addItem(QStringLiteral("old"));
    s().cmdFieldValues.userClick();
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].prompt, "Value search not possible.\r\nSelected Field is a Calculated or Group Field");
    EXPECT_EQ(boxes.boxes[0].buttons, core::vbCritical | core::vbOKOnly);
    EXPECT_EQ(s().cmbAvailableValues1.listCount(), 0);
    EXPECT_EQ(s().stbOrv.text(), "Ready ...");
}

TEST_F(BuildQuery, TheValueSearchListsAtMostTheListsLimit)
{
    // The recursive query makes the numbers 1 to 40000, more distinct values than the list takes.
    SqliteFile big{R"(
CREATE TABLE Many (N INTEGER);
WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 40000) INSERT INTO Many SELECT x FROM c;
)"};
    open(big.connectionString(), {QStringLiteral("[Many]")});
    pickField(0);
    pickOperator(QStringLiteral("="));
    s().cmdFieldValues.userClick();
    EXPECT_EQ(s().cmbAvailableValues1.listCount(), 32767);
    // Index 32766 is the last of 32767 entries. It holds "32767" because the values are sorted as
    // numbers; sorted as text, another value would stand there.
    EXPECT_EQ(s().cmbAvailableValues1.list(32766), "32767");
    ASSERT_EQ(boxes.boxes.size(), 1);
    // Only an information box, as the values up to the limit are listed and can be used.
    EXPECT_EQ(boxes.boxes[0].buttons, core::vbInformation | core::vbOKOnly);
    EXPECT_TRUE(boxes.boxes[0].prompt.contains("32,767")) << boxes.boxes[0].prompt.toStdString();
}

// ---------------------------------------------------------------- the criteria grid

class CriteriaGrid : public BuildQuery {
protected:
    // Types text into a cell of a row (-1: the new-row line) as the grid
    // hands it over: the edit stored, the recordset on its row, the notice.
    void typeCell(int row, const QString& column, const QString& text)
    {
        // Works on the recordset itself, so its current row after the edit is the one the handler
        // acts on.
        const ado::RecordsetPtr rs = kel().rsWhere;
        forms::CellBeforeEdit before;
        if (row < 0) {
            rs->addNew();
            // Tells the handler that the row exists only because of this edit, so undoing the edit
            // means removing the row and not just restoring a cell.
            before.appended = true;
        } else {
            // The move counts from the current row, so going to the first one makes row a position
            // from 0.
            rs->moveFirst();
            rs->move(row);
            // Must be read before the new text is stored, or the handler would have nothing to put
            // back.
            before.value = rs->value(column);
        }
        rs->setValue(column, text);
        rs->update();
        // Called last, with the text already stored: the handler rewrites or undoes what the
        // recordset holds.
        window->dgrSQL_CellEdited(rs->fields().indexOf(column), before);
    }
    // Reads the current row, which after typeCell is the edited one. Null and unwritten cells come
    // back as an empty string, so use whereCells where the difference matters.
    QString cell(const QString& column)
    {
        const core::Variant v = kel().rsWhere->value(column);
        return v.hasValue() ? v.toString() : QString();
    }
};

// Typed text that is already a condition is kept as it is; anything else becomes an equality with
// a literal. A number is tried before a date, and what is neither is quoted as text.
TEST_F(CriteriaGrid, TheCellNormaliser)
{
    openTwo();
    struct Case {
        const char* provider;
        const char* typed;
        const char* cell;
    };
    // Dates take # for Access and Excel and quotes for SQL Server. In O'Neil the apostrophe is
    // doubled, while text already in quotes only gets "= " before it. "in (" is known in either
    // case, but "between" only in capitals, so the small one is quoted as text. "Inn's" begins
    // like "in" and is still a value.
    const Case cases[] = {
        {"SQL Server", "12/31/2001", "= '12/31/2001 12:00:00 am'"},
        {"MS Access", "12/31/2001", "= #12/31/2001 12:00:00 am#"},
        {"MS Excel", "Dec 31, 2001", "= #12/31/2001 12:00:00 am#"},
        {"MS Access", "42", "= 42"},
        {"MS Access", "   42", "= 42"},
        {"MS Access", "2001", "= 2001"},   // a number before a date
        {"MS Access", "Smith", "= 'Smith'"},
        {"MS Access", "  Smith", "= 'Smith'"},
        {"MS Access", "O'Neil", "= 'O''Neil'"},
        {"MS Access", "'Smith'", "= 'Smith'"},
        {"MS Access", "'O''Neil'", "= 'O''Neil'"},
        {"MS Access", "like 'A%'", "like 'A%'"},
        {"MS Access", "  not like 'A%'", "  not like 'A%'"},
        {"MS Access", "in ('A','B')", "in ('A','B')"},
        {"MS Access", "NOT IN ('A')", "NOT IN ('A')"},
        {"MS Access", "Inn's", "= 'Inn''s'"},
        {"MS Access", "> 5", "> 5"},
        {"MS Access", "BETWEEN 1 AND 5", "BETWEEN 1 AND 5"},
        {"MS Access", "between 1 and 5", "= 'between 1 and 5'"},
        {"MS Access", "  x = 1", "  x = 1"},
        {"MS Access", "A&B ]", "= 'A&B ]'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        kel().sDatabaseProvider = QString::fromLatin1(c.provider);
        // Each case goes into a new row, so no earlier cell can affect the result.
        typeCell(-1, QStringLiteral("[Sales].[Region]"), QString::fromLatin1(c.typed));
        EXPECT_EQ(cell(QStringLiteral("[Sales].[Region]")), c.cell);
        EXPECT_EQ(kel().sCriteriaText, c.cell);
    }
}

// The length limit applies to the normalised condition and not to the typed text, so a text that
// would fit as typed can still be refused.
TEST_F(CriteriaGrid, AnEmptiedCellIsLeftAndAnOverlongResultPutsBackWhatTheCellHeld)
{
    openTwo();
    const QString region = QStringLiteral("[Sales].[Region]");
    // Leaves one row with an empty cell, and this is row 0, which the cases below edit.
    typeCell(-1, region, QString());
    EXPECT_EQ(cell(region), "");
    EXPECT_TRUE(boxes.boxes.isEmpty());

    // "= '" and "'" around the value: 546 characters fill the cell's 550.
    struct Case {
        const char* name;
        int row;   // -1: the new-row line
        int length;
        QStringList cells;   // the column afterwards
    };
    // Three characters before and one after: 3 + 546 + 1 = 550, the longest condition a cell
    // takes.
    const QString fits = "= '" + QString(546, u'x') + "'";
    // The first case must come first, as it writes the value the others have to leave in place.
    // With 547 the result is 551 characters, one too many. In the last case a single remaining
    // entry shows that the appended row was removed.
    const Case cases[] = {
        {"fits exactly", 0, 546, {fits}},
        {"one over, on a row", 0, 547, {fits}},
        {"far over, on a row", 0, 550, {fits}},
        {"one over, on the new-row line", -1, 547, {fits}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages would otherwise add up across the cases, and the count of 1 would fail on the
        // second refusal.
        boxes.boxes.clear();
        typeCell(c.row, region, QString(c.length, u'x'));
        EXPECT_EQ(whereCells(region), c.cells);
        if (c.length + 4 <= 550) {
            EXPECT_TRUE(boxes.boxes.isEmpty());
            continue;
        }
        ASSERT_EQ(boxes.boxes.size(), 1);
        EXPECT_EQ(boxes.boxes[0].prompt, "The condition would be longer than the 550 characters a criteria cell "
                                         "holds; the cell is put back to what it held before the edit.");
        EXPECT_EQ(boxes.boxes[0].buttons, core::vbCritical | core::vbOKOnly);
    }
}

TEST_F(CriteriaGrid, TheReturnToTheSqlWindowPurgesEmptyLines)
{
    openTwo();
    KelGlobalDeclarations& k = kel();
    // Of these five rows two survive: the one with "> 1" and the one with a single blank, which
    // counts as content. The empty string, the unwritten value and the row with no cells at all
    // count as empty.
    addRow(k.rsWhere, {{"[Sales].[ID]", "> 1"}});
    addRow(k.rsWhere, {{"[Sales].[ID]", ""}});
    addRow(k.rsWhere, {{"[Sales].[Region]", core::Variant()}});
    addRow(k.rsWhere, {{"[Sales].[Region]", " "}});
    addRow(k.rsWhere, {});
    // The run button depends on whether the SQL window had text when the return began, so it is
    // emptied here to see the button off.
    s().txtSQL.setText(QString());
    window->cmdSQLView_Click();
    EXPECT_EQ(whereCells(QStringLiteral("[Sales].[ID]")), (QStringList{"> 1", "<null>"}));
    EXPECT_EQ(whereCells(QStringLiteral("[Sales].[Region]")), (QStringList{"<null>", " "}));
    EXPECT_FALSE(s().cmdRunQuery.enabled());   // the window was empty before the rebuild
    EXPECT_TRUE(s().optAndOr[0].enabled());
    EXPECT_TRUE(s().txtSQL.visible());
    EXPECT_FALSE(s().dgrSQL.visible());
    EXPECT_TRUE(s().chkDistinct.visible());

    while (k.rsWhere->recordCount() > 0) {
        k.rsWhere->moveFirst();
        k.rsWhere->deleteCurrent();
    }
    // This time the window holds the statement from the first return, so the query can be run.
    // With no criteria left there is nothing to join, and both And/Or options go off.
    window->cmdSQLView_Click();
    EXPECT_TRUE(s().cmdRunQuery.enabled());
    EXPECT_FALSE(s().optAndOr[0].enabled());
    EXPECT_FALSE(s().optAndOr[1].enabled());
}

TEST_F(CriteriaGrid, TheGridViewAndItsButtons)
{
    openTwo();
    // The picks are made only to be lost: switching to the grid must close the value box they
    // opened.
    pickField(1);
    pickOperator(QStringLiteral("="));
    s().cmdEditWhere.userClick();
    EXPECT_EQ(kel().sEditMode, "Where");
    // The grid shows the shared recordset itself and not a copy, so edits in it are edits of the
    // criteria.
    EXPECT_EQ(s().dgrSQL.dataSource(), kel().rsWhere);
    EXPECT_TRUE(s().dgrSQL.visible());
    EXPECT_FALSE(s().txtSQL.visible());
    EXPECT_FALSE(s().cmdRunQuery.enabled());
    EXPECT_TRUE(s().lblSQLLabel[0].visible());
    EXPECT_EQ(s().lblSQLLabel[0].caption(), "Where");
    EXPECT_FALSE(s().lblSQLLabel[1].visible());
    for (forms::ControlState* c : std::initializer_list<forms::ControlState*>{&s().chkDistinct, &s().lblTopX,
                                                                             &s().txtTopX, &s().chkPercent})
        EXPECT_FALSE(c->visible()) << c->name().toStdString();
    for (forms::ControlState* c : std::initializer_list<forms::ControlState*>{
             &s().cmdSQLView, &s().cmdSplit, &s().cmdDeleteSplit, &s().fraTxt, &s().txtField, &s().txtValue,
             &s().txtOr[0]})
        EXPECT_TRUE(c->visible()) << c->name().toStdString();
    EXPECT_FALSE(s().cmdDeleteSplit.enabled());
    // Each column needs its button, as that is the way to the keypad from any cell.
    for (int c = 0; c < kel().rsWhere->fields().count(); ++c)
        EXPECT_TRUE(s().dgrSQL.hasCellButton(c)) << c;
    EXPECT_FALSE(s().cmbAvailableValues1.enabled());   // the return to the SQL window took the operator

    // Splits: "- Split" follows the count; the grid's limit still enables it.
    s().cmdSplit.userClick();
    // The splits go 2, 3, 2, 1 over these clicks, and "- Split" is off only at 1, where there is
    // nothing left to take away.
    EXPECT_TRUE(s().cmdDeleteSplit.enabled());
    s().cmdSplit.userClick();
    s().cmdDeleteSplit.userClick();
    EXPECT_TRUE(s().cmdDeleteSplit.enabled());
    s().cmdDeleteSplit.userClick();
    EXPECT_FALSE(s().cmdDeleteSplit.enabled());
    EXPECT_EQ(s().dgrSQL.splitCount(), 1);
    // More clicks than the grid takes; those past the limit leave the count at kMaxSplits.
    for (int i = 0; i < 10; ++i)
        s().cmdSplit.userClick();
    EXPECT_EQ(s().dgrSQL.splitCount(), CriteriaGridState::kMaxSplits);
    EXPECT_TRUE(s().cmdDeleteSplit.enabled());

    s().cmdSQLView.userClick();
    EXPECT_FALSE(s().cmdSplit.visible());
    EXPECT_FALSE(s().cmdSQLView.visible());
    EXPECT_TRUE(s().cmdRunQuery.enabled());
}

TEST_F(CriteriaGrid, TheGridViewWithoutColumns)
{
    openTwo();
    // A new recordset has no fields, so the switch to the grid has no column to set up and the
    // return none to scan. Both must still finish and swap the views.
    kel().rsWhere = ado::Recordset::create();
    window->cmdEditWhere_Click();
    EXPECT_TRUE(s().dgrSQL.visible());
    window->cmdSQLView_Click();
    EXPECT_TRUE(s().txtSQL.visible());
}

// The keypad and the presenter pass text through two globals: sCriteriaText carries the cell's
// text there and the new text back, and bCriteriaChanged says whether to take it. The text is
// emptied afterwards in either case.
TEST_F(CriteriaGrid, TheKeypadRoundTrip)
{
    openTwo();
    KelGlobalDeclarations& k = kel();
    const int region = k.rsWhere->fields().indexOf(QStringLiteral("[Sales].[Region]"));
    window->cmdEditWhere_Click();
    const auto keypad = [&](const char* text) {
        // Queues what the dialog will do when it is next opened, so it must be called before the
        // button click.
        ui.answerOk([&k, text] {
            k.sCriteriaText = QString::fromLatin1(text);
            k.bCriteriaChanged = true;
        });
    };

    // The new-row line: one row, normalised as any other.
    ASSERT_TRUE(k.rsWhere->eof());
    keypad("42");
    window->dgrSQL_CellButtonClick(region);
    ASSERT_EQ(ui.requests.size(), 1);
    EXPECT_EQ(ui.requests[0].dialog, EditingDialog::CriteriaBuilder);
    EXPECT_EQ(whereCells(QStringLiteral("[Sales].[Region]")), QStringList{"= 42"});
    EXPECT_EQ(k.sCriteriaText, "");
    EXPECT_EQ(s().dgrSQL.dataSource(), k.rsWhere);
    EXPECT_TRUE(s().dgrSQL.hasCellButton(region));

    // An existing row: the keypad is handed the cell's text.
    k.rsWhere->moveFirst();
    QString handed;
    ui.answerOk([&] {
        // The text is read before it is overwritten, as it is the only trace of what the presenter
        // handed over.
        handed = k.sCriteriaText;
        k.sCriteriaText = QStringLiteral("Smith");
        k.bCriteriaChanged = true;
    });
    window->dgrSQL_CellButtonClick(region);
    EXPECT_EQ(handed, "= 42");
    EXPECT_EQ(whereCells(QStringLiteral("[Sales].[Region]")), QStringList{"= 'Smith'"});

    // No change: nothing written, the buttons set again.
    k.rsWhere->moveFirst();
    // One button is switched off by hand, to show that the return from the keypad sets it again
    // even without a change.
    s().dgrSQL.setCellButton(region, false);
    // Changes the text but leaves the flag alone, as when the user closes the keypad without
    // accepting: the text must not reach the cell.
    ui.answerOk([&] { k.sCriteriaText = QStringLiteral("ignored"); });
    window->dgrSQL_CellButtonClick(region);
    EXPECT_EQ(whereCells(QStringLiteral("[Sales].[Region]")), QStringList{"= 'Smith'"});
    EXPECT_TRUE(s().dgrSQL.hasCellButton(region));
    EXPECT_EQ(k.sCriteriaText, "");

    // Over a cell's size as typed, or once normalised ("= '" and "'"
    // around 547 characters): a message, nothing written, no new row.
    struct Over {
        const char* name;
        bool newRowLine;
        int length;
    };
    // 600 is over the 550 limit before anything is added. 547 passes as typed and fails with the 4
    // added characters, at 551.
    const Over overs[] = {
        {"as typed, new-row line", true, 600},
        {"normalised, new-row line", true, 547},
        {"normalised, on the row", false, 547},
    };
    for (const Over& o : overs) {
        SCOPED_TRACE(o.name);
        boxes.boxes.clear();
        if (o.newRowLine) {
            // One step past the last row is the end of the recordset, which stands for the new-row
            // line.
            k.rsWhere->moveLast();
            k.rsWhere->moveNext();
        } else {
            k.rsWhere->moveFirst();
        }
        ui.answerOk([&] {
            k.sCriteriaText = QString(o.length, u'x');
            k.bCriteriaChanged = true;
        });
        window->dgrSQL_CellButtonClick(region);
        // A single unchanged entry covers both demands: the old condition is still there, and no
        // row was added for the refused one.
        EXPECT_EQ(whereCells(QStringLiteral("[Sales].[Region]")), QStringList{"= 'Smith'"});
        ASSERT_EQ(boxes.boxes.size(), 1);
        EXPECT_EQ(boxes.boxes[0].prompt, "The condition would be longer than the 550 characters a criteria cell "
                                         "holds; nothing was written.");
    }
}

// A header click sizes the column to the text of the current row, at 100 units a character. Over
// an empty cell it has no text to measure and widens the column by half instead.
TEST_F(CriteriaGrid, HeaderClicksWidenTheColumn)
{
    openTwo();
    KelGlobalDeclarations& k = kel();
    window->cmdEditWhere_Click();
    addRow(k.rsWhere, {{"[Sales].[Region]", "= 'abc'"}});   // seven characters
    const int region = k.rsWhere->fields().indexOf(QStringLiteral("[Sales].[Region]"));
    const int id = k.rsWhere->fields().indexOf(QStringLiteral("[Sales].[ID]"));
    k.rsWhere->moveFirst();
    window->dgrSQL_HeaderClick(region);
    // "= 'abc'" has 7 characters, so 700. A second click measures the same text and changes
    // nothing.
    EXPECT_DOUBLE_EQ(s().dgrSQL.columnWidth(region), 700);
    window->dgrSQL_HeaderClick(region);
    EXPECT_DOUBLE_EQ(s().dgrSQL.columnWidth(region), 700);
    window->dgrSQL_HeaderClick(id);
    EXPECT_DOUBLE_EQ(s().dgrSQL.columnWidth(id), 1.5 * CriteriaGridState::kDefaultColumnWidth);
    window->dgrSQL_HeaderClick(id);
    // The empty cell has no fixed target, so clicks build up: 1.5 times 1.5 is 2.25.
    EXPECT_DOUBLE_EQ(s().dgrSQL.columnWidth(id), 2.25 * CriteriaGridState::kDefaultColumnWidth);
    // On the new-row line every cell is empty.
    k.rsWhere->moveLast();
    k.rsWhere->moveNext();
    window->dgrSQL_HeaderClick(region);
    // Here the Region cell is empty too, so its 700 grows by half to 1050.
    EXPECT_DOUBLE_EQ(s().dgrSQL.columnWidth(region), 1050);
}

// Lines of the grid are joined by OR, but SQL tests rows in WHERE and groups in HAVING, and both
// must hold. A row condition on one line and a group condition on another therefore cannot be
// split between the two clauses.
TEST_F(CriteriaGrid, TheReturnSaysOnceWhenTheGridHoldsMixedOrLines)
{
    openTwo();
    KelGlobalDeclarations& k = kel();
    // An OR line with a row condition beside a group condition on another
    // line: typed into the grid, no commit would make it.
    addRow(k.rsGroupBy, {{"FieldName", "[Sales].[Amount]"}, {"GroupBy", "SUM([Sales].[Amount])"},
                         {"FieldAlias", "SUMOFAmount"}, {"OutputYes/No", "YES"}});
    addRow(k.rsGroupBy, {{"FieldName", "[Sales].[Region]"}, {"GroupBy", "[Sales].[Region]"}, {"OutputYes/No", "YES"}});
    // Gives the Where recordset a column for the new alias; it has to come before the row that
    // writes to SUMOFAmount.
    querymodel::RebuildWhereColumns(*window);
    addRow(k.rsWhere, {{"[Sales].[ID]", "> 1"}});
    addRow(k.rsWhere, {{"SUMOFAmount", "> 10"}});
    window->cmdSQLView_Click();
    ASSERT_TRUE(m().mixedOrLines.isError());
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].prompt, m().mixedOrLines.description);
    // The same state gives no second message, so the user can go back and forth without being told
    // each time.
    window->cmdSQLView_Click();
    EXPECT_EQ(boxes.boxes.size(), 1);

    // Mended, and made again: told again.
    k.rsWhere->moveLast();
    // Takes away the SUMOFAmount line, the last one added. Only the row condition is left, the
    // error is cleared, and the next mixed entry counts as new.
    k.rsWhere->deleteCurrent();
    window->cmdSQLView_Click();
    EXPECT_FALSE(m().mixedOrLines.isError());
    addRow(k.rsWhere, {{"SUMOFAmount", "> 20"}});
    window->cmdSQLView_Click();
    EXPECT_EQ(boxes.boxes.size(), 2);
}

} // namespace
