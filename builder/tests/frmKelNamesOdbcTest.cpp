// Names of tables and calculated fields on the "SQL Server" kind, through
// unixODBC and the SQLite ODBC driver, and on the native engine.

#include "builder/frmKel.h"
#include "builder/tests/BuildQueryFixture.h"
#include "builder/tests/OddNames.h"
#include "builder/tests/WindowFixture.h"
#include "dialogs/frmCalcFieldsPresenter.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/odbc/tests/OdbcTestSupport.h"

#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace odbctest;

namespace {

// The file's path travels as the Database value, while the driver name makes the connection one of
// the "SQL Server" kind. A semicolon in the path would end the value early.
QString odbcString(const QString& path)
{
    return QStringLiteral("Driver={SQL Server};Server=local;Database=%1").arg(path);
}

// Takes the same kind of path as odbcString, so a test can run one database file through either
// engine.
QString nativeString(const QString& path)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1").arg(path);
}

// playOddNames gets the file twice, as a connection string for the program and as a plain path.
// The file is removed first so that the tables are not created over those of an earlier run.
TEST(OddNamesOdbc, OddTableNamesAreQuotedWholeAndGiveTheirOwnRows)
{
    const QString path = OdbcSetup::dir() + QStringLiteral("/odd.db");
    QFile::remove(path);
    makeOddNamesDatabase(path);
    playOddNames(odbcString(path), path);
}

// The builder window on the Build Query tab over a copy of the sample
// database, reached natively or through the driver.
class CalculatedFieldNames : public BuildQueryTab, public ::testing::WithParamInterface<bool> {
protected:
    // Opens the window state with Order Details as the single table. The options are set before
    // open(), and the test parameter picks the engine: true for the driver, false for the native
    // one.
    frmKelPresenter& openOrderDetails()
    {
        const QString copy = OdbcSetup::dir() + QStringLiteral("/sample-copy.db");
        // QFile::copy does not overwrite, and both engines use the same file name, so an older
        // copy has to go first. Working on a copy leaves the sample itself untouched.
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(QStringLiteral(TESSERA_SAMPLE_DB), copy));
        kel().bAllowCalcFieldOption = true;
        kel().bShowQueryResults = true;
        kel().bCreateQueryRecordset = true;
        return open(GetParam() ? odbcString(copy) : nativeString(copy), {QStringLiteral("[Order Details]")});
    }
    // The calculated-field button, and the dialog typed into as a person does.
    void addCalculatedField(const QString& alias, const QString& expression)
    {
        // The answer is registered before the button is pressed, because the press is what runs
        // it. The lambda may hold alias and expression by reference, as it is used within this
        // call.
        ui.answerOk([&] {
            frmCalcFieldsPresenter dialog;
            dialog.Form_Load();
            dialog.txtCriteria.text = expression;
            // The text was assigned directly, so the change handler is called by hand, before the
            // alias is set and OK pressed.
            dialog.txtCriteria_Change();
            dialog.setTxtAliasText(alias);
            dialog.cmdOK_Click();
        });
        s().cmdCalcField.userClick();
    }
};

// Covers an alias with a blank, one with an apostrophe as well, and a plain one. The statement
// text is checked first, then the names and rows that come back from running it.
TEST_P(CalculatedFieldNames, AliasesThatAreNoPlainNamesAreQuotedAndRun)
{
    openOrderDetails();
    addCalculatedField(QStringLiteral("Net Total"), QStringLiteral("[Order Details].[UnitPrice]*[Order Details].[Quantity]"));
    addCalculatedField(QStringLiteral("Ten x's id"), QStringLiteral("[Order Details].[OrderID]*10"));
    addCalculatedField(QStringLiteral("Plain_1"), QStringLiteral("[Order Details].[Quantity]"));
    // The criterion names the alias, but the WHERE clause must carry the expression behind it.
    // Order 20001 gives 20001 * 10 = 200010.
    addCriterion(QStringLiteral("Ten x's id"), QStringLiteral("="), QStringLiteral("200010"));
    // Choice 2 makes the picks that follow a sort entry: the field and ASC come out as the ORDER
    // BY clause.
    s().optQuery.userSelect(2);
    pickField(QStringLiteral("Net Total"));
    pickOperator(QStringLiteral("ASC"));
    s().cmdCommit.userClick();
    ASSERT_TRUE(boxes.boxes.isEmpty()) << boxes.boxes.value(0).prompt;

    // Just the aliases that are no plain names get brackets, so Plain_1 stands bare. WHERE and
    // ORDER BY repeat the expressions instead of the aliases.
    EXPECT_EQ(s().txtSQL.text().toStdString(),
              "SELECT [Order Details].[UnitPrice]*[Order Details].[Quantity] AS [Net Total], "
              "[Order Details].[OrderID]*10 AS [Ten x's id], [Order Details].[Quantity] AS Plain_1\r\n"
              "FROM [Order Details]\r\n"
              "WHERE ([Order Details].[OrderID]*10 = 200010)\r\n"
              "ORDER BY [Order Details].[UnitPrice]*[Order Details].[Quantity] ASC");
    window->cmdRunQuery_Click();
    const ado::RecordsetPtr rs = kel().rsQueryResults;
    ASSERT_TRUE(rs) << s().txtSQLErrors.text();
    // The brackets are quoting only: the recordset's field names come back without them, blank and
    // apostrophe included.
    EXPECT_EQ(rs->fields().item(0).name(), "Net Total");
    EXPECT_EQ(rs->fields().item(1).name(), "Ten x's id");
    EXPECT_EQ(rs->fields().item(2).name(), "Plain_1");
    // The two lines are 4 at 13.2 and 11 at 24, that is 52.8 and 264. This order also shows a sort
    // by number, since as text "264" would come before "52.8".
    EXPECT_EQ(resultRows(rs), (QStringList{"52.8|200010|4", "264|200010|11"})) << s().txtSQLErrors.text();
}

// The expressions have blanks around + and -. Order 20001 passes the criterion as 20001 - 1 =
// 20000, and its prices 13.2 and 24 come back as 14.2 and 25.
TEST_P(CalculatedFieldNames, AdditionAndSubtractionRunInFieldsAndCriteria)
{
    openOrderDetails();
    addCalculatedField(QStringLiteral("Price up"), QStringLiteral("[Order Details].[UnitPrice] + 1"));
    addCalculatedField(QStringLiteral("Id before"), QStringLiteral("[Order Details].[OrderID] - 1"));
    addCriterion(QStringLiteral("Id before"), QStringLiteral("="), QStringLiteral("20000"));
    s().cmdCommit.userClick();
    ASSERT_TRUE(boxes.boxes.isEmpty()) << boxes.boxes.value(0).prompt;

    window->cmdRunQuery_Click();
    const ado::RecordsetPtr rs = kel().rsQueryResults;
    ASSERT_TRUE(rs) << s().txtSQLErrors.text();
    EXPECT_EQ(resultRows(rs), (QStringList{"14.2|20000", "25|20000"})) << s().txtSQL.text();
}

// Runs each TEST_P of the class twice. The name function turns the parameter into "Native" or
// "Odbc", so a failing engine can be read from the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, CalculatedFieldNames, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Odbc" : "Native"; });

// A table of a 1,000-character name, which the driver lists but finds no
// column for.
QString makeLongNameDatabase()
{
    const QString path = OdbcSetup::dir() + QStringLiteral("/long.db");
    // The chain ends in a pointer into a temporary byte array. That array lives until the whole
    // call is over, so the pointer holds for makeFreshDatabase but must not be kept.
    makeFreshDatabase(path, QStringLiteral("CREATE TABLE %1 (a INTEGER); CREATE TABLE Short (b INTEGER);")
                                .arg(QString(1000, u'L'))
                                .toUtf8()
                                .constData());
    return path;
}

// Drives the presenter without a window: all tables are taken over, then the fields tab is chosen,
// which is where the columns are asked for. One box, a return to the first tab and an empty field
// list are expected.
TEST(LongTableNameOdbc, ATableWhoseColumnsTheDriverCannotListIsReportedOnce)
{
    // kel() is state shared by the tests, so it is reset before the test and again at its end.
    resetKel();
    const QString path = makeLongNameDatabase();
    const QString longName(1000, u'L');
    KelGlobalDeclarations& k = kel();
    k.sRunTimeControlCaption = QStringLiteral("Long");
    k.bAllowTableSelection = true;
    k.bAllowJoinCreation = true;
    k.bAllowFieldSelection = true;
    // OpenDatabaseConnection reports success as an empty string.
    ASSERT_TRUE(OpenDatabaseConnection(odbcString(path), 15, 30, QString(), QString()).isEmpty());
    const QString entry = u'[' + longName + u']';
    // A new collection with the long name as its single entry. Short exists in the file but is not
    // offered.
    k.colTables = std::make_unique<core::Collection>();
    k.colTables->add(entry, entry);

    NoWindow view;
    MsgBoxRecorder boxes;
    RecordingUiServices ui;
    auto p = std::make_unique<frmKelPresenter>(view);
    ASSERT_TRUE(p->Load());
    frmKelState& s = p->state();
    s.cmdPymTableRightAll.userClick();
    s.TabKel.userSelect(2);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_TRUE(boxes.boxes[0].prompt.contains(QLatin1String("longer than 255 characters"))) << boxes.boxes[0].prompt;
    EXPECT_EQ(boxes.boxes[0].buttons, core::vbCritical | core::vbOKOnly);
    EXPECT_EQ(boxes.boxes[0].title, "Long");
    // The failed change must not leave the user on an empty fields tab: the first tab is current
    // again and tab 2 is closed.
    EXPECT_EQ(s.TabKel.currentTab(), 0);
    EXPECT_FALSE(s.TabKel.tabEnabled(2));
    EXPECT_TRUE(k.colQueryFields->isEmpty());
    // The presenter is destroyed before the shared state is reset, so it never outlives the data
    // it was loaded with.
    p.reset();
    resetKel();
}

// The same failure through the real widgets, where a tab change that is turned back could easily
// raise a second box.
TEST(LongTableNameOdbc, TheWindowShowsTheReportOnceAndStaysOnTheTables)
{
    const QString path = makeLongNameDatabase();
    // Kept in a named string because the call below passes on c_str(), which is valid only as long
    // as the string lives.
    const std::string entry = '[' + std::string(1000, 'L') + ']';
    ASSERT_NO_FATAL_FAILURE(windowfixture::prepare(odbcString(path), QStringLiteral("Long"), {entry.c_str()}));
    MsgBoxRecorder boxes;
    RecordingUiServices ui;
    frmKel* w = frmKel::instance();
    w->Show(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QTest::mouseClick(w->cmdPymTableRightAll, Qt::LeftButton);
    // Moving the table over still opens the fields tab. The trouble shows only when the tab is
    // clicked, and after that the tab must be closed.
    ASSERT_TRUE(w->TabKel->isTabEnabled(2));
    QTest::mouseClick(w->TabKel->tabBar(), Qt::LeftButton, {}, w->TabKel->tabBar()->tabRect(2).center());
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_TRUE(boxes.boxes[0].prompt.contains(QLatin1String("cannot be listed"))) << boxes.boxes[0].prompt;
    EXPECT_EQ(w->TabKel->currentIndex(), 0);
    EXPECT_FALSE(w->TabKel->isTabEnabled(2));
    EXPECT_EQ(w->lstPymFieldFrom->count(), 0);
    // A plain TEST has no TearDown, so the shared window is unloaded here.
    windowfixture::unloadWindow();
}

} // namespace
