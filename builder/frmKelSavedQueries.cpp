// Saving, opening and deleting saved queries from the builder window: the
// window's side of the files that savedqueries/ writes and reads.

#include "builder/frmKelPresenter.h"

#include "control/KelGlobalDeclarations.h"
#include "control/OpenDatabaseConnection.h"
#include "control/ResourceStrings.h"
#include "control/clsBridge.h"
#include "platform/core/ErrorInfo.h"
#include "platform/core/MsgBox.h"
#include "querymodel/QueryModel.h"
#include "savedqueries/SavedQueryFiles.h"

namespace {

const QString kLineBreak = QStringLiteral("\r\n");
const QString kOrvFilter = QStringLiteral("orv(*.orv)|*.orv");
const QString kOrvSuffix = QStringLiteral("orv");
// The one run-time error number that openStep lets through. notSavedQuery uses it too, so a
// missing file and a file of the wrong kind both end in OpenFailed.
constexpr qint64 kUnreadableFile = 3709;

// A statement of the open: an unreadable file ends the whole open, and so
// does a lack of memory, which would leave the query half read; any other
// failure skips the statement.
template <typename Step>
void openStep(Step&& statement)
{
    // Calls may be nested: error 3709 passes through the inner and the outer step up to
    // OpenSavedQuery, while a failed conversion, for example, ends in the innermost step and only
    // that statement is lost.
    try {
        statement();
    } catch (const core::RuntimeError& e) {
        if (e.number() == kUnreadableFile)
            throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
    }
}

// A readable file that is not the part of a saved query it is taken for:
// refused as a file that cannot be opened.
core::RuntimeError notSavedQuery(const QString& path)
{
    return core::RuntimeError(kUnreadableFile,
                              QStringLiteral("The file '%1' is not a part of a saved query.").arg(path));
}

// Each dialog here sets CancelError, so pressing Cancel arrives as a run-time error. This tells it
// from a dialog that really failed.
bool isCancel(const core::RuntimeError& e)
{
    return e.number() == CommonDialog::kCancelError;
}

// A collection that was never created counts as an empty list, so a query can be saved before its
// fields were retrieved.
QStringList entries(const std::unique_ptr<core::Collection>& c)
{
    return c ? c->toStringList() : QStringList();
}

// Entries go in without a key, so a name that occurs twice in a file cannot fail as a duplicate
// key.
std::unique_ptr<core::Collection> keylessCollection(const QStringList& entries)
{
    auto c = std::make_unique<core::Collection>();
    for (const QString& e : entries)
        c->add(e);
    return c;
}

} // namespace

void frmKelPresenter::wireSavedQueryHandlers()
{
    // The hooks receive the presenter as an argument and capture nothing. Both are public members,
    // so they can be replaced after the wiring.
    saveQuery = [](frmKelPresenter& w) { return w.SaveQueryFiles(); };
    loadSavedQuery = [](frmKelPresenter& w) { w.OpenSavedQuery(); };
    m_state.cmdDeleteQuery.onClick = [this] { cmdDeleteQuery_Click(); };
}

// ---------------------------------------------------------------- saving

bool frmKelPresenter::SaveQueryFiles()
{
    KelGlobalDeclarations& k = kel();
    frmKelState& s = m_state;

    // The main record of an opened or earlier saved query is used again; a new one is made only
    // when none is open. If that fails too, the test for a missing record further down reports it.
    if (!k.rsSavedQuery || k.rsSavedQuery->state() != ado::adStateOpen)
        step([&] { k.rsSavedQuery = savedqueries::newMainRecord(); });

    // A value too long for its column is told once the name is chosen, so
    // the host hears of the save as always.
    std::optional<QString> badValues;
    try {
        savedqueries::QueryValues values;
        // The tables the user chose stand in the selected list from the
        // first pick; colTables takes them only when the tab is left.
        values.tables = k.bAllowTableSelection ? s.lstPymTableTo.items() : entries(k.colTables);
        values.unselTables = s.lstPymTableSelection.items();
        values.removeTables = entries(colRemoveTables);
        values.fields = entries(k.colQueryFields);
        values.selFields = entries(k.colOutputFields);
        values.unselFields = s.lstPymFieldFrom.items();
        values.distinct = qint16(s.chkDistinct.value());
        values.topx = s.txtTopX.text();
        values.percent = qint16(s.chkPercent.value());
        rsQueryValues = savedqueries::newQueryValues(values);
    } catch (const savedqueries::SaveError& e) {
        // Drops the values left by an earlier save or open, so they cannot be taken for those of
        // this query.
        rsQueryValues.reset();
        badValues = e.reason();
    }

    // The record is reused, so its old rows must go before the new save is written. Without a
    // record need() throws, step() drops that, and the save goes on to its own test.
    step([&] { querymodel::deleteAllRows(need(k.rsSavedQuery)); });

    SaveFile();
    // An empty path means that the dialog was cancelled or gave no name. That is not a failure, so
    // false is returned without a message.
    if (sQueryPath.isEmpty()) {
        sQueryPath.clear();
        return false;
    }

    QString failure;
    try {
        // The held-back reason is thrown inside this try so that it reaches the user through the
        // same message as a failed write. Nothing has been written at this point.
        if (badValues)
            throw savedqueries::SaveError(*badValues);
        if (!k.rsSavedQuery)
            throw savedqueries::SaveError(QStringLiteral("The main record could not be made."));
        savedqueries::SaveRequest request;
        request.basePath = sQueryPath;
        // These eight names are the ones OpenSavedQuery looks up in the main record. A recordset
        // added or renamed here needs the same change in its sides table, or it will not be read
        // back.
        request.recordsets = {{QStringLiteral("rsWhere"), k.rsWhere},
                              {QStringLiteral("rsGroupBy"), k.rsGroupBy},
                              {QStringLiteral("rsOrderBy"), k.rsOrderBy},
                              {QStringLiteral("rsCalcFields"), k.rsCalcFields},
                              {QStringLiteral("rsJoins"), k.rsJoins},
                              {QStringLiteral("rsJoinTable"), k.rsJoinTable},
                              {QStringLiteral("rsJoinTablesUsed"), k.rsJoinTablesUsed},
                              {QStringLiteral("rsAlias"), k.rsAlias}};
        request.queryValues = rsQueryValues;
        // Without a connection object an empty connection string is stored, and the query can
        // still be saved.
        request.connection = {k.oActiveConnection ? k.oActiveConnection->connectionString() : QString(),
                              k.lConnectTimeout, k.lCommandTimeout, k.sUserName, k.sPassword};
        savedqueries::writeSavedQuery(request, *k.rsSavedQuery);
    } catch (const savedqueries::SaveError& e) {
        failure = e.reason();
    } catch (const std::exception& e) {
        failure = describe(e);
    }
    // The path serves one save only and is cleared whether the write succeeded or not. From here
    // an empty failure text is what marks success.
    sQueryPath.clear();
    if (failure.isEmpty())
        return true;
    step([&] {
        msgBox(QStringLiteral("The query could not be saved.") + kLineBreak + failure, core::vbCritical | core::vbOKOnly,
               m_state.form.caption());
    });
    return false;
}

void frmKelPresenter::SaveFile()
{
    // Cleared first, so each early return below leaves the empty path that SaveQueryFiles reads as
    // "nothing chosen".
    sQueryPath.clear();
    // The same dialog object serves saving, opening and deleting. Each use sets title, name,
    // filter, flags and extension again, or it would inherit those of the previous one.
    CommonDialog& d = cdlgOpenSaveOrv;
    d.DialogTitle = QStringLiteral("Save Query");
    d.CancelError = true;
    d.FileName.clear();
    d.Filter = kOrvFilter;
    d.Flags = 2;
    d.DefaultExt = kOrvSuffix;
    try {
        d.ShowSave(m_view.dialogOwner());
    } catch (const core::RuntimeError& e) {
        // Only Cancel returns here. After another dialog error the code goes on with whatever
        // FileName holds, and an empty name ends it below.
        if (isCancel(e)) {
            sQueryPath.clear();
            return;
        }
    }
    const QString name = savedqueries::withOrvSuffix(d.FileName);
    if (name.isEmpty())
        return;
    // Cuts the four characters of ".orv", since the save works with a base path: "sales.orv" has 9
    // characters, so left(5) gives "sales". A name that is only the suffix gives an empty path and
    // counts as no choice.
    sQueryPath = name.left(name.size() - 4);
    // The host gets the full name with its suffix, and gets it before any file is written. A
    // failure in the host does not stop the save.
    if (!sQueryPath.isEmpty())
        step([&] { sharedBridge().PassSavedQueryName(name); });
}

// ---------------------------------------------------------------- opening

void frmKelPresenter::OpenFile()
{
    CommonDialog& d = cdlgOpenSaveOrv;
    d.DialogTitle = QStringLiteral("Open Saved Query");
    d.CancelError = true;
    d.FileName.clear();
    d.Filter = kOrvFilter;
    d.DefaultExt = kOrvSuffix;
    // No flags: a typed name of a missing file is refused by the reader, with
    // its message.
    d.Flags = 0;
    try {
        d.ShowOpen(m_view.dialogOwner());
    } catch (const core::RuntimeError& e) {
        // Cancelling the choice of a query closes the builder window as well. The skip flag is set
        // before the close is requested, so the user is not asked to save.
        if (isCancel(e)) {
            sQueryPath.clear();
            kel().bSkipSavePrompt = true;
            step([&] { m_view.requestClose(); });
        }
        return;
    }
    if (d.FileName.isEmpty())
        return;
    // Unlike SaveFile, this keeps the suffix, because the path is handed to openPersisted as a
    // file name.
    sQueryPath = savedqueries::withOrvSuffix(d.FileName);
}

void frmKelPresenter::OpenSavedQuery()
{
    KelGlobalDeclarations& k = kel();
    frmKelState& s = m_state;

    // A query name that is already set is opened directly; the dialog appears only without one.
    if (!k.sQueryName.isEmpty())
        sQueryPath = k.sQueryName;
    else
        OpenFile();
    if (sQueryPath.isEmpty())
        return;
    // A save of this query that was interrupted is undone before any file is read.
    savedqueries::recoverSavedQuery(sQueryPath);

    try {
        // Every file is opened and looked at before anything changes, so a
        // file that is not what the main record takes it for leaves the
        // window's model and the host's connection as they were.
        ado::RecordsetPtr mainRecord;
        openStep([&] { mainRecord = savedqueries::openPersisted(sQueryPath); });
        // Catches both a main record that could not be opened for some other reason, which
        // openStep leaves null, and a readable file with the wrong content. Either one ends the
        // open.
        if (!mainRecord || !savedqueries::isMainRecord(*mainRecord))
            throw notSavedQuery(sQueryPath);
        const auto stored = [&](const QString& column) { return mainRecord->value(column).toString(); };
        const auto openSide = [&](const QString& column, const QString& path) {
            ado::RecordsetPtr rs;
            openStep([&] { rs = savedqueries::openPersisted(path); });
            // Only a recordset that was really opened is tested. A null one is passed on, and the
            // loop that replaces the recordsets deals with it.
            if (rs && !savedqueries::isSideRecordset(column, *rs))
                throw notSavedQuery(path);
            return rs;
        };

        // Each entry points to the global pointer itself, so the second loop can replace it
        // through the table. The first loop only reads the names.
        const std::pair<const char*, ado::RecordsetPtr*> sides[] = {
            {"rsAlias", &k.rsAlias},     {"rsWhere", &k.rsWhere},         {"rsGroupBy", &k.rsGroupBy},
            {"rsOrderBy", &k.rsOrderBy}, {"rsCalcFields", &k.rsCalcFields}, {"rsJoins", &k.rsJoins},
            {"rsJoinTable", &k.rsJoinTable}, {"rsJoinTablesUsed", &k.rsJoinTablesUsed},
        };
        // Per side: whether the main record names a file, and the file's
        // recordset (none when it failed otherwise than unreadable).
        struct Opened {
            bool named = false;
            ado::RecordsetPtr rs;
        };
        Opened opened[std::size(sides)];
        for (size_t i = 0; i < std::size(sides); ++i) {
            const QString column = QLatin1String(sides[i].first);
            const QString path = stored(column);
            opened[i].named = !path.isEmpty();
            if (opened[i].named)
                opened[i].rs = openSide(column, path);
        }
        // The path is not tested first: an empty one is a missing file.
        const ado::RecordsetPtr queryValues =
            openSide(savedqueries::kQueryValuesColumn, stored(savedqueries::kQueryValuesColumn));

        step([&] {
            if (k.rsSavedQuery && k.rsSavedQuery->state() != ado::adStateClosed)
                k.rsSavedQuery->close();
        });
        // From here on the window's model changes and nothing is rolled back. A later failure that
        // openStep lets through ends in OpenFailed, which closes the window.
        k.rsSavedQuery = mainRecord;

        // The earlier connection goes first, so a reconnect that is skipped or
        // fails leaves none to another database.
        step([&] {
            ado::Connection& c = k.activeConnection();
            if (c.state() != ado::adStateClosed)
                c.close();
            c.setConnectionString(QString());
            k.sConnectionString.clear();
        });
        // If the main record holds no connection values, no connection is tried. A failure to
        // connect other than 3709 is skipped, so the query still opens and can be looked at
        // offline.
        openStep([&] {
            if (const std::optional<savedqueries::ConnectionValues> c =
                    savedqueries::readConnectionValues(*mainRecord))
                OpenDatabaseConnection(c->connectionString, c->connectTimeout, c->commandTimeout, c->userName,
                                       c->password);
        });

        // Placed after the reconnect, because the buttons and the "<>" join type go by the
        // provider in use.
        openStep([&] {
            ApplyProviderButtons();
            FillJoinTypeList();
            s.cmdCreateView.setVisible(k.sDatabaseProvider == QStringLiteral("SQL Server") && k.bAllowCreateView);
        });

        for (size_t i = 0; i < std::size(sides); ++i) {
            // A side that the main record does not name keeps its present recordset. For a named
            // one the old recordset is closed first. If its file gave no recordset, the closed one
            // stays, so old rows are not mistaken for the opened query's.
            if (opened[i].named) {
                ado::RecordsetPtr& rs = *sides[i].second;
                if (rs && rs->state() != ado::adStateClosed)
                    step([&] { rs->close(); });
                if (opened[i].rs)
                    rs = opened[i].rs;
            }
            // Tested as soon as rsJoins had its turn, whether or not it was replaced, so the
            // button follows the recordset now in place: 0 rows disable it, 1 row enables it.
            if (sides[i].second == &k.rsJoins)
                openStep([&] { s.cmdResetJoins.setEnabled(k.rsJoins && k.rsJoins->recordCount() >= 1); });
        }

        // Needs all the recordsets of the loop above in place, so it cannot move into the loop.
        openStep([&] { querymodel::BuildJoinText(*this); });

        rsQueryValues = queryValues;
        savedqueries::QueryValues values;
        if (rsQueryValues && rsQueryValues->state() == ado::adStateOpen) {
            openStep([&] {
                // Without a row there is nothing to move to, so the three controls keep their
                // present state. With one, each value has its own step, so an unusable Topx does
                // not lose Distinct and Percent. The setters run the controls' handlers on a real
                // change.
                if (rsQueryValues->recordCount() == 0)
                    return;
                rsQueryValues->moveFirst();
                openStep([&] { s.chkDistinct.setValue(rsQueryValues->value(QStringLiteral("Distinct")).toInt()); });
                openStep([&] { s.chkPercent.setValue(rsQueryValues->value(QStringLiteral("Percent")).toInt()); });
                openStep([&] { s.txtTopX.setText(rsQueryValues->value(QStringLiteral("Topx")).toString()); });
            });
            // Copies all lists out of the recordset before any control is filled. If the recordset
            // is missing or closed, values stays empty and the lists below are emptied.
            values = savedqueries::readQueryValues(*rsQueryValues);
        }

        openStep([&] {
            s.lstPymTableTo.clear();
            // The collection and the list box receive the same entries in the same order, as both
            // stand for the chosen tables.
            k.colTables = keylessCollection(values.tables);
            for (const QString& t : values.tables)
                s.lstPymTableTo.addItem(t);
        });
        colRemoveTables = keylessCollection(values.removeTables);
        k.colQueryFields = keylessCollection(values.fields);
        openStep([&] {
            // The collection is complete before the list box is touched, so a failure while
            // filling the control still leaves the model with every output field.
            k.colOutputFields = keylessCollection(values.selFields);
            s.lstPymFieldTo.clear();
            for (const QString& f : values.selFields)
                s.lstPymFieldTo.addItem(f);
        });
        // The available fields, like the available tables below, come from the file and not from
        // the database. They show the state at the time of the save, even without a connection.
        openStep([&] {
            s.lstPymFieldFrom.clear();
            for (const QString& f : values.unselFields)
                s.lstPymFieldFrom.addItem(f);
        });
        openStep([&] {
            s.lstPymTableSelection.clear();
            for (const QString& t : values.unselTables)
                s.lstPymTableSelection.addItem(t);
        });

        // Safe to close only now, after values has taken its copies. The pointer itself stays set,
        // so later code must test the state before reading it.
        openStep([&] {
            if (rsQueryValues && rsQueryValues->state() != ado::adStateClosed)
                rsQueryValues->close();
        });
        // Set after the lists are filled, so nothing that the filling triggers can change the
        // value again.
        bTablesChanged = k.bAllowTableSelection;
        openStep([&] {
            // EnableBuilderTabs takes both arguments by non-const reference, so they have to be
            // variables and not literals.
            bool enable = true;
            QString mode = QStringLiteral("OpenQuery");
            EnableBuilderTabs(enable, mode);
        });
        // The SQL view and the output fields come last, once the recordsets, collections and lists
        // they may draw on are all filled.
        openStep([&] { cmdSQLView_Click(); });
        openStep([&] { RebuildOutputFields(); });
    } catch (const core::RuntimeError&) {
        OpenFailed();
    } catch (const std::bad_alloc&) {
        OpenFailed();
    }
}

void frmKelPresenter::OpenFailed()
{
    KelGlobalDeclarations& k = kel();
    // A copy, because sQueryPath is cleared below while the path is still needed for the message,
    // its title and sOpenQueryError.
    const QString path = sQueryPath;
    step([&] {
        msgBox(resourceText(199) + QLatin1Char(' ') + path + QStringLiteral("  ") + resourceText(200) + kLineBreak
                   + resourceText(201),
               core::vbCritical | core::vbOKOnly, resourceText(202) + QLatin1Char(' ') + path);
    });
    // Must be set before requestClose, since the closing rule may run inside that call and would
    // otherwise ask to save a query that was not opened.
    k.bSkipSavePrompt = true;
    sOpenQueryError = QStringLiteral("Query ") + path + QStringLiteral(" can not be found at the specified location.")
                      + kLineBreak + QStringLiteral("The file may be missing or corrupt.");
    sQueryPath.clear();
    step([&] { m_view.requestClose(); });
}

// ---------------------------------------------------------------- deleting

void frmKelPresenter::cmdDeleteQuery_Click()
{
    CommonDialog& d = cdlgOpenSaveOrv;
    d.Flags = 4096;
    d.DialogTitle = QStringLiteral("Delete Query");
    d.CancelError = true;
    d.Filter = kOrvFilter;
    d.FileName.clear();
    d.DefaultExt = kOrvSuffix;
    try {
        // The Open dialog is used only to pick the file; nothing is read from it here.
        d.ShowOpen(m_view.dialogOwner());
    } catch (const core::RuntimeError& e) {
        if (isCancel(e))
            sQueryPath.clear();
        return;
    }
    if (d.FileName.isEmpty())
        return;
    sQueryPath = savedqueries::withOrvSuffix(d.FileName);

    // Starts at 0, which is not vbYes. If the question cannot be shown, the query therefore counts
    // as not confirmed and nothing is deleted.
    int answer = 0;
    step([&] {
        answer = msgBox(resourceText(161) + QLatin1Char(' ') + sQueryPath,
                        core::vbQuestion | core::vbYesNo | core::vbDefaultButton1, kel().sRunTimeControlCaption);
    });
    if (answer != core::vbYes) {
        sQueryPath.clear();
        return;
    }
    // The host is told while the path is still set, because DeleteQuery clears it. The call comes
    // before the deletion and so says nothing about its success.
    if (!sQueryPath.isEmpty())
        step([&] { sharedBridge().PassDeleteQueryName(sQueryPath); });
    DeleteQuery();
}

void frmKelPresenter::DeleteQuery()
{
    QStringList failures;
    step([&] { failures = savedqueries::deleteSavedQueryFiles(sQueryPath); });
    // The files that resisted are gathered into one message, one per line, so a single locked file
    // does not hide the others.
    if (!failures.isEmpty())
        step([&] {
            msgBox(QStringLiteral("These files of the query could not be deleted:") + kLineBreak
                       + failures.join(kLineBreak),
                   core::vbCritical | core::vbOKOnly, m_state.form.caption());
        });
    sQueryPath.clear();
}
