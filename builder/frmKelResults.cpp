// The run button and the Query Results tab: the run, the sort by a column
// and the splits of the results grid.

#include "builder/frmKelPresenter.h"

#include "control/KelGlobalDeclarations.h"
#include "control/ResourceStrings.h"
#include "control/clsBridge.h"
#include "platform/core/ErrorInfo.h"
#include "platform/core/MsgBox.h"
#include "savedqueries/QueryRun.h"

#include <optional>

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

// Sets the text before the colouring, because the spans are positions within that text.
void writeOutcome(RichTextState& panel, const savedqueries::OutcomeText& outcome)
{
    panel.setText(outcome.text);
    panel.setBold(true);
    panel.setColouring(outcome.colouring);
}

// One span from position 0 over the panel's current length makes the whole text black. The wording
// of the last run stays in place until writeOutcome replaces it.
void recolourBlack(RichTextState& panel)
{
    querymodel::KeywordColouring black;
    black.spans = {querymodel::ColorSpan{0, int(panel.text().size()), querymodel::sqlcolour::black}};
    panel.setColouring(black);
}

// Takes the pointer by reference, so a recordset made here is also stored in the caller's
// variable. The bridge therefore gets a recordset object even when no criterion was ever entered,
// and the next call finds the same one.
ado::RecordsetPtr& createdWhenAbsent(ado::RecordsetPtr& rs)
{
    if (!rs)
        rs = ado::Recordset::create();
    return rs;
}

} // namespace

void frmKelPresenter::wireResultsHandlers()
{
    frmKelState& s = m_state;
    s.cmdRunQuery.onClick = [this] { cmdRunQuery_Click(); };
    s.dgrQueryResults.onHeaderClick = [this](int column) { dgrQueryResults_HeaderClick(qint16(column)); };
    s.cmdAsc.onClick = [this] { cmdAsc_Click(); };
    s.cmdDesc.onClick = [this] { cmdDesc_Click(); };
    s.cmdResAddSplit.onClick = [this] { cmdResAddSplit_Click(); };
    s.cmdResDeleteSplit.onClick = [this] { cmdResDeleteSplit_Click(); };
}

void frmKelPresenter::cmdRunQuery_Click()
{
    KelGlobalDeclarations& k = kel();
    frmKelState& s = m_state;

    // The bare head the SELECT builder leaves when no output field is
    // chosen; the SQL window's text may still look complete.
    if (k.sSelectClause == QLatin1String("SELECT ")) {
        // Leaves before the status text, the busy pointer or sCurrentSQL are touched, so the last
        // results stay usable and the bridge hears nothing.
        msgBox(resourceText(205) + kLineBreak + resourceText(206), core::vbCritical | core::vbOKOnly,
               k.sRunTimeControlCaption);
        return;
    }

    // Empty until a recordset is really wanted, so a run that only hands over the SQL shows no
    // busy pointer. The explicit resets end it early, and the destructor covers the other ways
    // out.
    std::optional<forms::BusyPointer> busy;
    // The new results replace rsQueryResults only once they are open: a run
    // that opens nothing (no recordset wanted, no connection) leaves the
    // rows the grid shows to the sort buttons and the export.
    ado::RecordsetPtr fresh = ado::Recordset::create();
    try {
        recolourBlack(s.txtSQLErrors);
        SetStatusText(QStringLiteral("Running Query .."));
        if (k.bShowQueryResults)
            s.TabKel.setCurrentTab(4);
        // The run takes the text as it stands in the SQL window and does not rebuild it from the
        // model. It is kept even when no recordset is opened, because the bridge call below passes
        // it on.
        k.sCurrentSQL = s.txtSQL.text();
        if (k.bCreateQueryRecordset) {
            busy.emplace();
            k.activeConnection();
            // Fills fresh, not the global. If this throws, rsQueryResults still holds the earlier
            // run, which the connection failure branch relies on.
            savedqueries::openQueryResults(*fresh, k.sCurrentSQL, k.oActiveConnection, k.lMaxRecords);
            k.rsQueryResults = fresh;
            s.dgrQueryResults.setDataSource(k.rsQueryResults);
            s.cmdAsc.setEnabled(true);
            s.cmdDesc.setEnabled(true);
            if (k.bAllowExcelExport)
                s.cmdExcel.setEnabled(true);
            busy.reset();
            writeOutcome(s.txtSQLErrors, savedqueries::successText(k.rsQueryResults->recordCount()));
        }
        if (!k.bShowQueryResults)
            s.form.setWindowState(1);
        SetStatusText(QStringLiteral("Ready .."));
        // Number 0 with an empty description reports success. Passing fresh and not
        // k.rsQueryResults matters when no recordset was wanted: the host then gets the new,
        // unopened one and not the rows of an earlier run.
        sharedBridge().PassSQLandResultRecordset(0, QString(), k.sCurrentSQL, fresh, createdWhenAbsent(k.rsWhere),
                                                 createdWhenAbsent(k.rsHaving));
    } catch (const std::exception& e) {
        // A run-time error brings its own number. Any other exception gets InvalidProcedureCall,
        // so the code below has a number to test and to pass on.
        const auto* runtime = dynamic_cast<const core::RuntimeError*>(&e);
        const qint64 number = runtime ? runtime->number() : core::err::InvalidProcedureCall;
        const QString description = runtime ? runtime->description() : QString::fromUtf8(e.what());
        // A lost connection says nothing about the statement, so this branch keeps the previous
        // results, the grid and its buttons, and returns without calling the bridge.
        if (savedqueries::isConnectionFailure(number)) {
            QString connectionString;
            // Asking for the connection can fail again here. The string then stays empty and the
            // message is still shown.
            step([&] { connectionString = k.activeConnection().connectionString(); });
            step([&] {
                msgBox(savedqueries::connectionFailureMessage(connectionString), core::vbCritical | core::vbOKOnly,
                       k.sRunTimeControlCaption);
            });
            busy.reset();
            step([&] { SetStatusText(QStringLiteral("Ready ..")); });
            return;
        }
        // For any other failure the unsuccessful recordset replaces the earlier one, so sorting
        // and export cannot work on rows of a different statement. Each following statement has
        // its own step(), so one that fails does not keep the host from being told.
        k.rsQueryResults = fresh;
        step([&] { writeOutcome(s.txtSQLErrors, savedqueries::syntaxErrorText(description)); });
        busy.reset();
        step([&] { s.dgrQueryResults.setDataSource(nullptr); });
        step([&] { s.cmdAsc.setEnabled(false); });
        step([&] { s.cmdDesc.setEnabled(false); });
        step([&] { s.cmdExcel.setEnabled(false); });
        step([&] { SetStatusText(QStringLiteral("Ready ..")); });
        step([&] {
            sharedBridge().PassSQLandResultRecordset(qint32(number), description, k.sCurrentSQL, k.rsQueryResults,
                                                     createdWhenAbsent(k.rsWhere), createdWhenAbsent(k.rsHaving));
        });
    }
}

void frmKelPresenter::dgrQueryResults_HeaderClick(qint16 ColIndex)
{
    // Only remembers the column; the sort itself waits for the Asc or Desc button. Until a header
    // is clicked the value is 0.
    lSortColumn = ColIndex;
}

void frmKelPresenter::SortQueryResults(bool descending)
{
    if (lSortColumn < 0)
        return;
    try {
        // need() turns a missing recordset into a run-time error, so pressing a sort button
        // without results ends in the message below and not in a null access.
        savedqueries::sortByPosition(*need(kel().rsQueryResults), lSortColumn, descending);
    } catch (const core::RuntimeError& e) {
        step([&] { msgBox(e.description(), core::vbCritical | core::vbOKOnly, m_state.form.caption()); });
    }
}

void frmKelPresenter::cmdAsc_Click()
{
    SortQueryResults(false);
}

void frmKelPresenter::cmdDesc_Click()
{
    SortQueryResults(true);
}

void frmKelPresenter::cmdResAddSplit_Click()
{
    step([&] { m_state.dgrQueryResults.addSplit(); });
    m_state.cmdResDeleteSplit.setEnabled(true);
}

void frmKelPresenter::cmdResDeleteSplit_Click()
{
    step([&] { m_state.dgrQueryResults.removeSplit(); });
    // Counted after the removal: going from 3 splits to 2 keeps the button enabled, going from 2
    // to 1 disables it.
    if (m_state.dgrQueryResults.splitCount() == 1)
        m_state.cmdResDeleteSplit.setEnabled(false);
}
