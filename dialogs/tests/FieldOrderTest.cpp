// The field-order dialog without widgets: its three lists, the selection,
// the output switch, moves, the deletions with what depends on them, the
// edit through the calculated-field dialog, OK and Cancel.
#include "DialogFixture.h"

#include "dialogs/frmCalcFieldsPresenter.h"
#include "dialogs/frmFieldOrderPresenter.h"

#include <gtest/gtest.h>

namespace {

// Runs the field-order presenter against the global query model that kel() returns. A test adds
// rows to the recordsets, opens the presenter in a mode, plays selections and clicks, then
// compares the recordsets and the list contents. Moves touch only the list until cmdOK_Click
// writes them back, while a confirmed deletion, an accepted edit and the output switch change the
// recordsets at once. A deletion or an edit also refills the list from the recordset, which drops
// moves not yet confirmed. Rows must therefore be in place before a presenter is opened on them.
const QString kF = QStringLiteral("[T].[F]");
const QString kSumF = QStringLiteral("SUM([T].[F])");

class FieldOrder : public DialogFixture {
protected:
    // The mode has to be in kel() before Form_Load, since loading decides from it which recordset
    // fills the list and which controls show.
    std::unique_ptr<frmFieldOrderPresenter> open(const char* mode)
    {
        kel().sEditMode = QString::fromLatin1(mode);
        auto p = std::make_unique<frmFieldOrderPresenter>();
        p->Form_Load();
        return p;
    }
    void select(frmFieldOrderPresenter& p, int index) { p.selectEntry(index); }
    // The answer is set before the click because the question is asked and answered inside
    // cmdDelete_Click. It stays in boxes for later questions of the same test.
    void deleteSelected(frmFieldOrderPresenter& p, int index, int answer = core::vbYes)
    {
        select(p, index);
        boxes.answer = answer;
        p.cmdDelete_Click();
    }
    // Each row comes back as its column values joined by bars, so an empty value shows as nothing
    // between two bars: "[T].[F]|[T].[F]||YES" is a row without an alias.
    static QStringList groupRows() { return rows(kel().rsGroupBy); }
    static QStringList orderRows() { return column(kel().rsOrderBy, QStringLiteral("OrderBy")); }
    static QStringList calcRows() { return rows(kel().rsCalcFields); }
    static QStringList aliasRows() { return column(kel().rsAlias, QStringLiteral("Alias")); }
};

TEST_F(FieldOrder, EachModeListsItsRecordsetUnderItsCaption)
{
    addGroupRow(kF, kF, "");
    addGroupRow(kF, kSumF, "SUMOFF");
    // With GroupBy empty, the list falls back to the FieldName, so this row still appears as
    // "[T].[G]*2".
    addGroupRow("[T].[G]*2", "", "");
    addOrderRow(kF, "[T].[F] DESC");
    addCalcRow("[T].[G]*2", "Twice");
    struct Case {
        const char* mode;
        const char* caption;
        QStringList entries;
        QStringList aliases;
        bool output;
        bool edit;
    } cases[] = {
        {"Group", "Edit Group Fields", {kF, kSumF, "[T].[G]*2"}, {}, true, false},
        {"Order", "Edit Order Fields", {"[T].[F] DESC"}, {}, false, false},
        {"Calc", "Edit Calculated Fields", {"[T].[G]*2"}, {"Twice"}, true, true},
    };
    for (const Case& c : cases) {
        auto p = open(c.mode);
        EXPECT_EQ(p->caption, QString::fromLatin1(c.caption)) << c.mode;
        EXPECT_EQ(p->lstFields.items(), c.entries) << c.mode;
        EXPECT_EQ(p->lstAlias.items(), c.aliases) << c.mode;
        EXPECT_EQ(p->chkOutput.visible, c.output) << c.mode;
        EXPECT_EQ(p->cmdEdit.visible, c.edit) << c.mode;
        // The alias list stays hidden and disabled even in Calc mode, where it is filled: it only
        // runs parallel to lstFields.
        EXPECT_FALSE(p->lstAlias.visible);
        EXPECT_FALSE(p->lstAlias.enabled);
        // The cast makes all elements pointers to the same type; without that, the element type of
        // the braced list could not be deduced.
        for (const dialogs::ControlState* s : {&p->cmdDelete, &static_cast<dialogs::ControlState&>(p->chkOutput),
                                               &p->cmdEdit, &p->cmdUpDown[0], &p->cmdUpDown[1]})
            EXPECT_FALSE(s->enabled) << c.mode;
        EXPECT_TRUE(p->cmdOK.enabled);
        EXPECT_TRUE(p->cmdCancel.enabled);
        EXPECT_EQ(p->fraOrder.caption, QStringLiteral("Fields"));
        EXPECT_EQ(p->fraMove.caption, QStringLiteral("Order"));
        EXPECT_EQ(p->Frame1.caption, QStringLiteral("Options"));
        EXPECT_EQ(p->lblAlias.caption, QStringLiteral("Alias :"));
        EXPECT_EQ(p->cmdCancel.caption, QStringLiteral("&Cancel"));
        EXPECT_EQ(p->cmdOK.caption, QStringLiteral("&OK"));
        EXPECT_EQ(p->chkOutput.caption, QStringLiteral("Output"));
        EXPECT_EQ(p->chkOutput.toolTip, QStringLiteral("Display Field in Query Results"));
        EXPECT_EQ(p->cmdDelete.toolTip, QStringLiteral("Remove Field"));
        EXPECT_EQ(p->cmdEdit.toolTip, QStringLiteral("Edit Calculated Fields"));
        // Positions count from 1, so loading leaves the recordset on its first row, not behind the
        // last one it read.
        EXPECT_EQ(kel().rsGroupBy->absolutePosition(), 1);
    }
}

TEST_F(FieldOrder, AnEmptyListLeavesTheOutputBoxOffAndOkChangesNothing)
{
    for (const char* mode : {"Group", "Order", "Calc"}) {
        // The pointer itself is kept, so that the comparison after OK tells an untouched recordset
        // from a rebuilt one with equal content.
        const ado::RecordsetPtr before = mode[0] == 'G' ? kel().rsGroupBy : mode[0] == 'O' ? kel().rsOrderBy
                                                                                           : kel().rsCalcFields;
        auto p = open(mode);
        // Starting from 1 shows that refilling an empty list resets the switch, rather than the 0
        // being left from loading.
        p->chkOutput.value = 1;
        p->FillFieldList();
        EXPECT_EQ(p->lstFields.listCount(), 0);
        EXPECT_EQ(p->chkOutput.value, 0);
        EXPECT_FALSE(p->chkOutput.enabled);
        p->cmdOK_Click();
        EXPECT_TRUE(p->unloaded());
        const ado::RecordsetPtr after = mode[0] == 'G' ? kel().rsGroupBy : mode[0] == 'O' ? kel().rsOrderBy
                                                                                          : kel().rsCalcFields;
        EXPECT_EQ(after, before) << mode;
    }
}

TEST_F(FieldOrder, TheMoveButtonsFollowThePositionOfTheSelection)
{
    struct Case {
        int entries;
        int selected;
        bool up;
        // Up needs an entry above and down needs one below: with 3 entries, index 0 allows only
        // down, 1 allows both and 2 allows only up. A single entry allows neither.
        bool down;
    } cases[] = {{1, 0, false, false}, {3, 0, false, true}, {3, 1, true, true}, {3, 2, true, false}};
    for (const Case& c : cases) {
        // The model is global, so without the reset the second case would list 1 + 3 entries and
        // its last index would be wrong.
        resetKel();
        querymodel::LoadQueryModel(w);
        for (int i = 0; i < c.entries; ++i)
            addOrderRow(QStringLiteral("[T].[F%1]").arg(i), QStringLiteral("[T].[F%1] ASC").arg(i));
        auto p = open("Order");
        select(*p, c.selected);
        EXPECT_EQ(p->cmdUpDown[0].enabled, c.up) << c.entries << " " << c.selected;
        EXPECT_EQ(p->cmdUpDown[1].enabled, c.down) << c.entries << " " << c.selected;
        EXPECT_TRUE(p->cmdDelete.enabled);
        // An order entry has no output flag and no calculated expression to edit, so selecting one
        // enables only deletion and the possible moves.
        EXPECT_FALSE(p->chkOutput.enabled);
        EXPECT_FALSE(p->cmdEdit.enabled);
        EXPECT_EQ(p->lstFields.toolTip, QStringLiteral("[T].[F%1] ASC").arg(c.selected));
    }
}

TEST_F(FieldOrder, SelectingShowsTheAliasAndTheOutputFlagOfTheEntrysRow)
{
    addGroupRow(kF, kF, "", "NO");
    // Both rows share the FieldName, so alias and flag must come from the row whose GroupBy
    // matches the entry; the FieldName alone would find the first row for both.
    addGroupRow(kF, kSumF, "SUMOFF", "YES");
    auto p = open("Group");
    select(*p, 1);
    EXPECT_EQ(p->txtAlias.text, QStringLiteral("SUMOFF"));
    EXPECT_EQ(p->chkOutput.value, 1);
    EXPECT_TRUE(p->chkOutput.enabled);
    select(*p, 0);
    EXPECT_EQ(p->txtAlias.text, QString());
    EXPECT_EQ(p->chkOutput.value, 0);
    // The selection only shows the flags; it writes none.
    EXPECT_EQ(column(kel().rsGroupBy, QStringLiteral("OutputYes/No")), QStringList({"NO", "YES"}));
}

TEST_F(FieldOrder, TheOutputSwitchWritesTheSelectedEntrysRowOnly)
{
    addGroupRow(kF, kF, "", "YES");
    addGroupRow(kF, kF, "", "YES");    // the same grouping twice
    addGroupRow("[T].[G]", "", "SUMOFG", "YES");   // an empty GroupBy beside an alias
    auto p = open("Group");
    ASSERT_EQ(p->lstFields.items(), QStringList({kF, kF, "[T].[G]"}));
    // Entries 0 and 1 read the same, so the text cannot tell their rows apart. Writing to the
    // first match would give NO, YES instead of YES, NO for these two.
    select(*p, 1);
    p->setChkOutputValue(0);
    select(*p, 2);
    // The switch shows the flag of the newly selected row, not the 0 just written for the entry
    // before.
    EXPECT_EQ(p->chkOutput.value, 1);
    p->setChkOutputValue(0);
    EXPECT_EQ(column(kel().rsGroupBy, QStringLiteral("OutputYes/No")), QStringList({"YES", "NO", "NO"}));

    addCalcRow("[T].[A]*2", "A");
    // The same expression under two aliases: index 1 must lead to the row of B, for showing the
    // alias as well as for writing the flag.
    addCalcRow("[T].[A]*2", "B");
    auto calc = open("Calc");
    select(*calc, 1);
    EXPECT_EQ(calc->txtAlias.text, QStringLiteral("B"));
    calc->setChkOutputValue(0);
    EXPECT_EQ(column(kel().rsCalcFields, QStringLiteral("OutputYes/No")), QStringList({"YES", "NO"}));
}

TEST_F(FieldOrder, OkGivesTheRowsTheListsOrderWithAllTheirValues)
{
    addGroupRow(kF, kF, "", "NO");
    addGroupRow(kF, kSumF, "SUMOFF", "YES");
    addGroupRow("[T].[G]", "", "SUMOFG", "YES");
    // This row differs from the first one only in its output flag, and the flag is what shows in
    // the result which of the two went to the front.
    addGroupRow(kF, kF, "", "YES");
    auto p = open("Group");
    select(*p, 3);
    // The selection travels with the moved entry, so repeated clicks carry the same entry from 3
    // up to 0 without selecting it again.
    p->cmdUpDown_Click(0);     // to 2
    p->cmdUpDown_Click(0);     // to 1
    p->cmdUpDown_Click(0);     // to 0
    EXPECT_EQ(p->lstFields.listIndex, 0);
    EXPECT_FALSE(p->cmdUpDown[0].enabled);
    // OK builds a new recordset in the new order, puts it into kel() and closes the old one.
    // Whoever still holds the old pointer has a closed recordset.
    const ado::RecordsetPtr old = kel().rsGroupBy;
    p->cmdOK_Click();
    EXPECT_TRUE(p->unloaded());
    EXPECT_NE(kel().rsGroupBy, old);
    EXPECT_EQ(old->state(), ado::adStateClosed);
    EXPECT_EQ(groupRows(), QStringList({"[T].[F]|[T].[F]||YES", "[T].[F]|[T].[F]||NO",
                                        "[T].[F]|SUM([T].[F])|SUMOFF|YES", "[T].[G]||SUMOFG|YES"}));
    EXPECT_EQ(kel().rsGroupBy->absolutePosition(), 1);
    // The rebuilt recordset must keep the column names, types and sizes, in the same order, since
    // other code reads it by these columns.
    QStringList columns;
    for (int c = 0; c < kel().rsGroupBy->fields().count(); ++c) {
        const ado::Field f = kel().rsGroupBy->fields().item(c);
        columns << QStringLiteral("%1 %2 %3").arg(f.name()).arg(int(f.type())).arg(f.definedSize());
    }
    EXPECT_EQ(columns, QStringList({"FieldName 200 8000", "GroupBy 200 8000", "FieldAlias 200 8000",
                                    "OutputYes/No 200 3"}));
}

TEST_F(FieldOrder, OkWithoutMovesKeepsTheOrderAndCancelDropsTheMoves)
{
    addOrderRow(kF, "[T].[F] ASC");
    addOrderRow("[T].[G]", "[T].[G] DESC");
    addOrderRow("[T].[H]", "[T].[H] ASC");
    auto ok = open("Order");
    ok->cmdOK_Click();
    EXPECT_EQ(orderRows(), QStringList({"[T].[F] ASC", "[T].[G] DESC", "[T].[H] ASC"}));
    // The FieldName column has to travel with OrderBy, or a row would sort by one expression and
    // name another.
    EXPECT_EQ(column(kel().rsOrderBy, QStringLiteral("FieldName")), QStringList({kF, "[T].[G]", "[T].[H]"}));

    auto cancel = open("Order");
    select(*cancel, 0);
    cancel->cmdUpDown_Click(1);
    cancel->cmdUpDown_Click(1);
    // Two moves down take the first entry from 0 to 2. Only the list has changed, so Cancel has
    // nothing to undo in the recordset.
    EXPECT_EQ(cancel->lstFields.items(), QStringList({"[T].[G] DESC", "[T].[H] ASC", "[T].[F] ASC"}));
    cancel->cmdCancel_Click();
    EXPECT_TRUE(cancel->unloaded());
    EXPECT_EQ(orderRows(), QStringList({"[T].[F] ASC", "[T].[G] DESC", "[T].[H] ASC"}));

    auto closeBox = open("Order");
    select(*closeBox, 2);
    closeBox->cmdUpDown_Click(0);
    // Closing the window without a button drops the moves just as Cancel does.
    closeBox->Form_QueryUnload();
    EXPECT_EQ(orderRows(), QStringList({"[T].[F] ASC", "[T].[G] DESC", "[T].[H] ASC"}));
}

TEST_F(FieldOrder, CalcMovesCarryTheAliasWithTheEntry)
{
    // The flag is spelled "No" here and must come through OK in that spelling, because the values
    // are copied and not normalised.
    addCalcRow("[T].[A]*2", "Twice", "No");
    addCalcRow("[T].[A]*3", "Thrice");
    auto p = open("Calc");
    select(*p, 1);
    p->cmdUpDown_Click(0);
    // Both lists must swap together; otherwise the entry and the alias at one index would belong
    // to different rows.
    EXPECT_EQ(p->lstAlias.items(), QStringList({"Thrice", "Twice"}));
    p->cmdOK_Click();
    EXPECT_EQ(calcRows(), QStringList({"[T].[A]*3|Thrice|YES", "[T].[A]*2|Twice|No"}));
}

TEST_F(FieldOrder, AMoveBeyondTheEndsMovesNothing)
{
    addOrderRow(kF, "[T].[F] ASC");
    addOrderRow("[T].[G]", "[T].[G] ASC");
    auto p = open("Order");
    p->cmdUpDown_Click(0);   // nothing selected
    select(*p, 0);
    p->cmdUpDown_Click(0);
    select(*p, 1);
    p->cmdUpDown_Click(1);
    EXPECT_EQ(p->lstFields.items(), QStringList({"[T].[F] ASC", "[T].[G] ASC"}));
}

TEST_F(FieldOrder, NoToTheDeleteQuestionOnlyEmptiesTheAlias)
{
    addGroupRow(kF, kSumF, "SUMOFF");
    auto p = open("Group");
    select(*p, 0);
    ASSERT_EQ(p->txtAlias.text, QStringLiteral("SUMOFF"));
    boxes.answer = core::vbNo;
    p->cmdDelete_Click();
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].prompt, QStringLiteral("Are you sure you want to Delete selected Field ?"));
    EXPECT_EQ(boxes.boxes[0].buttons, core::vbYesNo | core::vbQuestion);
    EXPECT_EQ(boxes.boxes[0].title, kCaption);
    // Only the text box is emptied. The alias remains in the grouping row and in rsAlias, and the
    // entry stays selected with its buttons enabled.
    EXPECT_EQ(p->txtAlias.text, QString());
    EXPECT_EQ(p->focusRequest, QStringLiteral("cmdOK"));
    EXPECT_EQ(p->lstFields.listIndex, 0);
    EXPECT_TRUE(p->cmdDelete.enabled);
    EXPECT_TRUE(p->chkOutput.enabled);
    EXPECT_EQ(groupRows().size(), 1);
    EXPECT_EQ(aliasRows(), QStringList({"SUMOFF"}));
}

TEST_F(FieldOrder, DeletingAnOrderEntryTakesTheFirstOfEqualRowsAndNothingElse)
{
    addOrderRow(kF, "[T].[F] ASC");
    addOrderRow("[T].[G]", "[T].[G] ASC");
    addOrderRow(kF, "[T].[F] ASC");
    addGroupRow(kF, kF, "");
    auto p = open("Order");
    select(*p, 0);
    p->cmdUpDown_Click(1);       // a move, lost by the deletion
    // The list now reads G, F, F while the rows still stand as F, G, F. Taking the first row equal
    // to the entry leaves G, F, and the list is filled from that.
    deleteSelected(*p, 2);
    EXPECT_EQ(p->lstFields.items(), QStringList({"[T].[G] ASC", "[T].[F] ASC"}));
    // The refill leaves nothing selected, so every control that acts on a selection has to be off
    // again.
    EXPECT_EQ(p->lstFields.listIndex, -1);
    for (const dialogs::ControlState* s : {&p->cmdDelete, &static_cast<dialogs::ControlState&>(p->chkOutput),
                                           &p->cmdEdit, &p->cmdUpDown[0], &p->cmdUpDown[1]})
        EXPECT_FALSE(s->enabled);
    EXPECT_EQ(p->focusRequest, QStringLiteral("cmdOK"));
    // Nothing depends on an order entry, so the grouping on the same field stays.
    EXPECT_EQ(groupRows().size(), 1);
}

TEST_F(FieldOrder, DeletingAPlainGroupingLeavesWhatMentionsTheField)
{
    addGroupRow(kF, kF, "");
    addGroupRow(kF, kSumF, "SUMOFF");
    addOrderRow(kF, "[T].[F] ASC");
    addCalcRow("[T].[F]*2", "Twice");
    auto p = open("Group");
    // GroupBy equals FieldName here, so this is a plain grouping and only its own row goes. The
    // aggregate, order and calculated rows name the field itself, which still exists.
    deleteSelected(*p, 0);
    EXPECT_EQ(groupRows(), QStringList({"[T].[F]|SUM([T].[F])|SUMOFF|YES"}));
    EXPECT_EQ(orderRows(), QStringList({"[T].[F] ASC"}));
    EXPECT_EQ(calcRows(), QStringList({"[T].[F]*2|Twice|YES"}));
    EXPECT_EQ(aliasRows(), QStringList({"SUMOFF", "Twice"}));
    EXPECT_EQ(p->lstFields.items(), QStringList({kSumF}));
}

TEST_F(FieldOrder, DeletingAnAggregateTakesWhatUsesItWhole)
{
    addGroupRow(kF, kSumF, "SUMOFF");
    addGroupRow(kF, kF, "");
    addCalcRow("SUM([T].[F])/2", "Half");
    // Lower case and the blank before the bracket still count as a use of the aggregate, so this
    // field goes too.
    addCalcRow("sum ([T].[F])*3", "Triple");
    // The text contains "SUM([T].[F])", but as the tail of another function's name. Only a whole
    // name counts, so the field, its alias and its order row stay.
    addCalcRow("CHECKSUM([T].[F])", "Check");
    addOrderRow(kSumF, "SUM([T].[F]) DESC");
    // This row goes because the calculated field it names is itself removed with the aggregate:
    // the deletion runs on from grouping to calculated field to order row.
    addOrderRow("SUM([T].[F])/2", "SUM([T].[F])/2 ASC");
    addOrderRow("CHECKSUM([T].[F])", "CHECKSUM([T].[F]) ASC");
    addOrderRow("[T].[G]+SUM([T].[F])", "[T].[G]+SUM([T].[F]) ASC");   // names nothing this deletion removes
    addOrderRow(kF, "[T].[F] ASC");
    auto p = open("Group");
    deleteSelected(*p, 0);
    EXPECT_EQ(groupRows(), QStringList({"[T].[F]|[T].[F]||YES"}));
    EXPECT_EQ(calcRows(), QStringList({"CHECKSUM([T].[F])|Check|YES"}));
    EXPECT_EQ(aliasRows(), QStringList({"Check"}));
    EXPECT_EQ(orderRows(), QStringList({"CHECKSUM([T].[F]) ASC", "[T].[G]+SUM([T].[F]) ASC", "[T].[F] ASC"}));
}

TEST_F(FieldOrder, DeletingACalculatedFieldTakesItsOwnRowsOnly)
{
    addCalcRow("[T].[A]*2", "A");
    addCalcRow("[T].[A]*2", "B");         // the same expression under a second alias
    // "[T].[A]*20" begins with the deleted "[T].[A]*2", so a plain text search would wrongly take
    // this field and its order row.
    addCalcRow("[T].[A]*20", "C");
    addGroupRow("[T].[A]*2", "SUM([T].[A]*2)", "SUMOFB");
    addGroupRow("[T].[A]*2", "", "");
    addOrderRow("[T].[A]*2", "[T].[A]*2 DESC");
    // Sorts by the aggregate of a grouping row that the deletion removes, so it has to go along
    // with that row.
    addOrderRow("SUM([T].[A]*2)", "SUM([T].[A]*2) ASC");
    addOrderRow("[T].[A]*20", "[T].[A]*20 ASC");
    auto p = open("Calc");
    // Index 1 is the row with alias B, and only that calculated row goes. The grouping and order
    // rows on the expression go as well, even though A still defines the same expression.
    deleteSelected(*p, 1);
    EXPECT_EQ(calcRows(), QStringList({"[T].[A]*2|A|YES", "[T].[A]*20|C|YES"}));
    EXPECT_EQ(aliasRows(), QStringList({"A", "C"}));
    EXPECT_EQ(groupRows(), QStringList());
    EXPECT_EQ(orderRows(), QStringList({"[T].[A]*20 ASC"}));
    EXPECT_EQ(p->lstFields.items(), QStringList({"[T].[A]*2", "[T].[A]*20"}));
    EXPECT_EQ(p->lstAlias.items(), QStringList({"A", "C"}));
}

class FieldOrderEdit : public FieldOrder {
protected:
    // The calculated-field dialog as the edit button shows it, played
    // without widgets: it loads from the hand-over values, and the test's
    // step decides how it ends.
    void playCalcFields(frmFieldOrderPresenter& p, std::function<void(frmCalcFieldsPresenter&)> step)
    {
        // The lambda runs later, inside cmdEdit_Click, so step is captured by value. The dialog
        // object ends with the call, which leaves kel() as the way its result gets back.
        p.showCalcFields = [this, step] {
            frmCalcFieldsPresenter calc;
            calc.Form_Load();
            // These are read after loading and before the step, because the step may overwrite the
            // expression.
            seenExpression = calc.txtCriteria.text;
            seenAlias = calc.txtAlias.text;
            seenShow = calc.chkShowField.value;
            step(calc);
        };
    }
    QString seenExpression;
    QString seenAlias;
    // Neither 0 nor 1, so a dialog that was never shown cannot pass for an unchecked box.
    int seenShow = -1;
};

TEST_F(FieldOrderEdit, ARenameFollowsTheExpressionIntoGroupAndOrderRows)
{
    addCalcRow("[T].[A]*2", "Twice", "No");
    addCalcRow("[T].[B]", "Bee");
    addGroupRow("[T].[A]*2", "", "");
    addGroupRow("[T].[A]*2", "SUM([T].[A]*2)", "SUMOFTwice");
    addOrderRow("[T].[A]*2", "[T].[A]*2 DESC");
    addOrderRow("SUM([T].[A]*2)", "SUM([T].[A]*2) ASC");
    // Names no renamed expression, so it must come through unchanged, although "BASCode" contains
    // the letters ASC.
    addOrderRow("[T].[BASCode]", "[T].[BASCode] DESC");
    auto p = open("Calc");
    playCalcFields(*p, [](frmCalcFieldsPresenter& c) {
        c.txtCriteria.text = QStringLiteral("[T].[A]*3");
        c.cmdOK_Click();
    });
    select(*p, 1);
    p->cmdUpDown_Click(0);   // a move, lost by the edit's refill
    ASSERT_EQ(p->lstFields.text(), QStringLiteral("[T].[B]"));
    // After the move, index 1 holds "[T].[A]*2", which is still the first row of the recordset.
    // The edit must go by the entry, not by the row at that index.
    select(*p, 1);
    p->cmdEdit_Click();
    EXPECT_EQ(seenExpression, QStringLiteral("[T].[A]*2"));
    EXPECT_EQ(seenAlias, QStringLiteral("Twice"));
    EXPECT_EQ(seenShow, 0);
    // The edited row now stands last, behind Bee, and keeps its "No" flag.
    EXPECT_EQ(calcRows(), QStringList({"[T].[B]|Bee|YES", "[T].[A]*3|Twice|No"}));
    // The new expression replaces the old one inside SUM(...) too, in FieldName and GroupBy alike,
    // while an empty GroupBy stays empty.
    EXPECT_EQ(groupRows(), QStringList({"[T].[A]*3|||YES", "[T].[A]*3|SUM([T].[A]*3)|SUMOFTwice|YES"}));
    EXPECT_EQ(rows(kel().rsOrderBy), QStringList({"[T].[A]*3|[T].[A]*3 DESC|", "SUM([T].[A]*3)|SUM([T].[A]*3) ASC|",
                                                  "[T].[BASCode]|[T].[BASCode] DESC|"}));
    EXPECT_EQ(rows(kel().rsAlias), QStringList({"[T].[A]*3|Twice|rsCalcFields", "[T].[B]|Bee|rsCalcFields",
                                                "SUM([T].[A]*3)|SUMOFTwice|rsGroupBy"}));
    // The hand-over values are cleared after use, so that a later edit does not start from this
    // one's result.
    EXPECT_FALSE(kel().bCalcFieldOK);
    EXPECT_EQ(kel().sStoredCalcField, QString());
    // The list comes again from the recordset, and the position is selected again.
    EXPECT_EQ(p->lstFields.items(), QStringList({"[T].[B]", "[T].[A]*3"}));
    EXPECT_EQ(p->lstFields.listIndex, 1);
    EXPECT_EQ(p->txtAlias.text, QStringLiteral("Twice"));
    EXPECT_EQ(p->focusRequest, QStringLiteral("cmdOK"));
}

TEST_F(FieldOrderEdit, ARenameKeepsTheDirectionTheOrderRowEndsWith)
{
    addCalcRow("[T].[BASCode]*2", "Code");
    // The name holds "ASC" ahead of the real direction. Looking for it anywhere in the text would
    // turn this row into an ascending one; only the ending, DESC, decides.
    addOrderRow("[T].[BASCode]*2", "[T].[BASCode]*2 DESC");
    auto p = open("Calc");
    playCalcFields(*p, [](frmCalcFieldsPresenter& c) {
        c.txtCriteria.text = QStringLiteral("[T].[BASCode]*3");
        c.cmdOK_Click();
    });
    select(*p, 0);
    p->cmdEdit_Click();
    EXPECT_EQ(rows(kel().rsOrderBy), QStringList({"[T].[BASCode]*3|[T].[BASCode]*3 DESC|"}));
}

TEST_F(FieldOrderEdit, ACancelledEditRenamesNothingButRefillsAndReselects)
{
    addCalcRow("[T].[A]*2", "Twice");
    addCalcRow("[T].[B]", "Bee");
    addOrderRow("[T].[A]*2", "[T].[A]*2 DESC");
    auto p = open("Calc");
    playCalcFields(*p, [](frmCalcFieldsPresenter& c) {
        c.txtCriteria.text = QStringLiteral("[T].[A]*9");
        c.cmdCancel_Click();
    });
    select(*p, 0);
    // The list becomes "[T].[B]", "[T].[A]*2" with index 1 selected, so the edit still opens on
    // "[T].[A]*2".
    p->cmdUpDown_Click(1);
    p->cmdEdit_Click();
    EXPECT_EQ(seenExpression, QStringLiteral("[T].[A]*2"));
    EXPECT_EQ(calcRows(), QStringList({"[T].[A]*2|Twice|YES", "[T].[B]|Bee|YES"}));
    EXPECT_EQ(orderRows(), QStringList({"[T].[A]*2 DESC"}));
    EXPECT_EQ(p->lstFields.items(), QStringList({"[T].[A]*2", "[T].[B]"}));
    // The position is restored, not the entry: after the refill, index 1 is "[T].[B]" and no
    // longer the field that was edited.
    EXPECT_EQ(p->lstFields.listIndex, 1);
    EXPECT_EQ(kel().sEditCalcField, QString());
}

} // namespace
