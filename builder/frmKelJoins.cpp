// The Build Joins tab: the table pair, its lock, the field pairs that become
// join rows, the compare list over the joins grid and the removal of every
// join.
#include "builder/frmKelPresenter.h"

#include "control/KelGlobalDeclarations.h"
#include "control/clsFieldRetrieval.h"
#include "platform/core/ErrorInfo.h"
#include "platform/core/MsgBox.h"
#include "querymodel/QueryFieldName.h"
#include "querymodel/QueryModel.h"

namespace {

const QString kTableName = QStringLiteral("TableName");
// Flag column of rsJoinTable. RecordJoinPair sets it to false for both tables of a join,
// ClearJoins sets it back to true, and cmbJoinTables_Click offers as second table just the rows
// where it is still true.
const QString kVisable = QStringLiteral("Visable");
const QString kFieldName = QStringLiteral("FieldName");
const QString kUnlockedTag = QStringLiteral("0");   // the next click locks

// Zero-based position of Compare among the grid columns TableFrom, Join, TableTo, FieldFrom,
// Compare, FieldTo. It has to move with that column order.
constexpr int kCompareColumn = 4;
// LockTables gives this colour to the two table labels, and UnlockTables gives them the one below.
constexpr quint32 kUnlockedTagLabelColour = 0xE0E0E0;
constexpr quint32 kUnlockedLabelColour = 0xFFFFFF;

// A recordset that does not exist yet has no rows: the load's first tab
// change unlocks the pair before the join recordsets are made.
bool hasRows(const ado::RecordsetPtr& rs)
{
    // The order of the tests matters: a null pointer must stop the call first, and ADO raises an
    // error when the record count of a closed recordset is read.
    return rs && rs->state() != ado::adStateClosed && rs->recordCount() > 0;
}

// A null or closed recordset counts as already empty here. Callers that want a missing recordset
// to be an error wrap the argument in need().
void deleteEveryRow(const ado::RecordsetPtr& rs)
{
    if (hasRows(rs))
        querymodel::deleteAllRows(rs);
}

// Deletes the rows after the first keep rows (rows are appended at the end).
void keepFirstRows(const ado::RecordsetPtr& rs, qint64 keep)
{
    if (!rs)
        return;
    // Goes to the last row again before each deletion, so five rows with keep 3 lose the fifth and
    // then the fourth. The loop ends because recordCount falls with each deletion; keep must not
    // be negative, which the callers test first.
    while (rs->recordCount() > keep) {
        rs->moveLast();
        rs->deleteCurrent();
    }
}

// Returns the column in row order, duplicates included, and leaves the cursor past the last row. A
// caller that needs a current row afterwards has to move the cursor itself, as FillJoinFromTables
// does.
QStringList columnValues(const ado::RecordsetPtr& rs, const QString& column)
{
    QStringList values;
    if (!hasRows(rs))
        return values;
    rs->moveFirst();
    for (; !rs->eof(); rs->moveNext())
        values << rs->value(column).toString();
    return values;
}

// Takes one flag per row of rsJoinTable, by position. cmdAddJoin_Click writes them back by the
// same positions when it undoes a click, so the rows must not be reordered in between.
QList<bool> joinFlags(const ado::RecordsetPtr& rs)
{
    QList<bool> flags;
    if (!hasRows(rs))
        return flags;
    rs->moveFirst();
    for (; !rs->eof(); rs->moveNext())
        flags << rs->value(kVisable).toBool();
    rs->moveFirst();
    return flags;
}

// Turns the symbol shown in cmbJoinType into the text of the Join column. A symbol outside these
// three gives a null string, so a type added to the combo needs its branch here too.
QString joinValue(const QString& joinType)
{
    if (joinType == QLatin1String("="))
        return QStringLiteral("INNER JOIN");
    if (joinType == QLatin1String(">="))
        return QStringLiteral("LEFT OUTER JOIN");
    if (joinType == QLatin1String("<>"))
        return QStringLiteral("FULL OUTER JOIN");
    return QString();
}

// The column part of a query field, cut at the boundary of table and column
// so that a table name with points of its own stays whole.
QString columnOf(const QString& queryField)
{
    return querymodel::columnPart(queryField);
}

} // namespace

// Connects the controls of the joins tab. The handlers go through the wrapper below, except
// cmdAddJoin_Click, which has its own catch because a failure there must also take back the rows
// it appended.
void frmKelPresenter::wireJoinHandlers()
{
    frmKelState& s = m_state;
    // Run by the end user or by a control's own handling: a failure is
    // reported, nothing escapes.
    const auto reported = [this](auto handler) {
        // The returned function holds a copy of the handler, since the lambda passed in is a
        // temporary. The report itself runs in a step, so a failing message box does not escape
        // into the control either.
        return [this, handler] {
            try {
                handler();
            } catch (const std::exception& e) {
                step([&] { ReportJoinFailure(e); });
            } catch (...) {
            }
        };
    };
    for (int i = 0; i < 2; ++i) {
        s.cmbJoinTables[i].onChange = reported([this, i] { cmbJoinTables_Change(i); });
        s.cmbJoinTables[i].onClick = reported([this, i] { cmbJoinTables_Click(i); });
        s.lstJoinFields[i].onClick = reported([this, i] { lstJoinFields_Click(i); });
    }
    s.cmbJoinType.onChange = reported([this] { cmbJoinType_Change(); });
    s.cmbJoinType.onClick = reported([this] { cmbJoinType_Click(); });
    s.cmdlockTables.onClick = reported([this] { cmdlockTables_Click(); });
    s.cmdAddJoin.onClick = [this] { cmdAddJoin_Click(); };
    s.cmdResetJoins.onClick = reported([this] { cmdResetJoins_Click(); });
    s.lstJoinCompare.onClick = reported([this] { lstJoinCompare_Click(); });
    s.dgrJoins.onButtonClick = [this, reported](int column) {
        reported([this, column] { dgrJoins_ButtonClick(column); })();
    };
    s.dgrJoins.onMoved = reported([this] { dgrJoins_Moved(); });
}

void frmKelPresenter::ReportJoinFailure(const std::exception& failure)
{
    msgBox(QStringLiteral("Error : ") + describe(failure), core::vbCritical | core::vbOKOnly,
           m_state.form.caption());
}

// Moves the focus in two places that must agree: the presenter's own record of the focused control
// and the view. For a disabled control both stay as they are, so callers may ask without testing
// first.
void frmKelPresenter::GiveFocus(forms::ControlState& control)
{
    // A disabled control takes no focus.
    if (!control.enabled())
        return;
    focusedControl = &control;
    m_view.setFocusOn(control.name());
}

void frmKelPresenter::EmptyJoinTableCombo(int Index)
{
    forms::ComboBoxState& combo = m_state.cmbJoinTables[Index];
    // Emptying the text runs the combo's change handling, which disables the
    // lock button.
    combo.setText(QString());
    combo.clear();
}

// ---------------------------------------------------------------- the table pair

void frmKelPresenter::cmbJoinTables_Change(int Index)
{
    // Only a choice from the list is a table: any other text goes.
    m_state.cmbJoinTables[Index].setText(QString());
    m_state.cmdlockTables.setEnabled(false);
}

// Follows the choice of the pair. Picking table A in the first combo empties the second one,
// clears both field lists and refills the second combo with the tables still flagged as free; the
// focus then goes there. Picking B in the second combo finds both texts set, enables the lock
// button and moves the focus to it.
void frmKelPresenter::cmbJoinTables_Click(int Index)
{
    KelGlobalDeclarations& k = kel();
    frmKelState& s = m_state;
    forms::ComboBoxState& from = s.cmbJoinTables[0];
    forms::ComboBoxState& to = s.cmbJoinTables[1];
    if (Index == 0)
        step([&] { EmptyJoinTableCombo(1); });
    step([&] { s.lstJoinFields[0].clear(); });
    step([&] { s.lstJoinFields[1].clear(); });
    if (!from.text().isEmpty() && !to.text().isEmpty()) {
        step([&] { s.cmdlockTables.setEnabled(true); });
        step([&] { GiveFocus(s.cmdlockTables); });
    } else if (!from.text().isEmpty()) {
        step([&] { to.setEnabled(true); });
        step([&] { EmptyJoinTableCombo(1); });
        step([&] {
            // A missing recordset is a failure of this step alone, while an empty one is normal.
            // The count is tested before moveFirst because ADO raises an error when it moves in an
            // empty recordset.
            const ado::RecordsetPtr rs = need(k.rsJoinTable);
            if (rs->recordCount() == 0)
                return;
            rs->moveFirst();
            for (; !rs->eof(); rs->moveNext())
                if (rs->value(kVisable).toBool())
                    to.addItem(rs->value(kTableName).toString());
        });
        step([&] {
            // Before the first join a table cannot be joined to itself.
            if (need(k.rsJoinTablesUsed)->recordCount() == 0)
                to.removeItem(int(to.items().indexOf(from.text())));
        });
    } else {
        step([&] { s.cmdlockTables.setEnabled(false); });
        step([&] { to.setEnabled(false); });
    }
    // Runs after each of the three branches. In the last one both possible targets have just been
    // disabled, so GiveFocus leaves the focus where it was.
    step([&] { GiveFocus(Index == 1 ? static_cast<forms::ControlState&>(s.cmdlockTables) : to); });
}

void frmKelPresenter::cmbJoinType_Change()
{
    m_state.cmbJoinType.setText(QStringLiteral("="));
}

void frmKelPresenter::cmbJoinType_Click()
{
    SetJoinTypeToolTip();
}

// The button's tag holds the state: "0" means unlocked, and any other value makes this call
// unlock. cmdResetJoins_Click and the tab change rely on that by setting the tag to "1" first,
// which forces the unlocking whatever the state was.
void frmKelPresenter::cmdlockTables_Click()
{
    forms::BusyPointer busy;
    if (m_state.cmdlockTables.tag() == kUnlockedTag)
        LockTables();
    else
        UnlockTables();
}

// Fixes the table pair and opens the choice of fields. FillJoinFieldList appends, so both field
// lists must be empty on entry; cmbJoinTables_Click and UnlockTables see to that.
void frmKelPresenter::LockTables()
{
    frmKelState& s = m_state;
    s.cmdlockTables.setPicture(QStringLiteral("lock"));
    s.cmdlockTables.setTag(QStringLiteral("1"));
    s.cmdlockTables.setToolTip(QStringLiteral("Unlock Tables"));
    s.cmbJoinTables[0].setEnabled(false);
    s.cmbJoinTables[1].setEnabled(false);
    s.cmbJoinType.setEnabled(true);
    FillJoinFieldList(s.cmbJoinTables[0].text(), 0);
    FillJoinFieldList(s.cmbJoinTables[1].text(), 1);
    s.cmbJoinType.setToolTip(QString());
    s.lblJoinTableFrom.setForeColor(kUnlockedTagLabelColour);
    s.lblJoinTableTo.setForeColor(kUnlockedTagLabelColour);
    SetJoinTypeToolTip();
    GiveFocus(s.lstJoinFields[0]);
    // Needs both field lists filled, so it comes last.
    PreselectMatchingFields();
}

// Returns the tab to the choice of a new pair. Besides clearing the lists it ends the current pair
// of tables, which decides how the next join row is written.
void frmKelPresenter::UnlockTables()
{
    frmKelState& s = m_state;
    s.cmdlockTables.setPicture(QStringLiteral("unlock"));
    s.cmdlockTables.setTag(kUnlockedTag);
    s.cmdlockTables.setToolTip(QStringLiteral("Lock Tables"));
    for (int i = 0; i < 2; ++i) {
        s.cmbJoinTables[i].setEnabled(true);
        s.lstJoinFields[i].clear();
        s.lstJoinFields[i].setToolTip(QString());
    }
    s.cmdAddJoin.setEnabled(false);
    s.cmbJoinType.setEnabled(false);
    s.cmbJoinTables[0].setText(QString());
    s.cmbJoinTables[1].setText(QString());
    // The loop above enabled both combos. The second one is closed again until cmbJoinTables_Click
    // sees a first table and fills it.
    s.cmbJoinTables[1].setEnabled(false);
    s.lblJoinTableFrom.setForeColor(kUnlockedLabelColour);
    s.lblJoinTableTo.setForeColor(kUnlockedLabelColour);
    FillJoinFromTables();
    GiveFocus(s.cmbJoinTables[0]);
    // cmdAddJoin_Click takes rows in this recordset to mean that the pair is being continued. If
    // they stayed, the first condition of the next pair would be written as an AND row without a
    // join type.
    deleteEveryRow(m_members.rsJoinPairFields);
}

void frmKelPresenter::FillJoinFieldList(const QString& table, qint16 side)
{
    KelGlobalDeclarations& k = kel();
    QStringList failures;
    clsFieldRetrieval retrieval;
    // The slot writes to the local list by reference. That list is declared before the retrieval
    // object and so outlives it; the messages are shown after the lookup has ended.
    QObject::connect(&retrieval, &clsFieldRetrieval::FieldCollectionError,
                     [&failures](QString& description) { failures.append(description); });
    core::Collection tables;
    tables.add(table);
    const std::shared_ptr<core::Collection> fields = retrieval.FieldCollection(k.oActiveConnection, tables);
    // The end user learns why a locked table shows no fields, once per
    // lookup, as a failing table of the query is reported.
    failures.removeDuplicates();
    for (const QString& description : failures)
        step([&] { msgBox(description, core::vbCritical | core::vbOKOnly, k.sRunTimeControlCaption); });
    if (!fields)
        return;
    forms::ListBoxState& list = m_state.lstJoinFields[side];
    // core::Collection counts from 1, while the list boxes count from 0.
    for (int i = 1; i <= fields->count(); ++i)
        list.addItem(fields->item(i).toString());
}

// Selects the first pair of fields with the same column name. With "Orders.CustomerID" on the left
// and the right table "Customers", the candidate is "Customers.CustomerID", which must match an
// entry of the right list exactly, case included. Without a match nothing is selected.
void frmKelPresenter::PreselectMatchingFields()
{
    forms::ListBoxState& from = m_state.lstJoinFields[0];
    forms::ListBoxState& to = m_state.lstJoinFields[1];
    const QString toTable = m_state.cmbJoinTables[1].text();
    for (int i = 0; i < from.listCount(); ++i) {
        const QString candidate = toTable + QLatin1Char('.') + columnOf(from.list(i));
        const int j = int(to.items().indexOf(candidate));
        if (j >= 0) {
            from.setListIndex(i);
            to.setListIndex(j);
            return;
        }
    }
}

// Describes the chosen type with the table names now in the combos, so it has to run after they
// are set. Any type other than "=" and ">=" gets the text of the full outer join.
void frmKelPresenter::SetJoinTypeToolTip()
{
    const frmKelState& s = m_state;
    const QString from = s.cmbJoinTables[0].text();
    const QString to = s.cmbJoinTables[1].text();
    const QString type = s.cmbJoinType.text();
    QString tip;
    if (type == QLatin1String("="))
        tip = QStringLiteral("[ONLY INCLUDE ROWS] where the Joined Fields from '") + from + QStringLiteral("' ")
            + QStringLiteral("are [EQUAL] to the Fields from '") + to + QStringLiteral("'");
    else if (type == QLatin1String(">="))
        tip = QStringLiteral("Include [ALL RECORDS] from '") + from + QStringLiteral("' ")
            + QStringLiteral("and [ONLY THOSE RECORDS] from '") + to
            + QStringLiteral("' where the Joined Fields are [EQUAL].");
    else
        tip = QStringLiteral("Include [ALL RECORDS] from '") + from + QStringLiteral("' ")
            + QStringLiteral("and [ALL RECORDS] from '") + to + QStringLiteral("'");
    m_state.cmbJoinType.setToolTip(tip);
}

// Callers run this each time they bind dgrJoins to rsJoins. The order of the widths is the column
// order of that recordset.
void frmKelPresenter::SetJoinGridWidths()
{
    // TableFrom, Join, TableTo, FieldFrom, Compare, FieldTo.
    static const double widths[] = {1500, 1550, 1500, 1800, 1000, 1800};
    for (int column = 0; column < 6; ++column)
        m_state.dgrJoins.setColumnWidth(column, widths[column]);
}

// ---------------------------------------------------------------- field pairs

void frmKelPresenter::lstJoinFields_Click(int Index)
{
    // A condition needs a selection in both lists before it can be added. Until then the focus
    // goes to the join type, unless an earlier condition of this pair has already closed that
    // combo.
    frmKelState& s = m_state;
    if (s.lstJoinFields[0].listIndex() >= 0 && s.lstJoinFields[1].listIndex() >= 0) {
        s.cmdAddJoin.setEnabled(true);
        GiveFocus(s.cmdAddJoin);
    } else {
        s.cmdAddJoin.setEnabled(false);
        if (s.cmbJoinType.enabled())
            GiveFocus(s.cmbJoinType);
    }
    s.lstJoinFields[Index].setToolTip(s.lstJoinFields[Index].text());
}

// Appends one condition as a row of rsJoins, records it through RecordJoinPair and rebuilds grid
// and join text. The catch block undoes the rows and flags, so a failed click leaves the joins as
// they were.
void frmKelPresenter::cmdAddJoin_Click()
{
    KelGlobalDeclarations& k = kel();
    frmKelState& s = m_state;
    const auto at = [this](int n) {
        if (addJoinStepHook)
            addJoinStepHook(n);
    };
    // What the click may take back: the rows it appends and the join flags.
    qint64 joinRows = -1;
    // The value -1 means "not counted yet". The undo skips a recordset whose count was never
    // taken, because nothing had been appended by then.
    qint64 pairRows = -1;
    qint64 chainRows = -1;
    QList<bool> flags;
    try {
        const ado::RecordsetPtr joins = need(k.rsJoins);
        const QString fromTable = s.cmbJoinTables[0].text();
        const QString toTable = s.cmbJoinTables[1].text();
        const QString fromField = s.lstJoinFields[0].text();
        const QString toField = s.lstJoinFields[1].text();
        // Must be read before RecordJoinPair runs, since that call adds rows to this same
        // recordset.
        const bool continuesPair = need(m_members.rsJoinPairFields)->recordCount() > 0;
        joinRows = joins->recordCount();
        pairRows = need(m_members.rsJoinPairFields)->recordCount();
        chainRows = need(k.rsJoinTablesUsed)->recordCount();
        flags = joinFlags(need(k.rsJoinTable));

        at(1);
        joins->addNew();
        if (joinRows == 0)
            joins->setValue(QStringLiteral("TableFrom"), fromTable);
        // Locking A and B with ">=" and adding A.x and B.y gives the row A, LEFT OUTER JOIN, "B
        // ON", A.x, =, B.y. A second condition for the same lock leaves TableFrom and Join unset
        // and puts "AND" in TableTo. TableFrom is filled just in the very first join row; later
        // pairs continue that chain.
        if (continuesPair) {
            joins->setValue(QStringLiteral("TableTo"), QStringLiteral("AND"));
        } else {
            joins->setValue(QStringLiteral("Join"), joinValue(s.cmbJoinType.text()));
            joins->setValue(QStringLiteral("TableTo"), toTable + QStringLiteral(" ON"));
        }
        joins->setValue(QStringLiteral("FieldFrom"), fromField);
        joins->setValue(QStringLiteral("Compare"), QStringLiteral("="));
        joins->setValue(QStringLiteral("FieldTo"), toField);
        joins->update();
        joins->moveFirst();
        // Reads the selected fields from the two lists, so it must run before they are removed
        // from them below.
        RecordJoinPair();

        s.cmdResetJoins.setEnabled(true);
        at(5);
        s.dgrJoins.setDataSource(joins);
        s.dgrJoins.setCellButton(kCompareColumn, true);
        SetJoinGridWidths();
        querymodel::BuildJoinText(*this);
        // The fields of a condition take part in no other condition of the pair.
        s.lstJoinFields[0].removeItem(s.lstJoinFields[0].listIndex());
        s.lstJoinFields[1].removeItem(s.lstJoinFields[1].listIndex());
        s.lstJoinFields[0].setListIndex(-1);
        s.lstJoinFields[1].setListIndex(-1);
        s.cmdAddJoin.setEnabled(false);
        // The first condition of a pair fixes its join type.
        s.cmbJoinType.setEnabled(false);
        s.cmbJoinType.setToolTip(QString());
        // The tables stay locked, so more conditions can be added to this pair. Unlocking is what
        // ends it.
        GiveFocus(s.cmdlockTables);
    } catch (const std::exception& e) {
        // Grid, combos and tab enabling go back to the state before the click.
        if (joinRows >= 0)
            step([&] { keepFirstRows(k.rsJoins, joinRows); });
        // Each recordset is restored in a step of its own, so that a failure in one does not keep
        // the others from being restored.
        if (pairRows >= 0)
            step([&] { keepFirstRows(m_members.rsJoinPairFields, pairRows); });
        if (chainRows >= 0)
            step([&] { keepFirstRows(k.rsJoinTablesUsed, chainRows); });
        step([&] {
            const ado::RecordsetPtr rs = need(k.rsJoinTable);
            if (!hasRows(rs))
                return;
            rs->moveFirst();
            // Writes back only the flags that differ. If the click failed before the flags were
            // read, the list is empty and the loop changes nothing.
            for (int i = 0; !rs->eof() && i < flags.size(); rs->moveNext(), ++i)
                if (rs->value(kVisable).toBool() != flags.at(i))
                    rs->setValue(kVisable, flags.at(i));
            rs->moveFirst();
        });
        if (joinRows >= 0) {
            step([&] {
                if (hasRows(k.rsJoins))
                    k.rsJoins->moveFirst();
            });
            step([&] { s.cmdResetJoins.setEnabled(hasRows(k.rsJoins)); });
            step([&] { s.dgrJoins.setDataSource(k.rsJoins); });
            step([&] { s.dgrJoins.setCellButton(kCompareColumn, hasRows(k.rsJoins)); });
            step([&] { SetJoinGridWidths(); });
            step([&] { querymodel::BuildJoinText(*this); });
        }
        step([&] { ReportJoinFailure(e); });
    } catch (...) {
    }
}

// Keeps the three records behind a condition: the fields of the current pair, the chain of joined
// tables, and the flags that take both tables out of the choice for a second table. It reads the
// combos and list selections directly, so those must still be as the user left them.
void frmKelPresenter::RecordJoinPair()
{
    KelGlobalDeclarations& k = kel();
    frmKelState& s = m_state;
    const QString fromTable = s.cmbJoinTables[0].text();
    const QString toTable = s.cmbJoinTables[1].text();
    const auto at = [this](int n) {
        if (addJoinStepHook)
            addJoinStepHook(n);
    };

    at(2);
    const ado::RecordsetPtr pair = need(m_members.rsJoinPairFields);
    const auto addPairRow = [&](const QString& table, const QString& field) {
        pair->addNew();
        pair->setValue(kTableName, table);
        pair->setValue(kFieldName, field);
        pair->update();
    };
    addPairRow(fromTable, s.lstJoinFields[0].text());
    addPairRow(toTable, s.lstJoinFields[1].text());

    at(3);
    const ado::RecordsetPtr used = need(k.rsJoinTablesUsed);
    // Adds a table to the chain once. With A and B in the chain, joining B to C appends C alone.
    const auto appendToChain = [&](const QString& table) {
        if (!columnValues(used, kTableName).contains(table)) {
            used->addNew();
            used->setValue(kTableName, table);
            used->update();
        }
    };
    if (used->recordCount() == 0) {
        for (const QString& table : {fromTable, toTable}) {
            used->addNew();
            used->setValue(kTableName, table);
            used->update();
        }
        used->moveFirst();
    } else {
        appendToChain(fromTable);
        appendToChain(toTable);
    }

    at(4);
    const ado::RecordsetPtr tables = need(k.rsJoinTable);
    for (const QString& table : {fromTable, toTable}) {
        if (tables->recordCount() == 0)
            break;
        tables->moveFirst();
        for (; !tables->eof(); tables->moveNext())
            if (tables->value(kTableName).toString() == table)
                tables->setValue(kVisable, false);
    }
    if (tables->recordCount() > 0)
        tables->moveFirst();
}

// ---------------------------------------------------------------- the compare list

void frmKelPresenter::dgrJoins_ButtonClick(int ColIndex)
{
    frmKelState& s = m_state;
    PlacedListBoxState& list = s.lstJoinCompare;
    if (list.visible()) {
        list.setVisible(false);
        return;
    }
    // An empty grid has no row whose Compare the list could set.
    const ado::RecordsetPtr joins = s.dgrJoins.dataSource();
    if (!joins || joins->state() == ado::adStateClosed || joins->eof() || joins->bof())
        return;
    const GridCellPlace cell = s.dgrJoins.currentCellPlace(ColIndex);
    // Puts the list directly under the clicked cell and makes it as wide as the column. With
    // gridTop 200, rowTop 40 and rowHeight 20 the list starts at 260.
    list.place(cell.gridLeft + cell.columnLeft, cell.gridTop + cell.rowTop + cell.rowHeight, cell.columnWidth);
    list.setVisible(true);
}

void frmKelPresenter::dgrJoins_Moved()
{
    // The list stands at the place of one cell, so it would hang over a different row after a
    // move.
    m_state.lstJoinCompare.setVisible(false);
}

void frmKelPresenter::lstJoinCompare_Click()
{
    frmKelState& s = m_state;
    const ado::RecordsetPtr joins = need(s.dgrJoins.dataSource());
    const QString op = s.lstJoinCompare.text();
    // Hidden before the row is written, so the list is gone even when the write fails.
    s.lstJoinCompare.setVisible(false);
    joins->setValue(QStringLiteral("Compare"), op);
    joins->update();
    querymodel::BuildJoinText(*this);
}

// ---------------------------------------------------------------- removing joins

void frmKelPresenter::cmdResetJoins_Click()
{
    const int answer = msgBox(QStringLiteral("Are you sure that you want to remove all Joins ?"),
                              core::vbYesNo | core::vbDefaultButton2 | core::vbQuestion,
                              QStringLiteral("Remove Table Joins"));
    if (answer != core::vbYes)
        return;
    ClearJoins();
    // Forces the unlocking. It has to follow ClearJoins: with the chain empty, UnlockTables offers
    // every table of rsJoinTable as first table again instead of just the joined ones.
    m_state.cmdlockTables.setTag(QStringLiteral("1"));
    cmdlockTables_Click();
    querymodel::BuildJoinText(*this);
    m_state.cmbJoinType.setText(QStringLiteral("="));
}

// Removes the join rows, frees the table flags and empties the chain, without asking. The lock and
// the fields of the current pair are left to UnlockTables. Also runs through ClearJoinsIfAny when
// a table leaves the query.
void frmKelPresenter::ClearJoins()
{
    KelGlobalDeclarations& k = kel();
    frmKelState& s = m_state;
    m_members.sJoinText.clear();
    deleteEveryRow(need(k.rsJoins));
    const ado::RecordsetPtr tables = need(k.rsJoinTable);
    if (tables->recordCount() > 0) {
        tables->moveFirst();
        for (; !tables->eof(); tables->moveNext())
            tables->setValue(kVisable, true);
        tables->moveFirst();
    }
    deleteEveryRow(need(k.rsJoinTablesUsed));
    s.cmdResetJoins.setEnabled(false);
    s.cmbJoinType.setText(QStringLiteral("="));
    s.dgrJoins.setDataSource(k.rsJoins);
    SetJoinGridWidths();
}

// Opens the later tabs once every selected table is part of the chain. With A, B and C selected
// and just A and B joined it returns early. It does not close tabs; the table buttons call
// EnableBuilderTabs before it for that.
void frmKelPresenter::EnableJoinedTabs()
{
    const KelGlobalDeclarations& k = kel();
    const QStringList selected = m_state.lstPymTableTo.items();
    if (selected.size() < 2 || !hasRows(k.rsJoins))
        return;
    const QStringList joined = columnValues(k.rsJoinTablesUsed, kTableName);
    for (const QString& table : selected)
        if (!joined.contains(table))
            return;
    for (int tab : {querymodel::tab::SelectFields, querymodel::tab::BuildQuery, querymodel::tab::QueryResults})
        m_state.TabKel.setTabEnabled(tab, true);
}

// Once a join exists, the first table of the next one must come from the chain, so that the joins
// stay connected. Before that, any table of rsJoinTable will do. A recordset not yet made simply
// leaves the combo empty.
void frmKelPresenter::FillJoinFromTables()
{
    KelGlobalDeclarations& k = kel();
    forms::ComboBoxState& from = m_state.cmbJoinTables[0];
    EmptyJoinTableCombo(0);
    const ado::RecordsetPtr source = hasRows(k.rsJoinTablesUsed) ? k.rsJoinTablesUsed : k.rsJoinTable;
    for (const QString& table : columnValues(source, kTableName))
        from.addItem(table);
    if (hasRows(source))
        source->moveFirst();
}
