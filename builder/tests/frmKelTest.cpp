/*
 * These tests drive the query builder window at two levels: most call `frmKelPresenter` directly
 * on a `NoWindow` view, and one shows a real `frmKel` and clicks its exit button. Both levels work
 * on the state returned by `kel()`, which the fixture resets before each test because a load reads
 * its settings and an unload clears part of it. Message boxes go to a recorder that supplies the
 * answer, and the bridge's `OrvClosed` signal is counted along with the error text it carries. A
 * close runs `Form_QueryUnload` first, which may refuse it, and then `Form_Unload`, which reports
 * the closing.
 */
#include "builder/frmKel.h"
#include "builder/frmKelPresenter.h"
#include "builder/tests/NoWindow.h"
#include "builder/tests/WindowFixture.h"
#include "control/KelGlobalDeclarations.h"
#include "control/OpenDatabaseConnection.h"
#include "control/clsBridge.h"
#include "control/tests/MsgBoxRecorder.h"
#include "control/tests/SqliteFixture.h"
#include "platform/core/ErrorInfo.h"
#include "platform/forms/LoadedForms.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

class BuilderWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetKel();
        closedWith.clear();
        closings = 0;
        // The bridge is both sender and context object, so Qt won't drop this connection when the
        // fixture is destroyed. The lambda captures `this`, so without the disconnect in
        // `TearDown` a later signal would write into a dead fixture.
        QObject::connect(&sharedBridge(), &clsBridge::OrvClosed, &sharedBridge(), [this](QString& error) {
            ++closings;
            closedWith = error;
        });
    }
    void TearDown() override
    {
        // Disconnecting comes before the unload, so a closing raised by the cleanup no longer
        // reaches the counter. With no receiver named, this removes every connection to
        // `OrvClosed`, not just the fixture's.
        QObject::disconnect(&sharedBridge(), &clsBridge::OrvClosed, nullptr, nullptr);
        windowfixture::unloadWindow();
    }

    MsgBoxRecorder boxes;
    int closings = 0;
    QString closedWith;
};

TEST_F(BuilderWindow, TheLoadAppliesTheSettingsAndMakesTheEmptyQueryModel)
{
    KelGlobalDeclarations& k = kel();
    // The settings must be in place before `Form_Load`, which copies them into the form and tab
    // state.
    k.sRunTimeControlCaption = QStringLiteral("Sales queries");
    k.oRunTimeControlIcon = automation::Picture::create(QImage(8, 8, QImage::Format_ARGB32));
    k.bAllowTableSelection = true;
    k.bAllowJoinCreation = false;
    k.bAllowFieldSelection = true;
    k.bShowQueryResults = false;

    NoWindow view;
    frmKelPresenter p(view);
    p.Form_Load();
    const frmKelState& s = p.state();
    EXPECT_EQ(s.stbOrv.text(), "Ready ..");
    EXPECT_EQ(s.TabKel.currentTab(), 0);
    EXPECT_EQ(s.form.caption(), "Sales queries");
    EXPECT_EQ(s.form.icon(), k.oRunTimeControlIcon);   // the same object
    EXPECT_EQ(s.cmdSaveQuery.caption(), "&Save ");
    // Tabs 0, 1, 2 and 4 follow the four flags set above (true, false, true, false). Tab 3 is
    // expected to be visible although no flag is set for it here.
    const bool visible[5] = {true, false, true, true, false};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(s.TabKel.tabVisible(i), visible[i]) << "tab " << i;

    ASSERT_TRUE(p.members().colOperators);
    EXPECT_EQ(p.members().colOperators->toStringList(),
              (QStringList{"=", ">", "<", ">=", "<=", "<>", "LIKE", "NOT LIKE", "IS NULL", "IS NOT NULL", "BETWEEN"}));
    for (const ado::RecordsetPtr& rs : {k.rsGroupBy, k.rsOrderBy, k.rsCalcFields, k.rsAlias, k.rsJoinTable,
                                        k.rsJoinTablesUsed, k.rsJoins, p.members().rsJoinPairFields}) {
        ASSERT_TRUE(rs);
        EXPECT_EQ(rs->state(), ado::adStateOpen);
    }
}

TEST_F(BuilderWindow, TheUnloadReleasesTheQueryAndReportsTheClosingWithTheLoadError)
{
    KelGlobalDeclarations& k = kel();
    k.colTables = std::make_unique<core::Collection>();
    k.colTables->add(QStringLiteral("[Orders]"), QStringLiteral("[Orders]"));
    NoWindow view;
    frmKelPresenter p(view);
    p.Form_Load();
    // The row can only be added after `Form_Load`, since the fixture's reset comes first and the
    // load is what provides an open recordset.
    k.rsAlias->addNew();
    k.rsAlias->setValue(QStringLiteral("Alias"), QStringLiteral("SUMOFAmount"));
    k.rsAlias->update();
    k.sSelectClause = QStringLiteral("SELECT [Orders].[Amount]");
    k.sCurrentSQL = QStringLiteral("SELECT 1");
    // Set after the load to stand for an error met while opening a query. The unload must pass it
    // on through the signal before clearing it; `closedWith` is a separate copy, so it survives
    // the clearing.
    p.sOpenQueryError = QStringLiteral("The query file could not be read");

    p.Form_Unload();
    EXPECT_EQ(closings, 1);
    EXPECT_EQ(closedWith, "The query file could not be read");
    EXPECT_EQ(p.sOpenQueryError, QString());
    EXPECT_FALSE(k.colTables);
    EXPECT_FALSE(k.rsGroupBy);
    EXPECT_FALSE(k.rsJoins);
    EXPECT_EQ(k.sSelectClause, QString());
    EXPECT_EQ(k.sCurrentSQL, QString());
    EXPECT_FALSE(p.members().colOperators);
    // The aliases outlive the window, and the next load keeps their rows.
    ASSERT_TRUE(k.rsAlias);
    frmKelPresenter next(view);
    next.Form_Load();
    EXPECT_EQ(k.rsAlias->recordCount(), 1);
}

TEST_F(BuilderWindow, TheClosingQuestion)
{
    // One row for each path through the closing question. `saved` means that the save was
    // attempted, not that it succeeded: the fourth row has `saveWrites` false and `saved` true.
    // The rows that expect no question still carry `vbCancel`, so a question asked by mistake
    // would also keep the window open and fail the `keptOpen` check.
    struct Case {
        const char* name;
        bool skipSavePrompt;
        bool allowSave;
        int answer;
        bool saveWrites;
        bool asked;
        bool keptOpen;
        bool saved;
    };
    const Case cases[] = {
        {"programmatic close", true, true, core::vbCancel, true, false, false, false},
        {"saving switched off", false, false, core::vbCancel, true, false, false, false},
        {"Yes saves, then closes", false, true, core::vbYes, true, true, false, true},
        {"Yes with the save not written keeps it open", false, true, core::vbYes, false, true, true, true},
        {"No closes", false, true, core::vbNo, true, true, false, false},
        {"Cancel keeps it open", false, true, core::vbCancel, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kel().bSkipSavePrompt = c.skipSavePrompt;
        kel().bAllowSaveDeleteQuery = c.allowSave;
        // The recorder is shared by all rows, so it is emptied to let each one expect exactly zero
        // or one box.
        boxes.boxes.clear();
        boxes.answer = c.answer;
        NoWindow view;
        frmKelPresenter p(view);
        p.state().form.setCaption(QStringLiteral("Orders"));
        int saves = 0;
        // Replaces the real save with a counter. Its return value decides whether a Yes goes on to
        // close: false sets `cancel` and keeps the window open.
        p.saveQuery = [&](frmKelPresenter&) {
            ++saves;
            return c.saveWrites;
        };
        // Starts at zero, meaning the close may go ahead; the presenter makes it nonzero to
        // refuse.
        int cancel = 0;
        p.Form_QueryUnload(cancel, 0);
        EXPECT_EQ(boxes.boxes.size(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(boxes.boxes[0].prompt, QStringLiteral("You have chosen to close Orders.") + kLineBreak
                                                 + QStringLiteral("Do you want to Save your changes before closing ?"));
            EXPECT_EQ(boxes.boxes[0].buttons, core::vbYesNoCancel | core::vbInformation);
            EXPECT_EQ(boxes.boxes[0].title, "Orders");
        }
        EXPECT_EQ(cancel != 0, c.keptOpen);
        EXPECT_EQ(saves, c.saved ? 1 : 0);
        // The skip flag covers a single close. In the first row it starts true and must be false
        // afterwards, or the next close would skip the question too.
        EXPECT_FALSE(kel().bSkipSavePrompt);
    }
}

TEST_F(BuilderWindow, AFailedLoadSaysSoWithTheCaptionItHadAndSkipsTheQuestion)
{
    // A status bar that fails before the run-time caption is set.
    NoWindow view;
    kel().sRunTimeControlCaption = QStringLiteral("Sales queries");
    kel().bAllowSaveDeleteQuery = true;
    frmKelPresenter p(view);
    // The exception is thrown inside the load sequence, and `Load` has to turn it into a message
    // box and a false result instead of letting it escape.
    p.loadStepHook = [](int step) {
        if (step == 4)
            throw core::RuntimeError(91, QStringLiteral("Object variable not set"));
    };
    EXPECT_FALSE(p.Load());
    ASSERT_EQ(boxes.boxes.size(), 1);
    // The two spaces before the name fit a caption that itself begins with a space, as the window
    // title does in the real window test. The run-time caption set above must not appear.
    EXPECT_EQ(boxes.boxes[0].prompt, QStringLiteral("Internal Error unable to load  BrennicDevelopment (Tessera)")
                                         + kLineBreak + QStringLiteral("Object variable not set"));
    EXPECT_EQ(boxes.boxes[0].buttons, core::vbCritical | core::vbOKOnly);
    EXPECT_EQ(boxes.boxes[0].title, "Internal Control Error");
    // Saving is allowed here, so without this flag the close after a failed load would ask about
    // saving.
    EXPECT_TRUE(kel().bSkipSavePrompt);

    // The close that follows asks nothing and reports an empty load error.
    int cancel = 0;
    p.Form_QueryUnload(cancel, 0);
    p.Form_Unload();
    EXPECT_EQ(cancel, 0);
    // Still the one box from the failed load, so the close added none.
    EXPECT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(closings, 1);
    EXPECT_EQ(closedWith, QString());
    EXPECT_FALSE(kel().bSkipSavePrompt);
}

TEST_F(BuilderWindow, TheWindowIsAFixedFrameOfFiveTabsListedAsLoadedWhileOpen)
{
    kel().sRunTimeControlCaption = QStringLiteral("Sales queries");
    kel().bAllowSaveDeleteQuery = true;
    kel().bAllowTableSelection = true;   // no columns to fetch at the load
    QWidget host;
    host.setGeometry(100, 100, 1000, 800);
    host.show();

    // `QPointer` turns null when the window is destroyed, which lets the test check the deletion
    // later without touching freed memory.
    QPointer<frmKel> w = frmKel::instance();
    EXPECT_EQ(w->windowTitle(), " BrennicDevelopment (Tessera)");
    // Creating the instance doesn't register it as loaded; `Show` does.
    EXPECT_FALSE(forms::isFormLoaded(QStringLiteral("frmKel")));
    w->Show(false, &host);
    EXPECT_TRUE(forms::isFormLoaded(QStringLiteral("frmKel")));
    // The lookup is case-sensitive.
    EXPECT_FALSE(forms::isFormLoaded(QStringLiteral("frmkel")));
    EXPECT_EQ(forms::loadedForm(QStringLiteral("frmKel")), w.data());
    EXPECT_EQ(w->size(), QSize(685, 478));
    // Equal minimum and maximum sizes are what stop the user resizing the window.
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    // The host passed to `Show` serves to centre the window and does not become its parent, so Qt
    // won't delete the window along with it.
    EXPECT_FALSE(w->parentWidget());
    // The tolerance is needed because `geometry()` leaves out the window frame while
    // `frameGeometry()` includes it, and integer centres round.
    EXPECT_NEAR(w->geometry().center().x(), host.frameGeometry().center().x(), 2);
    EXPECT_NEAR(w->geometry().center().y(), host.frameGeometry().center().y(), 2);
    ASSERT_EQ(w->TabKel->count(), 5);
    QStringList captions;
    for (int i = 0; i < 5; ++i)
        captions.append(w->TabKel->tabText(i));
    EXPECT_EQ(captions, (QStringList{" Select Tables", " Build Joins", " Select Fields", " Build Query",
                                     " Query Results"}));
    EXPECT_EQ(w->cmdExit->toolTip(), "Exit");
    EXPECT_EQ(w->stbOrv->currentMessage(), "Ready ..");
    // The free function finds the open window by itself. Once the window is closed the same call
    // throws, as checked further down.
    SetStatusText(QStringLiteral("Building SQL .."));
    EXPECT_EQ(w->stbOrv->currentMessage(), "Building SQL ..");

    // Cancel on the question keeps everything; the exit button then works again.
    boxes.answer = core::vbCancel;
    QTest::mouseClick(w->cmdExit, Qt::LeftButton);
    EXPECT_TRUE(w->isLoaded());
    EXPECT_EQ(frmKel::current(), w.data());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(closings, 0);
    boxes.answer = core::vbNo;
    QTest::mouseClick(w->cmdExit, Qt::LeftButton);
    // One box for each click: the recorder is not cleared between the cancelled and the accepted
    // close.
    EXPECT_EQ(boxes.boxes.size(), 2);
    EXPECT_FALSE(forms::isFormLoaded(QStringLiteral("frmKel")));
    EXPECT_FALSE(frmKel::current());
    EXPECT_EQ(closings, 1);
    EXPECT_THROW(SetStatusText(QStringLiteral("Ready ..")), core::RuntimeError);

    // The window object is discarded; the next showing is a new window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    frmKel* next = frmKel::instance();
    next->Show(false, &host);
    // Eleven is the length of the operator list in the first test, so the new window has been
    // through a full load. It stays open at the end, and `TearDown` unloads it.
    EXPECT_EQ(next->presenter().members().colOperators->count(), 11);
}

TEST_F(BuilderWindow, TheFieldTypeProbeAsksThePrivateConnection)
{
    SqliteFile db{"CREATE TABLE Orders (Id INTEGER, Note TEXT);"};
    // An empty string means that the connection opened; otherwise the text returned is the error.
    // The probe below is given `oActiveConnection`, so this must come first.
    ASSERT_TRUE(OpenDatabaseConnection(db.connectionString(), 0, 0, QString(), QString()).isEmpty());
    NoWindow view;
    // `Form_Load` is not called, as the probe doesn't depend on a loaded form.
    frmKelPresenter window(view);
    std::unique_ptr<querymodel::FieldTypeProbe> probe = window.newFieldTypeProbe();
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->FieldType(kel().oActiveConnection, QStringLiteral("[Orders]"), QStringLiteral("[Id]")),
              ado::adInteger);
    // A column that doesn't exist gives 0 instead of an exception, so callers must treat 0 as no
    // type found.
    EXPECT_EQ(probe->FieldType(kel().oActiveConnection, QStringLiteral("[Orders]"), QStringLiteral("[None]")), 0);
}

} // namespace
