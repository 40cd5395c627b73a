/*
 * Drives the demo's main window the way a user would, through its menus, check boxes and dialogs,
 * and reads the outcome from the control late-bound and from the builder window's widgets. A
 * launch runs inside the trigger() of a menu action: the dialog it opens blocks there until the
 * fixture's timer hands it to the first queued closure. Answers must therefore be queued before
 * the action is triggered, in the order the dialogs will open. Host messages collect in boxes, the
 * control's own in controlBoxes, and dialogs nobody planned for in unexpectedModals, so a test
 * checks these lists for what should and should not have appeared. Parameterized tables cover the
 * capability boxes and the event handlers.
 */
#include "DemoFixture.h"
#include "frmNewUseConnection.h"
#include "frmOpenQuery.h"

#include <platform/ado/Connection.h>
#include <platform/ado/Recordset.h>

#include <platform/automation/ComponentRegistry.h>
#include <platform/automation/Font.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMetaProperty>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QUrl>

namespace {

// Gives the names in the form the control's table list returns them, so Orders becomes [Orders].
// The order of kSampleTables is kept, so a comparison with tables() checks the order as well as
// the names.
QStringList quotedSampleTables()
{
    QStringList quoted;
    for (const QString& t : frmMain::kSampleTables)
        quoted.append(QLatin1Char('[') + t + QLatin1Char(']'));
    return quoted;
}

// How many files of this process are the sample database: the shared
// connection holds it open while it is connected.
int openSampleFiles()
{
    // The links under /proc/self/fd lead to resolved paths, so the sample's path has to be
    // canonical too; reached through a linked folder it would otherwise match nothing and the
    // count would stay 0.
    const QString sample = QFileInfo(frmMain::defaultSampleDatabase()).canonicalFilePath();
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // Each entry is a symbolic link named by a descriptor number, with the open file as its
    // target. Two descriptors on the sample count as two.
    for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        if (fd.symLinkTarget() == sample)
            ++count;
    return count;
}

// A click on the box itself: the middle of a wide box may lie beyond its caption.
void clickBox(QCheckBox* box)
{
    // Six pixels from the left edge lands on the tick indicator, and half the height centres the
    // click vertically.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// The builder window is the component's own: the host sees its widgets only
// by their names, as a person sees them by their captions.
template <typename Widget>
Widget* part(QWidget* window, const char* name)
{
    // The search goes through all descendants and needs both the name and the widget type to
    // match; a widget of another type under the same name counts as absent.
    auto* w = window->findChild<Widget*>(QString::fromLatin1(name));
    // ADD_FAILURE records the failure and carries on, because the ASSERT macros cannot be used in
    // a function that returns a value. Callers still get the null pointer and have to test for it.
    if (!w)
        ADD_FAILURE() << "the builder window has no " << name;
    return w;
}

// The ASSERTs leave this helper, not the test that called it, so a test continues after a failed
// press. Later failures in the same test may just follow from the first one.
void press(QWidget* window, const char* button)
{
    auto* b = part<QPushButton>(window, button);
    ASSERT_NE(b, nullptr);
    // A disabled button swallows a simulated click silently; checking here names the button
    // instead of leaving a puzzling failure further on.
    ASSERT_TRUE(b->isEnabled()) << button << " is disabled";
    QTest::mouseClick(b, Qt::LeftButton);
}

// Goes through the tab bar rather than setCurrentIndex(), which would switch even to a disabled
// page. Indexes count from 0, and the final check confirms that the click really changed the page.
void clickTab(QWidget* window, int index)
{
    auto* tabs = part<QTabWidget>(window, "TabKel");
    ASSERT_NE(tabs, nullptr);
    ASSERT_TRUE(tabs->isTabEnabled(index)) << "tab " << index << " is disabled";
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
    ASSERT_EQ(tabs->currentIndex(), index);
}

// An empty result can mean an empty list or a missing one; the missing one has also been recorded
// as a failure by part().
QStringList entries(QWidget* window, const char* list)
{
    QStringList texts;
    if (auto* l = part<QListWidget>(window, list))
        for (int i = 0; i < l->count(); ++i)
            texts.append(l->item(i)->text());
    return texts;
}

void clickEntry(QWidget* window, const char* list, const QString& text)
{
    auto* l = part<QListWidget>(window, list);
    ASSERT_NE(l, nullptr);
    const QList<QListWidgetItem*> found = l->findItems(text, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << text.toStdString() << " is not in " << list << ": " << entries(window, list).join(u'|').toStdString();
    QCoreApplication::processEvents();   // a page just shown lays itself out first
    // The item has to be scrolled into view first: its rectangle is given in viewport coordinates
    // and would lie outside the viewport for an entry further down. For the same reason the click
    // goes to the viewport and not to the list widget.
    l->scrollToItem(found[0]);
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(found[0]).center());
}

QString statementShown(QWidget* window)
{
    auto* sql = part<QTextEdit>(window, "txtSQL");
    // A missing text box gives an empty string, after part() has recorded the failure.
    return sql ? sql->toPlainText() : QString();
}

// The rows the Query Results tab shows.
int resultRows(QWidget* window)
{
    auto* place = part<QWidget>(window, "dgrQueryResults");
    // -1 means that no result table is showing, which keeps it apart from a query that ran and
    // found 0 rows.
    if (!place)
        return -1;
    // The first visible view with a model is the one counted; hidden views under the same parent
    // are passed over.
    for (QTableView* view : place->findChildren<QTableView*>())
        if (view->isVisible() && view->model())
            return view->model()->rowCount();
    return -1;
}

} // namespace

// Starts each test with the control created and the window shown. Tests that need another database
// path or a prepared registry derive from DemoTest directly, since both must be in place before
// Form_Load().
class DemoLaunch : public DemoTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first: it points the environment at the private registry and
        // installs the box handlers, and start() already depends on both.
        DemoTest::SetUp();
        start();
    }
    void launchExisting()
    {
        plan<frmNewUseConnection>([](frmNewUseConnection* d) {
            d->optConnection[0]->click();
            d->cmdQueryOK->click();
        });
        // The dialog opens and is answered within this call, so when it returns the launch has
        // either shown the builder or given up.
        form->mnuNew->trigger();
    }
};

TEST_F(DemoLaunch, ExistingConnectionOpensTheBuilderOnTheEightSampleTables)
{
    launchExisting();
    ASSERT_NE(builder(), nullptr);
    EXPECT_EQ(tables(), quotedSampleTables());
    EXPECT_TRUE(boxes.isEmpty());
    // Shows that the launch opened no modal window besides the planned one.
    EXPECT_TRUE(unexpectedModals.isEmpty()) << unexpectedModals.join(u',').toStdString();
}

TEST_F(DemoLaunch, ASecondLaunchDoesNotAddTheTablesTwice)
{
    launchExisting();
    ASSERT_NE(builder(), nullptr);

    // While the builder is open: the control refuses and says so.
    launchExisting();
    // The size is asserted before the element is read, so a missing box ends the test here instead
    // of indexing an empty list.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Orv is already loaded !!"));
    EXPECT_EQ(boxes[0].title, QStringLiteral("Event: OvrAlreadyLoaded"));
    EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(tables(), quotedSampleTables());

    // After it closed: connected again, the same eight.
    closeBuilder();
    // The second launch must start with no builder left, otherwise it would repeat the refusal
    // tested above.
    ASSERT_EQ(builder(), nullptr);
    launchExisting();
    ASSERT_NE(builder(), nullptr);
    EXPECT_EQ(tables(), quotedSampleTables());
}

TEST_F(DemoLaunch, ClosingTheBuilderDisconnects)
{
    launchExisting();
    ASSERT_NE(builder(), nullptr);
    // Any positive count will do, as the connection may hold the file through more than one
    // descriptor. Without this check the 0 expected after closing would prove nothing.
    EXPECT_GT(openSampleFiles(), 0);
    closeBuilder();
    EXPECT_EQ(builder(), nullptr);
    EXPECT_EQ(openSampleFiles(), 0);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(DemoLaunch, NewConnectionWithTheDataLinkDialogCancelledShowsNothing)
{
    plan<frmNewUseConnection>([](frmNewUseConnection* d) {
        d->optConnection[1]->click();
        d->cmdQueryOK->click();
    });
    bool dataLinkShown = false;
    // Queued as a plain closure and not through plan(), which needs the dialog's class. The window
    // is told apart by its name not being that of the connection dialog, and returning true marks
    // it as answered.
    planned.append([&dataLinkShown](QWidget* w) {
        dataLinkShown = w->objectName() != QLatin1String("frmNewUseConnection");
        static_cast<QDialog*>(w)->reject();
        return true;
    });
    form->mnuNew->trigger();
    EXPECT_TRUE(dataLinkShown);
    EXPECT_EQ(builder(), nullptr);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(controlBoxes.isEmpty());
    // The choice of a new connection must not outlive the cancelled launch, or it would still be
    // set for the next one.
    EXPECT_FALSE(modGlobalVar::bNewConnection);
}

TEST_F(DemoLaunch, TheCloseBoxOfTheConnectionDialogLaunchesNothing)
{
    plan<frmNewUseConnection>([](frmNewUseConnection* d) {
        // Option 1 is chosen before closing, so the test shows that picking an option has no
        // effect until OK is pressed.
        d->optConnection[1]->click();
        d->close();
    });
    form->mnuNew->trigger();
    // An empty queue proves that the dialog did open and took its answer; without it the checks
    // below would also pass if nothing had happened at all.
    EXPECT_TRUE(planned.isEmpty());
    EXPECT_TRUE(unexpectedModals.isEmpty());   // no Data Link dialog
    EXPECT_EQ(builder(), nullptr);
    EXPECT_FALSE(modGlobalVar::bNewConnection);
}

TEST_F(DemoLaunch, TheCloseBoxOfTheOpenQueryDialogLaunchesNothingAndResetsTheValues)
{
    // Both options are tried because each would lead somewhere else on OK: 0 to the typed path, 1
    // to the Open dialog.
    for (int option : {0, 1}) {
        plan<frmOpenQuery>([option](frmOpenQuery* d) {
            d->optQueryOpen[option]->click();
            d->txtQueryName->setText(QStringLiteral("/somewhere/q.orv"));
            d->close();
        });
        form->mnuOpen->trigger();
        EXPECT_TRUE(planned.isEmpty());
        EXPECT_TRUE(unexpectedModals.isEmpty()) << option;   // neither Data Link nor Open dialog
        EXPECT_EQ(builder(), nullptr);
        EXPECT_TRUE(boxes.isEmpty());
        EXPECT_TRUE(controlBoxes.isEmpty());
        // The dialog was left with option 1 and a typed path in the second round, yet both globals
        // must be back at their starting values.
        EXPECT_EQ(modGlobalVar::iQueryOpenOption, 0);
        EXPECT_EQ(modGlobalVar::sOpenQueryName, QString());
        EXPECT_FALSE(modGlobalVar::bNewConnection);
    }
}

TEST_F(DemoLaunch, OpenQueryLaunchesResetTheValuesAfterwards)
{
    // Nothing creates this file, so the launch gets a path that does not exist. The test looks at
    // the globals afterwards and leaves the outcome of the opening itself unchecked.
    const QString path = dir.filePath(QStringLiteral("sales.orv"));
    plan<frmOpenQuery>([&path](frmOpenQuery* d) {
        d->txtQueryName->setText(path);
        d->cmdQueryOK->click();
    });
    form->mnuOpen->trigger();
    EXPECT_EQ(modGlobalVar::iQueryOpenOption, 0);
    EXPECT_EQ(modGlobalVar::sOpenQueryName, QString());
    closeBuilder();

    // The Open dialog that follows option 1 has no plan here, so the fixture rejects it and the
    // launch ends as a cancelled one.
    plan<frmOpenQuery>([](frmOpenQuery* d) {
        d->optQueryOpen[1]->click();
        d->cmdQueryOK->click();
    });
    form->mnuOpen->trigger();
    EXPECT_EQ(modGlobalVar::iQueryOpenOption, 0);
    EXPECT_EQ(modGlobalVar::sOpenQueryName, QString());
    closeBuilder();

    // The next opening shows "&Query Name" again, and a typed path is taken.
    bool firstOptionSelected = false;
    // Capturing a local by reference works because the closure runs inside the trigger() below,
    // while the variable still exists.
    plan<frmOpenQuery>([&](frmOpenQuery* d) {
        firstOptionSelected = d->optQueryOpen[0]->isChecked();
        d->close();
    });
    form->mnuOpen->trigger();
    EXPECT_TRUE(firstOptionSelected);
}

TEST_F(DemoLaunch, AQueryNameOpensThatSavedQuery)
{
    // A query saved from the builder on the eight sample tables, through its
    // Save dialog.
    ctl().put(QStringLiteral("OrvAllowSaveDeleteQuery"), true);
    ctl().put(QStringLiteral("OrvAllowTableSelection"), false);   // the host's tables are the query's
    launchExisting();
    QWidget* w = builder();
    ASSERT_NE(w, nullptr);
    const QString path = dir.filePath(QStringLiteral("sample.orv"));
    // The Save dialog blocks inside save->click(), so its answer has to be waiting beforehand.
    plan<QFileDialog>([&path](QFileDialog* d) { acceptFile(d, path); });
    auto* save = w->findChild<QPushButton*>(QStringLiteral("cmdSaveQuery"));
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(save->isEnabled());
    save->click();
    ASSERT_TRUE(QFileInfo::exists(path));
    closeBuilder();   // its closing question answered No
    ASSERT_EQ(builder(), nullptr);
    // Forgets the messages of the saving session, so that the checks at the end see those of the
    // reopening alone.
    boxes.clear();
    controlBoxes.clear();

    plan<frmOpenQuery>([&path](frmOpenQuery* d) {
        d->optQueryOpen[0]->click();
        d->txtQueryName->setText(path);
        d->cmdQueryOK->click();
    });
    form->mnuOpen->trigger();
    ASSERT_NE(builder(), nullptr);
    EXPECT_EQ(tables(), quotedSampleTables());
    EXPECT_TRUE(controlBoxes.isEmpty());
    EXPECT_TRUE(unexpectedModals.isEmpty()) << unexpectedModals.join(u',').toStdString();
}

// What a person does with the demo: a query built on the sample database,
// run, saved, and opened again in a later session of the builder.
TEST_F(DemoLaunch, AQueryIsBuiltRunSavedAndOpenedAgain)
{
    // Both capabilities are set before the launch, so the buttons for running and saving do not
    // depend on the control's defaults.
    ctl().put(QStringLiteral("OrvShowQueryResults"), true);
    ctl().put(QStringLiteral("OrvAllowSaveDeleteQuery"), true);
    launchExisting();
    QWidget* w = builder();
    ASSERT_NE(w, nullptr);

    // The table has to be moved to the right-hand list before the field page has anything to
    // offer, which fixes the order of these steps.
    clickEntry(w, "lstPymTableSelection", QStringLiteral("[Orders]"));
    press(w, "cmdPymTableRight");
    EXPECT_EQ(entries(w, "lstPymTableTo"), QStringList{QStringLiteral("[Orders]")});
    clickTab(w, 2);
    press(w, "cmdPymFieldRightAll");
    // Orders has 12 fields. With all of them taken, the statement checked below reads SELECT * and
    // lists no names.
    EXPECT_EQ(entries(w, "lstPymFieldTo").size(), 12);
    clickTab(w, 3);

    // The parentheses and the number are part of the widget's name, not an index applied to it.
    auto* where = part<QRadioButton>(w, "optQuery(0)");
    ASSERT_NE(where, nullptr);
    // Clicks the round indicator near the left edge, for the same reason as in clickBox().
    QTest::mouseClick(where, Qt::LeftButton, {}, QPoint(8, where->height() / 2));
    ASSERT_TRUE(where->isChecked());
    clickEntry(w, "lstSelectedFields", QStringLiteral("[EmployeeID]"));   // one table: its fields stand alone
    clickEntry(w, "lstOperands", QStringLiteral("="));
    auto* value = part<QComboBox>(w, "cmbAvailableValues1");
    ASSERT_NE(value, nullptr);
    ASSERT_TRUE(value->isEditable());
    value->lineEdit()->setFocus();
    QTest::keyClicks(value->lineEdit(), QStringLiteral("5"));
    press(w, "cmdCommit");
    EXPECT_TRUE(controlBoxes.isEmpty()) << controlBoxes.value(0).prompt.toStdString();
    // Kept for the end of the test, where the reopened query must produce exactly the same text.
    const QString statement = statementShown(w);
    EXPECT_EQ(statement, QStringLiteral("SELECT *\nFROM [Orders]\nWHERE ([Orders].[EmployeeID] = 5)\n"));

    press(w, "cmdRunQuery");
    // Running the query brings up the results page by itself; no tab was clicked.
    EXPECT_EQ(part<QTabWidget>(w, "TabKel")->currentIndex(), 4);
    EXPECT_EQ(resultRows(w), 44);   // the sample's orders taken by employee 5
    ASSERT_FALSE(boxes.isEmpty());
    // The last box is compared, since other events may have shown theirs earlier in the session.
    EXPECT_EQ(boxes.last().title, QStringLiteral("Event: QueryExecuted"));

    const QString path = dir.filePath(QStringLiteral("employee5.orv"));
    plan<QFileDialog>([&path](QFileDialog* d) { acceptFile(d, path); });
    // Running moved the builder to page 4, so the test returns to page 3 before saving.
    clickTab(w, 3);
    press(w, "cmdSaveQuery");
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(boxes.last().title, QStringLiteral("Event: QuerySaved"));
    closeBuilder();
    ASSERT_EQ(builder(), nullptr);
    boxes.clear();

    plan<frmOpenQuery>([&path](frmOpenQuery* d) {
        d->optQueryOpen[0]->click();
        d->txtQueryName->setText(path);
        d->cmdQueryOK->click();
    });
    form->mnuOpen->trigger();
    // The old pointer belonged to the builder that was closed, so the new window has to be looked
    // up again.
    w = builder();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(statementShown(w), statement);
    EXPECT_EQ(entries(w, "lstPymTableTo"), QStringList{QStringLiteral("[Orders]")});
    clickTab(w, 3);
    press(w, "cmdRunQuery");
    // The same 44 rows show that the condition on EmployeeID survived saving and loading, in
    // effect as well as in its text.
    EXPECT_EQ(resultRows(w), 44);
    EXPECT_TRUE(unexpectedModals.isEmpty()) << unexpectedModals.join(u',').toStdString();
}

TEST_F(DemoLaunch, LocateQueryWithTheOpenDialogCancelledOpensNothing)
{
    plan<frmOpenQuery>([](frmOpenQuery* d) {
        d->optQueryOpen[1]->click();
        d->cmdQueryOK->click();
    });
    QString title;
    // Second in the queue, so it meets the dialog that opens after frmOpenQuery is accepted. The
    // title is copied out here because the dialog may no longer exist once trigger() returns.
    plan<QFileDialog>([&title](QFileDialog* d) {
        title = d->windowTitle();
        d->reject();
    });
    form->mnuOpen->trigger();
    EXPECT_TRUE(planned.isEmpty());
    EXPECT_EQ(title, QStringLiteral("Open Saved Query"));
    EXPECT_EQ(builder(), nullptr);
    EXPECT_TRUE(controlBoxes.isEmpty());
    EXPECT_TRUE(unexpectedModals.isEmpty()) << unexpectedModals.join(u',').toStdString();
}

TEST_F(DemoTest, AMissingSampleDatabaseReachesTheUserThroughConnectionComplete)
{
    // Neither the folder nor the file exists, so opening the connection must fail. The window is
    // built by hand because start() uses the default database.
    form = std::make_unique<frmMain>(dir.filePath(QStringLiteral("gone/sample.db")));
    ASSERT_TRUE(form->Form_Load());
    form->show();
    // OK is pressed without choosing an option, so the test also relies on the existing connection
    // being the preselected one.
    plan<frmNewUseConnection>([](frmNewUseConnection* d) { d->cmdQueryOK->click(); });
    form->mnuNew->trigger();
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_EQ(boxes[0].title, QStringLiteral("Event: ConnectionComplete"));
    EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral(" -"))) << boxes[0].text.toStdString();   // a negative number
    EXPECT_EQ(boxes.size(), 1);
    // Then the control's own boxes: each of the eight tables, and the showing.
    QStringList titles;
    for (const core::MsgBoxRequest& r : controlBoxes)
        titles.append(r.title);
    // Nine titles in all: eight equal ones, one per table, and then the one for the showing. The
    // failed connection therefore does not cut the launch short; each later step reports its own
    // error.
    EXPECT_EQ(titles, QStringList(8, QStringLiteral("Add Table method")) << QStringLiteral("Show Method Error"));
    EXPECT_EQ(builder(), nullptr);
}

// ---- limiting the control ----

struct BoxCase {
    // Becomes the last part of the test's name, so it must be unique within the table and consist
    // of letters, digits or underscores.
    const char* name;
    QList<int> clicks;                 // boxes clicked, in order
    // Property names with the values expected after the last click; a property not listed for a
    // case is not checked.
    QList<std::pair<const char*, bool>> expected;
};

class DemoBoxesTable : public DemoLaunch, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(DemoBoxesTable, ReadBackLateBound)
{
    for (int i : GetParam().clicks)
        clickBox(form->chkFunction[i]);
    for (const auto& [property, value] : GetParam().expected)
        EXPECT_EQ(ctl().get(QString::fromLatin1(property)).toBool(), value) << property;
}

// Box 1 governs joins as well as table selection, and box 0 joins alone. Take the clicks {0, 1,
// 1}: box 0 switches joins off, box 1 switches table selection off too, and the second click on
// box 1 brings table selection back. Joins stay off because box 0 is still ticked, whereas {1, 1}
// restores both.
INSTANTIATE_TEST_SUITE_P(
    Demo, DemoBoxesTable,
    ::testing::Values(
        BoxCase{"JoinsOff", {0}, {{"OrvAllowJoinCreation", false}, {"OrvAllowTableSelection", true}}},
        BoxCase{"JoinsBackOn", {0, 0}, {{"OrvAllowJoinCreation", true}}},
        BoxCase{"TableSelectionOffTakesJoins", {1}, {{"OrvAllowTableSelection", false}, {"OrvAllowJoinCreation", false}}},
        BoxCase{"TableSelectionBackOnGivesJoins", {1, 1}, {{"OrvAllowTableSelection", true}, {"OrvAllowJoinCreation", true}}},
        BoxCase{"TableSelectionBackOnKeepsJoinsOffByBox0", {0, 1, 1},
                {{"OrvAllowTableSelection", true}, {"OrvAllowJoinCreation", false}}},
        BoxCase{"QueryResultsOff", {2}, {{"OrvShowQueryResults", false}}},
        BoxCase{"CalcFieldsOff", {3}, {{"OrvAllowCalcFieldOption", false}}},
        BoxCase{"SavingOff", {4}, {{"OrvAllowSaveDeleteQuery", false}}},
        BoxCase{"FieldSelectionOff", {5}, {{"OrvAllowFieldSelection", false}}},
        BoxCase{"FieldSelectionBackOn", {5, 5}, {{"OrvAllowFieldSelection", true}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DemoLaunch, FullFunctionalityUnticksEveryBoxAndSwitchesAllSixOn)
{
    // Ticks all six first, so the button has something to undo in each box.
    for (QCheckBox* box : form->chkFunction)
        clickBox(box);
    QTest::mouseClick(form->cmdFullFunction, Qt::LeftButton);
    for (QCheckBox* box : form->chkFunction)
        EXPECT_EQ(box->checkState(), Qt::Unchecked) << box->objectName().toStdString();
    // The properties are read as well as the boxes, since clearing a tick without telling the
    // control would leave the two out of step.
    for (const char* p : {"OrvAllowCalcFieldOption", "OrvAllowFieldSelection", "OrvAllowTableSelection",
                          "OrvAllowJoinCreation", "OrvAllowSaveDeleteQuery", "OrvShowQueryResults"})
        EXPECT_TRUE(ctl().get(QString::fromLatin1(p)).toBool()) << p;
}

// ---- the control's events ----

struct EventCase {
    const char* name;
    const char* event;
    // In the order in which the event delivers them.
    QVariantList args;
    QString text;        // "" when no box is shown
    QMessageBox::Icon icon;
    QString title;
};

class DemoEventsTable : public DemoLaunch, public ::testing::WithParamInterface<EventCase> {};

TEST_P(DemoEventsTable, ShowTheirBox)
{
    const EventCase& c = GetParam();
    // invoke() takes its arguments by non-const reference and the parameter is const, so it gets a
    // copy.
    QVariantList args = c.args;
    // Every case passes the id 0, so the handler has to be found by the event's name alone.
    form->invoke(0, QString::fromLatin1(c.event), args);
    // For a case without a box, the icon and title in the table are fillers and are not compared.
    if (c.text.isEmpty()) {
        EXPECT_TRUE(boxes.isEmpty());
        return;
    }
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].icon, c.icon);
    EXPECT_EQ(boxes[0].title, c.title);
}

// ConnectionComplete shows a box for any number other than 0: -5 with "No such file" gives "No
// such file -5", 7 is a failure as well, and 0 stays silent. The source text appears in neither
// box. QueryExecuted carries a fourth argument that the window's handler does not take, and
// ExportToExcel has no handler at all; both must pass without trouble.
INSTANTIATE_TEST_SUITE_P(
    Demo, DemoEventsTable,
    ::testing::Values(
        EventCase{"QueryExecuted", "QueryExecuted",
                  {qint32(0), QString(), QStringLiteral("SELECT [Orders].[OrderID] FROM [Orders]"), QVariant()},
                  QStringLiteral("SELECT [Orders].[OrderID] FROM [Orders]"), QMessageBox::NoIcon,
                  QStringLiteral("Event: QueryExecuted")},
        EventCase{"ConnectionFailedNegative", "ConnectionComplete",
                  {qint32(-5), QStringLiteral("No such file"), QStringLiteral("Data layer")},
                  QStringLiteral("No such file -5"), QMessageBox::Critical, QStringLiteral("Event: ConnectionComplete")},
        EventCase{"ConnectionSucceeded", "ConnectionComplete", {qint32(0), QString(), QString()}, QString(),
                  QMessageBox::NoIcon, QString()},
        EventCase{"ConnectionFailedPositive", "ConnectionComplete",
                  {qint32(7), QStringLiteral("Out of memory"), QStringLiteral("Data layer")},
                  QStringLiteral("Out of memory 7"), QMessageBox::Critical, QStringLiteral("Event: ConnectionComplete")},
        EventCase{"QuerySaved", "QuerySaved", {QStringLiteral("/q/sales.orv")}, QStringLiteral("/q/sales.orv"),
                  QMessageBox::NoIcon, QStringLiteral("Event: QuerySaved")},
        EventCase{"QueryDeleted", "QueryDeleted", {QStringLiteral("/q/old.orv")}, QStringLiteral("/q/old.orv"),
                  QMessageBox::NoIcon, QStringLiteral("Event: QueryDeleted")},
        EventCase{"OrvUnloaded", "OrvUnloaded", {QString()}, QString(), QMessageBox::NoIcon, QString()},
        EventCase{"OrvAlreadyLoaded", "OrvAlreadyLoaded", {}, QStringLiteral("Orv is already loaded !!"),
                  QMessageBox::Critical, QStringLiteral("Event: OvrAlreadyLoaded")},
        EventCase{"UserCreatedView", "UserCreatedView", {QStringLiteral("vwSales"), QStringLiteral("Create")},
                  QStringLiteral("View Name:vwSales, Action:Create"), QMessageBox::NoIcon,
                  QStringLiteral("Event: UserCreatedView")},
        EventCase{"ExportToExcel", "ExportToExcel", {}, QString(), QMessageBox::NoIcon, QString()}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the web label ----

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls this by name through the meta-object system, so it has to remain a
    // slot taking one QUrl.
    void open(const QUrl& url) { urls.append(url); }
};

TEST_F(DemoLaunch, TheWebLabelOpensTheWebAddress)
{
    EXPECT_EQ(form->Label1->text(), QStringLiteral("Web : www.example.com"));
    UrlCatcher catcher;
    // Takes over https addresses for the whole process, so the click reaches the catcher and no
    // browser starts.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QTest::mouseClick(form->Label1, Qt::LeftButton);
    // Removed before the first ASSERT, which could leave the test early and keep a handler
    // registered for an object that is gone.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0], QUrl(QStringLiteral("https://www.example.com")));
    EXPECT_TRUE(boxes.isEmpty());
}

// ---- the registry ----

TEST_F(DemoTest, AnEntryNamingAMissingLibraryIsReplacedByThePackages)
{
    automation::ComponentRegistry registry(registryPath());
    // Written before start(), because Form_Load() consults the registry when it creates the
    // control.
    registry.add({QUuid::createUuid(), QStringLiteral("Orv.Tessera"), dir.filePath(QStringLiteral("gone.so")), {}});
    start();
    ASSERT_FALSE(ctl().isNull());
    const auto entry = registry.findByProgId(QStringLiteral("Orv.Tessera"));
    ASSERT_TRUE(entry);
    // It is not enough that the entry changed: the new one must name a library that exists on
    // disk.
    EXPECT_TRUE(QFileInfo::exists(entry->library));
    EXPECT_NE(entry->library, dir.filePath(QStringLiteral("gone.so")));
}

TEST_F(DemoTest, AnEntryNamingAFileThatIsNoComponentLibraryEndsTheDemoWithItsError)
{
    const QString bogus = dir.filePath(QStringLiteral("notalibrary.so"));
    // Unlike in the test before, the file does exist, so the entry is not replaced and the failure
    // comes from loading it.
    QFile file(bogus);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a library");
    // Closing flushes the text to disk before the control's creation tries to read it.
    file.close();
    automation::ComponentRegistry(registryPath()).add({QUuid::createUuid(), QStringLiteral("Orv.Tessera"), bogus, {}});

    // A local window, as start() would assert that the loading succeeds. It is destroyed before
    // TearDown() puts the previous box handlers back.
    frmMain main;
    EXPECT_FALSE(main.Form_Load());
    EXPECT_TRUE(main.Tessera1().isNull());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
    EXPECT_FALSE(boxes[0].text.isEmpty());
    EXPECT_EQ(boxes[0].title, main.windowTitle());
}

TEST_F(DemoLaunch, TheWindowAndItsControlStartAsTheProgramShowsThem)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral(" Tessera [Demo]"));
    EXPECT_EQ(form->fraOrvExample->title(), QStringLiteral("Limiting Functionality"));
    EXPECT_EQ(form->cmdFullFunction->text(), QStringLiteral("Full Functionality"));
    for (QCheckBox* box : form->chkFunction)
        EXPECT_EQ(box->checkState(), Qt::Unchecked);
    EXPECT_EQ(form->mnuQuery->title(), QStringLiteral("Query"));
    EXPECT_EQ(form->mnuNew->text(), QStringLiteral("&New-Query"));
    EXPECT_EQ(form->mnuOpen->text(), QStringLiteral("&Open-Query"));
    EXPECT_TRUE(form->mnuSeperator->isSeparator());
    EXPECT_EQ(form->mnuExit->text(), QStringLiteral("&Exit"));
    const auto font = qvariant_cast<automation::FontPtr>(ctl().get(QStringLiteral("OrvLabelFont")));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->name(), QStringLiteral("Liberation Sans"));
    EXPECT_DOUBLE_EQ(font->size(), 8.25);

    // Every other property as a new control of the same class has it.
    QWidget elsewhere;
    // A second control, independent of the demo's window, supplies the expected values, so no
    // default is written down here. It is created first and then initialized as new.
    automation::ControlContainer fresh(&elsewhere);
    automation::Dispatch other = fresh.create(QStringLiteral("Orv.Tessera"));
    fresh.initNew();
    const QMetaObject* mo = form->Tessera1().object()->metaObject();
    int compared = 0;
    // Starts after the properties every QObject has, such as objectName, which say nothing about
    // the control.
    for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
        const QString name = QString::fromLatin1(mo->property(i).name());
        const QVariant mine = ctl().get(name);
        const bool published = name.startsWith(QLatin1String("Orv")) || name == QLatin1String("ConnectionTimeout");
        // Properties holding objects are left out because each control has its own instance, so
        // comparing them would tell nothing about equal settings. The label font was checked by
        // its name and size above.
        if (!published || name == QLatin1String("OrvLabelFont") || automation::isObjectType(mine.metaType()))
            continue;
        EXPECT_EQ(mine, other.get(name)) << name.toStdString();
        ++compared;
    }
    // Guards the loop itself: if the filter let nothing through, the comparison would pass without
    // having compared anything.
    EXPECT_GT(compared, 25);
}

TEST_F(DemoLaunch, ExitEndsTheControlAndItsBuilderWindow)
{
    launchExisting();
    ASSERT_NE(builder(), nullptr);
    form->mnuExit->trigger();
    // Objects given to deleteLater() go when this event is delivered, and no event loop runs here
    // to deliver it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(builder(), nullptr);
    EXPECT_EQ(openSampleFiles(), 0);
}

// A host reads what the control hands it with the package's own data layer:
// here the demo's sample connection, opened on the host's side.
TEST(DemoPackage, TheHostsDataLayerReadsTheSampleDatabase)
{
    ado::ConnectionPtr c = ado::Connection::create();
    // The temporary window serves just for its connection string; Form_Load() is not called, so no
    // control is created.
    c->open(frmMain(frmMain::defaultSampleDatabase()).sampleConnectionString());
    for (const QString& table : frmMain::kSampleTables) {
        ado::RecordsetPtr rs = ado::Recordset::create();
        rs->open(QStringLiteral("SELECT COUNT(*) AS n FROM [%1]").arg(table), c, ado::adOpenStatic, ado::adLockReadOnly);
        // The alias n gives the count a column name to read it by. Any rows at all will do, so the
        // check does not depend on the exact contents.
        EXPECT_GT(rs->value(QStringLiteral("n")).toLongLong(), 0) << table.toStdString();
    }
    c->close();
}

#include "DemoTest.moc"
