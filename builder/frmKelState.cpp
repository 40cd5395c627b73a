/*
 * Puts the builder window's controls into their design state and carries out the setters that
 * report later changes. The constructor gives the controls their names, captions, Tags and flags,
 * largely through two design() helpers, and fills the fixed operator lists. After that the
 * window's code writes to the same objects. A setter stores the new value first and then calls
 * notify with the kind of change, so a listener that reads back finds the new value. The functions
 * at the end hand out pointers to these controls by kind, for code that walks over all of them.
 */
#include "builder/frmKelState.h"

namespace {

using forms::CaptionedState;
using forms::ControlState;

// The five tabs, by index; their captions begin with a blank. The window is
// designed on the last one.
const QStringList kTabCaptions = {QStringLiteral(" Select Tables"), QStringLiteral(" Build Joins"),
                                  QStringLiteral(" Select Fields"), QStringLiteral(" Build Query"),
                                  QStringLiteral(" Query Results")};
// Counts from 0, so 4 is " Query Results", the last entry of kTabCaptions. It must stay a valid
// index when captions are added or removed.
constexpr int kDesignTab = 4;

// Offered by lstJoinCompare in this order. It is separate from whereOperators(), which orders the
// same six signs differently and adds the worded operators.
const QStringList kCompareOperators = {QStringLiteral("="),  QStringLiteral(">"),  QStringLiteral("<"),
                                       QStringLiteral("<>"), QStringLiteral(">="), QStringLiteral("<=")};

// The overload for controls with a caption. Its third argument is the caption and the fourth the
// Tag, so the flags come fifth and sixth: a hidden button without a Tag is written QString(), {},
// true, false.
void design(CaptionedState& c, const char* name, const QString& caption, const QString& tag = {},
            bool enabled = true, bool visible = true)
{
    c.setName(QString::fromLatin1(name));
    c.setCaption(caption);
    c.setTag(tag);
    c.setEnabled(enabled);
    c.setVisible(visible);
}

// The overload for controls without a caption, such as lists, combo boxes, text boxes and grids.
// The third argument here is already the enabled flag: design(cmbJoinTables[1],
// "cmbJoinTables(1)", false) disables the combo box. The type of the control picks the overload,
// so check it before adding a positional argument.
void design(ControlState& c, const char* name, bool enabled = true, bool visible = true)
{
    c.setName(QString::fromLatin1(name));
    c.setEnabled(enabled);
    c.setVisible(visible);
}

} // namespace

void GridSlotState::setDataSource(const ado::RecordsetPtr& recordset)
{
    // There is no comparison with the old pointer, because an equal pointer does not mean equal
    // rows: after a requery the grid has to be told again.
    m_dataSource = recordset;
    notify(forms::StateChange::Value);
}

bool GridSlotState::addSplit()
{
    if (m_splitCount >= splitLimit)
        return false;
    // The postfix increment passes the new pane's index and raises the count before notify runs.
    // With one pane, listeners get index 1 and already read splitCount() as 2. The limit is tested
    // first, so a refused call changes and notifies nothing.
    notify(forms::StateChange::Inserted, m_splitCount++);
    return true;
}

bool GridSlotState::removeSplit()
{
    if (m_splitCount <= 1)
        return false;
    // The prefix decrement gives the index of the pane that goes, always the last. With three
    // panes, listeners get index 2 and read a count of 2. The test above keeps the last pane from
    // being removed.
    notify(forms::StateChange::Removed, --m_splitCount);
    return true;
}

void FormState::setWindowState(int state)
{
    // Setting the state it already has ends here, so a listener that writes the same value back
    // does not start another round of notices. The value is stored as given; keeping to 0, 1 or 2
    // is the caller's part.
    if (m_windowState == state)
        return;
    m_windowState = state;
    notify(forms::StateChange::Value);
}

void RichTextState::setColouring(const querymodel::KeywordColouring& colouring)
{
    // Replaces the whole set of colour runs and leaves the text alone. Runs are not compared with
    // the old ones, so each call notifies, even with equal runs.
    m_colouring = colouring;
    notify(forms::StateChange::Colours);
}

void RichTextState::setBold(bool bold)
{
    // Bold is a plain switch, so only a real change reaches listeners as a Font notice.
    if (m_bold == bold)
        return;
    m_bold = bold;
    notify(forms::StateChange::Font);
}

void FormState::setIcon(const automation::PicturePtr& icon)
{
    // The picture pointer is shared, not compared: setting the same icon again still notifies
    // Picture.
    m_icon = icon;
    notify(forms::StateChange::Picture);
}

const QStringList& frmKelState::whereOperators()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The order is also the index order in lstOperands; moving an entry changes the index
    // its operator has there.
    static const QStringList operators = {
        QStringLiteral("="),           QStringLiteral("<>"),         QStringLiteral(">"),
        QStringLiteral(">="),          QStringLiteral("<"),          QStringLiteral("<="),
        QStringLiteral("between"),     QStringLiteral("like"),       QStringLiteral("not like"),
        QStringLiteral("contains"),    QStringLiteral("does not contain"), QStringLiteral("begins with"),
        QStringLiteral("does not begin with"), QStringLiteral("ends with"), QStringLiteral("does not end with"),
        QStringLiteral("is null"),     QStringLiteral("is not null")};
    return operators;
}

// The initialiser list covers the controls whose name is passed on construction; the others are
// built without one and get it from design() in the body. The option arrays take their size here:
// optQuery needs 3 for the loop over its modes below, optAndOr 2 for its AND and OR captions.
frmKelState::frmKelState()
    : form(QStringLiteral("frmKel"))
    , stbOrv(QStringLiteral("stbOrv"))
    , cmdExit(QStringLiteral("cmdExit"))
    , TabKel(QStringLiteral("TabKel"), kTabCaptions, kDesignTab)
    , optQuery(QStringLiteral("optQuery"), 3)
    , optAndOr(QStringLiteral("optAndOr"), 2)
{
    form.setCaption(QStringLiteral(" BrennicDevelopment (Tessera)"));
    stbOrv.setText(QStringLiteral("Status"));
    cmdExit.setToolTip(QStringLiteral("Exit"));
    cmdExit.setPicture(QStringLiteral("exit"));

    // Select Tables
    design(fraTableText, "fraTableText", QStringLiteral("Select the Tables you wish to include in your Query"));
    design(lblTableFrom, "lblTableFrom", QStringLiteral("Tables"), QStringLiteral("102"));
    design(lblTableTo, "lblTableTo", QStringLiteral("Selected"), QStringLiteral("103"));
    design(lstPymTableSelection, "lstPymTableSelection");
    // Of the two table lists only this one is set sorted here. AddCreatedView later adds view
    // names to it without giving a position.
    lstPymTableSelection.setSorted(true);
    design(lstPymTableTo, "lstPymTableTo");
    // The four move buttons start disabled, as both table lists are still empty and there is
    // nothing to move.
    design(cmdPymTableRight, "cmdPymTableRight", QStringLiteral(">"), {}, false);
    design(cmdPymTableRightAll, "cmdPymTableRightAll", QStringLiteral(">>"), {}, false);
    design(cmdPymTableLeft, "cmdPymTableLeft", QStringLiteral("<"), {}, false);
    design(cmdPymTableLeftAll, "cmdPymTableLeftAll", QStringLiteral("<<"), {}, false);

    // Build Joins
    design(fraJoins, "fraJoins", QStringLiteral("Build Joins Between Selected Tables and Fields"));
    design(lblJoinTableFrom, "lblJoinTableFrom", QStringLiteral("Join From Table"), QStringLiteral("JoinFrom"));
    design(lblJoinTableTo, "lblJoinTableTo", QStringLiteral("Join To Table"), QStringLiteral("JoinTo"));
    design(lblJoinType, "lblJoinType", QStringLiteral("Join Type"), QStringLiteral("JoinType"));
    design(lblJoinFieldFrom, "lblJoinFieldFrom", QStringLiteral("Join From Field"), QStringLiteral("JoinFrom"));
    design(lblJoinFieldTo, "lblJoinFieldTo", QStringLiteral("Join To Field"), QStringLiteral("JoinTo"));
    design(lblJoins, "lblJoins", QStringLiteral("Created Table Joins"), QStringLiteral("Joins"));
    // The index is part of the name string, so the two elements can be told apart by name as well
    // as by array position. Only the first can be used at the start.
    design(cmbJoinTables[0], "cmbJoinTables(0)");
    design(cmbJoinTables[1], "cmbJoinTables(1)", false);
    design(cmdlockTables, "cmdlockTables", QString(), QStringLiteral("0"), false);
    cmdlockTables.setToolTip(QStringLiteral("Lock Tables"));
    cmdlockTables.setPicture(QStringLiteral("unlock"));
    design(cmbJoinType, "cmbJoinType", false);
    cmbJoinType.addItem(QStringLiteral("="));
    cmbJoinType.addItem(QStringLiteral(">="));
    // Set after the items are added, so that the text matches an entry already in the list. The
    // box is disabled, so "=" stands until code enables it or sets another text.
    cmbJoinType.setText(QStringLiteral("="));
    design(lstJoinFields[0], "lstJoinFields(0)");
    design(lstJoinFields[1], "lstJoinFields(1)");
    design(cmdAddJoin, "cmdAddJoin", QString(), {}, false);
    cmdAddJoin.setToolTip(QStringLiteral("Add Join"));
    cmdAddJoin.setPicture(QStringLiteral("addjoin"));
    design(cmdResetJoins, "cmdResetJoins", QString(), {}, false);
    cmdResetJoins.setToolTip(QStringLiteral("Remove Joins"));
    cmdResetJoins.setPicture(QStringLiteral("removejoins"));
    design(dgrJoins, "dgrJoins");
    // Enabled but hidden: it is a list that code lays over the window through place(), so it has
    // no fixed spot to be shown at yet.
    design(lstJoinCompare, "lstJoinCompare", true, false);
    for (const QString& op : kCompareOperators)
        lstJoinCompare.addItem(op);
    design(imgLock, "imgLock", true, false);
    design(imgUnlock, "imgUnlock", true, false);

    // Select Fields
    design(fraFields, "fraFields", QStringLiteral("Select Fields"), QStringLiteral("109"));
    design(lblFieldFrom, "lblFieldFrom", QStringLiteral("Fields"), QStringLiteral("110"));
    design(lblFieldTo, "lblFieldTo", QStringLiteral("Output"), QStringLiteral("111"));
    design(lstPymFieldFrom, "lstPymFieldFrom");
    design(lstPymFieldTo, "lstPymFieldTo");
    design(cmdPymFieldRight, "cmdPymFieldRight", QStringLiteral(">"), {}, false);
    design(cmdPymFieldRightAll, "cmdPymFieldRightAll", QStringLiteral(">>"), {}, false);
    design(cmdPymFieldLeft, "cmdPymFieldLeft", QStringLiteral("<"), {}, false);
    design(cmdPymFieldLeftAll, "cmdPymFieldLeftAll", QStringLiteral("<<"), {}, false);

    // Build Query: the left column
    design(lblBuildQuery, "lblBuildQuery", QStringLiteral("Label1"), QStringLiteral("112"));
    design(fraQueryOptions, "fraQueryOptions", QStringLiteral("Frame1"), QStringLiteral("113"), false);
    // The position in this array ties caption, Tag and option index together. For i = 1 the loop
    // gives optQuery[1] the caption "&Group" and the Tag "115" and leaves it disabled; only i = 0,
    // Where, can be used at first.
    const char* const modes[] = {"&Where", "&Group", "&Order"};
    for (int i = 0; i < 3; ++i) {
        optQuery[i].setCaption(QString::fromLatin1(modes[i]));
        optQuery[i].setTag(QString::number(114 + i));
        optQuery[i].setEnabled(i == 0);
    }
    optQuery.setValue(0, true);
    // Enabled, unlike the edit buttons for Group and Order below, in step with Where being the
    // only mode open at the start.
    design(cmdEditWhere, "cmdEditWhere", QString());
    cmdEditWhere.setPicture(QStringLiteral("edit"));
    design(cmdEditGroup, "cmdEditGroup", QString(), {}, false);
    cmdEditGroup.setPicture(QStringLiteral("edit"));
    design(cmdEditOrder, "cmdEditOrder", QString(), {}, false);
    cmdEditOrder.setPicture(QStringLiteral("edit"));
    design(cmdCalcField, "cmdCalcField", QString(), {}, false);
    cmdCalcField.setPicture(QStringLiteral("calc"));
    design(cmdEditCalcField, "cmdEditCalcField", QString(), {}, false);
    cmdEditCalcField.setPicture(QStringLiteral("edit"));
    design(fraOpenSave, "fraOpenSave", QStringLiteral("Frame2"), QStringLiteral("117"));
    design(cmdSaveQuery, "cmdSaveQuery", QStringLiteral("&Save"), QStringLiteral("232"));
    design(cmdDeleteQuery, "cmdDeleteQuery", QStringLiteral("Delete"), QStringLiteral("233"));
    design(cmdResetSQL, "cmdResetSQL", QStringLiteral("Reset"), QStringLiteral("234"));
    design(fraExecute, "fraExecute", QStringLiteral("Frame3"), QStringLiteral("118"));
    design(cmdRunQuery, "cmdRunQuery", QString(), {}, false);
    cmdRunQuery.setToolTip(QStringLiteral("Run Query"));
    cmdRunQuery.setPicture(QStringLiteral("run"));
    cmdRunQuery.setWidth(1245);
    // Hidden but enabled, so making it visible is enough to let the user press it.
    design(cmdCreateView, "cmdCreateView", QString(), {}, true, false);
    cmdCreateView.setToolTip(QStringLiteral("Create a View"));
    cmdCreateView.setPicture(QStringLiteral("view"));

    // Build Query: the criterion entry
    design(fraBuildQuery, "fraBuildQuery", QStringLiteral("&Where"), QStringLiteral("24"));
    design(lblSelField, "lblSelField", QStringLiteral("Fields"), QStringLiteral("119"));
    design(Label2, "Label2", QStringLiteral("Label2"), QStringLiteral("120"));
    design(lblValue1, "lblValue1", QStringLiteral("Value"), QStringLiteral("14"));
    design(lblValue2, "lblValue2", QStringLiteral("Value"), QStringLiteral("15"));
    design(lstSelectedFields, "lstSelectedFields");
    design(lstOperands, "lstOperands", false);
    for (const QString& op : whereOperators())
        lstOperands.addItem(op);
    design(cmbAvailableValues1, "cmbAvailableValues1", false);
    design(cmbAvailableValues2, "cmbAvailableValues2", false);
    design(cmdFieldValues, "cmdFieldValues", QString(), {}, false);
    cmdFieldValues.setPicture(QStringLiteral("search"));
    design(cmdCommit, "cmdCommit", QString(), {}, false);
    cmdCommit.setPicture(QStringLiteral("commit"));
    optAndOr[0].setCaption(QStringLiteral("&AND"));
    optAndOr[1].setCaption(QStringLiteral("&OR"));
    optAndOr[0].setEnabled(false);
    optAndOr[1].setEnabled(false);
    // AND is chosen although neither option can be clicked yet, so code that reads the choice
    // finds one from the start.
    optAndOr.setValue(0, true);

    // Build Query: the SQL window and the criteria grid
    design(lblSQLLabel[0], "lblSQLLabel(0)", QString(), {}, true, false);
    design(lblSQLLabel[1], "lblSQLLabel(1)", QStringLiteral("SQL Window"));
    design(chkDistinct, "chkDistinct", QStringLiteral("DISTINCT"));
    design(chkPercent, "chkPercent", QStringLiteral("%"));
    design(lblTopX, "lblTopX", QStringLiteral("TOP :"));
    design(txtTopX, "txtTopX");
    // The view and split buttons are hidden along with dgrSQL, while txtSQL stays visible: the tab
    // starts on the SQL text, not on the criteria grid.
    design(cmdSQLView, "cmdSQLView", QStringLiteral("SQL View"), QStringLiteral("122"), true, false);
    design(cmdSplit, "cmdSplit", QStringLiteral("Split"), QStringLiteral("124"), true, false);
    design(cmdDeleteSplit, "cmdDeleteSplit", QStringLiteral("Split"), QStringLiteral("125"), false, false);
    design(txtSQL, "txtSQL");
    design(dgrSQL, "dgrSQL", true, false);
    design(fraTxt, "fraTxt", QString(), {}, false, false);
    design(txtField, "txtField", true, false);
    txtField.setText(QStringLiteral("Field :"));
    design(txtValue, "txtValue", true, false);
    txtValue.setText(QStringLiteral("Value :"));
    design(txtOr[0], "txtOr(0)", true, false);
    txtOr[0].setText(QStringLiteral("OR :"));

    // Query Results
    design(lblQueryResults, "lblQueryResults", QStringLiteral("Results"), QStringLiteral("126"));
    design(dgrQueryResults, "dgrQueryResults");
    design(txtSQLErrors, "txtSQLErrors");
    design(fraQueryResults, "fraQueryResults", QStringLiteral("Sort"), QStringLiteral("127"));
    design(cmdAsc, "cmdAsc", QString(), {}, false);
    cmdAsc.setPicture(QStringLiteral("ascending"));
    design(cmdDesc, "cmdDesc", QString(), {}, false);
    cmdDesc.setPicture(QStringLiteral("descending"));
    design(cmdResAddSplit, "cmdResAddSplit", QStringLiteral("Split"), QStringLiteral("124"));
    // Disabled because dgrQueryResults starts with a single pane, which removeSplit() would refuse
    // to remove.
    design(cmdResDeleteSplit, "cmdResDeleteSplit", QStringLiteral("Split"), QStringLiteral("125"), false);
    design(fraExcel, "fraExcel", QStringLiteral("Export"), QStringLiteral("128"));
    design(cmdExcel, "cmdExcel", QString(), {}, false);
    cmdExcel.setPicture(QStringLiteral("spreadsheet"));
}

// The pointers lead into this object, so they hold only as long as it lives and stays where it is.
// The list is kept by hand: a label added to the struct but not here is passed over by every walk.
QList<forms::LabelState*> frmKelState::labels()
{
    return {&lblTableFrom,    &lblTableTo,     &lblJoinTableFrom, &lblJoinTableTo, &lblJoinType,
            &lblJoinFieldFrom, &lblJoinFieldTo, &lblJoins,        &lblFieldFrom,   &lblFieldTo,
            &lblBuildQuery,   &lblSelField,    &Label2,           &lblValue1,      &lblValue2,
            &lblSQLLabel[0],  &lblSQLLabel[1], &lblTopX,          &lblQueryResults};
}

// Holds frames only. The option arrays optQuery and optAndOr are in none of these four lists, so a
// walk that is to reach them must take them separately.
QList<forms::FrameState*> frmKelState::frames()
{
    return {&fraTableText, &fraJoins,      &fraFields, &fraQueryOptions, &fraOpenSave, &fraExecute,
            &fraBuildQuery, &fraTxt,       &fraQueryResults, &fraExcel};
}

// Includes buttons that are hidden or disabled in the design state; a walk that must skip those
// has to test the flags itself.
QList<forms::CommandButtonState*> frmKelState::commandButtons()
{
    return {&cmdExit,         &cmdPymTableRight, &cmdPymTableRightAll, &cmdPymTableLeft,  &cmdPymTableLeftAll,
            &cmdlockTables,   &cmdAddJoin,       &cmdResetJoins,       &cmdPymFieldRight, &cmdPymFieldRightAll,
            &cmdPymFieldLeft, &cmdPymFieldLeftAll, &cmdEditWhere,      &cmdEditGroup,     &cmdEditOrder,
            &cmdCalcField,    &cmdEditCalcField, &cmdSaveQuery,        &cmdDeleteQuery,   &cmdResetSQL,
            &cmdRunQuery,     &cmdCreateView,    &cmdFieldValues,      &cmdCommit,        &cmdSQLView,
            &cmdSplit,        &cmdDeleteSplit,   &cmdAsc,              &cmdDesc,          &cmdResAddSplit,
            &cmdResDeleteSplit, &cmdExcel};
}

QList<forms::CheckBoxState*> frmKelState::checkBoxes()
{
    return {&chkDistinct, &chkPercent};
}
