/*
 * Runs the query builder window from loading to closing, and handles its tab changes and the
 * moving of tables and fields between lists. The constructor connects the controls to their
 * handlers, and Form_Load then sets up the window and the query model in numbered steps. Moving a
 * table just sets bTablesChanged; leaving the table tab does the work, fetching the columns,
 * refilling the lists and rebuilding the statement. Leaving the join or field tab rebuilds the
 * statement as well. The query itself lives in the shared object returned by kel(), which
 * Form_Unload empties. Many actions run in separate steps so that one failure does not stop the
 * rest.
 */
#include "builder/frmKelPresenter.h"

#include "control/KelGlobalDeclarations.h"
#include "control/ResourceStrings.h"
#include "control/clsBridge.h"
#include "control/clsFieldRetrieval.h"
#include "control/clsFieldType.h"
#include "platform/automation/Font.h"
#include "platform/core/ErrorInfo.h"
#include "platform/core/MsgBox.h"
#include "querymodel/QueryModel.h"

#include <QHash>

namespace {

const QString kLineBreak = QStringLiteral("\r\n");
const QString kSqlServer = QStringLiteral("SQL Server");

// The operator tokens in the order their readers scan a criterion.
const char* const kOperatorTokens[] = {"=",       ">",        "<",       ">=",          "<=",     "<>",
                                       "LIKE",    "NOT LIKE", "IS NULL", "IS NOT NULL", "BETWEEN"};

// Lets the query model ask for field types through clsFieldType. A lookup that throws a standard
// exception gives type 0, so the model gets a value to work with instead of an exception.
class ProbeOverFieldType : public querymodel::FieldTypeProbe {
public:
    qint64 FieldType(const ado::ConnectionPtr& Connection, const QString& TableName, const QString& FieldName) override
    {
        try {
            return m_probe.FieldType(Connection, TableName, FieldName);
        } catch (const std::exception&) {
            return 0;
        }
    }

private:
    clsFieldType m_probe;
};

// The close runs in a step, so the pointer is released even when closing fails. It takes the
// caller's pointer by reference and leaves it null.
void closeAndRelease(ado::RecordsetPtr& rs)
{
    if (rs && rs->state() != ado::adStateClosed)
        frmKelPresenter::step([&] { rs->close(); });
    rs.reset();
}

int countOf(const std::unique_ptr<core::Collection>& c)
{
    return c ? c->count() : 0;
}

} // namespace

const QString frmKelPresenter::kDesignCaption = QStringLiteral(" BrennicDevelopment (Tessera)");

// Turns a missing recordset into a runtime error that the callers' handling can report, instead of
// a call through a null pointer.
ado::RecordsetPtr frmKelPresenter::need(const ado::RecordsetPtr& rs)
{
    if (!rs)
        throw core::objectVariableNotSet();
    return rs;
}

// A RuntimeError carries its own description as a QString. For other exceptions the text of what()
// is read in the local 8-bit encoding.
QString frmKelPresenter::describe(const std::exception& failure)
{
    if (const auto* e = dynamic_cast<const core::RuntimeError*>(&failure))
        return e->description();
    return QString::fromLocal8Bit(failure.what());
}

std::unique_ptr<querymodel::FieldTypeProbe> makeFieldTypeProbe()
{
    return std::make_unique<ProbeOverFieldType>();
}

frmKelPresenter::frmKelPresenter(frmKelView& view)
    : m_view(view)
{
    // Connected before Form_Load runs, because the tab changes made during loading rely on these
    // handlers.
    wireHandlers();
}

frmKelPresenter::~frmKelPresenter() = default;

// Connects the table and field lists here and leaves the other tabs to their own wiring methods.
// Each handler captures this, so the presenter must stay alive as long as its controls can fire.
void frmKelPresenter::wireHandlers()
{
    frmKelState& s = m_state;
    s.TabKel.onClick = [this](int previous) { TabKel_Click(previous); };
    s.cmdExit.onClick = [this] { cmdExit_Click(); };
    s.cmdSaveQuery.onClick = [this] { cmdSaveQuery_Click(); };

    s.cmdPymTableRight.onClick = [this] { cmdPymTableRight_Click(); };
    s.cmdPymTableRightAll.onClick = [this] { cmdPymTableRightAll_Click(); };
    s.cmdPymTableLeft.onClick = [this] { cmdPymTableLeft_Click(); };
    s.cmdPymTableLeftAll.onClick = [this] { cmdPymTableLeftAll_Click(); };
    s.lstPymTableSelection.onClick = [this] { lstPymTableSelection_Click(); };
    s.lstPymTableSelection.onDblClick = [this] { lstPymTableSelection_DblClick(); };
    s.lstPymTableTo.onClick = [this] { lstPymTableTo_Click(); };
    s.lstPymTableTo.onDblClick = [this] { lstPymTableTo_DblClick(); };

    s.cmdPymFieldRight.onClick = [this] { cmdPymFieldRight_Click(); };
    s.cmdPymFieldRightAll.onClick = [this] { cmdPymFieldRightAll_Click(); };
    s.cmdPymFieldLeft.onClick = [this] { cmdPymFieldLeft_Click(); };
    s.cmdPymFieldLeftAll.onClick = [this] { cmdPymFieldLeftAll_Click(); };
    s.lstPymFieldFrom.onClick = [this] { lstPymFieldFrom_Click(); };
    s.lstPymFieldFrom.onDblClick = [this] { lstPymFieldFrom_DblClick(); };
    s.lstPymFieldTo.onClick = [this] { lstPymFieldTo_Click(); };
    s.lstPymFieldTo.onDblClick = [this] { lstPymFieldTo_DblClick(); };

    wireJoinHandlers();
    wireSavedQueryHandlers();
    wireBuildQueryHandlers();
    wireResultsHandlers();
    wireViewAndExportHandlers();
    wireEditButtonHandlers();
}

std::unique_ptr<querymodel::FieldTypeProbe> frmKelPresenter::newFieldTypeProbe()
{
    return makeFieldTypeProbe();
}

int frmKelPresenter::msgBox(const QString& prompt, int buttons, const QString& title)
{
    return uiServices().msgBox(prompt, buttons, title);
}

// Does not count nested calls: true, true, false ends with the normal pointer, because the second
// true keeps the existing BusyPointer and one false releases it.
void frmKelPresenter::setBusyPointer(bool busy)
{
    if (busy && !m_modelBusy)
        m_modelBusy = std::make_unique<forms::BusyPointer>();
    else if (!busy)
        m_modelBusy.reset();
}

// ---------------------------------------------------------------- life cycle

bool frmKelPresenter::Load()
{
    // Nothing thrown while loading leaves this method; the caller sees false. An exception of an
    // unknown kind is reported with an empty description.
    try {
        Form_Load();
        return true;
    } catch (const std::exception& e) {
        LoadFailed(describe(e));
    } catch (...) {
        LoadFailed(QString());
    }
    return false;
}

// A hook that throws here ends the loading at that step, through the catch blocks in Load.
void frmKelPresenter::loadStep(int number)
{
    if (loadStepHook)
        loadStepHook(number);
}

// Sets up the window in a fixed order. The steps are not protected one by one: the first exception
// gives up those that follow and reaches Load.
void frmKelPresenter::Form_Load()
{
    KelGlobalDeclarations& k = kel();
    frmKelState& s = m_state;

    loadStep(1);
    s.cmdEditWhere.setToolTip(resourceText(238));
    s.cmdEditGroup.setToolTip(resourceText(239));
    s.cmdEditOrder.setToolTip(resourceText(240));
    s.cmdEditCalcField.setToolTip(resourceText(241));
    s.cmdFieldValues.setToolTip(resourceText(242));
    s.cmdCommit.setToolTip(resourceText(243));
    s.cmdCalcField.setToolTip(resourceText(245));

    loadStep(2);
    ApplyProviderButtons();
    FillJoinTypeList();

    loadStep(3);
    s.cmdSaveQuery.setEnabled(k.bAllowSaveDeleteQuery);
    s.cmdDeleteQuery.setEnabled(k.bAllowSaveDeleteQuery);
    s.cmdResetSQL.setEnabled(k.bAllowSQLReset);
    s.fraExcel.setVisible(k.bAllowExcelExport);

    loadStep(4);
    SetStatusText(QStringLiteral("Ready .."));

    loadStep(5);
    // Filled just when missing, so the tokens are not added twice. Form_Unload releases the
    // collection, and the next load builds it anew.
    if (!m_members.colOperators) {
        m_members.colOperators = std::make_unique<core::Collection>();
        for (const char* token : kOperatorTokens)
            m_members.colOperators->add(QString::fromLatin1(token));
    }

    // A tab change from the design tab: its handling runs now, for that tab.
    loadStep(6);
    s.TabKel.setCurrentTab(querymodel::tab::SelectTables);

    // Hiding the current tab moves to the next one, whose handling runs too.
    loadStep(7);
    s.TabKel.setTabVisible(querymodel::tab::SelectTables, k.bAllowTableSelection);
    s.TabKel.setTabVisible(querymodel::tab::BuildJoins, k.bAllowJoinCreation);
    s.TabKel.setTabVisible(querymodel::tab::SelectFields, k.bAllowFieldSelection);
    s.TabKel.setTabVisible(querymodel::tab::QueryResults, k.bShowQueryResults);

    loadStep(8);
    s.form.setIcon(k.oRunTimeControlIcon);
    s.form.setCaption(k.sRunTimeControlCaption);

    loadStep(9);
    ApplyLabelLooks();

    loadStep(10);
    // Without a table collection from the host the selection list stays empty and the button for
    // moving every table is left as it was.
    if (k.colTables) {
        for (int i = 1; i <= k.colTables->count(); ++i)
            s.lstPymTableSelection.addItem(k.colTables->item(i).toString());
        if (k.colTables->count() >= 1)
            s.cmdPymTableRightAll.setEnabled(true);
    }

    loadStep(11);
    CaptionControlsByTag(101, 234);

    loadStep(12);
    // Must come before step 13: RetrieveQueryFields ends in PrepareJoinTables, which fails on a
    // missing rsJoins or rsJoinTable.
    querymodel::LoadQueryModel(*this);

    loadStep(13);
    // Three ways to start: a saved query, an empty query whose tables the user picks, or the
    // host's fixed tables. If no path is set after LoadSavedQuery, loading ends there and the
    // query options are not touched.
    if (k.bOpenQuery) {
        LoadSavedQuery();
        if (sQueryPath.isEmpty())
            return;
        sQueryPath.clear();
        qint32 tables = countOf(k.colTables);
        EnableQueryOptions(tables);
        s.cmdRunQuery.setEnabled(true);
        if (s.lstPymTableTo.listCount() >= 2)
            s.TabKel.setTabEnabled(querymodel::tab::BuildJoins, true);
    } else if (k.bAllowTableSelection) {
        // No table is selected yet, so the later tabs start disabled. Locals are needed because
        // EnableBuilderTabs takes both arguments by non-const reference.
        bool enable = false;
        QString mode;
        EnableBuilderTabs(enable, mode);
        EnforceSingleTable();
    } else {
        // The host's tables are the query's: its first statement, built
        // while colOutputFields still holds every column.
        RetrieveQueryFields();
        // The FROM text and the refreshed model come before the SELECT and ORDER BY clauses, and
        // the statement is assembled from the clauses last. TabKel_Click keeps the same order.
        querymodel::BuildFromClause(*this);
        querymodel::RefreshQueryModel(*this);
        querymodel::BuildSelectClause(*this);
        querymodel::BuildOrderByClause(*this);
        querymodel::AssembleSQLStatement(*this);
        qint32 tables = countOf(k.colTables);
        EnableQueryOptions(tables);
        EnforceSingleTable();
    }
}

// The view button appears just for the SQL Server provider with bAllowCreateView set. The run
// button is then 855 wide instead of 1245, which leaves room for it.
void frmKelPresenter::ApplyProviderButtons()
{
    const KelGlobalDeclarations& k = kel();
    if (k.sDatabaseProvider == kSqlServer && k.bAllowCreateView) {
        m_state.cmdRunQuery.setWidth(855);
        m_state.cmdCreateView.setVisible(true);
    } else {
        // The run button covers the place of the view button.
        m_state.cmdRunQuery.setWidth(1245);
    }
}

// Touches just the "<>" entry and may run repeatedly: it is added when missing for SQL Server and
// removed when present for any other provider. The remaining types stay as they are.
void frmKelPresenter::FillJoinTypeList()
{
    forms::ComboBoxState& types = m_state.cmbJoinType;
    const QString fullOuter = QStringLiteral("<>");
    const int at = int(types.items().indexOf(fullOuter));
    if (kel().sDatabaseProvider == kSqlServer) {
        if (at < 0)
            types.addItem(fullOuter);
    } else if (at >= 0) {
        types.removeItem(at);
        // A pair being joined by the type no longer offered goes back to "=".
        if (types.text() == fullOuter)
            types.setText(QStringLiteral("="));
    }
}

// Applies the host's colours and font. Without a label font the controls keep their own fonts and
// just the colours change; command buttons take the font but no colours. lblJoinType is left out.
void frmKelPresenter::ApplyLabelLooks()
{
    const KelGlobalDeclarations& k = kel();
    const std::optional<QFont> font =
        k.oLabelFont ? std::optional<QFont>(k.oLabelFont->font()) : std::optional<QFont>();
    const auto look = [&](forms::CaptionedState& c) {
        c.setBackColor(k.lLabelBackColor);
        c.setForeColor(k.lLabelForeColor);
        if (font)
            c.setFont(*font);
    };
    for (forms::LabelState* label : m_state.labels())
        if (label != &m_state.lblJoinType)
            look(*label);
    for (forms::CheckBoxState* box : m_state.checkBoxes())
        look(*box);
    if (font)
        for (forms::CommandButtonState* button : m_state.commandButtons())
            button->setFont(*font);
}

void frmKelPresenter::CaptionControlsByTag(int first, int last)
{
    // Labels, frames and command buttons only; a Tag that is not a whole
    // number matches nothing.
    QMultiHash<int, forms::CaptionedState*> byTag;
    // A control takes part when its whole Tag is a number within the range. For 101 to 234, "120"
    // gets resource text 120, while "12a" and "0" are passed over. Several controls may share a
    // number, hence the multi-hash.
    const auto collect = [&](forms::CaptionedState* c) {
        bool number = false;
        const int n = c->tag().toInt(&number);
        if (number && n >= first && n <= last)
            byTag.insert(n, c);
    };
    for (forms::LabelState* c : m_state.labels())
        collect(c);
    for (forms::FrameState* c : m_state.frames())
        collect(c);
    for (forms::CommandButtonState* c : m_state.commandButtons())
        collect(c);
    for (int n = first; n <= last; ++n) {
        // Numbers without a control are skipped before the resource is read, and controls that
        // share a number share one read.
        const QList<forms::CaptionedState*> controls = byTag.values(n);
        if (controls.isEmpty())
            continue;
        const QString caption = resourceText(n);
        for (forms::CaptionedState* c : controls)
            c->setCaption(caption);
    }
}

void frmKelPresenter::LoadFailed(const QString& description)
{
    step([&] {
        msgBox(QStringLiteral("Internal Error unable to load ") + m_state.form.caption() + kLineBreak + description,
               core::vbCritical | core::vbOKOnly, QStringLiteral("Internal Control Error"));
    });
    // Set even when the message itself fails, so that closing the window after a failed load does
    // not ask about saving.
    kel().bSkipSavePrompt = true;
}

void frmKelPresenter::LoadSavedQuery()
{
    if (loadSavedQuery)
        loadSavedQuery(*this);
}

// Decides whether the window may close; setting Cancel to 1 keeps it open. The skip flag works for
// one close and is cleared when used.
void frmKelPresenter::Form_QueryUnload(int& Cancel, int)
{
    KelGlobalDeclarations& k = kel();
    // A programmatic close, or saving switched off: no question, and the
    // next close asks again.
    if (k.bSkipSavePrompt || k.bAllowSaveDeleteQuery != true) {
        k.bSkipSavePrompt = false;
        return;
    }
    // Stays 0 if the question cannot be shown. That is neither Cancel nor Yes, so the window then
    // closes without saving.
    int answer = 0;
    step([&] {
        const QString caption = m_state.form.caption();
        answer = msgBox(resourceText(211) + QLatin1Char(' ') + caption + QLatin1Char('.') + kLineBreak
                            + resourceText(212),
                        core::vbYesNoCancel | core::vbInformation, caption);
    });
    if (answer == core::vbCancel) {
        Cancel = 1;
        return;
    }
    // Yes closes only once the query is written: a cancelled Save dialog or
    // a failed save keeps the window and its query, as Cancel does.
    if (answer == core::vbYes) {
        bool written = false;
        step([&] { written = cmdSaveQuery_Click(); });
        if (!written)
            Cancel = 1;
    }
}

// Releases what the window and the shared query state hold, in steps where a call may fail. The
// three join recordsets closed first are not bound to a grid; the others wait until the grids have
// let go.
void frmKelPresenter::Form_Unload()
{
    KelGlobalDeclarations& k = kel();
    closeAndRelease(m_members.rsJoinPairFields);
    closeAndRelease(k.rsJoinTable);
    closeAndRelease(k.rsJoinTablesUsed);

    // The grids let go before their recordsets close.
    step([&] { m_state.dgrQueryResults.setDataSource(nullptr); });
    step([&] { m_state.dgrSQL.setDataSource(nullptr); });
    step([&] { m_state.dgrJoins.setDataSource(nullptr); });

    for (ado::RecordsetPtr* rs : {&k.rsCalcFields, &k.rsGroupBy, &k.rsHaving, &k.rsOrderBy, &k.rsQueryResults,
                                  &k.rsJoins, &k.rsWhere, &k.rsCriteriaCursor, &k.rsCriteriaClone, &k.rsSavedQuery})
        closeAndRelease(*rs);

    step([&] { m_view.dropModuleReference(); });

    // The collections and clause texts belong to the query that is closing. Emptied here, they
    // cannot show up in the next one.
    colRemoveTables.reset();
    k.colQueryFields.reset();
    k.colOutputFields.reset();
    k.colTables.reset();
    m_members.colOperators.reset();
    colCreatedViews.reset();

    for (QString* clause : {&k.sFromClause, &k.sSelectClause, &k.sWhereClause, &k.sGroupByClause, &k.sOrderByClause,
                            &k.sHavingClause, &k.sCurrentSQL})
        clause->clear();

    // The host hears of the closing inside this call, through every control
    // attached to the bridge at this moment.
    step([&] { sharedBridge().CloseOrv(sOpenQueryError); });
    // Cleared after the bridge has passed the error on, so that the next close does not repeat it.
    sOpenQueryError.clear();
}

void frmKelPresenter::Form_Resize()
{
    // Starts as false and stays so when the recordset is missing, closed, empty or cannot be read.
    // In those cases the Excel button is switched off; this method does not switch it on.
    bool hasRows = false;
    step([&] {
        const ado::RecordsetPtr& rs = kel().rsQueryResults;
        hasRows = rs && rs->state() == ado::adStateOpen && rs->recordCount() != 0;
    });
    if (!hasRows)
        step([&] { m_state.cmdExcel.setEnabled(false); });
}

void frmKelPresenter::cmdExit_Click()
{
    m_view.requestClose();
}

void frmKelPresenter::SetStatusText(const QString& text)
{
    m_state.stbOrv.setText(text);
}

bool frmKelPresenter::cmdSaveQuery_Click()
{
    // Without a save handler the answer is false, which Form_QueryUnload takes as "not written"
    // and keeps the window open.
    return saveQuery ? saveQuery(*this) : false;
}

// ---------------------------------------------------------------- tab flow

void frmKelPresenter::ResetQueryResults()
{
    // Takes down the results of the previous statement together with their sorting, export button
    // and error text. Runs on leaving the table, join or field tab, where the statement may
    // change.
    step([&] { m_state.dgrQueryResults.setDataSource(nullptr); });
    lSortColumn = 0;
    m_state.cmdAsc.setEnabled(false);
    m_state.cmdDesc.setEnabled(false);
    m_state.cmdExcel.setEnabled(false);
    m_state.txtSQLErrors.setText(QString());
}

// Hides the text box while the statement is rewritten. Showing it again is a step of its own, so a
// failed rebuild does not leave it hidden. The colouring comes last, on the finished text.
void frmKelPresenter::RebuildStatementQuietly(bool withColours)
{
    step([&] { m_state.txtSQL.setVisible(false); });
    step([&] { querymodel::AssembleSQLStatement(*this); });
    step([&] { m_state.txtSQL.setVisible(true); });
    if (withColours)
        step([&] { querymodel::ColorSQLKeywords(*this); });
}

// Does the work owed by the tab being left, which PreviousTab names, and not by the one being
// opened. The code after the switch runs for every tab, also after an early break.
void frmKelPresenter::TabKel_Click(int& PreviousTab)
{
    KelGlobalDeclarations& k = kel();
    frmKelState& s = m_state;
    forms::BusyPointer busy;

    switch (PreviousTab) {
    case querymodel::tab::SelectTables:
        step([&] { cmdSQLView_Click(); });
        step([&] { ResetQueryResults(); });
        // Fetching the columns is the costly part, so it happens just after a table was moved. The
        // flag goes down before the work starts, and the field lists react to clicks again from
        // then on.
        if (bTablesChanged) {
            bTablesChanged = false;
            step([&] { RetrieveQueryFields(); });
            // No columns came back, so there is nothing to build a statement from. The old
            // statement stays, and the unlocking below still runs.
            if (!k.colQueryFields || k.colQueryFields->isEmpty())
                break;
            step([&] { querymodel::BuildFromClause(*this); });
            step([&] { querymodel::RefreshQueryModel(*this); });
            // RetrieveQueryFields used colOutputFields as a work copy and left the unselected
            // fields in it. It must hold the output list again before the SELECT clause is built.
            step([&] { RebuildOutputFields(); });
            step([&] { querymodel::BuildSelectClause(*this); });
            step([&] { querymodel::BuildOrderByClause(*this); });
            step([&] { s.txtSQL.setVisible(false); });
            step([&] { querymodel::AssembleSQLStatement(*this); });
            step([&] {
                // The choice between AND and OR is offered just when there is a WHERE clause to
                // extend.
                const bool criteria = !k.sWhereClause.isEmpty();
                s.optAndOr[0].setEnabled(criteria);
                s.optAndOr[1].setEnabled(criteria);
            });
            step([&] { s.txtSQL.setVisible(true); });
        }
        break;
    case querymodel::tab::BuildJoins:
        step([&] { ResetQueryResults(); });
        // The record of removed tables starts afresh here; AddRemovedTable and DropRemovedTable
        // keep it up to date from then on.
        colRemoveTables = std::make_unique<core::Collection>();
        step([&] { RebuildOutputFields(); });
        step([&] { querymodel::BuildFromClause(*this); });
        RebuildStatementQuietly(true);
        break;
    case querymodel::tab::SelectFields:
        step([&] { ResetQueryResults(); });
        step([&] { RebuildOutputFields(); });
        step([&] { querymodel::BuildFromClause(*this); });
        step([&] { querymodel::BuildSelectClause(*this); });
        step([&] { querymodel::BuildOrderByClause(*this); });
        RebuildStatementQuietly(true);
        break;
    case querymodel::tab::BuildQuery:
        // Leaving this tab drops a half-entered criterion by emptying and disabling its controls.
        // The statement itself is not rebuilt.
        step([&] { s.lstOperands.setEnabled(false); });
        lSortColumn = 0;
        step([&] { s.cmbAvailableValues1.setEnabled(false); });
        step([&] { s.cmbAvailableValues1.setText(QString()); });
        step([&] { s.cmbAvailableValues2.setEnabled(false); });
        step([&] { s.cmbAvailableValues2.setText(QString()); });
        step([&] { s.cmdFieldValues.setEnabled(false); });
        step([&] { s.cmdCommit.setEnabled(false); });
        step([&] { s.lstSelectedFields.setText(QString()); });
        step([&] { s.lstOperands.setText(QString()); });
        break;
    default:
        break;
    }

    // The join table pair is unlocked after every tab change.
    step([&] { s.cmdlockTables.setTag(QStringLiteral("1")); });
    step([&] { cmdlockTables_Click(); });
    if (k.bAllowTableSelection)
        step([&] {
            qint32 selected = s.lstPymTableTo.listCount();
            EnableQueryOptions(selected);
        });
}

// Fetches the columns of the query's tables, then refills the field lists and the join tables.
// With table selection on, the tables come from the right-hand list and replace colTables;
// otherwise the host's collection is used.
void frmKelPresenter::RetrieveQueryFields()
{
    KelGlobalDeclarations& k = kel();
    QStringList failures;
    step([&] {
        oFieldRetrieval = std::make_unique<clsFieldRetrieval>();
        QObject::connect(oFieldRetrieval.get(), &clsFieldRetrieval::FieldCollectionError,
                         [&failures](QString& description) { failures.append(description); });
    });
    if (k.bAllowTableSelection)
        step([&] {
            auto tables = std::make_unique<core::Collection>();
            for (const QString& table : m_state.lstPymTableTo.items())
                tables->add(table);
            k.colTables = std::move(tables);
        });

    // One fetch: the work state of colOutputFields is a copy of it, so each
    // failing table is reported once.
    step([&] { k.colQueryFields = std::make_unique<core::Collection>(); });
    step([&] {
        const core::Collection noTables;
        std::shared_ptr<core::Collection> found = oFieldRetrieval->FieldCollection(
            k.oActiveConnection, k.colTables ? *k.colTables : noTables);
        if (found)
            k.colQueryFields = std::make_unique<core::Collection>(*found);
    });
    // Reported after the fetch is over, because the handling of an error can change the current
    // tab, the FROM text and the enabled tabs.
    step([&] { ReportRetrievalErrors(failures); });
    // With no columns at all, the field lists, colOutputFields and the join tables keep their
    // former content.
    if (!k.colQueryFields || k.colQueryFields->isEmpty())
        return;
    // A work copy: FillAvailableFieldList takes the already selected fields out of it, and
    // colQueryFields keeps the full set.
    step([&] { k.colOutputFields = std::make_unique<core::Collection>(*k.colQueryFields); });
    step([&] { FillAvailableFieldList(); });
    step([&] { PrepareJoinTables(); });
    oFieldRetrieval.reset();
}

void frmKelPresenter::ReportRetrievalErrors(const QStringList& errors)
{
    // Copies each text because the handler takes it by non-const reference.
    for (QString description : errors)
        step([&] { oFieldRetrieval_FieldCollectionError(description); });
}

void frmKelPresenter::oFieldRetrieval_FieldCollectionError(QString& ErrorDescription)
{
    const KelGlobalDeclarations& k = kel();
    // Also with the host's fixed tables: the end user learns why columns are
    // missing, and the window keeps its tab, FROM text and tabs.
    msgBox(ErrorDescription, core::vbCritical | core::vbOKOnly, k.sRunTimeControlCaption);
    if (k.bAllowTableSelection != true)
        return;
    m_state.TabKel.setCurrentTab(querymodel::tab::SelectTables);
    kel().sFromClause.clear();
    bool enable = false;
    QString mode;
    EnableBuilderTabs(enable, mode);
}

// Makes colOutputFields match the output list, in list order. The new collection replaces the old
// one when it is complete, so a failure on the way leaves the old one in place.
void frmKelPresenter::RebuildOutputFields()
{
    step([&] {
        auto fields = std::make_unique<core::Collection>();
        for (const QString& field : m_state.lstPymFieldTo.items())
            fields->add(field);
        kel().colOutputFields = std::move(fields);
    });
}

void frmKelPresenter::FillAvailableFieldList()
{
    KelGlobalDeclarations& k = kel();
    frmKelState& s = m_state;
    try {
        s.lstPymFieldFrom.clear();
        // Output fields that the tables no longer have leave the output list.
        int i = 0;
        while (i < s.lstPymFieldTo.listCount()) {
            s.lstPymFieldTo.setListIndex(i);
            try {
                if (!k.colOutputFields)
                    throw core::objectVariableNotSet();
                k.colOutputFields->remove(s.lstPymFieldTo.list(i));
                // Moves on just when the entry stays. After removeItem the next entry has slipped
                // into place i and must be looked at there.
                ++i;
            } catch (const core::RuntimeError& e) {
                // Error 5 is taken to mean that the collection has no such key. Any other error
                // ends the filling through the outer catch.
                if (e.number() != 5)
                    throw;
                s.lstPymFieldTo.removeItem(i);
            }
        }
        if (k.colOutputFields && !k.colOutputFields->isEmpty()) {
            for (int n = 1; n <= k.colOutputFields->count(); ++n)
                s.lstPymFieldFrom.addItem(k.colOutputFields->item(n).toString());
            s.cmdPymFieldRightAll.setEnabled(true);
            s.cmdPymFieldLeft.setEnabled(false);
            s.cmdPymFieldRight.setEnabled(false);
            s.cmdPymFieldLeftAll.setEnabled(false);
        } else {
            s.lstPymFieldFrom.clear();
            // The output list is emptied just when no table is selected. If tables are selected
            // but no field is left over, they are all in the output list and must stay there.
            if (s.lstPymTableTo.listCount() == 0)
                s.lstPymFieldTo.clear();
            s.cmdPymFieldRightAll.setEnabled(false);
            s.cmdPymFieldLeft.setEnabled(false);
            s.cmdPymFieldRight.setEnabled(false);
            s.cmdPymFieldLeftAll.setEnabled(false);
        }
    } catch (...) {
    }
}

// Brings rsJoinTable in line with colTables. Without joins it is rebuilt from nothing; with joins
// its rows must stay, as their flags say which tables are already used.
void frmKelPresenter::PrepareJoinTables()
{
    KelGlobalDeclarations& k = kel();
    frmKelState& s = m_state;
    s.lstJoinFields[0].clear();
    s.lstJoinFields[1].clear();
    s.cmbJoinTables[0].clear();
    s.cmbJoinTables[1].clear();

    const auto addTable = [&](const QString& table) {
        k.rsJoinTable->addNew();
        k.rsJoinTable->setValue(QStringLiteral("TableName"), table);
        k.rsJoinTable->setValue(QStringLiteral("Visable"), true);
        k.rsJoinTable->update();
        s.cmbJoinTables[0].addItem(table);
        s.cmbJoinTables[1].addItem(table);
    };
    const int tables = countOf(k.colTables);
    if (need(k.rsJoins)->recordCount() == 0) {
        if (need(k.rsJoinTable)->recordCount() > 0) {
            k.rsJoinTable->moveFirst();
            // In ADO a deleted row stays the current one until the cursor moves, so moveNext after
            // the deletion reaches the next row instead of skipping one.
            while (!k.rsJoinTable->eof()) {
                k.rsJoinTable->deleteCurrent();
                k.rsJoinTable->moveNext();
            }
        }
        for (int i = 1; i <= tables; ++i)
            addTable(k.colTables->item(i).toString());
    } else {
        // Only the tables added since: the last ones, the last first.
        const qint64 added = tables - need(k.rsJoinTable)->recordCount();
        // With two rows present and A, B, C, D in colTables, two tables were added: item 4 (D)
        // goes in first, then item 3 (C). If no table was added, the loop does not run.
        for (qint64 n = 0; n < added; ++n)
            addTable(k.colTables->item(int(tables - n)).toString());
    }
    s.dgrJoins.setDataSource(k.rsJoins);
    SetJoinGridWidths();
}

// The argument is the number of tables in the query. Zero closes saving and the query options; the
// buttons below that follow the host's settings whatever the number is. The value is not changed
// although it is taken by reference.
void frmKelPresenter::EnableQueryOptions(qint32& n)
{
    const KelGlobalDeclarations& k = kel();
    frmKelState& s = m_state;
    if (n <= 0) {
        step([&] { s.cmdSaveQuery.setEnabled(false); });
        step([&] { s.fraQueryOptions.setEnabled(false); });
    } else {
        step([&] { s.cmdSaveQuery.setEnabled(k.bAllowSaveDeleteQuery); });
        step([&] { s.fraQueryOptions.setEnabled(true); });
    }
    step([&] { s.optQuery[1].setEnabled(k.bAllowGroupByOption); });
    step([&] { s.optQuery[2].setEnabled(k.bAllowOrderByOption); });
    step([&] { s.cmdCalcField.setEnabled(k.bAllowCalcFieldOption); });
    step([&] { s.cmdEditCalcField.setEnabled(k.bAllowCalcFieldOption); });
    step([&] { s.cmdEditGroup.setEnabled(k.bAllowGroupByOption); });
    step([&] { s.cmdEditOrder.setEnabled(k.bAllowOrderByOption); });
}

// Without join creation a query has one table, so the window moves straight on to the next useful
// tab. The tab change runs TabKel_Click for the table tab, which fetches the columns of the table
// just moved.
void frmKelPresenter::SingleTableJump()
{
    const KelGlobalDeclarations& k = kel();
    if (k.bAllowJoinCreation)
        return;
    step([&] {
        m_state.TabKel.setCurrentTab(k.bAllowFieldSelection ? querymodel::tab::SelectFields
                                                            : querymodel::tab::BuildQuery);
    });
}

// Has to run after code that enables the table buttons, because it overrides them: without join
// creation the buttons for moving every table stay off, and a second table cannot be added.
void frmKelPresenter::EnforceSingleTable()
{
    if (kel().bAllowJoinCreation)
        return;
    frmKelState& s = m_state;
    if (s.lstPymTableTo.listCount() >= 1)
        step([&] { s.cmdPymTableRight.setEnabled(false); });
    step([&] { s.cmdPymTableRightAll.setEnabled(false); });
    step([&] { s.cmdPymTableLeftAll.setEnabled(false); });
}

// With an empty mode and two or more tables, just the join tab follows bEnable and the later ones
// close; EnableJoinedTabs may open them again. With one table, or any other mode, the join tab
// closes and the later tabs follow bEnable.
void frmKelPresenter::EnableBuilderTabs(bool& bEnable, QString& sMode)
{
    forms::TabControlState& tabs = m_state.TabKel;
    if (sMode.isEmpty() && m_state.lstPymTableTo.listCount() > 1) {
        // The tables must be joined before the later tabs open.
        tabs.setTabEnabled(querymodel::tab::BuildJoins, bEnable);
        tabs.setTabEnabled(querymodel::tab::SelectFields, false);
        tabs.setTabEnabled(querymodel::tab::BuildQuery, false);
        tabs.setTabEnabled(querymodel::tab::QueryResults, false);
    } else {
        tabs.setTabEnabled(querymodel::tab::BuildJoins, false);
        tabs.setTabEnabled(querymodel::tab::SelectFields, bEnable);
        tabs.setTabEnabled(querymodel::tab::BuildQuery, bEnable);
        tabs.setTabEnabled(querymodel::tab::QueryResults, bEnable);
    }
}

// ---------------------------------------------------------------- table and field selection

void frmKelPresenter::cmdPymTableRight_Click()
{
    const KelGlobalDeclarations& k = kel();
    frmKelState& s = m_state;
    forms::ListBoxState& from = s.lstPymTableSelection;
    bTablesChanged = true;
    // Without join creation a second table is refused with a message. The double-click also comes
    // here, so the disabled button alone would not be enough.
    if (!k.bAllowJoinCreation && s.lstPymTableTo.listCount() > 0) {
        step([&] {
            msgBox(resourceText(193) + kLineBreak + resourceText(194), core::vbInformation | core::vbOKOnly,
                   k.sRunTimeControlCaption);
        });
    } else {
        if (from.listCount() > 0 && from.listIndex() >= 0) {
            const int i = from.listIndex();
            step([&] { s.lstPymTableTo.addItem(from.list(i)); });
            // Looks the table up by its place in the list, so it must run before the entry is
            // removed.
            step([&] { DropRemovedTable(i); });
            step([&] { from.removeItem(i); });
            // After the removal the same index names the following entry. With three tables and i
            // = 1, two remain and the former third is selected; with i = 2 nothing follows, so the
            // button goes off.
            if (from.listCount() > 0 && i <= from.listCount() - 1) {
                step([&] { from.setListIndex(i); });
                step([&] { s.cmdPymTableRight.setEnabled(true); });
            } else {
                step([&] { s.cmdPymTableRight.setEnabled(false); });
            }
        }
        if (from.listCount() > 0) {
            step([&] { s.cmdPymTableRightAll.setEnabled(true); });
        } else {
            step([&] { s.cmdPymTableRightAll.setEnabled(false); });
            step([&] { s.cmdPymTableLeftAll.setEnabled(true); });
        }
        step([&] { SingleTableJump(); });
        step([&] { EnforceSingleTable(); });
    }
    step([&] {
        bool enable = true;
        QString mode;
        EnableBuilderTabs(enable, mode);
    });
    step([&] { EnableJoinedTabs(); });
}

void frmKelPresenter::cmdPymTableRightAll_Click()
{
    frmKelState& s = m_state;
    forms::ListBoxState& from = s.lstPymTableSelection;
    bTablesChanged = true;
    for (int i = 0; i < from.listCount(); ++i) {
        // The source list is read by index throughout the loop and cleared afterwards, so the
        // indexes passed to DropRemovedTable stay valid.
        step([&] { s.lstPymTableTo.addItem(from.list(i)); });
        step([&] { DropRemovedTable(i); });
    }
    step([&] { from.clear(); });
    step([&] { s.cmdPymTableRightAll.setEnabled(false); });
    step([&] { s.cmdPymTableLeftAll.setEnabled(true); });
    step([&] { s.cmdPymTableRight.setEnabled(false); });
    step([&] { EnforceSingleTable(); });
    step([&] {
        bool enable = true;
        QString mode;
        EnableBuilderTabs(enable, mode);
    });
    step([&] { EnableJoinedTabs(); });
}

void frmKelPresenter::cmdPymTableLeft_Click()
{
    frmKelState& s = m_state;
    forms::ListBoxState& from = s.lstPymTableTo;
    bTablesChanged = true;
    if (from.listCount() > 0 && from.listIndex() >= 0) {
        const int i = from.listIndex();
        step([&] { s.lstPymTableSelection.addItem(from.list(i)); });
        // Reads the name from lstPymTableTo by index, so it has to come before the removal.
        step([&] { AddRemovedTable(i); });
        step([&] { from.removeItem(i); });
        if (from.listCount() > 0 && i <= from.listCount() - 1) {
            step([&] { from.setListIndex(i); });
            step([&] { s.cmdPymTableLeft.setEnabled(true); });
        } else {
            step([&] { s.cmdPymTableLeft.setEnabled(false); });
        }
        if (from.listCount() > 0) {
            step([&] { s.cmdPymTableLeftAll.setEnabled(true); });
        } else {
            step([&] { s.cmdPymTableLeftAll.setEnabled(false); });
            step([&] { s.cmdPymTableRightAll.setEnabled(true); });
        }
    }
    step([&] {
        bool enable = from.listCount() > 0;
        QString mode;
        EnableBuilderTabs(enable, mode);
    });
    step([&] { EnforceSingleTable(); });
    // A join may name the table that has left. The joins are therefore dropped as a whole instead
    // of being picked apart.
    step([&] { ClearJoinsIfAny(); });
    step([&] { EnableJoinedTabs(); });
}

void frmKelPresenter::cmdPymTableLeftAll_Click()
{
    frmKelState& s = m_state;
    forms::ListBoxState& from = s.lstPymTableTo;
    bTablesChanged = true;
    for (int i = 0; i < from.listCount(); ++i) {
        step([&] { s.lstPymTableSelection.addItem(from.list(i)); });
        step([&] { AddRemovedTable(i); });
    }
    step([&] { from.clear(); });
    step([&] { s.cmdPymTableLeftAll.setEnabled(false); });
    step([&] { s.cmdPymTableRightAll.setEnabled(true); });
    step([&] { s.cmdPymTableLeft.setEnabled(false); });
    step([&] {
        bool enable = false;
        QString mode;
        EnableBuilderTabs(enable, mode);
    });
    step([&] { EnforceSingleTable(); });
    step([&] { ClearJoinsIfAny(); });
    step([&] { EnableJoinedTabs(); });
}

void frmKelPresenter::lstPymTableSelection_Click()
{
    frmKelState& s = m_state;
    step([&] { s.lstPymTableSelection.setToolTip(s.lstPymTableSelection.text()); });
    step([&] { s.cmdPymTableRight.setEnabled(true); });
    step([&] { s.cmdPymTableRightAll.setEnabled(true); });
    // Takes back the enabling above where the query may have one table alone.
    step([&] { EnforceSingleTable(); });
}

void frmKelPresenter::lstPymTableSelection_DblClick()
{
    step([&] { cmdPymTableRight_Click(); });
}

void frmKelPresenter::lstPymTableTo_Click()
{
    frmKelState& s = m_state;
    step([&] { s.lstPymTableTo.setToolTip(s.lstPymTableTo.text()); });
    step([&] { s.cmdPymTableLeft.setEnabled(true); });
    step([&] { s.cmdPymTableLeftAll.setEnabled(true); });
    step([&] { EnforceSingleTable(); });
}

void frmKelPresenter::lstPymTableTo_DblClick()
{
    step([&] { cmdPymTableLeft_Click(); });
}

// Moves the selected field to the output list and selects the one that follows, so repeated clicks
// move one field after another. Without a selection nothing moves, and the button is switched off.
void frmKelPresenter::cmdPymFieldRight_Click()
{
    frmKelState& s = m_state;
    forms::ListBoxState& from = s.lstPymFieldFrom;
    bool moved = false;
    const int i = from.listIndex();
    if (from.listCount() > 0 && i >= 0) {
        step([&] { s.lstPymFieldTo.addItem(from.list(i)); });
        step([&] { from.removeItem(i); });
        moved = true;
    }
    if (moved && from.listCount() > 0 && i <= from.listCount() - 1) {
        step([&] { from.setListIndex(i); });
        step([&] { s.cmdPymFieldRight.setEnabled(true); });
    } else {
        step([&] { s.cmdPymFieldRight.setEnabled(false); });
    }
    if (from.listCount() > 0) {
        step([&] { s.cmdPymFieldRightAll.setEnabled(true); });
    } else {
        step([&] { s.cmdPymFieldRightAll.setEnabled(false); });
        step([&] { s.cmdPymFieldLeftAll.setEnabled(true); });
    }
}

void frmKelPresenter::cmdPymFieldLeft_Click()
{
    frmKelState& s = m_state;
    forms::ListBoxState& from = s.lstPymFieldTo;
    const int i = from.listIndex();
    // Without a selection the buttons stay as they are.
    if (from.listCount() == 0 || i < 0)
        return;
    step([&] { s.lstPymFieldFrom.addItem(from.list(i)); });
    step([&] { from.removeItem(i); });
    if (from.listCount() > 0 && i <= from.listCount() - 1) {
        step([&] { from.setListIndex(i); });
        step([&] { s.cmdPymFieldLeft.setEnabled(true); });
    } else {
        step([&] { s.cmdPymFieldLeft.setEnabled(false); });
    }
    if (from.listCount() > 0) {
        step([&] { s.cmdPymFieldLeftAll.setEnabled(true); });
    } else {
        step([&] { s.cmdPymFieldLeftAll.setEnabled(false); });
        step([&] { s.cmdPymFieldRightAll.setEnabled(true); });
    }
}

// Appends the available fields to the output list in their order, after those already chosen.
void frmKelPresenter::cmdPymFieldRightAll_Click()
{
    frmKelState& s = m_state;
    for (const QString& field : s.lstPymFieldFrom.items())
        step([&] { s.lstPymFieldTo.addItem(field); });
    step([&] { s.lstPymFieldFrom.clear(); });
    step([&] { s.cmdPymFieldRightAll.setEnabled(false); });
    step([&] { s.cmdPymFieldLeftAll.setEnabled(true); });
    step([&] { s.cmdPymFieldRight.setEnabled(false); });
}

void frmKelPresenter::cmdPymFieldLeftAll_Click()
{
    frmKelState& s = m_state;
    for (const QString& field : s.lstPymFieldTo.items())
        step([&] { s.lstPymFieldFrom.addItem(field); });
    step([&] { s.lstPymFieldTo.clear(); });
    step([&] { s.cmdPymFieldLeftAll.setEnabled(false); });
    step([&] { s.cmdPymFieldRightAll.setEnabled(true); });
    step([&] { s.cmdPymFieldLeft.setEnabled(false); });
}

void frmKelPresenter::lstPymFieldFrom_Click()
{
    // Between moving a table and leaving its tab, the field lists still show the columns of the
    // former tables. Clicks are ignored until TabKel_Click has cleared the flag and refreshed
    // them.
    if (bTablesChanged)
        return;
    frmKelState& s = m_state;
    step([&] { s.lstPymFieldFrom.setToolTip(s.lstPymFieldFrom.text()); });
    step([&] { s.cmdPymFieldRight.setEnabled(true); });
    step([&] { s.cmdPymFieldRightAll.setEnabled(true); });
}

void frmKelPresenter::lstPymFieldFrom_DblClick()
{
    if (bTablesChanged)
        return;
    step([&] { cmdPymFieldRight_Click(); });
}

void frmKelPresenter::lstPymFieldTo_Click()
{
    if (bTablesChanged)
        return;
    frmKelState& s = m_state;
    step([&] { s.lstPymFieldTo.setToolTip(s.lstPymFieldTo.text()); });
    step([&] { s.cmdPymFieldLeft.setEnabled(true); });
    step([&] { s.cmdPymFieldLeftAll.setEnabled(true); });
}

void frmKelPresenter::lstPymFieldTo_DblClick()
{
    if (bTablesChanged)
        return;
    step([&] { cmdPymFieldLeft_Click(); });
}

// Index is a place in lstPymTableTo. The name serves as its own key, which lets DropRemovedTable
// take it out by name; the collection is made on first use.
void frmKelPresenter::AddRemovedTable(int Index)
{
    if (!colRemoveTables)
        colRemoveTables = std::make_unique<core::Collection>();
    const QString table = m_state.lstPymTableTo.list(Index);
    colRemoveTables->add(table, table);
}

// Index is a place in lstPymTableSelection. A table that was not removed before is not in the
// collection; the callers run this in a step, so the move goes on regardless.
void frmKelPresenter::DropRemovedTable(int Index)
{
    if (colRemoveTables)
        colRemoveTables->remove(m_state.lstPymTableSelection.list(Index));
}

void frmKelPresenter::ClearJoinsIfAny()
{
    if (need(kel().rsJoins)->recordCount() >= 1)
        ClearJoins();
}
