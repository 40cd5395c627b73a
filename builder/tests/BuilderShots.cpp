// Not a test: shows the builder window on the sample database, walks its
// five tabs as an end user would (two tables, output fields, the Build Query
// tab, the results tab) and saves a picture of each, for a person to look at
// (run under xvfb-run); then pictures of details a person reads: the
// connection dialog's labels, a locked join pair whose preselected fields
// head their lists, the operator list in Where mode and the results grid
// under long column names. Usage: builder_window_shots [folder]
#include "builder/frmKel.h"
#include "control/KelGlobalDeclarations.h"
#include "control/OpenDatabaseConnection.h"
#include "platform/datalink/DataLinkDialog.h"
#include "platform/forms/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

void save(QWidget* w, const QString& path)
{
    QTest::qWait(150);
    w->grab().save(path);
}

void clickTab(frmKel* w, int tab)
{
    QTabBar* bar = w->TabKel->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
}

void clickItem(QListWidget* list, const QString& text)
{
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    if (found.isEmpty())
        return;
    list->scrollToItem(found.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
}

void choose(QComboBox* combo, const QString& text)
{
    combo->setFocus();
    const int index = combo->findText(text);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

} // namespace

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
    const auto shoot = [&](const char* name) { save(w, out + QLatin1Char('/') + QString::fromLatin1(name)); };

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

    datalink::DataLinkDialog dialog;
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        return 1;
    save(&dialog, out + QStringLiteral("/connection-dialog.png"));
    dialog.hide();

    k.colTables = std::make_unique<core::Collection>();
    for (const char* t : {"[Orders]", "[Customers]"})
        k.colTables->add(QString::fromLatin1(t), QString::fromLatin1(t));
    w = frmKel::instance();
    w->Show(false);
    if (!QTest::qWaitForWindowExposed(w))
        return 1;

    // [Customers] locked first: its CustomerID heads its list and is preselected.
    QTest::mouseClick(w->cmdPymTableRightAll, Qt::LeftButton);
    clickTab(w, 1);
    choose(w->cmbJoinTables[0], QStringLiteral("[Customers]"));
    choose(w->cmbJoinTables[1], QStringLiteral("[Orders]"));
    QTest::mouseClick(w->cmdlockTables, Qt::LeftButton);
    save(w, out + QStringLiteral("/joins-locked.png"));
    QTest::mouseClick(w->cmdAddJoin, Qt::LeftButton);

    // The operator list in Where mode, a field picked.
    clickTab(w, 3);
    clickItem(w->lstSelectedFields, QStringLiteral("[ShipCountry]"));
    const QList<QListWidgetItem*> longest = w->lstOperands->findItems(QStringLiteral("does not contain"), Qt::MatchExactly);
    if (!longest.isEmpty())
        w->lstOperands->scrollToItem(longest.first());
    save(w, out + QStringLiteral("/operators.png"));

    // Long column names over narrow columns.
    w->state().txtSQL.setText(QStringLiteral(
        "SELECT [Customers].[CustomerID] AS \"[Customers].[CustomerID]\", COUNT([Orders].[OrderID]) AS COUNTOFOrderID,"
        " [Customers].[CompanyName]\r\nFROM [Customers] INNER JOIN [Orders] ON [Customers].[CustomerID] ="
        " [Orders].[CustomerID]\r\nGROUP BY [Customers].[CustomerID], [Customers].[CompanyName]"));
    kel().sSelectClause = QStringLiteral("SELECT [Customers].[CustomerID]");
    w->state().cmdRunQuery.setEnabled(true);
    QTest::mouseClick(w->cmdRunQuery, Qt::LeftButton);
    for (int c = 0; c < 3; ++c)
        w->dgrQueryResultsGrid->setColumnWidthTwips(c, 1200);
    save(w, out + QStringLiteral("/results-long-headers.png"));

    kel().bSkipSavePrompt = true;
    frmKel::unloadCurrent();
    return 0;
}
