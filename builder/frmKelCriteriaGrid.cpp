// The lower pane of the Build Query tab: the SQL window and the criteria
// grid, its cell normaliser, keypad, widening and splits.
#include "builder/frmKelPresenter.h"

#include "control/KelGlobalDeclarations.h"
#include "control/ResourceStrings.h"
#include "platform/core/ErrorInfo.h"
#include "platform/core/Locale.h"
#include "platform/core/MsgBox.h"
#include "platform/core/Text.h"
#include "querymodel/QueryModel.h"

namespace {

// Whether text begins, after blanks, with one of the words that make a
// quoted value part of a condition the user wrote whole (like 'A%',
// IN ('A','B')), in any letter case.
bool startsWithConditionWord(const QString& text)
{
    // Compared as prefixes with a single blank inside the two-word entries, so "NOT  IN" with two
    // blanks is not recognised by them.
    static const QLatin1String words[] = {QLatin1String("NOT LIKE"), QLatin1String("NOT IN"),
                                          QLatin1String("BETWEEN"), QLatin1String("LIKE"), QLatin1String("IN")};
    const QString t = text.trimmed();
    for (const QLatin1String& word : words) {
        if (!t.startsWith(word, Qt::CaseInsensitive))
            continue;
        if (t.size() == word.size())
            return true;
        // The word must end here, or a plain value would pass as a condition: "IN('A')" goes on
        // with a bracket and counts, "Ingrid's" goes on with a letter and does not.
        const QChar next = t.at(word.size());
        if (!next.isLetterOrNumber() && next != u'_')
            return true;
    }
    return false;
}

// Whether text is one value inside a pair of apostrophes, its own
// apostrophes doubled: 'Smith', 'O''Neil'.
bool isOneQuotedValue(const QString& text)
{
    if (text.size() < 2 || !text.startsWith(u'\'') || !text.endsWith(u'\''))
        return false;
    // Doubled apostrophes are taken out and any left over is a single one that ends the value
    // early. 'O''Neil' leaves ONeil and passes; 'A' or 'B' leaves apostrophes inside and fails.
    // Two apostrophes alone pass as an empty value.
    QString inner = text.mid(1, text.size() - 2);
    inner.replace(QStringLiteral("''"), QString());
    return !inner.contains(u'\'');
}

// The refusal of a condition too long for its cell; outcome: what became
// of the cell.
QString overlongConditionText(const QString& outcome)
{
    return QStringLiteral("The condition would be longer than the %1 characters a criteria cell holds; %2.")
        .arg(querymodel::kCriteriaCellSize)
        .arg(outcome);
}

QString cellText(const ado::RecordsetPtr& rs, int column)
{
    // Without a current row, as on the grid's new-row line, the result is empty. A Null cell gives
    // the same, so callers cannot tell the two apart.
    if (!rs || rs->eof() || rs->bof())
        return QString();
    const core::Variant v = rs->field(column).value();
    return v.hasValue() ? v.toString() : QString();
}

} // namespace

// ---------------------------------------------------------------- the two views

void frmKelPresenter::cmdSQLView_Click()
{
    // Also serves as the common reset: optQuery_Click, cmdEditWhere_Click and a committed grouping
    // call it. On return the operand list and value boxes are disabled, so a caller that needs
    // them must enable them afterwards.
    frmKelState& s = m_state;
    KelGlobalDeclarations& k = kel();
    forms::BusyPointer busy;
    step([&] { s.lstOperands.setText(QString()); });
    step([&] { s.lstOperands.setEnabled(false); });
    step([&] { s.cmbAvailableValues1.setText(QString()); });
    step([&] { s.cmbAvailableValues1.setEnabled(false); });
    step([&] { s.cmbAvailableValues2.setText(QString()); });
    step([&] { s.cmbAvailableValues2.setEnabled(false); });
    step([&] { s.cmdFieldValues.setEnabled(false); });

    step([&] { s.cmdSplit.setVisible(false); });
    step([&] { s.cmdDeleteSplit.setVisible(false); });
    step([&] { s.cmdSQLView.setVisible(false); });
    step([&] { s.chkDistinct.setVisible(true); });
    step([&] { s.lblTopX.setVisible(true); });
    step([&] { s.txtTopX.setVisible(true); });
    step([&] { s.chkPercent.setVisible(true); });

    step([&] { s.cmdRunQuery.setEnabled(!s.txtSQL.text().isEmpty()); });

    step([&] { s.txtSQL.setVisible(true); });
    step([&] { s.dgrSQL.setVisible(false); });
    step([&] { s.fraTxt.setVisible(false); });
    step([&] { s.txtField.setVisible(false); });
    step([&] { s.txtOr[0].setVisible(false); });
    step([&] { s.txtValue.setVisible(false); });
    step([&] { s.lblSQLLabel[0].setVisible(false); });
    step([&] { s.lblSQLLabel[1].setVisible(true); });

    // OR lines without any condition say nothing; a cell of blanks is kept.
    step([&] {
        const ado::RecordsetPtr rs = k.rsWhere;
        if (!rs || rs->fields().count() == 0 || querymodel::rowCount(rs) <= 0)
            return;
        rs->moveFirst();
        while (!rs->eof()) {
            bool empty = true;
            for (const auto& [column, cell] : rs->currentValues())
                empty = empty && querymodel::isBlankCell(cell);
            // A deleted ADO row stays current until the cursor moves, so the moveNext below is
            // right for deleted and kept rows alike and skips none.
            if (empty)
                step([&] { rs->deleteCurrent(); });
            rs->moveNext();
        }
        // The loop may have deleted the last row, and moveFirst on an empty recordset is an error
        // in ADO.
        if (rs->recordCount() > 0)
            rs->moveFirst();
    });

    // Where and order by work on the query's own fields; grouping also offers the aliases of
    // calculated fields that do not aggregate.
    const int mode = s.optQuery.selected();
    if (mode == 0 || mode == 2)
        step([&] { FillQueryFieldList(); });
    else
        step([&] { FillGroupFieldList(); });

    // Comes after the empty OR lines are gone, so they have no part in the rebuilt statement. The
    // where clause and mixedOrLines are read only after this call.
    step([&] { querymodel::RebuildSQL(*this); });

    // With no condition yet there is nothing to join by AND or OR; cmdCommit_Click enables both
    // options again.
    const bool where = !k.sWhereClause.isEmpty();
    step([&] { s.optAndOr[0].setEnabled(where); });
    step([&] { s.optAndOr[1].setEnabled(where); });

    // A grid whose OR lines no WHERE and HAVING pair can say is told once,
    // until the grid is mended.
    const core::ErrorInfo& mixed = m_members.mixedOrLines;
    if (!mixed.isError()) {
        // Cleared once the rebuild reports no error, so a later mix is told anew. Without the flag
        // the message would come back with each change of mode, as that runs this method too.
        m_toldMixedOrLines = false;
    } else if (!m_toldMixedOrLines) {
        m_toldMixedOrLines = true;
        step([&] { msgBox(mixed.description, core::vbExclamation | core::vbOKOnly, k.sRunTimeControlCaption); });
    }
}

void frmKelPresenter::cmdEditWhere_Click()
{
    frmKelState& s = m_state;
    KelGlobalDeclarations& k = kel();
    forms::BusyPointer busy;
    // The grid is detached first because cmdSQLView_Click deletes rows of rsWhere and moves its
    // cursor; it is bound again further down, once the rows are settled.
    step([&] { s.dgrSQL.setDataSource(nullptr); });
    step([&] { s.cmdCommit.setEnabled(false); });
    step([&] { cmdSQLView_Click(); });
    // cmdSQLView_Click has just disabled both value boxes; they open again only if an operator row
    // is still picked.
    const bool picked = s.lstOperands.listIndex() >= 0;
    step([&] { s.cmbAvailableValues1.setEnabled(picked); });
    step([&] { s.cmbAvailableValues2.setEnabled(picked); });
    step([&] { querymodel::RebuildSQL(*this); });

    // From here the layout that cmdSQLView_Click has set is turned round, so these lines must
    // follow that call. A control added to one view needs its counterpart in the other method.
    step([&] { s.cmdRunQuery.setEnabled(false); });
    step([&] { s.cmdSQLView.setVisible(true); });
    step([&] { s.txtSQL.setVisible(false); });
    step([&] { s.dgrSQL.setVisible(true); });
    step([&] { s.fraTxt.setVisible(true); });
    step([&] { s.txtField.setVisible(true); });
    step([&] { s.txtOr[0].setVisible(true); });
    step([&] { s.txtValue.setVisible(true); });
    step([&] { s.chkDistinct.setVisible(false); });
    step([&] { s.lblTopX.setVisible(false); });
    step([&] { s.txtTopX.setVisible(false); });
    step([&] { s.chkPercent.setVisible(false); });
    step([&] { s.lblSQLLabel[1].setVisible(false); });

    k.sEditMode = QStringLiteral("Where");
    step([&] { s.lblSQLLabel[0].setVisible(true); });
    step([&] { s.lblSQLLabel[0].setCaption(resourceText(246)); });
    step([&] { s.dgrSQL.setDataSource(k.rsWhere); });
    step([&] { ShowSplitButtons(); });
    // Follows the binding, as it does in dgrSQL_CellButtonClick: wherever the grid is bound to
    // rsWhere, the cell buttons are set again afterwards.
    step([&] { ShowCellButtons(); });
}

void frmKelPresenter::ShowSplitButtons()
{
    frmKelState& s = m_state;
    step([&] { s.cmdSplit.setVisible(true); });
    step([&] { s.cmdDeleteSplit.setVisible(true); });
    // One split has to remain, so deleting is offered from two upwards.
    step([&] { s.cmdDeleteSplit.setEnabled(s.dgrSQL.splitCount() > 1); });
}

void frmKelPresenter::ShowCellButtons()
{
    const ado::RecordsetPtr rs = kel().rsWhere;
    if (!rs)
        return;
    // Grid columns and recordset fields share the same index, counted from 0; the edit handlers
    // rely on this as well.
    const int columns = rs->fields().count();
    for (int c = 0; c < columns; ++c)
        m_state.dgrSQL.setCellButton(c, true);
}

// ---------------------------------------------------------------- editing cells

void frmKelPresenter::dgrSQL_CellEdited(int ColIndex, const forms::CellBeforeEdit& before)
{
    KelGlobalDeclarations& k = kel();
    const ado::RecordsetPtr rs = k.rsWhere;
    // The edit is already in rsWhere when this runs, so the typed text is read from there and a
    // refusal has to undo it.
    step([&] { k.sCriteriaText = cellText(rs, ColIndex); });
    const QString typed = k.sCriteriaText;
    const QString condition = cellCondition(typed);
    // Measured after normalising, since that makes the text longer: Smith has 5 characters, =
    // 'Smith' has 9, and O'Neil grows from 6 to 11.
    if (condition.size() > querymodel::kCriteriaCellSize) {
        step([&] {
            msgBox(overlongConditionText(QStringLiteral("the cell is put back to what it held before the edit")),
                   core::vbCritical | core::vbOKOnly, k.sRunTimeControlCaption);
        });
        step([&] {
            // A row that came into being through this edit is removed whole; in an existing row
            // only the edited cell gets its former value back.
            if (before.appended) {
                rs->deleteCurrent();
            } else {
                rs->field(ColIndex).setValue(before.value);
                rs->update();
            }
        });
        return;
    }
    // Text that cellCondition returns as it came is already stored and needs no second write.
    if (condition == typed)
        return;
    step([&] {
        rs->field(ColIndex).setValue(condition);
        rs->update();
        k.sCriteriaText = condition;
    });
}

QString frmKelPresenter::cellCondition(const QString& typed)
{
    const KelGlobalDeclarations& k = kel();
    // A cell that names its operator is the user's own condition.
    if (m_members.colOperators) {
        // Matches anywhere in the text and heeds letter case. The words in startsWithConditionWord
        // are matched in any case, but only for text that holds an apostrophe.
        for (const QString& token : m_members.colOperators->toStringList())
            if (typed.contains(token))
                return typed;
    }
    // An empty cell must stay empty; otherwise it could end as a comparison with an empty string
    // and no longer count as blank.
    if (typed.isEmpty())
        return typed;

    const QString value = core::lTrim(typed);
    QString condition;
    // Apostrophes are looked at before numbers and dates, so a value the user has quoted stays
    // text: '42' becomes = '42', whereas a bare 42 becomes = 42.
    if (typed.contains(u'\'')) {
        if (startsWithConditionWord(value))
            return typed;
        const QString trimmed = value.trimmed();
        if (isOneQuotedValue(trimmed)) {
            condition = QStringLiteral("= ") + trimmed;
        } else {
            // As the commit writes a text value: each apostrophe doubled.
            QString doubled = value;
            doubled.replace(QStringLiteral("'"), QStringLiteral("''"));
            condition = QStringLiteral("= '") + doubled + QLatin1Char('\'');
        }
    } else if (core::isNumeric(typed.trimmed())) {
        // Numbers are tested before dates and written without quotes.
        condition = QStringLiteral("= ") + value;
    } else if (core::isDate(typed)) {
        QString date;
        step([&] { date = core::formatDate(core::cDate(value), k.sDateFormat); });
        // The text stays empty when the conversion fails inside the step; the typed text is then
        // kept as it is.
        if (date.isEmpty())
            return typed;
        // SQL Server takes a date literal in apostrophes, Jet between # signs.
        condition = k.sDatabaseProvider == QLatin1String("SQL Server")
            ? QStringLiteral("= '") + date + QLatin1Char('\'')
            : QStringLiteral("= #") + date + QLatin1Char('#');
    } else {
        // No doubling is needed here, as text with an apostrophe went through the first branch.
        condition = QStringLiteral("= '") + value + QLatin1Char('\'');
    }
    return core::lTrim(condition);
}

void frmKelPresenter::dgrSQL_CellButtonClick(int ColIndex)
{
    frmKelState& s = m_state;
    KelGlobalDeclarations& k = kel();
    const ado::RecordsetPtr rs = k.rsWhere;
    step([&] { k.sCriteriaText = cellText(rs, ColIndex); });
    // The dialog and this handler talk through sCriteriaText and this flag. It is cleared before
    // the dialog opens, so a dialog that changes nothing leaves the cell alone and an earlier
    // change is not mistaken for a new one.
    k.bCriteriaChanged = false;
    step([&] { uiServices().showDialog(EditingDialog::CriteriaBuilder, m_view.dialogOwner()); });

    if (k.bCriteriaChanged && rs && ColIndex >= 0 && ColIndex < rs->fields().count()) {
        // The keypad's text is normalised as a typed one, on the new-row
        // line as on an existing row, and written once, as it will stay.
        const QString condition = cellCondition(k.sCriteriaText);
        // Unlike a typed edit, nothing has reached the recordset yet, so a refusal has nothing to
        // undo.
        if (condition.size() > querymodel::kCriteriaCellSize) {
            step([&] {
                msgBox(overlongConditionText(QStringLiteral("nothing was written")), core::vbCritical | core::vbOKOnly,
                       k.sRunTimeControlCaption);
            });
        } else {
            // No current row means the button was pressed on the new-row line; a row must then be
            // added before the field can be set.
            const bool newRowLine = rs->eof() || rs->bof();
            step([&] {
                if (newRowLine)
                    rs->addNew();
                rs->field(ColIndex).setValue(condition);
                rs->update();
            });
            step([&] { s.dgrSQL.setDataSource(k.rsWhere); });
        }
    }
    // Emptied on each way out, so the text of this cell does not linger in the shared variable.
    k.sCriteriaText.clear();
    step([&] { ShowCellButtons(); });
}

void frmKelPresenter::dgrSQL_HeaderClick(int ColIndex)
{
    CriteriaGridState& grid = m_state.dgrSQL;
    try {
        // The width follows the cell in the current row, not the longest one in the column: 12
        // characters give 1200. With an empty cell each click adds half, so 1000 becomes 1500 and
        // then 2250. If reading or setting fails, the width stays as it is.
        const qsizetype n = cellText(kel().rsWhere, ColIndex).size();
        if (n > 0)
            grid.setColumnWidth(ColIndex, 100.0 * double(n));
        else
            grid.setColumnWidth(ColIndex, 1.5 * grid.columnWidth(ColIndex));
    } catch (...) {
    }
}

void frmKelPresenter::dgrSQL_EditRefused(qint64, const QString& description)
{
    // Shows the description as it comes; the error number is not passed on to the user.
    step([&] { msgBox(description, core::vbCritical | core::vbOKOnly, kel().sRunTimeControlCaption); });
}

// ---------------------------------------------------------------- splits

void frmKelPresenter::cmdSplit_Click()
{
    step([&] { m_state.dgrSQL.addSplit(); });
    m_state.cmdDeleteSplit.setEnabled(true);
}

void frmKelPresenter::cmdDeleteSplit_Click()
{
    step([&] { m_state.dgrSQL.removeSplit(); });
    // Keeps the rule of ShowSplitButtons: with a single split left, the button goes off.
    if (m_state.dgrSQL.splitCount() == 1)
        m_state.cmdDeleteSplit.setEnabled(false);
}
