/*
 * Drives the Build Query tab's editing buttons and its reset button through the window's state
 * objects, on a small Sales table. No dialog is really shown: a test first queues OK or Cancel on
 * ui, often with a callback that changes the recordsets in kel() as the dialog would, and then
 * clicks the button. What the click leaves behind is read from the statement, the recordsets and
 * the controls. The reset tests set boxes.answer before the click in the same way, after fill has
 * put something into the lists a reset empties.
 */
#include "builder/tests/BuildQueryFixture.h"

#include "platform/core/ErrorInfo.h"
#include "querymodel/QueryModel.h"

#include <functional>

namespace {

// The column order matters: ID, Region, Amount is the order expected later in the field list and
// at the front of the criteria columns.
const char* const kSales = R"(
CREATE TABLE Sales (ID INTEGER, Region TEXT, Amount REAL);
INSERT INTO Sales VALUES (1, 'North', 10.5);
INSERT INTO Sales VALUES (2, 'South', 20);
)";

QStringList columnNames(const ado::RecordsetPtr& rs)
{
    QStringList names;
    for (int i = 0; i < rs->fields().count(); ++i)
        names << rs->fields().item(i).name();
    return names;
}

class EditButtons : public BuildQueryTab {
protected:
    frmKelPresenter& openSales()
    {
        return open(db.connectionString(), {QStringLiteral("[Sales]")});
    }
    // The SQL view as every editing button leaves it.
    void expectSqlView()
    {
        EXPECT_TRUE(s().txtSQL.visible());
        EXPECT_FALSE(s().dgrSQL.visible());
        EXPECT_FALSE(s().cmdSQLView.visible());
        EXPECT_TRUE(s().chkDistinct.visible());
    }
    QString statement() { return s().txtSQL.text(); }

    // GoogleTest builds a new fixture for each test, so each one has its own database with the two
    // rows.
    SqliteFile db{kSales};
};

// ---------------------------------------------------------------- field-order buttons

struct EditCase {
    const char* button;
    // The text sEditMode must hold while the dialog is open and afterwards.
    const char* mode;
    bool ok;
    // Whether the criteria grid is shown before the click, which adds the step back to the SQL
    // view.
    bool fromGrid;
};

class FieldOrderButtons : public EditButtons, public ::testing::WithParamInterface<EditCase> {};

TEST_P(FieldOrderButtons, OpenTheDialogOnTheirListAndRebuildTheStatementWhateverItsAnswer)
{
    const EditCase c = GetParam();
    openSales();
    KelGlobalDeclarations& k = kel();
    if (c.fromGrid) {
        s().cmdEditWhere.userClick();
        ASSERT_TRUE(s().dgrSQL.visible());
    }
    // Enabled by hand, so that finding it disabled at the end proves that the click did it.
    s().cmdCommit.setEnabled(true);
    // Taken before the ordering is added. The callback deletes that ordering even under Cancel, so
    // this, and not the statement just before the click, is what a cancelled dialog must lead back
    // to.
    const QString unordered = statement();
    addRow(k.rsOrderBy, {{"FieldName", "[Sales].[ID]"}, {"OrderBy", "[Sales].[ID] ASC"}});
    querymodel::RebuildSQL(*window);
    ASSERT_TRUE(statement().contains("ORDER BY [Sales].[ID] ASC")) << statement().toStdString();

    QString modeShown;
    // Starts as true so that the check fails if the callback never runs.
    bool gridBoundWhileShown = true;
    // Runs while the dialog counts as open and notes what cannot be read later: the mode set for
    // the dialog, and whether the grid was still bound when the rows began to change.
    const std::function<void()> edits = [&] {
        modeShown = k.sEditMode;
        gridBoundWhileShown = s().dgrSQL.dataSource() != nullptr;
        // The dialog's Delete takes the row at once, whatever its answer.
        querymodel::deleteAllRows(k.rsOrderBy);
        // What the dialog's OK leaves behind: an ordering the statement must show.
        if (c.ok)
            addRow(k.rsOrderBy, {{"FieldName", "[Sales].[Region]"}, {"OrderBy", "[Sales].[Region] DESC"}});
    };
    if (c.ok)
        ui.answerOk(edits);
    else
        ui.answerCancel(edits);

    // The comparison goes through std::string because two const char pointers would compare
    // addresses, not text. A name that matches neither of the first two falls to cmdEditCalcField.
    forms::CommandButtonState* button = c.button == std::string("cmdEditGroup") ? &s().cmdEditGroup
                                        : c.button == std::string("cmdEditOrder") ? &s().cmdEditOrder
                                                                                   : &s().cmdEditCalcField;
    button->userClick();

    ASSERT_EQ(ui.requests.size(), 1);
    EXPECT_EQ(ui.requests[0].dialog, EditingDialog::FieldOrder);
    EXPECT_EQ(k.sEditMode, c.mode);
    EXPECT_FALSE(s().cmdCommit.enabled());
    EXPECT_FALSE(s().cmbAvailableValues1.enabled());
    EXPECT_FALSE(s().cmbAvailableValues2.enabled());
    expectSqlView();
    EXPECT_EQ(modeShown, c.mode);
    EXPECT_FALSE(gridBoundWhileShown);
    if (c.ok) {
        EXPECT_TRUE(statement().contains("ORDER BY [Sales].[Region] DESC")) << statement().toStdString();
        EXPECT_FALSE(statement().contains("[Sales].[ID] ASC")) << statement().toStdString();
    } else {
        EXPECT_EQ(statement(), unordered);
    }
}

// Eight of the twelve possible combinations, with OK and Cancel and both starting views present
// for every button.
INSTANTIATE_TEST_SUITE_P(
    EveryButton, FieldOrderButtons,
    ::testing::Values(EditCase{"cmdEditCalcField", "Calc", true, false}, EditCase{"cmdEditCalcField", "Calc", false, true},
                      EditCase{"cmdEditGroup", "Group", true, false}, EditCase{"cmdEditGroup", "Group", false, false},
                      EditCase{"cmdEditGroup", "Group", true, true}, EditCase{"cmdEditOrder", "Order", true, true},
                      EditCase{"cmdEditOrder", "Order", false, false}, EditCase{"cmdEditOrder", "Order", false, true}),
    [](const auto& info) {
        // Gives names such as cmdEditGroupOkFromTheGrid. GoogleTest needs them unique and made of
        // letters, digits and underscores.
        return std::string(info.param.button) + (info.param.ok ? "Ok" : "Cancel") +
               (info.param.fromGrid ? "FromTheGrid" : "");
    });

TEST_F(EditButtons, TheValueCombosFollowAnOperatorStillPickedAfterTheSqlView)
{
    openSales();
    pickField(QStringLiteral("[Region]"));
    pickOperator(QStringLiteral("="));
    ui.answerCancel();
    s().cmdEditOrder.userClick();
    // The SQL view took the operator, so the combos end disabled.
    EXPECT_EQ(s().lstOperands.listIndex(), -1);
    EXPECT_FALSE(s().cmbAvailableValues1.enabled());
}

// ---------------------------------------------------------------- new calculated field

TEST_F(EditButtons, ANewCalculatedFieldGetsItsCriteriaColumnAndItsPlaceInSelect)
{
    openSales();
    KelGlobalDeclarations& k = kel();
    // Old text is planted here, and the local starts as "unread": only an empty string shows both
    // that the callback ran and that the click had cleared the text before the dialog opened.
    k.sEditCalcField = QStringLiteral("left over");
    QString editHandedOver = QStringLiteral("unread");
    ui.answerOk([&] {
        editHandedOver = k.sEditCalcField;
        addRow(k.rsCalcFields, {{"CalcField", "[Sales].[Amount] * 2"}, {"Alias", "Twice"}, {"OutputYes/No", "YES"}});
        k.bCalcFieldOK = true;
    });
    s().cmdCommit.setEnabled(true);
    s().cmdCalcField.userClick();

    ASSERT_EQ(ui.requests.size(), 1);
    EXPECT_EQ(ui.requests[0].dialog, EditingDialog::CalcFields);
    EXPECT_EQ(editHandedOver, "");
    EXPECT_FALSE(s().cmdCommit.enabled());
    EXPECT_TRUE(columnNames(k.rsWhere).contains("Twice"));
    EXPECT_TRUE(k.sSelectClause.contains("[Sales].[Amount] * 2")) << k.sSelectClause.toStdString();
    EXPECT_TRUE(s().txtSQL.text().contains("Twice")) << s().txtSQL.text().toStdString();
    // Where mode: the query-field list, aliases included.
    EXPECT_TRUE(s().lstSelectedFields.items().contains("Twice"));
    expectSqlView();
}

TEST_F(EditButtons, ACancelledCalculatedFieldStillRebuildsAndRefillsTheModesList)
{
    openSales();
    KelGlobalDeclarations& k = kel();
    s().optQuery.userSelect(1);   // Group: the group field list, calculated aggregates left out
    s().cmdEditWhere.userClick();
    // Rows that come while the dialog is shown: only what runs after it can
    // show them.
    ui.answerCancel([&] {
        // The two rows differ in one thing: SUM makes the first an aggregate, which the Group list
        // leaves out, while the second is a plain expression and is listed as Next. The criteria
        // recordset takes a column for the aggregate all the same.
        addRow(k.rsCalcFields, {{"CalcField", "SUM([Sales].[Amount])"}, {"Alias", "Total"}, {"OutputYes/No", "YES"}});
        addRow(k.rsCalcFields, {{"CalcField", "[Sales].[ID] + 1"}, {"Alias", "Next"}, {"OutputYes/No", "YES"}});
    });
    s().cmdCalcField.userClick();

    EXPECT_EQ(s().lstSelectedFields.items(), (QStringList{"[ID]", "[Region]", "[Amount]", "Next"}));
    EXPECT_TRUE(columnNames(k.rsWhere).contains("Total"));
    EXPECT_TRUE(s().txtSQL.text().contains("AS Next")) << s().txtSQL.text().toStdString();
    expectSqlView();
}

// ---------------------------------------------------------------- reset

class Reset : public EditButtons {
protected:
    // A query with something in every list the reset empties, and DISTINCT and TOP.
    void fill()
    {
        // Needs an open window, because the first thing it keeps is the statement as opened. The
        // rows go straight into the recordsets, so RebuildSQL has to carry them into the
        // statement.
        KelGlobalDeclarations& k = kel();
        opened = statement();
        addCriterion(QStringLiteral("[Region]"), QStringLiteral("="), QStringLiteral("North"));
        addRow(k.rsGroupBy, {{"FieldName", "[Sales].[Amount]"}, {"GroupBy", "SUM([Sales].[Amount])"},
                             {"FieldAlias", "SUMOFAmount"}, {"OutputYes/No", "YES"}});
        addRow(k.rsOrderBy, {{"FieldName", "[Sales].[ID]"}, {"OrderBy", "[Sales].[ID] ASC"}});
        addRow(k.rsCalcFields, {{"CalcField", "[Sales].[ID] * 3"}, {"Alias", "Thrice"}, {"OutputYes/No", "YES"}});
        // An alias carried over from an earlier use of the window.
        addRow(k.rsAlias, {{"Alias", "Older"}});
        querymodel::RebuildSQL(*window);
        s().chkDistinct.userSetValue(1);
        s().txtTopX.userSetText(QStringLiteral("10"));
        s().chkPercent.userSetValue(1);
        tablesBefore = k.sFromClause;
        // -1 stands for no collection at all, so that a missing one is told apart from an empty
        // one.
        outputsBefore = k.colOutputFields ? k.colOutputFields->count() : -1;
        // The three table columns come first and the aliases after them, which is what lets a test
        // cut the list with mid(0, 3).
        whereColumns = columnNames(k.rsWhere);
    }
    QString opened;   // the statement before anything was added
    QString tablesBefore;
    int outputsBefore = 0;
    QStringList whereColumns;
};

TEST_F(Reset, NoChangesNothing)
{
    openSales();

    fill();
    const QString before = statement();
    boxes.answer = core::vbNo;
    view.focused.clear();
    s().cmdResetSQL.userClick();

    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].prompt, "Are you sure you want to reset the SQL ?");
    EXPECT_EQ(boxes.boxes[0].buttons, core::vbYesNo + core::vbQuestion);
    EXPECT_EQ(boxes.boxes[0].title, "Sales queries");
    EXPECT_EQ(statement(), before);
    EXPECT_EQ(s().chkDistinct.value(), 1);
    for (const auto& rs : {kel().rsWhere, kel().rsGroupBy, kel().rsOrderBy, kel().rsCalcFields, kel().rsAlias})
        EXPECT_GT(rs->recordCount(), 0);
}

TEST_F(Reset, YesEmptiesWhatTheQueryAddsAndKeepsTablesFieldsAndColumns)
{
    openSales();
    fill();
    KelGlobalDeclarations& k = kel();
    s().lstSelectedFields.setToolTip(QStringLiteral("[Sales].[Region]"));
    boxes.answer = core::vbYes;
    view.focused.clear();
    s().cmdResetSQL.userClick();

    ASSERT_EQ(boxes.boxes.size(), 1);   // the question only
    for (const auto& rs : {k.rsWhere, k.rsGroupBy, k.rsOrderBy, k.rsCalcFields, k.rsAlias})
        EXPECT_EQ(rs->recordCount(), 0);
    // The criteria grid keeps a column for every query field; the aliases
    // that went with the rows take their columns with them.
    EXPECT_EQ(columnNames(k.rsWhere), whereColumns.mid(0, 3));
    EXPECT_EQ(k.sFromClause, tablesBefore);
    EXPECT_EQ(k.colOutputFields ? k.colOutputFields->count() : -1, outputsBefore);
    EXPECT_EQ(s().chkDistinct.value(), 0);
    EXPECT_EQ(s().chkPercent.value(), 0);
    EXPECT_EQ(s().txtTopX.text(), "");
    EXPECT_EQ(m().sTopClause, "");
    // The whole round: everything fill added has been taken out again, so the statement equals the
    // one at opening.
    EXPECT_EQ(statement(), opened) << statement().toStdString();
    EXPECT_EQ(s().lstSelectedFields.items(), (QStringList{"[ID]", "[Region]", "[Amount]"}));
    for (forms::ControlState* c : std::initializer_list<forms::ControlState*>{
             &s().cmbAvailableValues1, &s().cmbAvailableValues2, &s().cmdFieldValues, &s().lstOperands,
             &s().cmdCommit, &s().optAndOr[0], &s().optAndOr[1]})
        EXPECT_FALSE(c->enabled()) << c->name().toStdString();
    EXPECT_EQ(s().cmbAvailableValues1.text(), "");
    EXPECT_EQ(s().lstOperands.listIndex(), -1);
    EXPECT_EQ(s().lstSelectedFields.toolTip(), "");
    // Compares the whole list, so a second focus request would fail the test too.
    EXPECT_EQ(view.focused, QStringList{"optQuery(0)"});
    EXPECT_EQ(s().optQuery.selected(), 0);
    // The pane stays where it was: the SQL view, grid not shown.
    EXPECT_TRUE(s().txtSQL.visible());
}

TEST_F(Reset, InGroupModeTheFocusOnWhereLeavesTheMode)
{
    openSales();
    fill();
    s().optQuery.userSelect(1);
    boxes.answer = core::vbYes;
    view.focused.clear();
    s().cmdResetSQL.userClick();
    // The state still says Group: the reset asks for the focus on the Where option and does not
    // change the selection itself.
    EXPECT_EQ(s().optQuery.selected(), 1);
    EXPECT_EQ(view.focused, QStringList{"optQuery(0)"});
    // Both lists ran, the group list last.
    EXPECT_EQ(s().lstSelectedFields.items(), (QStringList{"[ID]", "[Region]", "[Amount]"}));
}

TEST_F(Reset, InTheGridViewTheEmptiedGridStaysBoundWithItsButtons)
{
    openSales();
    fill();
    KelGlobalDeclarations& k = kel();
    s().cmdEditWhere.userClick();
    // The buttons are taken away first, so that finding them afterwards proves that the reset puts
    // them back.
    for (int c = 0; c < k.rsWhere->fields().count(); ++c)
        s().dgrSQL.setCellButton(c, false);
    boxes.answer = core::vbYes;
    view.focused.clear();
    s().cmdResetSQL.userClick();

    EXPECT_TRUE(s().dgrSQL.visible());
    EXPECT_EQ(s().dgrSQL.dataSource(), k.rsWhere);
    EXPECT_EQ(k.rsWhere->recordCount(), 0);
    ASSERT_GT(k.rsWhere->fields().count(), 0);
    for (int c = 0; c < k.rsWhere->fields().count(); ++c)
        EXPECT_TRUE(s().dgrSQL.hasCellButton(c)) << c;
}

TEST_F(Reset, ARecordsetThatCannotBeEmptiedIsReportedAndTheOthersAreStillEmptied)
{
    openSales();
    fill();
    KelGlobalDeclarations& k = kel();
    // A read-only view of the group rows: its deletions fail, its rows stay.
    const ado::RecordsetPtr groups = k.rsGroupBy;
    // The clone shares its rows with the original but has its own lock, so deletions through it
    // fail. groups keeps the original, through which the surviving row is counted at the end.
    k.rsGroupBy = groups->clone(ado::adLockReadOnly);
    boxes.answer = core::vbYes;
    view.focused.clear();
    s().cmdResetSQL.userClick();

    // The question comes first, then one error box for the one recordset that failed.
    ASSERT_EQ(boxes.boxes.size(), 2);
    EXPECT_TRUE(boxes.boxes[1].prompt.startsWith("Error : ")) << boxes.boxes[1].prompt.toStdString();
    EXPECT_GT(boxes.boxes[1].prompt.size(), QString("Error : ").size());
    EXPECT_EQ(boxes.boxes[1].buttons, core::vbCritical);
    EXPECT_EQ(boxes.boxes[1].title, "Sales queries");
    EXPECT_EQ(groups->recordCount(), 1);
    // The recordsets after the failing one are emptied too.
    for (const auto& rs : {k.rsAlias, k.rsWhere, k.rsOrderBy, k.rsCalcFields})
        EXPECT_EQ(rs->recordCount(), 0);
    // And the reset went on to its end.
    EXPECT_FALSE(s().cmdCommit.enabled());
    EXPECT_EQ(view.focused, QStringList{"optQuery(0)"});
}

} // namespace
