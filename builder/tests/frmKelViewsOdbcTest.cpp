// The view button on the "SQL Server" kind, through unixODBC and the SQLite
// ODBC driver, and on the native engine; every outcome checked on the
// database itself. And a saved query opened across the two kinds.

#include "builder/frmKelPresenter.h"
#include "builder/tests/NoWindow.h"
#include "builder/tests/RecordingUiServices.h"
#include "control/KelGlobalDeclarations.h"
#include "control/OpenDatabaseConnection.h"
#include "control/clsBridge.h"
#include "control/tests/MsgBoxRecorder.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/odbc/tests/OdbcTestSupport.h"
#include "savedqueries/ViewCreation.h"

#include <QTemporaryDir>
#include <optional>

using namespace odbctest;

namespace {

// The expected question text is joined with CR LF, so a bare line feed in the box would fail the
// comparison.
const QString kLineBreak = QStringLiteral("\r\n");

// Two of the three rows are North, and the expected results rest on that. A view on Region reads
// North, South, North, while a filter on North leaves IDs 1 and 3 with amounts 10.5 and 4.
const char* const kScript = R"(
CREATE TABLE Orders (ID INTEGER PRIMARY KEY, Region VARCHAR(20), Amount REAL);
INSERT INTO Orders VALUES (1, 'North', 10.5);
INSERT INTO Orders VALUES (2, 'South', 20);
INSERT INTO Orders VALUES (3, 'North', 4);
)";

// Holds copies of the two strings of one UserViewCreated signal. The signal passes them by
// reference, so they are copied to be compared after the click has returned.
struct ViewEvent {
    QString name;
    QString action;
};

// Runs each test twice, with true for the ODBC driver and false for the native engine. A test sets
// the SQL text, scripts the answers and clicks through createView. It then compares the recorded
// boxes, the signals, the table list and the rows in the database file.
class ViewButton : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // The globals outlive a single test, so they are cleared here and again in TearDown.
        resetKel();
        path = OdbcSetup::dir() + QStringLiteral("/views.db");
        makeFreshDatabase(path, kScript);
        // Both strings carry the same file path. Whichever engine creates the view, the helpers
        // below can read the result from that file.
        const QString cs = odbc() ? QStringLiteral("Driver={SQL Server};Server=local;Database=%1").arg(path)
                                  : QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1").arg(path);
        // A failed assertion here skips the test body but not TearDown, which then resets a
        // presenter that is still null; that does nothing.
        ASSERT_EQ(OpenDatabaseConnection(cs, 15, 30, QString(), QString()).count(), 0);
        // The native engine is not offered the button; the handler is
        // reached all the same, so it runs as on the server kind there.
        kel().sDatabaseProvider = QStringLiteral("SQL Server");
        presenter = std::make_unique<frmKelPresenter>(view);
        // Load is not called in these tests, so the one table is listed by hand. The expected
        // lists start from this entry.
        presenter->state().lstPymTableSelection.addItem(QStringLiteral("[Orders]"));
        setSql(QStringLiteral("SELECT [Orders].[Region] FROM [Orders]"));
        // The lambda holds this, but its context object is the shared bridge, so the connection
        // does not end with the fixture. TearDown has to cut it, or a later signal would write to
        // a destroyed list.
        QObject::connect(&sharedBridge(), &clsBridge::UserViewCreated, &sharedBridge(),
                         [this](QString& name, QString& action) { events.append({name, action}); });
    }
    void TearDown() override
    {
        // With a null receiver and slot this removes every connection to the signal, not just the
        // one made in SetUp.
        QObject::disconnect(&sharedBridge(), &clsBridge::UserViewCreated, nullptr, nullptr);
        presenter.reset();
        resetKel();
    }

    static bool odbc() { return GetParam(); }
    void setSql(const QString& sql) { presenter->state().txtSQL.setText(sql); }
    // Both answers are set before the click, because the handler asks for the name and shows its
    // boxes before it returns. The default of 0 suits a click that leads to no question; where the
    // question to alter is expected, pass vbYes or vbNo.
    void createView(const QString& name, int answer = 0)
    {
        ui.answerOk({}, name);
        boxes.answer = answer;
        presenter->cmdCreateView_Click();
    }
    // The view's rows, read on a connection of its own.
    QStringList rowsOf(const QString& quotedView)
    {
        // The native provider reads the file in both variants, so a view made through ODBC is
        // checked by another route than the one that made it. The name goes into the statement as
        // it is, so callers pass it already quoted.
        ado::ConnectionPtr c = ado::Connection::create();
        c->open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1").arg(path));
        ado::RecordsetPtr rs = c->execute(QStringLiteral("SELECT * FROM ") + quotedView);
        QStringList rows;
        for (; !rs->eof(); rs->moveNext()) {
            // Columns are joined with a bar, so row 1 of Orders reads 1|North|10.5 and a view with
            // one column gives the bare value. No rows give an empty list.
            QStringList row;
            for (int i = 0; i < rs->fields().count(); ++i)
                row << rs->fields().item(i).value().toString();
            rows << row.join(QLatin1Char('|'));
        }
        return rows;
    }
    // Lists everything in the database as type and name, such as table:Orders or view:Sales, so
    // that an object too many or too few shows up in a comparison.
    QStringList objects()
    {
        ado::ConnectionPtr c = ado::Connection::create();
        c->open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1").arg(path));
        ado::RecordsetPtr rs = c->execute(QStringLiteral("SELECT type || ':' || name FROM sqlite_master ORDER BY name"));
        QStringList names;
        for (; !rs->eof(); rs->moveNext())
            names << rs->fields().item(0).value().toString();
        return names;
    }
    // Keeps the order of the list box, so the comparisons check the position of a new entry as
    // well as its presence.
    QStringList available() const
    {
        QStringList items;
        const forms::ListBoxState& l = presenter->state().lstPymTableSelection;
        for (int i = 0; i < l.listCount(); ++i)
            items << l.list(i);
        return items;
    }

    QString path;
    // Declared before the presenter, so it is built first and still exists when the presenter is
    // destroyed.
    NoWindow view;
    std::unique_ptr<frmKelPresenter> presenter;
    RecordingUiServices ui;
    MsgBoxRecorder boxes;
    // Tests do not clear this list between steps, unlike the boxes, so its size counts all the
    // signals since SetUp.
    QList<ViewEvent> events;
};

// The steps build on each other: the view, the table list and the collection of created views
// carry over from one click to the next.
TEST_P(ViewButton, SalesIsCreatedThenAlteredAfterTheQuestionAndSalesIsAFurtherEntry)
{
    createView(QStringLiteral("Sales"));
    ASSERT_EQ(ui.requests.size(), 1);
    EXPECT_EQ(ui.requests[0].prompt, "Please give your view a name");
    EXPECT_EQ(ui.requests[0].title, "Create View");
    EXPECT_EQ(ui.requests[0].defaultText, "");
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].prompt, "View 'Sales' Successfully Created");
    EXPECT_EQ(boxes.boxes[0].buttons, core::vbInformation | core::vbOKOnly);
    EXPECT_EQ(boxes.boxes[0].title, "Create View");
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].name, "Sales");
    EXPECT_EQ(events[0].action, "NewViewCreated");
    EXPECT_EQ(presenter->sQuotedViewName, "[Sales]");
    EXPECT_EQ(available(), (QStringList{"[Orders]", "[Sales]"}));
    EXPECT_EQ(rowsOf(QStringLiteral("[Sales]")), (QStringList{"North", "South", "North"}));

    // Again, with No: the question, and nothing else.
    boxes.boxes.clear();
    // The signal count stays at 1 below, which shows that answering No ends the handler before
    // anything is announced.
    createView(QStringLiteral("Sales"), core::vbNo);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].prompt,
              "View 'Sales' already exists." + kLineBreak + "Do you wish to Alter the View ?" + kLineBreak + "Warning:"
                  + kLineBreak
                  + "Altering a View could cause other Views that rely on it to stop functioning correctly. Only "
                    "Alter the View if you are fully aware of all implications that altering the View may cause.");
    // The second button is No, so pressing Enter at the question leaves the view alone.
    EXPECT_EQ(boxes.boxes[0].buttons, core::vbYesNo | core::vbCritical | core::vbDefaultButton2);
    EXPECT_EQ(boxes.boxes[0].title, "Create View");
    EXPECT_EQ(events.size(), 1);

    // Yes alters the view, and [Sales] is not listed twice.
    setSql(QStringLiteral("SELECT [Orders].[Amount] FROM [Orders] WHERE [Orders].[Region] = 'North'"));
    boxes.boxes.clear();
    createView(QStringLiteral("Sales"), core::vbYes);
    // The question comes first and the outcome second, hence index 1 below.
    ASSERT_EQ(boxes.boxes.size(), 2);
    EXPECT_EQ(boxes.boxes[1].prompt, "View 'Sales' Successfully Altered");
    EXPECT_EQ(boxes.boxes[1].buttons, core::vbInformation | core::vbOKOnly);
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[1].name, "Sales");
    EXPECT_EQ(events[1].action, "AlterView");
    EXPECT_EQ(available(), (QStringList{"[Orders]", "[Sales]"}));
    // The new statement picks another column and keeps rows 1 and 3, so these values can come only
    // from the altered view.
    EXPECT_EQ(rowsOf(QStringLiteral("[Sales]")), (QStringList{"10.5", "4"}));

    // The engine's names know no case, the lists do: sales is a further entry.
    createView(QStringLiteral("sales"), core::vbYes);
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(events[2].action, "AlterView");
    EXPECT_EQ(available(), (QStringList{"[Orders]", "[Sales]", "[sales]"}));
    // The collection is held by a pointer that can be null, so this is checked before it is read.
    ASSERT_TRUE(presenter->colCreatedViews);
    EXPECT_EQ(presenter->colCreatedViews->toStringList(), (QStringList{"[Sales]", "[sales]"}));

    // Once moved to the selected tables, a view created here is not listed again.
    presenter->state().lstPymTableSelection.clear();
    createView(QStringLiteral("Sales"), core::vbYes);
    EXPECT_EQ(available(), QStringList{});
}

TEST_P(ViewButton, ANameWithABlankIsCreatedAndAltered)
{
    createView(QStringLiteral("North Sales"));
    EXPECT_EQ(presenter->sQuotedViewName, "[North Sales]");
    setSql(QStringLiteral("SELECT [Orders].[ID] FROM [Orders] WHERE [Orders].[Region] = 'North'"));
    // The first click created the view, so this one has to find the same name again, blank
    // included, and take the path that alters it.
    createView(QStringLiteral("North Sales"), core::vbYes);
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[1].name, "North Sales");
    EXPECT_EQ(events[1].action, "AlterView");
    EXPECT_EQ(rowsOf(QStringLiteral("[North Sales]")), (QStringList{"1", "3"}));
    // The new entry goes in front, since N sorts before O.
    EXPECT_EQ(available(), (QStringList{"[North Sales]", "[Orders]"}));   // sorted
}

// Each name holds characters that would end a bracketed name, a string or a statement if they were
// read as SQL. The whole text has to arrive as one identifier, so each round must add exactly one
// view under that very name.
TEST_P(ViewButton, NamesThatTryToChangeTheStatementAreTheViewsNameAndChangeNothingElse)
{
    // Taken before the first click as the baseline. Each round adds one entry, and the full
    // comparison at the end would reveal a dropped table or a stray object.
    QStringList expected = objects();
    const QString names[] = {
        QStringLiteral("x] AS SELECT 1; DROP TABLE [Orders"),
        QStringLiteral("v]; DROP TABLE Orders; --"),
        QStringLiteral("a]b"),
        QStringLiteral("it's; \"odd\""),
    };
    for (const QString& name : names) {
        boxes.boxes.clear();
        createView(name, core::vbYes);
        // A single box means that no question to alter came up, so the name was not mistaken for
        // an existing one.
        ASSERT_EQ(boxes.boxes.size(), 1) << name.toStdString();
        EXPECT_EQ(boxes.boxes[0].prompt, QStringLiteral("View '%1' Successfully Created").arg(name));
        // Reading through the presenter's own quoted form shows that it leads back to the view
        // just made.
        EXPECT_EQ(rowsOf(presenter->sQuotedViewName), (QStringList{"North", "South", "North"})) << name.toStdString();
        expected << QStringLiteral("view:") + name;
    }
    EXPECT_EQ(presenter->sQuotedViewName, "[it's; \"odd\"]");
    // The expected list grows in order of creation, while objects() sorts by name without the
    // type. Both are sorted alike before they are compared.
    expected.sort();
    QStringList made = objects();
    made.sort();
    EXPECT_EQ(made, expected);
    EXPECT_EQ(events.size(), 4);
    EXPECT_EQ(rowsOf(QStringLiteral("[Orders]")).size(), 3);
}

TEST_P(ViewButton, EmptyNamesAndOtherErrorsStopWithTheirBoxes)
{
    // Cancel and an empty answer are the same.
    ui.answerCancel();
    // Clicked directly, because createView would replace the scripted Cancel with an OK.
    presenter->cmdCreateView_Click();
    createView(QString());
    ASSERT_EQ(boxes.boxes.size(), 2);
    for (const core::MsgBoxRequest& box : boxes.boxes) {
        EXPECT_EQ(box.prompt, "No Title entered, Create View cancelled");
        EXPECT_EQ(box.buttons, core::vbCritical | core::vbOKOnly);
        EXPECT_EQ(box.title, "Create View");
    }
    // Blanks are a name.
    boxes.boxes.clear();
    createView(QStringLiteral(" "));
    // The cancelled attempts sent no signal, so this is the first one. The name is not trimmed, or
    // it would have counted as empty.
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].name, " ");

    // A statement the engine refuses.
    setSql(QStringLiteral("SELECT FROM WHERE"));
    boxes.boxes.clear();
    createView(QStringLiteral("Broken"));
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].title, "Create View Error");
    EXPECT_TRUE(boxes.boxes[0].prompt.contains(QLatin1String("syntax error"))) << boxes.boxes[0].prompt.toStdString();
    // Still the one signal from the blank name: a refused statement is not announced.
    EXPECT_EQ(events.size(), 1);
    EXPECT_FALSE(objects().contains(QStringLiteral("view:Broken")));

    // A table's name is taken too; altering it fails on the engine and the
    // table stays.
    setSql(QStringLiteral("SELECT 1 AS One"));
    boxes.boxes.clear();
    createView(QStringLiteral("Orders"), core::vbYes);
    ASSERT_EQ(boxes.boxes.size(), 2);
    EXPECT_EQ(boxes.boxes[1].title, "Create View Error");
    EXPECT_EQ(rowsOf(QStringLiteral("[Orders]")).size(), 3);
    EXPECT_EQ(events.size(), 1);
}

TEST_P(ViewButton, AlteringOnAnotherProviderRunsNothing)
{
    createView(QStringLiteral("Sales"));
    // Only the provider name changes; the connection and the view stay as they were. The question
    // is still asked, and the refusal follows the Yes.
    kel().sDatabaseProvider = QStringLiteral("MS Access");
    setSql(QStringLiteral("SELECT 1 AS One"));
    boxes.boxes.clear();
    createView(QStringLiteral("Sales"), core::vbYes);
    ASSERT_EQ(boxes.boxes.size(), 2);
    EXPECT_EQ(boxes.boxes[1].prompt, "Altering a view is possible on SQL Server only.");
    EXPECT_EQ(boxes.boxes[1].title, "Create View Error");
    // Three rows mean the old definition is still in place; the new statement would give one.
    EXPECT_EQ(rowsOf(QStringLiteral("[Sales]")).size(), 3);
    EXPECT_EQ(events.size(), 1);
}

// The suffix tells the two runs apart in the test names, as in
// Engines/ViewButton.ANameWithABlankIsCreatedAndAltered/Odbc.
INSTANTIATE_TEST_SUITE_P(Engines, ViewButton, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Odbc" : "Native");
                         });

// What each engine says when CREATE VIEW meets a name that is taken: the
// question to alter follows exactly these.
TEST(ViewNameTaken, IsToldByTheStateTheServersNumberOrTheText)
{
    struct Case {
        const char* what;
        const char* state;
        qint64 native;
        const char* text;
        bool taken;
    };
    // One sign is enough. The second case has only its number to go by, since its text says
    // nothing of a name, and the third and fourth have only their text. State 42000 alone proves
    // nothing: it comes with 2714, which counts as taken, and with 102, which does not.
    const Case cases[] = {
        {"the driver's state", "42S01", 1, "table Sales already exists", true},
        {"the server's number", "42000", 2714, "[Microsoft][SQL Server]Error", true},
        {"the server's text", "", 0, "There is already an object named 'Sales' in the database.", true},
        {"another engine's text", "", 0, "name is already used by an existing object", true},
        {"a missing table", "42S02", 208, "Invalid object name 'Nope'.", false},
        {"a syntax error", "42000", 102, "Incorrect syntax near 'FROM'.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::ErrorInfo info;
        // The same in each case, so it cannot be what decides the result.
        info.number = -2147217900;
        info.description = QString::fromLatin1(c.text);
        info.sqlState = QString::fromLatin1(c.state);
        info.nativeError = c.native;
        EXPECT_EQ(savedqueries::isNameTakenError(core::RuntimeError(info)), c.taken);
    }
}

TEST(ViewButtonUnload, TheUnloadLetsTheCreatedViewsGo)
{
    resetKel();
    NoWindow view;
    frmKelPresenter p(view);
    p.colCreatedViews = std::make_unique<core::Collection>();
    p.colCreatedViews->add(core::Variant(QStringLiteral("[Sales]")), QStringLiteral("[Sales]"));
    // Lets the unload go through without the question about saving, which this test has no
    // recorder to answer.
    kel().bSkipSavePrompt = true;
    p.Form_Unload();
    // The collection itself must be gone, not merely emptied.
    EXPECT_FALSE(p.colCreatedViews);
    resetKel();
}

// A query saved on one kind of source and opened in a window loaded on the
// other: the open sets the run and view buttons and the join types by the
// kind it reconnects to, as the load does for the kind at hand.
TEST(SavedQueryAcrossKinds, TheOpenSetsTheButtonsAndTheJoinTypesByTheKindItReconnectsTo)
{
    const QString path = OdbcSetup::dir() + QStringLiteral("/kinds.db");
    makeFreshDatabase(path, kScript);
    // Both strings lead to the same file, so the kind of source is the only difference between the
    // two connections.
    const QString server = QStringLiteral("Driver={SQL Server};Server=local;Database=") + path;
    const QString access = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Kinds.orv"));
    NoWindow window;
    RecordingUiServices ui;
    MsgBoxRecorder boxes;

    // A snapshot by value, so what is read in the middle of the load can still be compared after
    // the open has changed the controls.
    struct Buttons {
        int runWidth;
        bool viewShown;
        QStringList joinTypes;
    };
    const auto buttons = [](const frmKelPresenter& p) {
        const frmKelState& s = p.state();
        return Buttons{s.cmdRunQuery.width(), s.cmdCreateView.visible(), s.cmbJoinType.items()};
    };
    // The file kind offers two join types, and the server kind adds the unequal one.
    const QStringList two = {"=", ">="};
    const QStringList three = {"=", ">=", "<>"};
    struct Case {
        const char* name;
        QString savedOn, loadedOn;
        bool allowView;
        Buttons atLoad, afterOpen;
    };
    // With views allowed, a server source narrows the run button from 1245 to 855 and shows the
    // view button. In the first case the window therefore starts at 1245 with two join types and
    // ends at 855 with three. Without views the width stays at 1245 and only the join types follow
    // the kind.
    const Case cases[] = {
        {"server query, window on the file, views allowed", server, access, true, {1245, false, two},
         {855, true, three}},
        {"server query, window on the file, no views", server, access, false, {1245, false, two},
         {1245, false, three}},
        {"file query, window on the server, views allowed", access, server, true, {855, true, three},
         {1245, false, two}},
        {"file query, window on the server, no views", access, server, false, {1245, false, three},
         {1245, false, two}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetKel();
        kel().bAllowSaveDeleteQuery = true;
        kel().bAllowJoinCreation = true;
        kel().bAllowCreateView = c.allowView;
        ASSERT_EQ(OpenDatabaseConnection(c.savedOn, 15, 30, QString(), QString()).count(), 0);
        kel().colTables = std::make_unique<core::Collection>();
        kel().colTables->add(QStringLiteral("[Orders]"), QStringLiteral("[Orders]"));
        {
            frmKelPresenter p(window);
            ASSERT_TRUE(p.Load());
            // The cases share one file name, so the file of the previous case is removed before
            // saving.
            QFile::remove(file);
            ui.answerOk({}, file);
            ASSERT_TRUE(p.cmdSaveQuery_Click());
            kel().bSkipSavePrompt = true;
            p.Form_Unload();
        }

        ASSERT_EQ(OpenDatabaseConnection(c.loadedOn, 15, 30, QString(), QString()).count(), 0);
        // These two have to be set before Load, which then opens the saved query as part of its
        // own work.
        kel().bOpenQuery = true;
        kel().sQueryName = file;
        frmKelPresenter q(window);
        // Stays empty if the load never reaches step 3, so the assertion below fails instead of
        // comparing default values.
        std::optional<Buttons> atLoad;
        q.loadStepHook = [&](int step) {
            // At this step the controls are set for the source at hand and the saved query has not
            // yet changed them.
            if (step == 3)
                atLoad = buttons(q);
        };
        ASSERT_TRUE(q.Load());
        EXPECT_TRUE(boxes.boxes.isEmpty());
        // The open has replaced the connection with the one the query was saved on.
        EXPECT_EQ(kel().activeConnection().connectionString(), c.savedOn);
        ASSERT_TRUE(atLoad);
        EXPECT_EQ(atLoad->runWidth, c.atLoad.runWidth);
        EXPECT_EQ(atLoad->viewShown, c.atLoad.viewShown);
        EXPECT_EQ(atLoad->joinTypes, c.atLoad.joinTypes);
        const Buttons after = buttons(q);
        EXPECT_EQ(after.runWidth, c.afterOpen.runWidth);
        EXPECT_EQ(after.viewShown, c.afterOpen.viewShown);
        EXPECT_EQ(after.joinTypes, c.afterOpen.joinTypes);
        // The join type list was refilled during the open, and a selection must still be there
        // afterwards.
        EXPECT_EQ(q.state().cmbJoinType.text(), "=");
        kel().bSkipSavePrompt = true;
        q.Form_Unload();
    }
    resetKel();
}

} // namespace
