// Not a test: shows the builder window on the sample database, walks its
// five tabs as an end user would (two tables, output fields, the Build Query
// tab, the results tab) and saves a picture of each, for a person to look at
// (run under xvfb-run). Usage: builder_window_shots [folder]
#include "builder/frmKel.h"
#include "control/KelGlobalDeclarations.h"
#include "control/OpenDatabaseConnection.h"
#include "platform/forms/DataGrid.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);

    KelGlobalDeclarations& k = kel();
    OpenDatabaseConnection(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + TESSERA_SAMPLE_DB, 0, 0,
                           QString(), QString());
    k.sRunTimeControlCaption = QStringLiteral(" Tessera Query Builder");
    k.bAllowTableSelection = true;
    k.bAllowJoinCreation = true;
    k.bAllowFieldSelection = true;
    k.bShowQueryResults = true;
    k.bCreateQueryRecordset = true;
    k.bAllowSaveDeleteQuery = true;
    k.bAllowSQLReset = true;
    k.bAllowExcelExport = true;
    k.bAllowGroupByOption = true;
    k.bAllowOrderByOption = true;
    k.bAllowCalcFieldOption = true;
    k.bAllowValueSearch = true;
    k.lLabelBackColor = 0x808080;     // the control's own defaults
    k.lLabelForeColor = 0x80000005;
    k.colTables = std::make_unique<core::Collection>();
    for (const char* t : {"[Orders]", "[Customers]", "[Employees]", "[Order Details]", "[Products]", "[Shippers]",
                          "[Suppliers]", "[Categories]"})
        k.colTables->add(QString::fromLatin1(t), QString::fromLatin1(t));

    frmKel* w = frmKel::instance();
    w->Show(false);
    if (!QTest::qWaitForWindowExposed(w))
        return 1;
    const auto shoot = [&](const char* name) {
        QTest::qWait(100);
        w->grab().save(out + QLatin1Char('/') + QString::fromLatin1(name));
    };

    // Two tables picked, one of them selected in the list.
    w->state().lstPymTableSelection.userClick(5);
    w->state().cmdPymTableRight.userClick();
    w->state().lstPymTableSelection.userClick(0);
    w->state().cmdPymTableRight.userClick();
    w->state().lstPymTableTo.userClick(0);
    shoot("tab0-select-tables.png");

    w->state().TabKel.userSelect(1);
    shoot("tab1-build-joins.png");

    // The pair locked with its matching fields preselected, then joined, with
    // the compare list open under the join's Compare cell.
    frmKelState& s = w->state();
    s.cmbJoinTables[0].userPick(int(s.cmbJoinTables[0].items().indexOf(QStringLiteral("[Products]"))));
    s.cmbJoinTables[1].userPick(0);
    s.cmdlockTables.userClick();
    shoot("tab1-build-joins-locked.png");
    s.cmdAddJoin.userClick();
    w->dgrJoinsGrid->setCurrentCell(0, 4);
    s.dgrJoins.onButtonClick(4);
    shoot("tab1-build-joins-compare.png");

    // One table is enough for the later tabs; moving one back clears the join.
    w->state().TabKel.userSelect(0);
    w->state().lstPymTableTo.userClick(1);
    w->state().cmdPymTableLeft.userClick();
    w->state().TabKel.userSelect(2);
    w->state().lstPymFieldFrom.userClick(1);
    w->state().cmdPymFieldRight.userClick();
    w->state().cmdPymFieldRight.userClick();
    shoot("tab2-select-fields.png");

    w->state().TabKel.userSelect(3);
    shoot("tab3-build-query.png");
    // The run turns to the results tab itself.
    w->state().cmdRunQuery.setEnabled(true);
    w->state().cmdRunQuery.userClick();
    shoot("tab4-query-results.png");

    kel().bSkipSavePrompt = true;
    frmKel::unloadCurrent();
    return 0;
}
