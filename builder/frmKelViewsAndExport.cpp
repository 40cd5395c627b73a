// The builder window's view button and export button.

#include "builder/frmKelPresenter.h"

#include "control/KelGlobalDeclarations.h"
#include "control/ResourceStrings.h"
#include "control/clsBridge.h"
#include "platform/core/ErrorInfo.h"
#include "platform/core/MsgBox.h"
#include "platform/forms/BusyPointer.h"
#include "savedqueries/SpreadsheetExport.h"
#include "savedqueries/ViewCreation.h"

#include <QDir>

namespace {

// Line break for the message texts below, as CR LF.
const QString kLineBreak = QStringLiteral("\r\n");
const QString kCreateView = QStringLiteral("Create View");
const QString kCreateViewError = QStringLiteral("Create View Error");
// The status text an export ends on, whether it worked or failed.
const QString kReady = QStringLiteral("Ready ...");

} // namespace

void frmKelPresenter::wireViewAndExportHandlers()
{
    // The handlers capture this, so the presenter must still exist whenever m_state reports a
    // click.
    m_state.cmdCreateView.onClick = [this] { cmdCreateView_Click(); };
    m_state.cmdExcel.onClick = [this] { cmdExcel_Click(); };
}

// ---------------------------------------------------------------- views

void frmKelPresenter::cmdCreateView_Click()
{
    // Cancelling the box gives no value, which value_or turns into an empty name. Cancel and an
    // empty entry therefore take the same way out below.
    const QString name = uiServices()
                             .inputBox(QStringLiteral("Please give your view a name"), kCreateView, QString(),
                                       m_view.dialogOwner())
                             .value_or(QString());
    if (name.isEmpty()) {
        msgBox(QStringLiteral("No Title entered, Create View cancelled"), core::vbCritical | core::vbOKOnly,
               kCreateView);
        return;
    }
    // Kept in a member because AddCreatedView reads it after either a CREATE or an ALTER. The
    // plain name stays in use for the messages and for PassViewName.
    sQuotedViewName = savedqueries::quotedViewName(name);

    // There are three ways on from here. Success reports, registers the view and returns; an error
    // other than a taken name is shown and returns; only a taken name runs past the catch blocks
    // to the question about altering.
    try {
        kel().activeConnection().execute(
            savedqueries::createViewStatement(sQuotedViewName, m_state.txtSQL.text()));
        msgBox(QStringLiteral("View '") + name + QStringLiteral("' Successfully Created"),
               core::vbInformation | core::vbOKOnly, kCreateView);
        sharedBridge().PassViewName(name, QStringLiteral("NewViewCreated"));
        AddCreatedView();
        return;
    } catch (const core::RuntimeError& e) {
        // No return for a taken name: leaving the handler normally is what leads to the question
        // below.
        if (!savedqueries::isNameTakenError(e)) {
            msgBox(e.description(), core::vbCritical | core::vbOKOnly, kCreateViewError);
            return;
        }
    } catch (const std::exception& e) {
        msgBox(describe(e), core::vbCritical | core::vbOKOnly, kCreateViewError);
        return;
    }

    const QString question =
        QStringLiteral("View '") + name + QStringLiteral("' already exists.") + kLineBreak
        + QStringLiteral("Do you wish to Alter the View ?") + kLineBreak + QStringLiteral("Warning:") + kLineBreak
        + QStringLiteral("Altering a View could cause other ")
        + QStringLiteral("Views that rely on it to stop functioning correctly.")
        + QStringLiteral(" Only Alter the View if you are fully aware of all implications that altering the View may "
                         "cause.");
    // The second button, No, is the default, so pressing Enter leaves the existing view as it is.
    // Any answer but Yes ends here.
    if (msgBox(question, core::vbYesNo | core::vbCritical | core::vbDefaultButton2, kCreateView) != core::vbYes)
        return;
    try {
        // Database errors come back as text rather than as an exception, and an empty text means
        // the view was altered. The catch below serves the steps around the call.
        const QString result = AlterExistingView(name);
        if (!result.isEmpty()) {
            msgBox(result, core::vbCritical | core::vbOKOnly, kCreateViewError);
            return;
        }
        msgBox(QStringLiteral("View '") + name + QStringLiteral("' Successfully Altered"),
               core::vbInformation | core::vbOKOnly, kCreateView);
        sharedBridge().PassViewName(name, QStringLiteral("AlterView"));
        // The altered view was in the database already but may not be in the table list yet. If it
        // is there, AddCreatedView changes nothing.
        AddCreatedView();
    } catch (const std::exception& e) {
        msgBox(describe(e), core::vbCritical | core::vbOKOnly, kCreateViewError);
    }
}

QString frmKelPresenter::AlterExistingView(const QString& name)
{
    // The provider text must match exactly, including case. For others no statement is sent, and
    // the caller shows the returned text as the error.
    if (kel().sDatabaseProvider != QLatin1String("SQL Server"))
        return savedqueries::kAlterNotOffered;
    try {
        // Quoted as in CREATE, so that a name with a blank can be altered and
        // no name changes what the statement does.
        kel().activeConnection().execute(
            savedqueries::alterViewStatement(savedqueries::quotedViewName(name), m_state.txtSQL.text()));
        return QString();
    } catch (const std::exception& e) {
        return describe(e);
    }
}

// Expects the name in its quoted form, compared exactly and with case: a list entry Sales does not
// match [Sales]. The collection is searched as well, so a created view that is no longer in the
// selection list is still found.
bool frmKelPresenter::ViewNameExists(const QString& quotedName) const
{
    const forms::ListBoxState& tables = m_state.lstPymTableSelection;
    for (int i = 0; i < tables.listCount(); ++i) {
        if (tables.list(i) == quotedName)
            return true;
    }
    if (colCreatedViews) {
        // Collection items count from 1, the list entries above from 0. The collection does not
        // exist until the first view is added.
        for (int i = 1; i <= colCreatedViews->count(); ++i) {
            if (colCreatedViews->item(i).toString() == quotedName)
                return true;
        }
    }
    return false;
}

// Relies on sQuotedViewName having been set by cmdCreateView_Click. List and collection are filled
// together, and a known name leaves both untouched.
void frmKelPresenter::AddCreatedView()
{
    if (ViewNameExists(sQuotedViewName))
        return;
    m_state.lstPymTableSelection.addItem(sQuotedViewName);
    if (!colCreatedViews)
        colCreatedViews = std::make_unique<core::Collection>();
    // Keys know no case, the names compared above do: [sales] after [Sales]
    // is an entry of its own, kept without a key rather than refused.
    const bool keyTaken = colCreatedViews->containsKey(sQuotedViewName);
    colCreatedViews->add(core::Variant(sQuotedViewName), keyTaken ? QString() : sQuotedViewName);
}

// ---------------------------------------------------------------- export

void frmKelPresenter::cmdExcel_Click()
{
    KelGlobalDeclarations& k = kel();
    // Raised before the flag is read. As k is a reference to the shared settings, a flag set while
    // the event is being raised already counts for this click.
    sharedBridge().RaiseExportToExcel();
    if (k.bDisableDefaultExportToExcel)
        return;
    // With this setting nothing is exported until the choice dialog calls back with its answer, so
    // the presenter must still exist then. Otherwise the export starts at once, with data and
    // pivot table.
    if (k.bExcel97DetailsSet)
        uiServices().showExcelDataChoice([this](const QString& choice) { ExportQueryToExcel97(choice); },
                                         m_view.dialogOwner());
    else
        ExportQueryToExcel();
}

void frmKelPresenter::ExportQueryToExcel()
{
    RunExport(spreadsheet::ExportLayout::DataAndPivot, QStringLiteral("Building Pivot Table ..."));
}

void frmKelPresenter::ExportQueryToExcel97(const QString& choice)
{
    // Only the exact text "Pivot" gives the pivot layout; any other choice, even an empty one,
    // gives the data sheet.
    if (choice == QLatin1String("Pivot"))
        RunExport(spreadsheet::ExportLayout::Pivot, QStringLiteral("Creating Pivot Table..."));
    else
        RunExport(spreadsheet::ExportLayout::Data, QStringLiteral("Creating Data Sheet..."));
}

void frmKelPresenter::RunExport(spreadsheet::ExportLayout layout, const QString& writingStatus)
{
    KelGlobalDeclarations& k = kel();
    // Held by pointer so that the busy pointer can be ended early, before a message box waits for
    // the user. On the other path it ends when the function returns.
    auto busy = std::make_unique<forms::BusyPointer>();
    SetStatusText(QStringLiteral("Connecting to Microsoft Excel ..."));
    try {
        savedqueries::ExportSource source;
        source.connectionString = k.oActiveConnection ? k.oActiveConnection->connectionString() : QString();
        source.userName = k.sUserName;
        source.password = k.sPassword;
        // Exports the query kept in the shared settings, not the text now in the SQL window, which
        // is what cmdCreateView_Click uses.
        source.sql = k.sCurrentSQL;
        const savedqueries::ExportedWorkbook workbook = savedqueries::exportQueryResults(
            source, layout, {QStringLiteral("Importing Data  ..."), writingStatus},
            [this](const QString& text) { SetStatusText(text); });
        // Not a failure: the workbook has been written but could not be shown, so the user is told
        // where it is. Real failures arrive as exceptions.
        if (!workbook.opened) {
            busy.reset();
            msgBox(QStringLiteral("No program here opens workbooks, so the workbook was saved as %1.")
                       .arg(QDir::toNativeSeparators(workbook.path)),
                   core::vbInformation | core::vbOKOnly, m_state.form.caption());
        }
        SetStatusText(kReady);
    } catch (const std::exception& e) {
        // The real cause, whichever export failed: the texts of the newer
        // version's failure would only blame the spreadsheet's version.
        busy.reset();
        msgBox(resourceText(190) + QLatin1Char(' ') + describe(e) + kLineBreak + resourceText(191),
               core::vbCritical | core::vbOKOnly, m_state.form.caption());
        SetStatusText(kReady);
    }
}
