/*
 * Runs the reordering, deletion and editing of a query's group, order or calculated fields without
 * widgets. Form_Load picks the mode from sEditMode, and recordset() maps it to one shared
 * recordset. FillFieldList lists its rows and remembers each row's position, and toSourceRow leads
 * from a line back to its row. Moves change only the lists until cmdOK_Click rebuilds the
 * recordset in list order; deletions, output changes and edits go into the shared recordsets at
 * once and carry dependent alias, group and order rows along.
 */
#include "dialogs/frmFieldOrderPresenter.h"

#include "control/KelGlobalDeclarations.h"
#include "control/ResourceStrings.h"
#include "dialogs/ExpressionText.h"
#include "platform/core/MsgBox.h"
#include "querymodel/AliasLookup.h"
#include "querymodel/QueryModel.h"

#include <QSet>

using querymodel::forEachRow;
using querymodel::rowCount;
using querymodel::textOf;

const QString frmFieldOrderPresenter::kDesignCaption = QStringLiteral(" Fields");
const QString frmFieldOrderPresenter::kOutputToolTip = QStringLiteral("Display Field in Query Results");

namespace {

const QString kFieldName = QStringLiteral("FieldName");
const QString kGroupBy = QStringLiteral("GroupBy");
const QString kFieldAlias = QStringLiteral("FieldAlias");
const QString kOrderBy = QStringLiteral("OrderBy");
const QString kCalcField = QStringLiteral("CalcField");
const QString kAlias = QStringLiteral("Alias");
const QString kOutput = QStringLiteral("OutputYes/No");
// The leading blank is part of the value, so an expression and its direction can simply be joined.
const QString kAsc = QStringLiteral(" ASC");
const QString kDesc = QStringLiteral(" DESC");

// Used for tidying up after the real work is done, so an empty recordset or a failing move is
// simply ignored.
void moveFirstQuietly(const ado::RecordsetPtr& rs)
{
    try {
        if (rs && rs->recordCount() > 0)
            rs->moveFirst();
    } catch (...) {
    }
}

// Deletes the rows that pass the test, walking from the first; a failing
// step ends the walk of that recordset only.
template <typename Test>
void deleteRows(const ado::RecordsetPtr& rs, Test test, bool firstOnly = false)
{
    // The test gets no argument: it reads the current row, so the caller's lambda must look at the
    // same recordset that is passed as rs. With firstOnly a single row goes, even if equal ones
    // follow.
    try {
        if (!rs || rs->recordCount() <= 0)
            return;
        rs->moveFirst();
        while (!rs->eof()) {
            if (test()) {
                rs->deleteCurrent();
                if (firstOnly)
                    break;
            }
            // Also needed after a deletion: in ADO the deleted row stays current until the cursor
            // leaves it.
            rs->moveNext();
        }
    } catch (...) {
    }
    moveFirstQuietly(rs);
}

// The alias row of one alias: the one that also names this expression, or
// else the first of that alias.
void deleteAliasRow(const QString& alias, const QString& expression)
{
    auto& k = kel();
    if (alias.isEmpty() || rowCount(k.rsAlias) <= 0)
        return;
    // A first pass only finds out whether some row has both the alias and the expression. With
    // rows Total/SUM(a) and Total/SUM(b), deleting Total for SUM(b) removes the second row; for
    // SUM(c) there is no exact row, so the first Total goes.
    bool exact = false;
    forEachRow(k.rsAlias, [&] {
        exact = textOf(k.rsAlias, kAlias) == alias && textOf(k.rsAlias, kFieldName) == expression;
        return !exact;
    });
    deleteRows(
        k.rsAlias,
        [&] {
            return textOf(k.rsAlias, kAlias) == alias && (!exact || textOf(k.rsAlias, kFieldName) == expression);
        },
        true);
}

// The direction an order row keeps when its field is renamed.
QString directionOf(const QString& orderBy)
{
    // "Price DESC" gives " DESC". Text that ends in neither form counts as ascending if it
    // contains "ASC" anywhere, otherwise as descending, so plain "Price" gives " DESC".
    if (orderBy.endsWith(kDesc))
        return kDesc;
    if (orderBy.endsWith(kAsc))
        return kAsc;
    return orderBy.contains(QLatin1String("ASC")) ? kAsc : kDesc;
}

void renameOrderRows(const QString& oldExpression, const QString& newExpression)
{
    auto& k = kel();
    // FieldName and OrderBy change together, since OrderBy is the expression plus its direction:
    // "Price*2 DESC" becomes "Price*3 DESC" when Price*2 is renamed to Price*3. A row that fails
    // is passed over and the walk goes on.
    forEachRow(k.rsOrderBy, [&] {
        if (textOf(k.rsOrderBy, kFieldName) == oldExpression) {
            try {
                const QString direction = directionOf(textOf(k.rsOrderBy, kOrderBy));
                k.rsOrderBy->setValue(kFieldName, newExpression);
                k.rsOrderBy->setValue(kOrderBy, newExpression + direction);
                k.rsOrderBy->update();
            } catch (...) {
            }
        }
        return true;
    });
    moveFirstQuietly(k.rsOrderBy);
}

} // namespace

frmFieldOrderPresenter::frmFieldOrderPresenter()
{
    caption = kDesignCaption;
    // Form_Load hands the tagged controls to captionByTag() with the range 101 to 231, and the
    // tags set here all lie within it.
    fraOrder.tag = 148;
    fraMove.tag = 149;
    Frame1.tag = 112;
    lblAlias.tag = 151;
    cmdCancel.tag = 230;
    cmdOK.tag = 231;
    chkOutput.caption = QStringLiteral("Output");
    chkOutput.toolTip = kOutputToolTip;
    txtAlias.enabled = true;
    // This list is never meant to be seen: it serves as a second column of lstFields that holds
    // the aliases.
    lstAlias.visible = false;
    lstAlias.enabled = false;
    // Nothing is selected yet, so whatever acts on a line starts disabled; lstFields_Click enables
    // it.
    cmdDelete.enabled = false;
    cmdEdit.enabled = false;
    chkOutput.enabled = false;
    cmdUpDown[0].enabled = false;
    cmdUpDown[1].enabled = false;
}

ado::RecordsetPtr frmFieldOrderPresenter::recordset() const
{
    // The global is read at each call, so the result follows when cmdOK_Click puts a new recordset
    // in its place. The rows are shared, not copied.
    auto& k = kel();
    switch (m_mode) {
    case Mode::Group:
        return k.rsGroupBy;
    case Mode::Order:
        return k.rsOrderBy;
    case Mode::Calc:
        return k.rsCalcFields;
    case Mode::None:
        break;
    }
    return nullptr;
}

bool frmFieldOrderPresenter::hasColumnsAndRows() const
{
    const ado::RecordsetPtr rs = recordset();
    try {
        // A recordset that throws when asked counts as empty, which spares the callers a catch of
        // their own.
        return rs && rs->fields().count() > 0 && rs->recordCount() > 0;
    } catch (...) {
        return false;
    }
}

void frmFieldOrderPresenter::Form_Load()
{
    auto& k = kel();
    cmdDelete.toolTip = resourceText(244);
    cmdEdit.toolTip = resourceText(241);
    dialogs::captionByTag({&fraOrder, &lblAlias, &fraMove, &Frame1, &cmdDelete, &cmdEdit, &cmdCancel, &cmdOK},
                          101, 231);
    // With any other sEditMode the mode stays None: recordset() is then null, the list stays empty
    // and the design caption remains.
    if (k.sEditMode == QLatin1String("Group")) {
        m_mode = Mode::Group;
        caption = resourceText(239);
    } else if (k.sEditMode == QLatin1String("Order")) {
        m_mode = Mode::Order;
        caption = resourceText(240);
    } else if (k.sEditMode == QLatin1String("Calc")) {
        m_mode = Mode::Calc;
        caption = resourceText(241);
    }
    FillFieldList();
}

void frmFieldOrderPresenter::FillFieldList()
{
    // The three lists run in parallel and are always cleared and filled together; lstAlias has
    // lines only for calculated fields.
    lstFields.clear();
    lstAlias.clear();
    m_sourceRows.clear();
    chkOutput.visible = m_mode != Mode::Order;
    cmdEdit.visible = m_mode == Mode::Calc;
    if (hasColumnsAndRows()) {
        const ado::RecordsetPtr rs = recordset();
        QStringList entries;
        QStringList aliases;
        forEachRow(rs, [&] {
            switch (m_mode) {
            case Mode::Group: {
                // A row with GroupBy "SUM(Qty)" is listed as that; one with an empty GroupBy and
                // the FieldName "City" is listed as "City".
                const QString groupBy = textOf(rs, kGroupBy);
                entries << (groupBy.isEmpty() ? textOf(rs, kFieldName) : groupBy);
                break;
            }
            case Mode::Order:
                entries << textOf(rs, kOrderBy);
                break;
            case Mode::Calc:
                entries << textOf(rs, kCalcField);
                aliases << textOf(rs, kAlias);
                break;
            case Mode::None:
                break;
            }
            // The position is taken while the cursor stands on the row, one for each listed line.
            m_sourceRows << rs->absolutePosition();
            return true;
        });
        lstFields.addItems(entries);
        lstAlias.addItems(aliases);
        moveFirstQuietly(rs);
    }
    if (lstFields.listCount() == 0) {
        // A changed value runs chkOutput_Click(), but with no line in the list toSourceRow() fails
        // there and nothing is written.
        setChkOutputValue(0);
        chkOutput.enabled = false;
    }
}

qint64 frmFieldOrderPresenter::sourceRow(int index) const
{
    // Positions count from 1, so 0 can stand for a line without a remembered row.
    return index >= 0 && index < m_sourceRows.size() ? m_sourceRows.at(index) : 0;
}

// Moves the cursor of the shared recordset to the line's row; callers read, write or delete the
// current row right after a true result. After false the cursor may stand anywhere and must not be
// relied on.
bool frmFieldOrderPresenter::toSourceRow(int index) const
{
    const ado::RecordsetPtr rs = recordset();
    if (!rs || index < 0 || index >= lstFields.listCount())
        return false;
    const QString entry = lstFields.items().at(index);
    // value() gives an empty string where lstAlias has no such line, as for group and order
    // entries.
    const QString alias = lstAlias.items().value(index);
    // The search by text for when the remembered position does not fit. A group row is found by
    // its FieldName only if it has no FieldAlias.
    auto matches = [&] {
        switch (m_mode) {
        case Mode::Group:
            return textOf(rs, kGroupBy) == entry
                || (textOf(rs, kFieldName) == entry && textOf(rs, kFieldAlias).isEmpty());
        case Mode::Order:
            return textOf(rs, kOrderBy) == entry;
        case Mode::Calc:
            return textOf(rs, kCalcField) == entry && textOf(rs, kAlias) == alias;
        case Mode::None:
            break;
        }
        return false;
    };
    // Each entry remembers the row it was listed from, so a row that its
    // text alone cannot find (an empty GroupBy beside a FieldAlias, one of
    // two equal entries) is still reached.
    try {
        const qint64 row = sourceRow(index);
        // The position is used only if it still exists and the row there still reads as the entry
        // does; otherwise the rows are searched from the first one that matches.
        if (row > 0 && row <= rs->recordCount()) {
            rs->setAbsolutePosition(row);
            const QString listed = m_mode == Mode::Group
                ? (textOf(rs, kGroupBy).isEmpty() ? textOf(rs, kFieldName) : textOf(rs, kGroupBy))
                : textOf(rs, m_mode == Mode::Order ? kOrderBy : kCalcField);
            if (listed == entry && (m_mode != Mode::Calc || textOf(rs, kAlias) == alias))
                return true;
        }
    } catch (...) {
    }
    bool found = false;
    forEachRow(rs, [&] {
        found = matches();
        return !found;
    });
    return found;
}

void frmFieldOrderPresenter::selectEntry(int index)
{
    // An index outside the list clears the selection and skips the click handling. A valid one
    // runs it here, because setting listIndex by code does not.
    lstFields.listIndex = index >= 0 && index < lstFields.listCount() ? index : -1;
    if (lstFields.listIndex >= 0)
        lstFields_Click();
}

void frmFieldOrderPresenter::lstFields_Click()
{
    auto& k = kel();
    const int p = lstFields.listIndex;
    if (p < 0)
        return;
    const QString s = lstFields.text();
    const ado::RecordsetPtr rs = recordset();
    cmdDelete.enabled = true;
    // Only the exact text "YES" ticks the box. If the value changes, chkOutput_Click() writes it
    // to the row of the selected line, which is this same row.
    auto setBoxFromRow = [&] {
        if (toSourceRow(p))
            setChkOutputValue(textOf(rs, kOutput) == QLatin1String("YES") ? 1 : 0);
    };
    switch (m_mode) {
    case Mode::Group:
        if (hasColumnsAndRows()) {
            chkOutput.enabled = true;
            chkOutput.visible = true;
            setBoxFromRow();
        }
        break;
    case Mode::Calc:
        chkOutput.enabled = true;
        cmdEdit.enabled = true;
        if (hasColumnsAndRows())
            setBoxFromRow();
        break;
    case Mode::Order:
        chkOutput.enabled = false;
        cmdEdit.enabled = false;
        break;
    case Mode::None:
        break;
    }
    setMoveButtons();
    lstFields.toolTip = s;
    if (rowCount(k.rsAlias) > 0) {
        if (m_mode == Mode::Calc) {
            // The alias listed beside the entry: one expression may stand
            // under two aliases.
            txtAlias.text = lstAlias.items().value(p);
        } else {
            // The first alias row that names the entry wins; without one the alias shown becomes
            // empty.
            QString alias;
            forEachRow(k.rsAlias, [&] {
                if (textOf(k.rsAlias, kFieldName) != s)
                    return true;
                alias = textOf(k.rsAlias, kAlias);
                return false;
            });
            txtAlias.text = alias;
        }
    }
}

void frmFieldOrderPresenter::setMoveButtons()
{
    const int n = lstFields.listCount();
    const int p = lstFields.listIndex;
    // With three lines the first can only go down, the middle one both ways and the last only up.
    // Fewer than two lines disable both buttons.
    cmdUpDown[0].enabled = n >= 2 && p > 0;
    cmdUpDown[1].enabled = n >= 2 && p >= 0 && p < n - 1;
}

void frmFieldOrderPresenter::setChkOutputValue(int value)
{
    // Setting the value by code runs the click handling as a user's click would, but an equal
    // value must not cause a write to the row.
    if (chkOutput.value == value)
        return;
    chkOutput.value = value;
    chkOutput_Click();
}

void frmFieldOrderPresenter::chkOutput_Click()
{
    if (m_mode == Mode::Order || m_mode == Mode::None || !hasColumnsAndRows())
        return;
    const ado::RecordsetPtr rs = recordset();
    // Without a selection listIndex is negative, so this fails and no row is changed.
    if (!toSourceRow(lstFields.listIndex))
        return;
    try {
        // Written straight to the shared recordset, not held back until OK.
        rs->setValue(kOutput, chkOutput.value == 1 ? QStringLiteral("YES") : QStringLiteral("NO"));
        rs->update();
    } catch (...) {
    }
}

void frmFieldOrderPresenter::cmdUpDown_Click(int Index)
{
    const int p = lstFields.listIndex;
    const int q = Index == 0 ? p - 1 : p + 1;
    // The selection step keeps the button that would leave the list
    // disabled; code calling past it finds nothing to move.
    if (p < 0 || q < 0 || q >= lstFields.listCount())
        return;
    const QString entry = lstFields.items().at(p);
    // Taking the line out first makes q its final place: moving A down in A, B, C leaves B, C, and
    // inserting at 1 gives B, A, C.
    lstFields.removeItem(p);
    lstFields.insertItem(q, entry);
    // The remembered row has to travel with its line, or toSourceRow() would start from another
    // entry's position. The recordset keeps its order until OK.
    m_sourceRows.move(p, q);
    if (m_mode == Mode::Calc && p < lstAlias.listCount() && q < lstAlias.listCount()) {
        const QString alias = lstAlias.items().at(p);
        lstAlias.removeItem(p);
        lstAlias.insertItem(q, alias);
    }
    // Selecting the line at its new place also refreshes the two move buttons, so it can be moved
    // again at once.
    selectEntry(q);
}

void frmFieldOrderPresenter::cmdDelete_Click()
{
    auto& k = kel();
    // Line, text and alias are taken now, because the steps below clear the list and the alias
    // box.
    const int p = lstFields.listIndex;
    const QString s = lstFields.text();
    const QString a = txtAlias.text;
    const int answer = core::msgBox(resourceText(177), core::vbYesNo | core::vbQuestion | core::vbDefaultButton1,
                                    k.sRunTimeControlCaption);
    // Any answer but Yes leaves the rows and the list as they are.
    if (answer != core::vbYes) {
        txtAlias.text.clear();
        focusRequest = QStringLiteral("cmdOK");
        return;
    }
    cmdUpDown[0].enabled = false;
    cmdUpDown[1].enabled = false;
    if (p >= 0) {
        switch (m_mode) {
        case Mode::Order:
            deleteOrderEntry(s);
            break;
        case Mode::Calc:
            deleteCalcEntry(s, p);
            break;
        case Mode::Group:
            deleteGroupEntry(s, a);
            break;
        case Mode::None:
            break;
        }
    }
    // Filled anew instead of dropping one line, because a deletion can take several rows and
    // shifts the positions of those behind them.
    FillFieldList();
    cmdDelete.enabled = false;
    cmdEdit.enabled = false;
    chkOutput.enabled = false;
    txtAlias.text.clear();
    focusRequest = QStringLiteral("cmdOK");
}

void frmFieldOrderPresenter::deleteOrderEntry(const QString& entry)
{
    auto& k = kel();
    if (!hasColumnsAndRows())
        return;
    // Two equal order entries are separate rows; only the first of them goes.
    deleteRows(k.rsOrderBy, [&] { return textOf(k.rsOrderBy, kOrderBy) == entry; }, true);
}

void frmFieldOrderPresenter::deleteCalcEntry(const QString& entry, int index)
{
    auto& k = kel();
    // What this deletion removes; an order row naming any of it goes too.
    QSet<QString> removed{entry};
    if (hasColumnsAndRows() && toSourceRow(index)) {
        // Read before the deletion, since afterwards the row's values are gone.
        const QString alias = textOf(k.rsCalcFields, kAlias);
        try {
            k.rsCalcFields->deleteCurrent();
        } catch (...) {
        }
        moveFirstQuietly(k.rsCalcFields);
        deleteAliasRow(alias, entry);
    }
    if (rowCount(k.rsGroupBy) > 0) {
        QList<std::pair<QString, QString>> aliasRows;   // alias, aggregate
        // Group rows built on the expression go too. Deleting Price*2 also removes a group row
        // with that FieldName and the GroupBy SUM(Price*2), and the test notes the aggregate and
        // its alias while the row can still be read.
        deleteRows(k.rsGroupBy, [&] {
            if (textOf(k.rsGroupBy, kFieldName) != entry)
                return false;
            const QString groupBy = textOf(k.rsGroupBy, kGroupBy);
            if (!groupBy.isEmpty())
                removed.insert(groupBy);
            aliasRows.append({textOf(k.rsGroupBy, kFieldAlias), groupBy});
            return true;
        });
        for (const auto& [alias, aggregate] : aliasRows)
            deleteAliasRow(alias, aggregate);
    }
    // Runs last, when the set is complete: it holds the expression itself and each aggregate
    // removed with it. All matching order rows go, not just the first.
    deleteRows(k.rsOrderBy, [&] { return removed.contains(textOf(k.rsOrderBy, kFieldName)); });
}

void frmFieldOrderPresenter::deleteGroupEntry(const QString& entry, const QString& shownAlias)
{
    auto& k = kel();
    bool plainRemoved = false;
    QStringList aggregateAliases;
    if (hasColumnsAndRows()) {
        deleteRows(k.rsGroupBy, [&] {
            const QString fieldName = textOf(k.rsGroupBy, kFieldName);
            const QString groupBy = textOf(k.rsGroupBy, kGroupBy);
            // A plain grouped field has its own name or nothing in GroupBy; an aggregate is
            // recognised below by its GroupBy text alone.
            if ((fieldName == entry && groupBy == entry) || (fieldName == entry && groupBy.isEmpty())) {
                plainRemoved = true;
                return true;
            }
            if (groupBy == entry) {
                aggregateAliases << textOf(k.rsGroupBy, kFieldAlias);
                return true;
            }
            return false;
        });
    }
    // When a plain field was removed, the alias, calculated and order rows stay untouched.
    if (plainRemoved)
        return;
    // The aggregate's own alias rows; the alias shown stands in for a row
    // that carried none.
    bool aliasDeleted = false;
    for (const QString& alias : aggregateAliases) {
        if (!alias.isEmpty()) {
            deleteAliasRow(alias, entry);
            aliasDeleted = true;
        }
    }
    if (!aliasDeleted && !shownAlias.isEmpty())
        deleteAliasRow(shownAlias, entry);

    QSet<QString> removed{entry};
    QList<std::pair<QString, QString>> calcAliases;   // alias, expression
    // A calculated field that uses the aggregate cannot outlive it: removing SUM(Qty) takes
    // SUM(Qty)/2 along if usesAggregate() finds it there, together with its alias row and the
    // order rows on it.
    deleteRows(k.rsCalcFields, [&] {
        const QString expression = textOf(k.rsCalcFields, kCalcField);
        if (!dialogs::usesAggregate(expression, entry))
            return false;
        removed.insert(expression);
        calcAliases.append({textOf(k.rsCalcFields, kAlias), expression});
        return true;
    });
    for (const auto& [alias, expression] : calcAliases)
        deleteAliasRow(alias, expression);
    deleteRows(k.rsOrderBy, [&] { return removed.contains(textOf(k.rsOrderBy, kFieldName)); });
}

void frmFieldOrderPresenter::cmdEdit_Click()
{
    auto& k = kel();
    const int p = lstFields.listIndex;
    const QString s = lstFields.text();
    // These globals are the input of the calculated-field dialog and must be set before it opens;
    // a non-empty sEditCalcField makes it an edit instead of a new field.
    k.sEditCalcField = s;
    k.iEditCalcShow = qint16(chkOutput.value == 1 ? 1 : 0);
    k.sEditCalcAlias = lstAlias.items().value(p);
    try {
        if (showCalcFields)
            showCalcFields();
    } catch (...) {
    }
    // This flag alone tells whether the edit was confirmed, even after a failure above. It is
    // reset here so that a later edit does not find an old confirmation.
    if (k.bCalcFieldOK) {
        k.bCalcFieldOK = false;
        renameCalcField(s, k.sStoredCalcField);
    }
    FillFieldList();
    k.sStoredCalcField.clear();
    // Refilling renews the lines, so the same place is selected again; if the list has become
    // shorter, nothing is.
    selectEntry(p);
    focusRequest = QStringLiteral("cmdOK");
}

void frmFieldOrderPresenter::renameCalcField(const QString& oldExpression, const QString& newExpression)
{
    auto& k = kel();
    // An unchanged expression needs no follow-up, and an empty one names no rows to follow.
    if (oldExpression == newExpression || oldExpression.isEmpty())
        return;
    // An aggregate over the old expression follows it, with its alias row and
    // the order rows on it, so the statement names no expression that is gone.
    QList<std::pair<QString, QString>> aggregates;   // old, new
    QList<std::pair<QString, QString>> aliasRows;    // alias, new aggregate
    forEachRow(k.rsGroupBy, [&] {
        if (textOf(k.rsGroupBy, kFieldName) != oldExpression)
            return true;
        try {
            const QString groupBy = textOf(k.rsGroupBy, kGroupBy);
            const QString renamed = dialogs::aggregateOverNewArgument(groupBy, oldExpression, newExpression);
            k.rsGroupBy->setValue(kFieldName, newExpression);
            // An empty result means there is no aggregate text to replace, so only FieldName
            // changes. When Price*2 becomes Price*3, SUM(Price*2) is replaced by SUM(Price*3).
            if (!renamed.isEmpty()) {
                k.rsGroupBy->setValue(kGroupBy, renamed);
                // Both lists grow in the same step, so an index below refers to the same group row
                // in each.
                aggregates.append({groupBy, renamed});
                aliasRows.append({textOf(k.rsGroupBy, kFieldAlias), renamed});
            }
            k.rsGroupBy->update();
        } catch (...) {
        }
        return true;
    });
    moveFirstQuietly(k.rsGroupBy);
    for (int i = 0; i < aliasRows.size(); ++i) {
        const auto& [alias, renamed] = aliasRows.at(i);
        const QString& old = aggregates.at(i).first;
        forEachRow(k.rsAlias, [&] {
            // Alias and old aggregate must both match, since another expression may carry the same
            // alias; the walk stops at the first such row.
            if (textOf(k.rsAlias, kAlias) != alias || textOf(k.rsAlias, kFieldName) != old)
                return true;
            try {
                k.rsAlias->setValue(kFieldName, renamed);
                k.rsAlias->update();
            } catch (...) {
            }
            return false;
        });
    }
    moveFirstQuietly(k.rsAlias);
    // Order rows can sort by the bare expression or by an aggregate over it, so both kinds are
    // renamed.
    renameOrderRows(oldExpression, newExpression);
    for (const auto& [old, renamed] : aggregates)
        renameOrderRows(old, renamed);
}

void frmFieldOrderPresenter::cmdOK_Click()
{
    auto& k = kel();
    if (hasColumnsAndRows()) {
        const ado::RecordsetPtr r = recordset();
        ado::RecordsetPtr rebuilt;
        // R stays in place until the new recordset is whole, so a failure
        // loses neither the rows nor their order.
        try {
            rebuilt = rebuiltInListOrder();
        } catch (...) {
            rebuilt.reset();
        }
        if (rebuilt) {
            // The old recordset is given up here, so a failure to close it must not keep the new
            // one from taking its place.
            try {
                r->close();
            } catch (...) {
            }
            // The global now points to another object; a pointer to the old recordset held
            // elsewhere does not see the new order.
            if (m_mode == Mode::Group)
                k.rsGroupBy = rebuilt;
            else if (m_mode == Mode::Order)
                k.rsOrderBy = rebuilt;
            else
                k.rsCalcFields = rebuilt;
        }
    }
    m_unloaded = true;
}

ado::RecordsetPtr frmFieldOrderPresenter::rebuiltInListOrder() const
{
    const ado::RecordsetPtr r = recordset();
    // The column that the list shows for this mode, needed only for lines whose source row cannot
    // be found.
    const QString entryColumn = m_mode == Mode::Group ? kGroupBy : m_mode == Mode::Order ? kOrderBy : kCalcField;
    ado::RecordsetPtr rebuilt = ado::Recordset::create();
    const int columns = r->fields().count();
    for (int c = 0; c < columns; ++c) {
        const ado::Field f = r->fields().item(c);
        // The columns are repeated in the same order, so one index c fits both recordsets when
        // values are copied. As in ADO, they have to be added before the recordset is opened.
        rebuilt->fields().append(f.name(), f.type(), f.definedSize());
    }
    querymodel::openModelRecordset(*rebuilt);
    const int entryIndex = r->fields().indexOf(entryColumn);
    const int aliasIndex = m_mode == Mode::Calc ? r->fields().indexOf(kAlias) : -1;
    for (int i = 0; i < lstFields.listCount(); ++i) {
        rebuilt->addNew();
        // Moves the cursor of the old recordset only; the row just added to the new one is
        // unaffected.
        if (toSourceRow(i)) {
            // The row goes over whole, every value of its source row; a
            // group row listed by its FieldName keeps its empty GroupBy.
            for (int c = 0; c < columns; ++c)
                rebuilt->field(c).setValue(r->field(c).value());
        } else {
            // A line without a source row is still kept, with just its text and, for a calculated
            // field, its alias.
            if (entryIndex >= 0)
                rebuilt->field(entryIndex).setValue(lstFields.items().at(i));
            if (aliasIndex >= 0)
                rebuilt->field(aliasIndex).setValue(lstAlias.items().value(i));
        }
        rebuilt->update();
    }
    moveFirstQuietly(rebuilt);
    return rebuilt;
}

void frmFieldOrderPresenter::cmdCancel_Click()
{
    // Drops only the new order of the lines; deletions, output changes and edits are already in
    // the shared recordsets, and nothing here takes them back.
    m_unloaded = true;
}

void frmFieldOrderPresenter::Form_QueryUnload()
{
    cmdCancel_Click();
}
