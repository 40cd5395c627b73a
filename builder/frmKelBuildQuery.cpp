// The Build Query tab: the criterion entry and its commit, the query options
// and the value search.
#include "builder/frmKelPresenter.h"

#include "control/KelGlobalDeclarations.h"
#include "control/ResourceStrings.h"
#include "control/clsFieldValues.h"
#include "platform/core/ErrorInfo.h"
#include "platform/core/MsgBox.h"
#include "querymodel/QueryFieldName.h"
#include "querymodel/QueryModel.h"

#include <QLocale>

namespace {

// Compared exactly, letter case included, with the text of lstOperands; an entry spelt otherwise
// would be handled as an operator that needs one value.
const QString kBetween = QStringLiteral("between");
const QString kIsNull = QStringLiteral("is null");
const QString kIsNotNull = QStringLiteral("is not null");

const char* const kGroupFunctions[] = {"GROUP BY", "SUM", "COUNT", "AVG", "MIN", "MAX", "STDEV", "VAR"};
// Offered after the common functions when the provider is not "SQL Server"; that provider gets the
// DISTINCT forms below instead.
const char* const kGroupFunctionsJet[] = {"FIRST", "LAST"};
const char* const kGroupFunctionsSqlServer[] = {"SUM DISTINCT", "COUNT DISTINCT", "AVG DISTINCT", "MIN DISTINCT",
                                                "MAX DISTINCT"};
const char* const kOrderDirections[] = {"ASC", "DESC"};

// The operators after which a further criterion of the same field is meant
// to narrow the rows (AND); every other text widens them (OR).
const char* const kNarrowingOperators[] = {">",        "<=",          ">=",                  "<>",
                                           "<",        "not like",    "does not contain",    "does not begin with",
                                           "does not end with"};

// Stricter than isEmpty(): a value of three spaces counts as blank, so it does not enable the
// commit in Where mode.
bool isBlankText(const QString& text)
{
    return text.trimmed().isEmpty();
}

// A row limit is a positive whole number in plain digits, blanks around it
// aside; 0 when the text is none.
qint64 rowLimit(const QString& text)
{
    const QString digits = text.trimmed();
    // Ten digits are enough for 2147483647 and keep toLongLong far from overflow. Leading zeros
    // count towards the ten, so "00000000005" gives 0.
    if (digits.isEmpty() || digits.size() > 10)
        return 0;
    // Signs, decimal points and separators are refused too: "-5", "2.5" and "1,000" all give 0.
    for (QChar c : digits)
        if (c < u'0' || c > u'9')
            return 0;
    const qint64 n = digits.toLongLong();
    // Ten digits can still pass the 32-bit maximum: "9999999999" converts without overflow and is
    // turned into 0 here. A typed "0" also gives 0, so callers cannot tell it from text that is no
    // number.
    return n <= 2147483647 ? n : 0;
}

} // namespace

void frmKelPresenter::wireBuildQueryHandlers()
{
    // The lambdas hold a pointer to this presenter, so they may run only while it exists. Setting
    // a box's text from code can fire onChange as well, so a handler here can run nested inside
    // another one.
    frmKelState& s = m_state;
    s.optQuery.onClick = [this](int index) { optQuery_Click(index); };
    s.lstSelectedFields.onClick = [this] { lstSelectedFields_Click(); };
    s.lstOperands.onClick = [this] { lstOperands_Click(); };
    s.cmbAvailableValues1.onChange = [this] { cmbAvailableValues1_Change(); };
    s.cmbAvailableValues1.onClick = [this] { cmbAvailableValues1_Click(); };
    s.cmbAvailableValues2.onChange = [this] { cmbAvailableValues2_Change(); };
    s.cmbAvailableValues2.onClick = [this] { cmbAvailableValues2_Click(); };
    s.cmdCommit.onClick = [this] { cmdCommit_Click(); };
    s.chkDistinct.onClick = [this] { chkDistinct_Click(); };
    s.txtTopX.onChange = [this] { txtTopX_Change(); };
    s.chkPercent.onClick = [this] { chkPercent_Click(); };
    s.cmdFieldValues.onClick = [this] { cmdFieldValues_Click(); };

    s.cmdSQLView.onClick = [this] { cmdSQLView_Click(); };
    s.cmdEditWhere.onClick = [this] { cmdEditWhere_Click(); };
    s.cmdSplit.onClick = [this] { cmdSplit_Click(); };
    s.cmdDeleteSplit.onClick = [this] { cmdDeleteSplit_Click(); };
    s.dgrSQL.onCellEdited = [this](int column, const forms::CellBeforeEdit& before) {
        dgrSQL_CellEdited(column, before);
    };
    s.dgrSQL.onCellButtonClick = [this](int column) { dgrSQL_CellButtonClick(column); };
    s.dgrSQL.onHeaderClick = [this](int column) { dgrSQL_HeaderClick(column); };
    s.dgrSQL.onEditRefused = [this](qint64 number, const QString& description) {
        dgrSQL_EditRefused(number, description);
    };
}

// ---------------------------------------------------------------- field lists

void frmKelPresenter::FillQueryFieldList()
{
    querymodel::FillQueryFieldList(*this);
}

void frmKelPresenter::FillGroupFieldList()
{
    // The order of this list matters: query fields come first, in the order of colQueryFields, and
    // aliases follow. lstSelectedFields_Click turns a row number back into a collection item by
    // position, so an entry put in front or between would make it select the wrong field.
    KelGlobalDeclarations& k = kel();
    forms::ListBoxState& list = m_state.lstSelectedFields;
    step([&] { list.clear(); });
    if (k.colQueryFields) {
        // The collection counts from 1. The list shows the column part alone, while the full name
        // stays in colQueryFields.
        for (int i = 1; i <= k.colQueryFields->count(); ++i)
            step([&] { list.addItem(querymodel::columnPart(k.colQueryFields->item(i).toString())); });
    }
    // A calculated field that aggregates cannot be grouped on; one whose
    // expression is unknown (Null) counts as aggregating, and one without an
    // alias offers nothing to pick.
    step([&] {
        if (querymodel::rowCount(k.rsCalcFields) <= 0)
            return;
        // The scan moves the cursor of the shared recordset itself, not of a copy; the moveFirst
        // after the loop brings it back from the end to the first row.
        for (k.rsCalcFields->moveFirst(); !k.rsCalcFields->eof(); k.rsCalcFields->moveNext()) {
            const core::Variant expression = k.rsCalcFields->value(QStringLiteral("CalcField"));
            // The Null test has to come first, as the expression's text is examined only when
            // there is one.
            if (!expression.hasValue() || querymodel::containsAggregateOpening(expression.toString()))
                continue;
            const core::Variant alias = k.rsCalcFields->value(QStringLiteral("Alias"));
            if (alias.hasValue())
                list.addItem(alias.toString());
        }
        k.rsCalcFields->moveFirst();
    });
}

// ---------------------------------------------------------------- mode, picks

void frmKelPresenter::optQuery_Click(int Index)
{
    frmKelState& s = m_state;
    step([&] { s.dgrSQL.setVisible(false); });
    step([&] { s.cmdSplit.setVisible(false); });
    step([&] { s.cmdDeleteSplit.setVisible(false); });
    step([&] { s.cmdCommit.setEnabled(false); });
    step([&] { s.cmbAvailableValues1.setEnabled(false); });
    step([&] { s.cmbAvailableValues2.setEnabled(false); });
    // Runs before the operands are filled, since it empties their text and disables them. It also
    // refills the field list by the mode selected in optQuery, so that selection must already be
    // in place when this handler starts.
    step([&] { cmdSQLView_Click(); });
    step([&] { s.lstOperands.clear(); });
    step([&] { s.lstOperands.setEnabled(false); });
    // An index outside the options leaves the operand list empty and disabled, with the commit
    // off.
    if (Index < 0 || Index >= s.optQuery.count())
        return;
    step([&] { s.fraBuildQuery.setCaption(s.optQuery[Index].caption()); });
    step([&] {
        const auto add = [&](const auto& items) {
            for (const char* item : items)
                s.lstOperands.addItem(QString::fromLatin1(item));
        };
        if (Index == 0) {
            for (const QString& op : frmKelState::whereOperators())
                s.lstOperands.addItem(op);
        } else if (Index == 1) {
            add(kGroupFunctions);
            if (kel().sDatabaseProvider == QLatin1String("SQL Server"))
                add(kGroupFunctionsSqlServer);
            else
                add(kGroupFunctionsJet);
        } else {
            add(kOrderDirections);
        }
    });
    // The group clause is built on entering the mode, before any row is committed; the other two
    // modes build nothing further here.
    if (Index == 1)
        step([&] { querymodel::BuildGroupByClause(*this); });
}

void frmKelPresenter::lstSelectedFields_Click()
{
    frmKelState& s = m_state;
    KelGlobalDeclarations& k = kel();
    querymodel::BuilderWindowMembers& m = m_members;
    // Each pick of a field starts from the first option, AND; PresetAndOr may change it below when
    // the field already has a criterion.
    step([&] { s.optAndOr.setValue(0, true); });

    // List rows count from 0 and collection items from 1. With three query fields, rows 0 to 2
    // give items 1 to 3, while row 3 is an alias and is taken by its text in the else branch. An
    // index of -1 gives n = 0 and goes there too.
    const int n = s.lstSelectedFields.listIndex() + 1;
    const bool queryField = n >= 1 && k.colQueryFields && n <= k.colQueryFields->count();
    if (queryField) {
        step([&] { m.sSelectedField = k.colQueryFields->item(n).toString(); });
    } else {
        const QString entry = s.lstSelectedFields.text();
        if (entry.isEmpty()) {
            s.lstOperands.setEnabled(false);
            s.lstSelectedFields.setToolTip(QString());
            return;
        }
        // The first row whose alias equals the entry supplies the tooltip. Without a match the
        // tooltip stays as it was.
        step([&] {
            if (querymodel::rowCount(k.rsAlias) <= 0)
                return;
            for (k.rsAlias->moveFirst(); !k.rsAlias->eof(); k.rsAlias->moveNext()) {
                if (k.rsAlias->value(QStringLiteral("Alias")).toString() == entry) {
                    s.lstSelectedFields.setToolTip(k.rsAlias->value(QStringLiteral("FieldName")).toString());
                    break;
                }
            }
            k.rsAlias->moveFirst();
        });
        m.sSelectedField = entry;
        s.lstOperands.setEnabled(true);
    }

    // When true, the enabling and tooltip step further down is skipped. An alias has had both set
    // above; a field with no column in rsWhere leaves them as they are.
    bool toValues = !queryField;
    if (s.optQuery.selected() == 0) {
        step([&] {
            const ado::RecordsetPtr rs = k.rsWhere;
            if (querymodel::rowCount(rs) <= 0)
                return;
            const int column = rs->fields().indexOf(m.sSelectedField);
            if (column < 0) {
                toValues = true;
                return;
            }
            bool found = false;
            // Looks for one filled cell in the field's column, over all OR lines, and stops at the
            // first.
            for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
                if (!querymodel::isBlankCell(rs->field(column).value())) {
                    found = true;
                    break;
                }
            }
            // Works as a flag here, 0 or 1, however many lines are filled; cmdCommit_Click adds to
            // it later. Readers should test only whether it is above 0.
            m.lCriteriaCount = found ? 1 : 0;
            // The search may have stopped on a row in the middle or run past the end, so the
            // shared cursor is put back.
            rs->moveFirst();
            if (found)
                PresetAndOr();
        });
    } else {
        s.cmdCommit.setEnabled(false);
    }

    if (!toValues) {
        // An empty list text means no field is picked, and without a field no operator can be
        // chosen.
        const bool listed = !s.lstSelectedFields.text().isEmpty();
        s.lstOperands.setEnabled(listed);
        s.lstSelectedFields.setToolTip(listed ? m.sSelectedField : QString());
    }

    // Emptying a box's text runs its change handling, emptying its list not.
    for (forms::ComboBoxState* box : {&s.cmbAvailableValues1, &s.cmbAvailableValues2}) {
        step([&] { box->clearList(); });
        step([&] { box->setText(QString()); });
    }
    ShowCriterionPreview();
}

void frmKelPresenter::lstOperands_Click()
{
    frmKelState& s = m_state;
    // AND or OR matters only when the field already has a criterion to combine with, so a first
    // criterion keeps the present choice.
    if (m_members.lCriteriaCount > 0)
        step([&] { PresetAndOr(); });
    const QString op = s.lstOperands.text();
    const int mode = s.optQuery.selected();
    if (!op.isEmpty() && (mode == 1 || mode == 2)) {
        s.cmdCommit.setEnabled(true);
    } else if (mode == 0) {
        if (!op.isEmpty()) {
            // "between" opens both value boxes, the null tests close both, and any other operator
            // opens the first alone.
            const bool between = op == kBetween;
            const bool noValue = op == kIsNull || op == kIsNotNull;
            s.cmbAvailableValues1.setEnabled(!noValue);
            s.cmbAvailableValues2.setEnabled(between);
            // The button is switched on here but not off; cmdSQLView_Click does that.
            if (kel().bAllowValueSearch)
                s.cmdFieldValues.setEnabled(true);
        }
        // Called for an empty operator as well, which turns the commit off.
        EnableCommitForValues();
    }
    ShowCriterionPreview();
}

// Add Criteria in Where mode: enabled exactly when the operator has the
// values it needs, none for the null tests, two for "between", else one;
// a value of blanks is none.
void frmKelPresenter::EnableCommitForValues()
{
    frmKelState& s = m_state;
    const QString op = s.lstOperands.text();
    // Stays false for an empty operator. For "between" with 5 in the first box and blanks in the
    // second it is false as well, while "is null" is ready with both boxes empty.
    bool ready = false;
    if (op == kIsNull || op == kIsNotNull)
        ready = true;
    else if (op == kBetween)
        ready = !isBlankText(s.cmbAvailableValues1.text()) && !isBlankText(s.cmbAvailableValues2.text());
    else if (!op.isEmpty())
        ready = !isBlankText(s.cmbAvailableValues1.text());
    s.cmdCommit.setEnabled(ready);
}

void frmKelPresenter::ValueBoxChanged(int box)
{
    frmKelState& s = m_state;
    // Any number other than 1 stands for the second box. Typing and picking from the list both end
    // here, so the two ways of entering a value follow the same rules.
    forms::ComboBoxState& self = box == 1 ? s.cmbAvailableValues1 : s.cmbAvailableValues2;
    const forms::ComboBoxState& other = box == 1 ? s.cmbAvailableValues2 : s.cmbAvailableValues1;
    step([&] { self.setToolTip(self.text()); });
    step([&] {
        // In Where mode both boxes are judged together with the operator, whichever one changed.
        // The branches below serve the other modes and look at the changed box first.
        if (s.optQuery.selected() == 0)
            EnableCommitForValues();
        else if (self.text().isEmpty())
            s.cmdCommit.setEnabled(false);
        else if (s.lstOperands.text() == kBetween)
            s.cmdCommit.setEnabled(!other.text().isEmpty());
        else
            s.cmdCommit.setEnabled(true);
    });
    ShowCriterionPreview();
}

void frmKelPresenter::cmbAvailableValues1_Change() { ValueBoxChanged(1); }
void frmKelPresenter::cmbAvailableValues1_Click() { ValueBoxChanged(1); }
void frmKelPresenter::cmbAvailableValues2_Change() { ValueBoxChanged(2); }
void frmKelPresenter::cmbAvailableValues2_Click() { ValueBoxChanged(2); }

void frmKelPresenter::PresetAndOr()
{
    const QString op = m_state.lstOperands.text();
    bool narrowing = false;
    // The whole operator text must match, in the same letter case. ">" selects AND (index 0); "=",
    // "like" or an empty text selects OR (index 1).
    for (const char* token : kNarrowingOperators)
        narrowing = narrowing || op == QLatin1String(token);
    m_state.optAndOr.setValue(narrowing ? 0 : 1, true);
}

void frmKelPresenter::ShowCriterionPreview()
{
    frmKelState& s = m_state;
    step([&] {
        const int mode = s.optQuery.selected();
        // A mode other than 0 or 1 falls back to the third caption, so the index stays valid even
        // when no option is selected.
        QString caption = s.optQuery[mode == 0 ? 0 : mode == 1 ? 1 : 2].caption();
        caption += QLatin1Char(' ') + s.lstSelectedFields.text() + QLatin1Char(' ') + s.lstOperands.text()
            + QLatin1Char(' ') + s.cmbAvailableValues1.text();
        // The second value is shown whenever its box holds text, whatever the operator: field
        // Total, "between", 5 and 10 give "Total between 5 AND 10" after the mode's caption. A
        // value left in a disabled box would therefore show up here.
        if (!s.cmbAvailableValues2.text().isEmpty())
            caption += QStringLiteral(" AND ") + s.cmbAvailableValues2.text();
        s.fraBuildQuery.setCaption(caption);
    });
}

// ---------------------------------------------------------------- commit

void frmKelPresenter::cmdCommit_Click()
{
    frmKelState& s = m_state;
    KelGlobalDeclarations& k = kel();
    const int mode = s.optQuery.selected();
    step([&] { s.optAndOr[0].setEnabled(true); });
    step([&] { s.optAndOr[1].setEnabled(true); });
    step([&] { s.fraBuildQuery.setCaption(s.optQuery[mode == 0 ? 0 : mode == 1 ? 1 : 2].caption()); });
    if (mode == 1 || mode == 2)
        s.cmdCommit.setEnabled(false);
    step([&] { SetStatusText(QStringLiteral("Building SQL ..")); });
    // Held by pointer so that reset() can end it before the focus moves; a plain local would last
    // to the end of the handler.
    auto busy = std::make_unique<forms::BusyPointer>();

    bool refused = false;
    if (mode == 0) {
        // The failure comes back as a value and is not thrown. On an error the count is not raised
        // and the AND/OR choice is not preset.
        const core::ErrorInfo failure = querymodel::CommitWhereCriterion(*this);
        if (failure.isError()) {
            // The values stay in their boxes, so the user can mend them.
            refused = true;
            step([&] { msgBox(failure.description, core::vbCritical | core::vbOKOnly, k.sRunTimeControlCaption); });
        } else {
            // From now on the count is above 0, so lstOperands_Click presets AND or OR for the
            // next operator of this field.
            m_members.lCriteriaCount += 1;
            step([&] { PresetAndOr(); });
        }
    } else if (mode == 1) {
        // The new row has to be in place before the criteria columns and the select clause are
        // rebuilt from the grouping. cmdSQLView_Click comes last, as it refills the field list and
        // rebuilds the SQL.
        step([&] { querymodel::CommitGroupByRow(*this); });
        step([&] { querymodel::RebuildWhereColumns(*this); });
        step([&] { querymodel::BuildSelectClause(*this); });
        step([&] { cmdSQLView_Click(); });
        step([&] { s.lstSelectedFields.setToolTip(QString()); });
        step([&] { m_view.setFocusOn(s.lstSelectedFields.name()); });
    } else if (mode == 2) {
        step([&] { querymodel::CommitOrderByRow(*this); });
        step([&] { querymodel::BuildOrderByClause(*this); });
        step([&] { s.lstSelectedFields.setToolTip(QString()); });
        step([&] { m_view.setFocusOn(s.lstSelectedFields.name()); });
    }

    // The SQL window is hidden while the statement is put together and shown again afterwards,
    // also when the criterion was refused.
    step([&] { s.txtSQL.setVisible(false); });
    step([&] { querymodel::AssembleSQLStatement(*this); });
    step([&] { s.txtSQL.setVisible(true); });
    if (!refused) {
        // Emptying the text runs ValueBoxChanged, which in Where mode turns the commit off again
        // for operators that need a value and refreshes the preview.
        step([&] { s.cmbAvailableValues1.setText(QString()); });
        step([&] { s.cmbAvailableValues2.setText(QString()); });
    }
    step([&] {
        // Closing a recordset that is already closed is an error in ADO, hence the test of its
        // state.
        if (k.rsCriteriaClone && k.rsCriteriaClone->state() != ado::adStateClosed)
            k.rsCriteriaClone->close();
    });
    step([&] { SetStatusText(QStringLiteral("Ready ..")); });
    busy.reset();
    // After a null test the first box is disabled and cannot take the focus, which then stays
    // where it is.
    if (s.cmbAvailableValues1.enabled())
        step([&] { m_view.setFocusOn(s.cmbAvailableValues1.name()); });
}

// ---------------------------------------------------------------- query options

void frmKelPresenter::chkDistinct_Click()
{
    // The select clause is renewed before the statement is assembled, the same order as in
    // RowLimitChanged.
    querymodel::BuildSelectClause(*this);
    querymodel::AssembleSQLStatement(*this);
}

void frmKelPresenter::RowLimitChanged()
{
    frmKelState& s = m_state;
    const QString text = s.txtTopX.text();
    const qint64 limit = rowLimit(text);
    if (limit == 0) {
        // Cleared before the box is emptied, because setText runs this method again before it
        // returns. That inner run finds an empty text and skips setText, which ends the recursion.
        m_members.sTopClause.clear();
        // Emptying the box runs this again with the empty text.
        if (!text.isEmpty())
            s.txtTopX.setText(QString());
    } else {
        m_members.sTopClause = QStringLiteral("TOP ") + QString::number(limit);
        // A percentage above 100 makes no sense, so the word is dropped: with the box ticked, 25
        // gives "TOP 25 PERCENT" and 250 gives "TOP 250".
        if (s.chkPercent.value() == 1 && limit <= 100)
            m_members.sTopClause += QStringLiteral(" PERCENT");
    }
    querymodel::BuildSelectClause(*this);
    querymodel::AssembleSQLStatement(*this);
}

void frmKelPresenter::txtTopX_Change()
{
    RowLimitChanged();
}

void frmKelPresenter::chkPercent_Click()
{
    // The text is read afresh, so ticking or clearing the box changes the clause without the
    // number being typed again.
    step([&] { RowLimitChanged(); });
}

// ---------------------------------------------------------------- value search

void frmKelPresenter::cmdFieldValues_Click()
{
    frmKelState& s = m_state;
    KelGlobalDeclarations& k = kel();
    forms::BusyPointer busy;
    step([&] { SetStatusText(QStringLiteral("Retrieving Values ...")); });
    // Empties the lists alone; a value the user has typed stays in its box unless the search finds
    // something to put there.
    step([&] { s.cmbAvailableValues1.clearList(); });
    step([&] { s.cmbAvailableValues2.clearList(); });

    // An aggregate or calculated-field alias is no column of the query,
    // whatever it holds ("Net.Total"): the database has no values of it.
    const QString field = m_members.sSelectedField;
    // The full name as stored in colQueryFields must match, so the test does not depend on whether
    // the name contains a dot.
    if (!k.colQueryFields || !k.colQueryFields->toStringList().contains(field)) {
        step([&] {
            msgBox(resourceText(196) + QStringLiteral("\r\n") + resourceText(197), core::vbCritical | core::vbOKOnly,
                   k.sRunTimeControlCaption);
        });
        // This return skips the end of the method, so the status text must be restored here; the
        // busy pointer ends with its scope.
        step([&] { SetStatusText(QStringLiteral("Ready ...")); });
        return;
    }

    clsFieldValues lookup;
    core::Collection values;
    step([&] { values = lookup.colFieldValues(querymodel::splitQueryField(field).table, field); });
    for (int i = 1; i <= values.count(); ++i) {
        const core::Variant& v = values.item(i);
        // A Null value becomes an empty entry and is not left out.
        const QString text = v.hasValue() ? v.toString() : QString();
        step([&] {
            s.cmbAvailableValues1.addItem(text);
            // Set on each turn to the first entry, so the box ends up showing the first value
            // found. Setting it also runs the change handling, which may enable the commit.
            s.cmbAvailableValues1.setText(s.cmbAvailableValues1.list(0));
        });
        step([&] {
            s.cmbAvailableValues2.addItem(text);
            // The second box is filled in only when it is open for "between"; otherwise its text
            // would appear in the criterion preview as a second value.
            if (s.cmbAvailableValues2.enabled())
                s.cmbAvailableValues2.setText(s.cmbAvailableValues2.list(0));
        });
    }
    if (s.cmbAvailableValues1.enabled())
        step([&] { m_view.setFocusOn(s.cmbAvailableValues1.name()); });
    // Told after both lists are filled, so the values that fit can be used all the same.
    if (lookup.bMoreValues) {
        step([&] {
            msgBox(QStringLiteral("The field holds more values than a list can show: only the first %1 are listed.")
                       .arg(QLocale(QLocale::English).toString(clsFieldValues::kMaxValues)),
                   core::vbInformation | core::vbOKOnly, k.sRunTimeControlCaption);
        });
    }
    step([&] { SetStatusText(QStringLiteral("Ready ...")); });
}
