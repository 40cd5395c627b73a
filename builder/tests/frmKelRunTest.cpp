// The run button and the Query Results tab, headless: the presenter over the
// sample database and over SQLite files made here.
#include "builder/frmKelPresenter.h"
#include "builder/tests/NoWindow.h"
#include "builder/tests/RecordingUiServices.h"
#include "control/KelGlobalDeclarations.h"
#include "control/OpenDatabaseConnection.h"
#include "control/clsBridge.h"
#include "control/tests/MsgBoxRecorder.h"
#include "control/tests/SqliteFixture.h"
#include "platform/core/MsgBox.h"
#include "platform/forms/BusyPointer.h"
#include "savedqueries/QueryRun.h"

#include <optional>

namespace {

// Expected messages are built with this CR LF, so a message broken with a bare LF fails the
// comparison.
const QString kLineBreak = QStringLiteral("\r\n");
const QString kCaption = QStringLiteral("Orders Desk");
// TESSERA_SAMPLE_DB must be a string literal supplied by the build, because it is appended to the
// connection string as it stands.
const QString kSample = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + TESSERA_SAMPLE_DB;

// One QueryComplete signal as it arrived. The signal passes references, so the handler copies the
// values here for the checks that run after the click has returned. Of the three recordsets in the
// signal only the first is kept.
struct Event {
    qint32 number = 0;
    QString error;
    QString sql;
    ado::RecordsetPtr results;
};

// What the panel shows, character by character.
QList<qint64> panelColours(const RichTextState& panel)
{
    // The result is compared with runOf over the same text length, so it has to be one entry per
    // character. A colouring run that is too long, too short or shifted then shows up as a
    // different list.
    return querymodel::paintedColours(panel.colouring(), int(panel.text().size()));
}

// Expected colours for a text whose head is coloured and whose rest is 0. runOf(255, 7, 15) gives
// seven entries of 255 followed by eight of 0. The second bound in the loop keeps a head longer
// than the text from writing past the list.
QList<qint64> runOf(qint64 head, int headLength, int length)
{
    QList<qint64> colours(length, 0);
    for (int i = 0; i < headLength && i < length; ++i)
        colours[i] = head;
    return colours;
}

// Reads one column in the order in which the recordset presents its rows now, which is how the
// sort tests see an order. The index is a position, so two columns of the same name stay apart.
// The recordset must not be null.
QStringList column(const ado::RecordsetPtr& rs, int index)
{
    QStringList values;
    for (qint64 r = 0; r < rs->visibleRowCount(); ++r)
        values << rs->valueAt(r, index).toString();
    return values;
}

// Fixture for the run button. SetUp puts the shared globals into a known state and listens on the
// bridge, then a test calls open() for a connection and a loaded presenter, statement() for the
// SQL, and clicks. Results are read from three places: the presenter's state, the kel() globals
// and the recorded boxes and events. Nothing works on the presenter before open() has made it.
class Run : public ::testing::Test {
protected:
    // The first test also calls this by hand between its cases. Its checks for exactly one event
    // hold only because the resetKel() before that call ends the earlier bridge connection; a
    // second live handler would record each run twice.
    void SetUp() override
    {
        resetKel();
        KelGlobalDeclarations& k = kel();
        k.sRunTimeControlCaption = kCaption;
        k.bAllowTableSelection = true;
        k.bAllowJoinCreation = true;
        k.bAllowFieldSelection = true;
        k.bShowQueryResults = true;
        k.bCreateQueryRecordset = true;
        k.bAllowExcelExport = true;
        // The handler captures the fixture, but the context object is the bridge itself, so the
        // end of the fixture does not disconnect it. That is why TearDown has to reset the
        // globals.
        QObject::connect(&sharedBridge(), &clsBridge::QueryComplete, &sharedBridge(),
                         [this](qint32& n, QString& e, QString& sql, ado::RecordsetPtr& rs, ado::RecordsetPtr&,
                                ado::RecordsetPtr&) { events.append(Event{n, e, sql, rs}); });
    }
    void TearDown() override
    {
        // The presenter goes first, so its destructor still finds the globals it worked with.
        presenter.reset();
        resetKel();
    }

    // ASSERT_ macros need a function that returns void, and a failure inside returns from this
    // helper only, not from the test that called it. Calling open() again replaces the connection,
    // the table list and the presenter.
    void open(const QString& connectionString, const QStringList& tables)
    {
        // An empty text means that the connection was made; otherwise the text says what failed.
        ASSERT_TRUE(OpenDatabaseConnection(connectionString, 0, 0, QString(), QString()).isEmpty());
        kel().colTables = std::make_unique<core::Collection>();
        for (const QString& t : tables)
            kel().colTables->add(t, t);
        presenter = std::make_unique<frmKelPresenter>(window);
        ASSERT_TRUE(presenter->Load());
        // Boxes shown while loading are dropped, so a test's count of boxes starts at zero with
        // its own first click.
        boxes.boxes.clear();
    }
    // The statement as the SQL window would hold it, and a SELECT clause
    // that names a field.
    void statement(const QString& sql)
    {
        // The run button stands on the Build Query tab; the run turns from
        // there to the results.
        s().TabKel.setCurrentTab(3);
        // The same clause serves for statements on other tables too. It only has to name a field
        // so that the run is not refused; the text that is run comes from txtSQL.
        kel().sSelectClause = QStringLiteral("SELECT [Categories].[CategoryName]");
        s().txtSQL.setText(sql);
    }
    frmKelState& s() { return presenter->state(); }

    // The presenter keeps working with this window, so the window is declared before it: members
    // are destroyed in reverse order, and the presenter is gone first even if TearDown did not
    // release it.
    NoWindow window;
    MsgBoxRecorder boxes;
    RecordingUiServices ui;
    std::unique_ptr<frmKelPresenter> presenter;
    QList<Event> events;
};

// Sets the same leftovers of an earlier run before each case and then checks what the run
// replaced, cleared or left alone. Without those leftovers a kept grid could not be told from one
// that was never filled.
TEST_F(Run, EveryOutcomeLeavesTheGridButtonsPanelStatusTabAndEventAsItsRowSays)
{
    enum Outcome { Refused, Success, NoRecordset, ConnectionError, OtherError };
    struct Case {
        const char* name;
        Outcome outcome;
        // With results not shown, a run without error minimises the window, while a run that fails
        // keeps it up so that the message can be seen. The last four cases cover both sides of
        // that.
        bool showResults;
    };
    const Case cases[] = {
        {"refused", Refused, true},          {"success", Success, true},
        {"no recordset", NoRecordset, true}, {"connection error", ConnectionError, true},
        {"other error", OtherError, true},   {"success, minimised", Success, false},
        {"no recordset, minimised", NoRecordset, false},
        {"other error, not minimised", OtherError, false},
        {"connection error, not minimised", ConnectionError, false},
    };
    const QString sql = QStringLiteral("SELECT CategoryID, CategoryName\r\nFROM Categories");
    const QString oldText = QStringLiteral("Earlier outcome");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(kSample, {QStringLiteral("[Categories]")});
        KelGlobalDeclarations& k = kel();
        k.bShowQueryResults = c.showResults;
        // This is all that separates the NoRecordset case from Success: the statement is the same,
        // but the run is told not to create a recordset.
        k.bCreateQueryRecordset = c.outcome != NoRecordset;
        events.clear();

        // What an earlier run left: rows in the grid, the buttons on, a
        // coloured outcome text.
        auto earlier = ado::Recordset::create();
        // This needs the live connection, so it comes after open() and before the ConnectionError
        // case closes that connection.
        savedqueries::openQueryResults(*earlier, QStringLiteral("SELECT 1 AS X"), k.oActiveConnection, 0);
        s().TabKel.setCurrentTab(3);
        s().dgrQueryResults.setDataSource(earlier);
        s().cmdAsc.setEnabled(true);
        s().cmdDesc.setEnabled(true);
        s().cmdExcel.setEnabled(true);
        s().txtSQLErrors.setText(oldText);
        // The colouring covers seven characters from position 0 with colour 255, that is the word
        // "Earlier". The checks below look for exactly this run, or for its absence.
        s().txtSQLErrors.setColouring({{{0, 7, 255}}, 0});
        presenter->SetStatusText(QStringLiteral("Before"));
        k.sCurrentSQL = QStringLiteral("SELECT earlier");
        k.rsQueryResults = earlier;

        if (c.outcome == Refused) {
            // The clause ends after the keyword and names no field. That alone brings the refusal,
            // whatever the SQL window holds.
            k.sSelectClause = QStringLiteral("SELECT ");
            s().txtSQL.setText(sql);   // a whole statement, refused all the same
        } else {
            statement(c.outcome == OtherError ? QStringLiteral("SELECT Nothing FROM NoSuchTable") : sql);
        }
        // The connection object stays in place but closed, unlike the test further down in which
        // there is no object at all. Both must end in the same box.
        if (c.outcome == ConnectionError)
            k.oActiveConnection->close();

        presenter->cmdRunQuery_Click();
        const RichTextState& panel = s().txtSQLErrors;
        // A depth of zero after the click shows that the busy pointer was taken back on this path
        // too, including the ones that end early.
        EXPECT_EQ(forms::BusyPointer::depth(), 0);

        switch (c.outcome) {
        case Refused:
            ASSERT_EQ(boxes.boxes.size(), 1);
            EXPECT_EQ(boxes.boxes[0].prompt, "No SELECT fields specified." + kLineBreak + "Unable to execute the SQL.");
            EXPECT_EQ(boxes.boxes[0].buttons, core::vbCritical | core::vbOKOnly);
            EXPECT_EQ(boxes.boxes[0].title, kCaption);
            EXPECT_EQ(s().stbOrv.text(), "Before");
            EXPECT_EQ(s().TabKel.currentTab(), 3);
            EXPECT_EQ(k.sCurrentSQL, "SELECT earlier");
            EXPECT_EQ(k.rsQueryResults, earlier);
            EXPECT_EQ(panel.text(), oldText);
            // A refused run stops before it touches the panel, so even the colours of the old text
            // survive. In the NoRecordset and ConnectionError cases the text stays as well, but
            // its colours are gone.
            EXPECT_EQ(panelColours(panel), runOf(255, 7, int(oldText.size())));
            EXPECT_EQ(s().dgrQueryResults.dataSource(), earlier);
            EXPECT_TRUE(events.isEmpty());
            break;
        case Success: {
            EXPECT_TRUE(boxes.boxes.isEmpty());
            EXPECT_EQ(k.sCurrentSQL, sql);   // CR LF kept
            // Compares pointers: the run has to bring a new recordset, not refill the one the grid
            // showed before.
            ASSERT_NE(k.rsQueryResults, earlier);
            EXPECT_EQ(s().dgrQueryResults.dataSource(), k.rsQueryResults);
            EXPECT_EQ(k.rsQueryResults->cursorLocation(), ado::adUseClient);
            EXPECT_EQ(k.rsQueryResults->cursorType(), ado::adOpenStatic);
            EXPECT_EQ(k.rsQueryResults->lockType(), ado::adLockReadOnly);
            EXPECT_TRUE(s().cmdAsc.enabled());
            EXPECT_TRUE(s().cmdDesc.enabled());
            EXPECT_TRUE(s().cmdExcel.enabled());
            const QString text = "Query Successful ... " + kLineBreak + "8 Records Returned";
            EXPECT_EQ(panel.text(), text);
            EXPECT_TRUE(panel.bold());
            // "Query Successful" is 16 characters long, so the colour ends before the dots, and
            // the record count on the second line stays uncoloured.
            EXPECT_EQ(panelColours(panel), runOf(0x004000, 16, int(text.size())));
            EXPECT_EQ(panel.colouring().selStart, 0);
            ASSERT_EQ(events.size(), 1);
            EXPECT_EQ(events[0].number, 0);
            EXPECT_EQ(events[0].error, "");
            EXPECT_EQ(events[0].sql, sql);
            ASSERT_EQ(events[0].results->state(), ado::adStateOpen);
            // The host receives its own recordset with the same rows, so what it does with the
            // pointer it got does not replace the one behind the grid.
            EXPECT_NE(events[0].results, k.rsQueryResults);   // a clone
            EXPECT_EQ(events[0].results->recordCount(), 8);
            break;
        }
        case NoRecordset:
            EXPECT_EQ(k.sCurrentSQL, sql);
            EXPECT_EQ(k.rsQueryResults, earlier);   // what the grid shows stays sortable
            EXPECT_EQ(s().dgrQueryResults.dataSource(), earlier);
            EXPECT_TRUE(s().cmdAsc.enabled());
            EXPECT_EQ(panel.text(), oldText);
            // The old words stay but are uncoloured from the first character on, so they no longer
            // stand out as the outcome of this run.
            EXPECT_EQ(panelColours(panel), runOf(0, 0, int(oldText.size())));
            ASSERT_EQ(events.size(), 1);
            EXPECT_EQ(events[0].number, 0);
            EXPECT_EQ(events[0].error, "");
            EXPECT_EQ(events[0].sql, sql);
            // Without a recordset the host still gets an object, in the closed state, and can ask
            // for its state without testing for null first.
            EXPECT_EQ(events[0].results->state(), ado::adStateClosed);
            EXPECT_NE(events[0].results, earlier);
            break;
        case ConnectionError:
            ASSERT_EQ(boxes.boxes.size(), 1);
            // Only the start is compared, because the connection string follows it. The password
            // test below covers how that string is shown.
            EXPECT_TRUE(boxes.boxes[0].prompt.startsWith("Unable to make a connection to the database." + kLineBreak
                                                         + "Connection string: "));
            EXPECT_EQ(boxes.boxes[0].buttons, core::vbCritical | core::vbOKOnly);
            EXPECT_EQ(boxes.boxes[0].title, kCaption);
            EXPECT_EQ(s().dgrQueryResults.dataSource(), earlier);
            EXPECT_EQ(k.rsQueryResults, earlier);
            EXPECT_TRUE(s().cmdAsc.enabled());
            EXPECT_TRUE(s().cmdExcel.enabled());
            EXPECT_EQ(panel.text(), oldText);
            EXPECT_EQ(panelColours(panel), runOf(0, 0, int(oldText.size())));
            // A connection failure is told to the user in the box alone; the host gets no event. A
            // statement that fails is the opposite: an event and panel text, but no box.
            EXPECT_TRUE(events.isEmpty());
            break;
        case OtherError: {
            EXPECT_TRUE(boxes.boxes.isEmpty());
            // A failed statement unbinds the grid and turns off the buttons that work on its rows,
            // so the rows of the earlier run cannot be taken for its result.
            EXPECT_EQ(s().dgrQueryResults.dataSource(), nullptr);
            EXPECT_FALSE(s().cmdAsc.enabled());
            EXPECT_FALSE(s().cmdDesc.enabled());
            EXPECT_FALSE(s().cmdExcel.enabled());
            ASSERT_EQ(events.size(), 1);
            EXPECT_NE(events[0].number, 0);
            EXPECT_FALSE(events[0].error.isEmpty());
            EXPECT_EQ(events[0].results->state(), ado::adStateClosed);
            // The wording of the error belongs to the data layer, so the expected text is built
            // from the event. This also proves that the panel and the host get the same words. The
            // coloured head "SQL Syntax Error :" is 18 characters long.
            const QString text = "SQL Syntax Error :" + kLineBreak + events[0].error;
            EXPECT_EQ(panel.text(), text);
            EXPECT_TRUE(panel.bold());
            EXPECT_EQ(panelColours(panel), runOf(255, 18, int(text.size())));
            break;
        }
        }
        if (c.outcome != Refused) {
            EXPECT_EQ(s().stbOrv.text(), "Ready ..");
            // Tab 4 holds the results. With results not shown the window stays on tab 3, where the
            // click was made.
            EXPECT_EQ(s().TabKel.currentTab(), c.showResults ? 4 : 3);
        }
        const bool minimised = !c.showResults && (c.outcome == Success || c.outcome == NoRecordset);
        EXPECT_EQ(s().form.windowState(), minimised ? 1 : 0);
        // Tears down and sets up by hand, in TearDown's order, so the next case meets fresh
        // globals and a new presenter. The final SetUp leaves the fixture in the state TearDown
        // expects.
        presenter.reset();
        resetKel();
        SetUp();
    }
}

// A positive limit cuts the rows, while 0 and -1 both mean no limit: of 50 rows, a limit of 10
// gives 10 and the other two give 50. A result without rows is still a success and reports 0
// records.
TEST_F(Run, MaxRecordsLimitsTheRowsAndAnEmptyResultCountsNone)
{
    // The recursive part starts at 1 and adds n + 1 while n is below 50, so the table holds 1 to
    // 50.
    SqliteFile db("CREATE TABLE Numbers (N INTEGER);"
                  "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 50)"
                  " INSERT INTO Numbers SELECT n FROM c;");
    struct Case {
        qint64 maxRecords;
        const char* sql;
        qint64 count;
    };
    const Case cases[] = {
        {10, "SELECT N FROM Numbers", 10},
        {0, "SELECT N FROM Numbers", 50},
        {-1, "SELECT N FROM Numbers", 50},
        {10, "SELECT N FROM Numbers WHERE N > 100", 0},
    };
    open(db.connectionString(), {QStringLiteral("[Numbers]")});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.maxRecords) + " " + c.sql);
        kel().lMaxRecords = c.maxRecords;
        statement(QString::fromLatin1(c.sql));
        presenter->cmdRunQuery_Click();
        EXPECT_EQ(s().txtSQLErrors.text(),
                  "Query Successful ... " + kLineBreak + QString::number(c.count) + " Records Returned");
        EXPECT_EQ(kel().rsQueryResults->recordCount(), c.count);
    }
}

// One presenter and one connection serve the whole loop, so anything a rejected statement left
// behind would spoil the correct one run straight after it.
TEST_F(Run, ARejectedStatementLeavesTheWindowUsableAndACorrectedOneRunsAtOnce)
{
    open(kSample, {QStringLiteral("[Categories]")});
    const char* const rejected[] = {
        "SELECT CategoryName FROM Categories; SELECT 1",   // a second statement
        "SELECT NoSuchFunction(CategoryName) FROM Categories",
        "SELECT CategoryName FROM Categories WHERE CategoryID = #31/31/2020#",
        "SELEC CategoryName FROM Categories",
    };
    for (const char* sql : rejected) {
        SCOPED_TRACE(sql);
        events.clear();
        statement(QString::fromLatin1(sql));
        presenter->cmdRunQuery_Click();
        // The list is cleared at the top of the loop, so this counts the rejected run alone. The
        // corrected run then adds a second event, which is why last() is read below.
        ASSERT_EQ(events.size(), 1);
        EXPECT_NE(events[0].number, 0);
        EXPECT_TRUE(s().txtSQLErrors.text().startsWith("SQL Syntax Error :" + kLineBreak));
        EXPECT_EQ(s().dgrQueryResults.dataSource(), nullptr);

        statement(QStringLiteral("SELECT CategoryName FROM Categories"));
        presenter->cmdRunQuery_Click();
        EXPECT_EQ(s().txtSQLErrors.text(), "Query Successful ... " + kLineBreak + "8 Records Returned");
        EXPECT_EQ(s().dgrQueryResults.dataSource(), kel().rsQueryResults);
        EXPECT_EQ(events.last().number, 0);
    }
}

TEST_F(Run, ARunOnAConnectionNeverOpenedShowsTheBoxAndRaisesNothing)
{
    open(kSample, {QStringLiteral("[Categories]")});
    // Here the pointer itself is null. The run has to notice that before it uses the connection.
    kel().oActiveConnection.reset();   // as after a saved query whose reconnect failed
    statement(QStringLiteral("SELECT CategoryName FROM Categories"));
    presenter->cmdRunQuery_Click();
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_TRUE(boxes.boxes[0].prompt.startsWith("Unable to make a connection to the database."));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(s().stbOrv.text(), "Ready ..");
}

// Tests the message function directly, without a window or a connection. The key name stays and
// its value is emptied, in whatever letter case the key is written. Values in braces or double
// quotes may hold a semicolon, a password may sit inside a quoted Extended Properties value, and a
// string without one comes back unchanged.
TEST_F(Run, TheConnectionBoxNeverShowsAPassword)
{
    struct Case {
        const char* connectionString;
        const char* shown;
    };
    const Case cases[] = {
        {"Provider=SQLOLEDB;Data Source=srv;User ID=sa;Password=s3cret", "Provider=SQLOLEDB;Data Source=srv;User ID=sa;Password="},
        {"Provider=SQLOLEDB;PWD=s3cret;Data Source=srv", "Provider=SQLOLEDB;PWD=;Data Source=srv"},
        {"provider=sqloledb;pwd=s3cret", "provider=sqloledb;pwd="},
        {"Provider=SQLOLEDB;PASSWORD={s3;cret};Initial Catalog=x", "Provider=SQLOLEDB;PASSWORD=;Initial Catalog=x"},
        {"Provider=SQLOLEDB;Password=\"s3;cret\";Initial Catalog=x", "Provider=SQLOLEDB;Password=;Initial Catalog=x"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb;Jet OLEDB:Database Password=s3cret",
         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb;Jet OLEDB:Database Password="},
        {"Provider=MSDASQL;Extended Properties=\"DSN=x;PWD=s3cret\"", "Provider=MSDASQL;Extended Properties=\"DSN=x;PWD=\""},
        {"Provider=SQLOLEDB;Data Source=srv", "Provider=SQLOLEDB;Data Source=srv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connectionString);
        const QString box = savedqueries::connectionFailureMessage(QString::fromLatin1(c.connectionString));
        EXPECT_EQ(box, "Unable to make a connection to the database." + kLineBreak + "Connection string: "
                           + QString::fromLatin1(c.shown));
        // The two halves are searched for separately, because cutting a quoted value at its inner
        // semicolon would remove one half and show the other.
        EXPECT_FALSE(box.contains("s3")) << box.toStdString();
        EXPECT_FALSE(box.contains("cret")) << box.toStdString();
    }
}

// The sort goes by column position. That is the only way to reach the fourth column, since it
// shares the name ID with the first.
TEST_F(Run, AscAndDescSortByTheColumnAtTheRememberedPosition)
{
    SqliteFile db("CREATE TABLE A (ID INTEGER, [Unit Name] TEXT, \"x]y\" TEXT);"
                  "CREATE TABLE B (ID INTEGER, A_ID INTEGER);"
                  "INSERT INTO A VALUES (1, 'pear', 'b'), (2, 'apple', 'c'), (3, 'fig', 'a');"
                  "INSERT INTO B VALUES (30, 1), (10, 2), (20, 3);");
    open(db.connectionString(), {QStringLiteral("[A]"), QStringLiteral("[B]")});
    statement(QStringLiteral("SELECT A.ID, A.[Unit Name], A.\"x]y\", B.ID FROM A INNER JOIN B ON A.ID = B.A_ID"));
    s().TabKel.setCurrentTab(3);
    presenter->cmdRunQuery_Click();
    // This pointer is kept through all sorts and compared again at the end: sorting reorders the
    // recordset in place and does not bind a new one.
    const ado::RecordsetPtr rs = s().dgrQueryResults.dataSource();
    ASSERT_TRUE(rs);
    ASSERT_EQ(rs->fields().count(), 4);
    EXPECT_EQ(presenter->lSortColumn, 0);

    struct Case {
        int header;   // -1: no header click
        bool descending;
        int column;
        QStringList values;
    };
    // The cases build on one another, so their order matters: a header of -1 sorts by the column
    // the last click chose. For column 3 the join pairs A's rows 1, 2 and 3 with the B.ID values
    // 30, 10 and 20, so ascending gives 10, 20, 30.
    const Case cases[] = {
        {-1, true, 0, {"3", "2", "1"}},                      // the first column before any click
        {-1, false, 0, {"1", "2", "3"}},
        {1, true, 1, {"pear", "fig", "apple"}},              // a name with a blank
        {-1, false, 1, {"apple", "fig", "pear"}},            // Asc afterwards: the same column
        {2, false, 2, {"a", "b", "c"}},                      // a name holding "]"
        {3, false, 3, {"10", "20", "30"}},                   // the second of two columns named ID
        {3, true, 3, {"30", "20", "10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.header) + (c.descending ? " desc" : " asc"));
        if (c.header >= 0)
            s().dgrQueryResults.userHeaderClick(c.header);
        EXPECT_EQ(presenter->lSortColumn, c.column);
        c.descending ? presenter->cmdDesc_Click() : presenter->cmdAsc_Click();
        EXPECT_EQ(column(rs, c.column), c.values);
    }
    EXPECT_TRUE(boxes.boxes.isEmpty());
    EXPECT_EQ(s().dgrQueryResults.dataSource(), rs);

    // Leaving the Build Query tab brings back the first column.
    s().TabKel.setCurrentTab(3);
    // The run had already turned to tab 4, so the test first goes back to tab 3 and then leaves it
    // again; the change away from tab 3 is what resets the column.
    s().TabKel.setCurrentTab(4);
    EXPECT_EQ(presenter->lSortColumn, 0);
}

TEST_F(Run, ASortTheDataLayerRefusesIsReportedAndLeavesTheRows)
{
    open(kSample, {QStringLiteral("[Categories]")});
    statement(QStringLiteral("SELECT CategoryID FROM Categories"));
    presenter->cmdRunQuery_Click();
    const ado::RecordsetPtr rs = kel().rsQueryResults;
    const QStringList before = column(rs, 0);
    // The result has a single field, so position 5 does not exist. The presenter remembers it all
    // the same, and the refusal comes only when the sort is tried.
    presenter->dgrQueryResults_HeaderClick(5);   // beyond the last field
    presenter->cmdAsc_Click();
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].buttons, core::vbCritical | core::vbOKOnly);
    EXPECT_EQ(boxes.boxes[0].title, s().form.caption());
    EXPECT_FALSE(boxes.boxes[0].prompt.isEmpty());
    EXPECT_EQ(column(rs, 0), before);

    // A negative column means no sort: nothing happens.
    presenter->lSortColumn = -1;
    presenter->cmdDesc_Click();
    // Still the one box from the refused sort: a negative column ends the click before the data
    // layer is asked.
    EXPECT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(column(rs, 0), before);
}

// The grid starts with one split, which cannot be removed. The clicks take it to 2, 3, 2 and back
// to 1, and the delete button is on exactly while there is more than one.
TEST_F(Run, TheSplitButtonsFollowTheSplitsUpToTheGridsLimit)
{
    open(kSample, {QStringLiteral("[Categories]")});
    GridSlotState& grid = s().dgrQueryResults;
    EXPECT_TRUE(s().cmdResAddSplit.enabled());
    EXPECT_FALSE(s().cmdResDeleteSplit.enabled());
    presenter->cmdResAddSplit_Click();
    EXPECT_EQ(grid.splitCount(), 2);
    EXPECT_TRUE(s().cmdResDeleteSplit.enabled());
    presenter->cmdResAddSplit_Click();
    presenter->cmdResDeleteSplit_Click();
    EXPECT_EQ(grid.splitCount(), 2);
    EXPECT_TRUE(s().cmdResDeleteSplit.enabled());
    presenter->cmdResDeleteSplit_Click();
    EXPECT_EQ(grid.splitCount(), 1);
    EXPECT_FALSE(s().cmdResDeleteSplit.enabled());

    // At the grid's limit the addition is refused and still enables "- Split".
    while (grid.splitCount() < grid.splitLimit)
        presenter->cmdResAddSplit_Click();
    // Turned off by hand, because the earlier additions had left it on and the check after the
    // refused addition would prove nothing.
    s().cmdResDeleteSplit.setEnabled(false);
    presenter->cmdResAddSplit_Click();
    EXPECT_EQ(grid.splitCount(), grid.splitLimit);
    EXPECT_TRUE(s().cmdResDeleteSplit.enabled());
}

} // namespace

namespace {

TEST_F(Run, TheResizeKeepsExportOnlyForOpenResultsWithRowsAndTheUnloadLetsThemGo)
{
    open(kSample, {QStringLiteral("[Categories]")});
    struct Case {
        const char* sql;
        bool exportOn;
    };
    const Case cases[] = {
        {"SELECT CategoryName FROM Categories", true},
        {"SELECT CategoryName FROM Categories WHERE CategoryID < 0", false},
        {"SELECT Nothing FROM Nowhere", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        statement(QString::fromLatin1(c.sql));
        presenter->cmdRunQuery_Click();
        // Forced on before the resize, so an off state afterwards can only come from Form_Resize,
        // not from the run.
        s().cmdExcel.setEnabled(true);
        presenter->Form_Resize();
        EXPECT_EQ(s().cmdExcel.enabled(), c.exportOn);
    }

    statement(QStringLiteral("SELECT CategoryName FROM Categories"));
    presenter->cmdRunQuery_Click();
    // This extra pointer keeps the recordset alive past the unload, so the test can see that the
    // unload closes it and does not merely drop its own reference.
    const ado::RecordsetPtr results = kel().rsQueryResults;
    presenter->Form_Unload();
    EXPECT_FALSE(kel().rsQueryResults);
    EXPECT_EQ(results->state(), ado::adStateClosed);
    EXPECT_EQ(s().dgrQueryResults.dataSource(), nullptr);
    EXPECT_EQ(kel().sCurrentSQL, "");
}

} // namespace

namespace {

TEST_F(Run, AStatementPastItsCommandTimeoutIsAnErrorOutcomeAndTheNextRunWorks)
{
    open(kSample, {QStringLiteral("[Categories]")});
    kel().oActiveConnection->setCommandTimeout(1);
    // The recursion has no end condition, so nothing but the command timeout ends this statement.
    // If the timeout were not applied, the test would hang.
    statement(QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c) SELECT COUNT(*) FROM c"));
    presenter->cmdRunQuery_Click();
    ASSERT_EQ(events.size(), 1);
    EXPECT_NE(events[0].number, 0);
    EXPECT_EQ(s().txtSQLErrors.text(), "SQL Syntax Error :" + kLineBreak + events[0].error);
    EXPECT_EQ(s().dgrQueryResults.dataSource(), nullptr);
    EXPECT_FALSE(s().cmdAsc.enabled());
    EXPECT_TRUE(boxes.boxes.isEmpty());

    // Runs on the same connection with the one-second limit still set, so the interrupted
    // statement must not have left the connection busy.
    statement(QStringLiteral("SELECT CategoryName FROM Categories"));
    presenter->cmdRunQuery_Click();
    EXPECT_EQ(s().txtSQLErrors.text(), "Query Successful ... " + kLineBreak + "8 Records Returned");
    EXPECT_EQ(events.last().number, 0);
}

} // namespace
