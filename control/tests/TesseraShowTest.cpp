#include "TesseraFixture.h"

#include "control/OrvConnection.h"
#include "control/clsBridge.h"
#include "platform/automation/PropertyPage.h"

#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>

namespace {

class TesseraShow : public TesseraFixture {
protected:
    void show() { ctl.call(QStringLiteral("OrvShowTessera")); }

    static QString showMethodError()
    {
        const QString br = kLineBreak;
        return QStringLiteral("1 of 4 errors has been made.") + br + br
            + QStringLiteral("1. Invalid or unsupported connection attempted.") + br
            + QStringLiteral("2. Connection has not been set.") + br + QStringLiteral("3. Selected Tables are invalid.")
            + br + QStringLiteral("4. No Tables have been selected.") + br + br
            + QStringLiteral("Any Errors must be resolved before proceeding.");
    }
    // Also empties the recorded boxes, so a test can call it several times and each call expects
    // exactly one new box. A failed size check returns from this helper only, not from the calling
    // test.
    void expectShowMethodError()
    {
        ASSERT_EQ(boxes.boxes.size(), 1);
        EXPECT_EQ(boxes.boxes[0].prompt, showMethodError());
        EXPECT_EQ(boxes.boxes[0].buttons, core::vbOKOnly | core::vbCritical);
        EXPECT_EQ(boxes.boxes[0].title, "Show Method Error");
        boxes.boxes.clear();
    }
    // current() is null when there is no window, so it is tested before isLoaded().
    static bool builderOpen() { return frmKel::current() && frmKel::current()->isLoaded(); }
};

TEST_F(TesseraShow, AModalWindowReturnsOnlyAfterItClosedWithItsEventsInsideTheCall)
{
    makeConnection({sales.connectionString()});
    ctl.put(QStringLiteral("OrvModalForm"), true);
    ctl.put(QStringLiteral("OrvRunTimeControlCaption"), QStringLiteral("Sales queries"));
    sink.events.clear();
    // The question on closing is answered with No, which lets the window close without saving.
    boxes.answer = core::vbNo;

    bool ranInside = false;
    // The timer has to be queued before show(), because a modal showing does not return until the
    // window closes. Its zero delay fires inside the event loop of that showing, which is the only
    // moment the test can inspect the open window.
    QTimer::singleShot(0, [&] {
        frmKel* w = frmKel::current();
        // A failed ASSERT leaves just this lambda; ranInside then stays false and stops the test
        // after the showing.
        ASSERT_TRUE(w);
        ranInside = true;
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->isModal());
        EXPECT_EQ(w->windowTitle(), "Sales queries");
        EXPECT_EQ(w->size(), QSize(685, 478));
        EXPECT_EQ(w->stbOrv->currentMessage(), "Ready ..");
        EXPECT_EQ(w->TabKel->currentIndex(), 0);
        // Passing a saved name over the bridge is what raises QuerySaved, ahead of the OrvUnloaded
        // that the exit brings.
        sharedBridge().PassSavedQueryName(QStringLiteral("/q/sales.orv"));
        QTest::mouseClick(w->cmdExit, Qt::LeftButton);
    });
    show();
    ASSERT_TRUE(ranInside);
    EXPECT_FALSE(builderOpen());
    EXPECT_EQ(eventNames(), (QStringList{"QuerySaved", "OrvUnloaded"}));
    // OrvUnloaded carries one text: empty after an ordinary closing, the reason when a saved query
    // could not be opened.
    EXPECT_EQ(sink.events.last().args, QVariantList{QString()});
    // The exit asked the closing question with the run-time caption.
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].prompt, QStringLiteral("You have chosen to close Sales queries.") + kLineBreak
                                         + QStringLiteral("Do you want to Save your changes before closing ?"));
    EXPECT_EQ(boxes.boxes[0].buttons, core::vbYesNoCancel | core::vbInformation);
    EXPECT_EQ(boxes.boxes[0].title, "Sales queries");
    // The unload let go of the table list: the next showing needs a new connection.
    EXPECT_FALSE(kel().colTables);
    boxes.boxes.clear();
    show();
    expectShowMethodError();
}

TEST_F(TesseraShow, AControlThatEndsWhileItsModalWindowIsOpenReturnsFromTheShowing)
{
    makeConnection({sales.connectionString()});
    ctl.put(QStringLiteral("OrvModalForm"), true);
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(builderOpen());
        // Ends the control from within its own modal showing, so the call below has to unwind
        // although the user closed nothing.
        container->close();
    });
    ctl.call(QStringLiteral("OrvShowTessera"));
    EXPECT_FALSE(builderOpen());
    EXPECT_FALSE(kel().oActiveConnection);
    // The user is not asked about saving when the control itself goes away.
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(TesseraShow, AModelessWindowReturnsLoadedAndASecondShowingDoesNothing)
{
    makeConnection({sales.connectionString()});
    sink.events.clear();
    show();
    ASSERT_TRUE(builderOpen());
    frmKel* w = frmKel::current();
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    // With a window already loaded this call keeps the same window and raises no event;
    // OrvAlreadyLoaded comes from a connection attempt, further down.
    show();
    EXPECT_EQ(frmKel::current(), w);
    EXPECT_TRUE(sink.events.isEmpty());
    EXPECT_TRUE(boxes.boxes.isEmpty());

    // Closed by its close box with saving switched off: no question. The
    // host answers the closing as the demo host does; inside that handler the
    // window still counts as open.
    sink.onEvent = [&](const QString& name, QVariantList&) {
        if (name != QLatin1String("OrvUnloaded"))
            return;
        // The disconnect succeeds, but the new connection is refused because the window still
        // counts as loaded. That is why the state checked below is closed and not open on the
        // stock database.
        ctl.call(QStringLiteral("OrvDisconnectConnection"));
        makeConnection({stock.connectionString()});
    };
    kel().bAllowSaveDeleteQuery = false;
    w->close();
    EXPECT_FALSE(builderOpen());
    // The sink runs onEvent before it records the event. OrvUnloaded arrives first, its handler
    // provokes OrvAlreadyLoaded, and that inner event is recorded before the outer one is.
    EXPECT_EQ(eventNames(), (QStringList{"OrvAlreadyLoaded", "OrvUnloaded"}));
    EXPECT_TRUE(boxes.boxes.isEmpty());
    EXPECT_EQ(kel().activeConnection().state(), ado::adStateClosed);
    // The handler would otherwise stay installed and try to reconnect at a later OrvUnloaded.
    sink.onEvent = nullptr;
}

TEST_F(TesseraShow, ShowingTakesTheSettingsOfTheControlThatShows)
{
    makeConnection({sales.connectionString()});
    ctl.put(QStringLiteral("OrvAllowJoinCreation"), false);
    ctl.put(QStringLiteral("OrvCreateQueryRecordset"), false);   // and with it the results
    ctl.put(QStringLiteral("OrvRunTimeControlCaption"), QStringLiteral("Parts"));
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // The icon is an object, so it is set by reference with putRef rather than by put.
    ctl.putRef(QStringLiteral("OrvRunTimeControlIcon"), QVariant::fromValue(automation::Picture::create(image)));
    show();
    ASSERT_TRUE(builderOpen());
    frmKel* w = frmKel::current();
    EXPECT_EQ(w->windowTitle(), "Parts");
    EXPECT_FALSE(w->windowIcon().isNull());
    // Without joins page 1 is hidden, and without a recordset page 4 is. Hidden pages keep their
    // index, so pages 2 and 3 can still be addressed by the same numbers.
    EXPECT_TRUE(w->TabKel->isTabVisible(0));
    EXPECT_FALSE(w->TabKel->isTabVisible(1));
    EXPECT_TRUE(w->TabKel->isTabVisible(2));
    EXPECT_TRUE(w->TabKel->isTabVisible(3));
    EXPECT_FALSE(w->TabKel->isTabVisible(4));
    EXPECT_FALSE(kel().bCreateQueryRecordset);
}

TEST_F(TesseraShow, WithoutTablesTheFlagSilencesOneShowingAndThenTheBoxShows)
{
    show();
    expectShowMethodError();
    EXPECT_FALSE(builderOpen());

    dataLinkAnswer = std::nullopt;   // cancelled
    // Called without arguments, OrvMakeConnection asks for a connection through the data link
    // prompt, which answers here as cancelled.
    makeConnection();
    show();
    EXPECT_TRUE(boxes.boxes.isEmpty());
    // The cancelled prompt leaves a flag that keeps the next showing quiet. That showing uses the
    // flag up, so the one after it reports the missing tables again.
    EXPECT_FALSE(tessera()->noConnection());
    show();
    expectShowMethodError();

    // A connection whose schema gave nothing leads to the box as well.
    SqliteFile empty{"", QStringLiteral("empty.db")};
    makeConnection({empty.connectionString()});
    show();
    expectShowMethodError();
    // In the whole test just the connection to the empty database raised an event; the cancelled
    // prompt raised none. The size is tested first so that index 0 exists.
    EXPECT_TRUE(sink.events.size() == 1 && sink.events[0].name == QLatin1String("ConnectionComplete"));
}

TEST_F(TesseraShow, ASavedQueryLaunchShowsTheWindowWithoutTables)
{
    // The seventh argument asks for a launch from a saved query. No path follows it, so the
    // showing has to ask for the file in its Open dialog.
    makeConnection({QString(), QString(), QString(), 0, 0, 0, true});
    show();
    // Its Open dialog was cancelled: the window closed without a word.
    EXPECT_FALSE(builderOpen());
    EXPECT_TRUE(boxes.boxes.isEmpty());
    ASSERT_EQ(fileDialogRequests.size(), 1);
    EXPECT_EQ(fileDialogRequests[0].dialogTitle, "Open Saved Query");
    EXPECT_EQ(eventNames().last(), "OrvUnloaded");
    EXPECT_EQ(sink.events.last().args, QVariantList{QString()});
}

TEST_F(TesseraShow, ASavedQueryLaunchOpensTheQueryByItsPathOrReportsWhyItCannot)
{
    // A query saved from a showing on the host's tables, every one taken.
    makeConnection({sales.connectionString()});
    show();
    ASSERT_TRUE(builderOpen());
    frmKel::current()->state().cmdPymTableRightAll.userClick();
    const QStringList savedTables = frmKel::current()->state().lstPymTableTo.items();
    ASSERT_EQ(savedTables.size(), tables().size());
    const QString path = dir.filePath(QStringLiteral("Sales.orv"));
    fileDialogAnswer = path;
    ASSERT_TRUE(frmKel::current()->presenter().cmdSaveQuery_Click());
    closeBuilder();
    fileDialogAnswer.reset();
    ctl.call(QStringLiteral("OrvDisconnectConnection"));

    for (const QString& launch : {QStringLiteral("path"), QStringLiteral("dialog")}) {
        SCOPED_TRACE(launch.toStdString());
        if (launch == QLatin1String("dialog"))
            fileDialogAnswer = path;
        makeConnection({QString(), QString(), QString(), 0, 0, 0, true,
                        launch == QLatin1String("path") ? path : QString()});
        show();
        EXPECT_TRUE(builderOpen());
        EXPECT_TRUE(boxes.boxes.isEmpty());
        EXPECT_EQ(tables(), savedTables);
        EXPECT_EQ(frmKel::current()->state().lstPymTableTo.items(), savedTables);
        EXPECT_EQ(kel().activeConnection().state(), ado::adStateOpen);
        closeBuilder();
    }

    // A file that is not there: the message, and the host hears why.
    const QString missing = dir.filePath(QStringLiteral("Missing.orv"));
    sink.events.clear();
    makeConnection({QString(), QString(), QString(), 0, 0, 0, true, missing});
    show();
    EXPECT_FALSE(builderOpen());
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].title, "Error Opening Query : " + missing);
    ASSERT_EQ(eventNames(), QStringList{"OrvUnloaded"});
    EXPECT_EQ(sink.events[0].args, QVariantList{"Query " + missing + " can not be found at the specified location."
                                                + kLineBreak + "The file may be missing or corrupt."});
    EXPECT_FALSE(kel().bSkipSavePrompt);
}

TEST_F(TesseraShow, TheEndOfOneOfTwoControlsClosesTheSharedConnectionAndTheWindow)
{
    // Both controls work on the one connection and table list in kel(), so the end of either is
    // felt by the other.
    std::unique_ptr<automation::ControlContainer> second = another();
    second->initNew();
    RecordingSink secondSink;
    second->advise(&secondSink);
    second->dispatch().call(QStringLiteral("OrvMakeConnection"), {sales.connectionString()});
    makeConnection({sales.connectionString()});
    show();
    ASSERT_TRUE(builderOpen());
    // Both sinks are emptied after the window is up; what they hold later comes from the closing
    // alone.
    sink.events.clear();
    secondSink.events.clear();

    container->close();
    EXPECT_FALSE(builderOpen());
    EXPECT_FALSE(kel().oActiveConnection);
    EXPECT_FALSE(kel().rsSchemaTables);
    EXPECT_FALSE(kel().colTables);
    // No save question, and the flag is spent.
    EXPECT_TRUE(boxes.boxes.isEmpty());
    EXPECT_FALSE(kel().bSkipSavePrompt);
    // The ending control had detached: only the other one reports the closing.
    EXPECT_TRUE(sink.events.isEmpty());
    ASSERT_EQ(secondSink.events.size(), 1);
    EXPECT_EQ(secondSink.events[0].name, "OrvUnloaded");
    // The surviving control reads the shared connection, so its connection string is empty as
    // well.
    EXPECT_EQ(second->dispatch().get(QStringLiteral("OrvActiveConnectionString")).toString(), QString());

    // Ending the other one as well finds nothing left to tear down.
    auto* other = qobject_cast<Tessera*>(second->control());
    ASSERT_TRUE(other);
    // Ending is repeatable: two direct calls and the container's own close must pass without a box
    // and without leaving the skip flag set.
    other->terminate();
    other->terminate();
    second->close();
    EXPECT_FALSE(kel().bSkipSavePrompt);
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(TesseraShow, EndingAControlWithoutAWindowLeavesTheNextWindowsQuestion)
{
    std::unique_ptr<automation::ControlContainer> second = another();
    second->initNew();
    makeConnection({sales.connectionString()});
    // This control ends with no window open. Its teardown must not leave the skip flag behind, as
    // no closing window would use it up.
    second->close();
    EXPECT_FALSE(kel().bSkipSavePrompt);

    // The end of the second control closed the shared connection, so the table list has to be
    // fetched anew before showing.
    makeConnection({sales.connectionString()});
    show();
    ASSERT_TRUE(builderOpen());
    // Cancel makes the outcome visible: the window stays open only if the question was really
    // asked.
    boxes.answer = core::vbCancel;
    frmKel::current()->close();
    EXPECT_TRUE(builderOpen());   // the question was asked and kept it open
    EXPECT_EQ(boxes.boxes.size(), 1);
}

TEST_F(TesseraShow, OlderSpreadsheetDetailsAndTheActiveConnectionString)
{
    EXPECT_EQ(ctl.get(QStringLiteral("OrvActiveConnectionString")).toString(), QString());
    EXPECT_FALSE(kel().bExcel97DetailsSet);

    // The seventh argument is left out, and the trusted connection setting then becomes the text
    // NO.
    ctl.call(QStringLiteral("OrvExcel97ConnectionDetails"),
             {QStringLiteral("SQL Server"), QStringLiteral("Sales"), QStringLiteral("srv"), QString(),
              QStringLiteral("sa"), QStringLiteral("pw")});
    EXPECT_EQ(kel().sExcel97Driver, "SQL Server");
    EXPECT_EQ(kel().sExcel97Database, "Sales");
    EXPECT_EQ(kel().sExcel97Server, "srv");
    EXPECT_EQ(kel().sExcel97UserID, "sa");
    EXPECT_EQ(kel().sExcel97Password, "pw");
    EXPECT_EQ(kel().sExcel97TrustedConnection, "NO");
    EXPECT_TRUE(kel().bExcel97DetailsSet);

    // Invalid variants stand for omitted arguments. The second call replaces the earlier values
    // instead of merging with them, so the server name srv is gone afterwards.
    ctl.call(QStringLiteral("OrvExcel97ConnectionDetails"),
             {QStringLiteral("d"), QStringLiteral("db"), QVariant(), QVariant(), QVariant(), QVariant(), true});
    EXPECT_EQ(kel().sExcel97TrustedConnection, "YES");
    EXPECT_EQ(kel().sExcel97Server, QString());   // an omitted argument overwrites with ""
}

TEST_F(TesseraShow, EveryReadOfTheTableCollectionIsANewObjectOverTheSameList)
{
    makeConnection({sales.connectionString(), QString(), QString(), 0, 0, 0, false, QString(), true});
    QVariant first = ctl.get(QStringLiteral("OrvTableCollection"));
    QVariantList noArgs;
    // The same property is read once by name and once by its id; both ways have to deliver a fresh
    // object.
    const QVariant second = ctl.invoke(0x68030004, automation::InvokeKind::PropertyGet, noArgs);
    automation::Dispatch a = automation::Dispatch::fromValue(first);
    automation::Dispatch b = automation::Dispatch::fromValue(second);
    ASSERT_FALSE(a.isNull());
    ASSERT_FALSE(b.isNull());
    EXPECT_NE(a.object(), b.object());

    QVariantList none;
    const QVariant count = a.invoke(0x68030000, automation::InvokeKind::PropertyGet, none);
    EXPECT_EQ(count, qint64(3));
    // QVariant compares whole numbers by value across integer types, so the check above would also
    // pass for a 64-bit count. The type needs a check of its own.
    EXPECT_EQ(count.typeId(), QMetaType::Int);   // a Long
    // 4294967297 is 2 to the power of 32 plus 1. Cut to 32 bits it would become 1, a valid
    // position, so it has to fail with error 6, overflow, instead of returning the first table.
    QVariantList tooFar{qint64(4294967297)};
    EXPECT_EQ(errorOf([&] { b.invoke(0x60030006, automation::InvokeKind::Method, tooFar); }), 6);
    QVariantList remove{QStringLiteral("Customers")};
    b.invoke(0x60030002, automation::InvokeKind::Method, remove);
    // The removal through b shows up in a: the count drops from 3 to 2.
    EXPECT_EQ(a.invoke(0x68030000, automation::InvokeKind::PropertyGet, none), qint64(2));
    QVariantList add{QStringLiteral("Customers")};
    a.invoke(0x60030001, automation::InvokeKind::Method, add);
    // Positions count from 1 and a new table goes to the end, so Customers is now item 3. It was
    // added without brackets and comes back with them.
    QVariantList item{3};
    EXPECT_EQ(b.invoke(0x60030006, automation::InvokeKind::Method, item).toString(), "[Customers]");
    EXPECT_TRUE(boxes.boxes.isEmpty());

    // The object belongs to its holders and ends with the last of them.
    QPointer<QObject> object = a.object();
    a = automation::Dispatch();
    EXPECT_FALSE(object.isNull());   // the variant still holds it
    first = QVariant();
    EXPECT_TRUE(object.isNull());
}

TEST_F(TesseraShow, TheAboutBoxIsModalAndClosesOnEscape)
{
    bool shown = false;
    // The about box blocks its caller too, so the key press is queued before the call that opens
    // it.
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_TRUE(box);
        shown = true;
        EXPECT_EQ(box->windowTitle(), "About Tessera");
        QTest::keyClick(box, Qt::Key_Escape);
    });
    QVariantList none;
    // Invoked by its id, -552, rather than by name.
    ctl.invoke(-552, automation::InvokeKind::Method, none);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(QApplication::activeModalWidget());
}

// A container shows the control's property page and applies it to the control.
TEST_F(TesseraShow, TheContainerShowsThePropertyPageForTheControlAndItApplies)
{
    ASSERT_EQ(ctl.get(QStringLiteral("OrvCommandTimeout")), qint32(60));
    ctl.put(QStringLiteral("OrvConnectionString"), sales.connectionString());
    ctl.put(QStringLiteral("OrvCommandType"), QStringLiteral("Tables"));
    // Forgets the changes made by the two puts above, so that the list checked later holds only
    // what the page wrote.
    container->clearChangedProperties();

    QWidget designer;
    QList<automation::PropertyPage*> pages = container->createPropertyPages(&designer);
    ASSERT_EQ(pages.size(), 1);
    auto* page = qobject_cast<OrvConnection*>(pages[0]);
    ASSERT_TRUE(page);
    page->setObjects({container->control()});
    page->show();

    QStringList pick;
    for (int i = 0; i < page->lstKelSelTables->count(); ++i)
        pick.append(page->lstKelSelTables->item(i)->text());
    EXPECT_EQ(pick, (QStringList{"*", "[Customers]", "[Orders]"}));
    // Row 2 is [Orders], after the asterisk and [Customers]. The page writes each chosen name with
    // a semicolon before it, which gives the text ;[Orders].
    page->lstKelSelTables->item(2)->setSelected(true);
    page->txtCommandTimeout->setText(QStringLiteral("90"));
    EXPECT_TRUE(page->isDirty());

    page->applyChanges();
    EXPECT_FALSE(page->isDirty());
    EXPECT_EQ(ctl.get(QStringLiteral("OrvTableString")).toString(), ";[Orders]");
    EXPECT_EQ(ctl.get(QStringLiteral("OrvCommandTimeout")), qint32(90));
    EXPECT_EQ(ctl.get(QStringLiteral("ConnectionTimeout")), qint32(60));
    // Applying writes every field of the page, not just the edited ones: the connection string and
    // the connection timeout are listed although neither was touched.
    EXPECT_EQ(container->changedProperties(), (QStringList{"OrvConnectionString", "OrvCommandTimeout",
                                                           "ConnectionTimeout", "OrvCommandType", "OrvTableString"}));
    EXPECT_TRUE(boxes.boxes.isEmpty());

    // A timeout the control cannot hold: the page says so and stays changed;
    // the rest is applied.
    page->txtCommandTimeout->setText(QStringLiteral("99999999999"));
    page->txtConnectionTimeout->setText(QStringLiteral("30"));
    page->applyChanges();
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].prompt, "Overflow: OrvCommandTimeout");
    EXPECT_EQ(boxes.boxes[0].title, "OrvConnection Control");
    EXPECT_TRUE(page->isDirty());
    EXPECT_EQ(ctl.get(QStringLiteral("OrvCommandTimeout")), qint32(90));
    EXPECT_EQ(ctl.get(QStringLiteral("ConnectionTimeout")), qint32(30));
}

} // namespace
