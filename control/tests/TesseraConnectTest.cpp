/*
 * Drives OrvMakeConnection as a host would and checks the event it raises, the shared state it
 * leaves in kel() and whether a message box appeared. The connection string can come from an
 * argument, from the design-time property or from the data link dialog, and a call that opens a
 * saved query attempts no connection at all. With the design-time string the table list is cut
 * from OrvTableString; with the other two it is read from the schema. A connection that fails is
 * reported through ConnectionComplete with a number other than 0, whereas a failure while cutting
 * the table string shows a box and raises no event.
 */
#include "TesseraFixture.h"

#include <optional>
#include <stdexcept>

namespace {

using TesseraConnect = TesseraFixture;

TEST_F(TesseraConnect, AConnectionByArgumentListsTheSchemaAndReportsSuccess)
{
    makeConnection({sales.connectionString()});
    // Number, description and source of the error: 0 and two empty strings mean success.
    EXPECT_EQ(connectionComplete(), (QVariantList{qint32(0), QString(), QString()}));
    // Without RemoveSystemTables every row of the schema is an entry, keyed by
    // itself, in the order of the rowset.
    EXPECT_EQ(tables(), (QStringList{"[sqlite_sequence]", "[Customers]", "[Orders]", "[BigOrders]"}));
    EXPECT_TRUE(kel().colTables->containsKey(QStringLiteral("[Orders]")));
    EXPECT_TRUE(tessera()->isBridgeAttached());
    EXPECT_EQ(ctl.get(QStringLiteral("OrvActiveConnectionString")).toString(), sales.connectionString());
    EXPECT_TRUE(boxes.boxes.isEmpty());

    sink.events.clear();
    // The last argument is RemoveSystemTables. With it set, [sqlite_sequence], a table SQLite
    // keeps for itself, drops out and the other three keep their order.
    makeConnection({sales.connectionString(), QString(), QString(), 0, 0, 0, false, QString(), true});
    EXPECT_EQ(connectionComplete().value(0), qint32(0));
    EXPECT_EQ(tables(), (QStringList{"[Customers]", "[Orders]", "[BigOrders]"}));
}

TEST_F(TesseraConnect, TheSampleDatabaseOffersItsEightTables)
{
    const QString cs = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + QStringLiteral(TESSERA_SAMPLE_DB);
    makeConnection({cs, QString(), QString(), 0, 0, 0, false, QString(), true});
    EXPECT_EQ(connectionComplete().value(0), qint32(0));
    // Sorted on both sides, so this test checks which tables are offered and not the order in
    // which the schema lists them.
    QStringList sorted = tables();
    sorted.sort();
    EXPECT_EQ(sorted, (QStringList{"[Categories]", "[Customers]", "[Employees]", "[Order Details]", "[Orders]",
                                   "[Products]", "[Shippers]", "[Suppliers]"}));
    EXPECT_EQ(kel().sDatabaseProvider, "MS Access");
}

TEST_F(TesseraConnect, TheThreeSourcesAndTheirPrecedence)
{
    struct Case {
        const char* name;
        bool designString;          // OrvConnectionString set to the stock database
        QVariantList args;
        // What the dialog gives back: nullopt stands for a cancelled dialog, a string for one that
        // was confirmed.
        std::optional<QString> dialog;
        QString connectedTo;        // "" when nothing was attempted
        QStringList tables;
        bool prompted;
        bool openQuery;
    };
    const QString stockCs = stock.connectionString();
    const QString salesCs = sales.connectionString();
    // The seventh argument asks for a saved query and the eighth names one. Either is enough to
    // skip the connection: namedQuery leaves the seventh false and bOpenQuery still ends up true.
    const QVariantList openQuery{QString(), QString(), QString(), 0, 0, 0, true};
    const QVariantList namedQuery{QString(), QString(), QString(), 0, 0, 0, false, QStringLiteral("/q/sales.orv")};
    const QVariantList argumentAndQuery{salesCs, QString(), QString(), 0, 0, 0, true};
    const Case cases[] = {
        {"design-time string", true, {}, std::nullopt, stockCs, {"[A]", "[B]"}, false, false},
        {"argument wins over the design string", true, {salesCs, QString(), QString(), 0, 0, 0, false, QString(), true},
         std::nullopt, salesCs, {"[Customers]", "[Orders]", "[BigOrders]"}, false, false},
        {"design string and a saved query", true, openQuery, std::nullopt, QString(), {}, false, true},
        {"a query name alone opens a saved query", false, namedQuery, std::nullopt, QString(), {}, false, true},
        {"an argument and a saved query", false, argumentAndQuery, std::nullopt, QString(), {}, false, true},
        {"the dialog", false, {}, salesCs, salesCs, {"[sqlite_sequence]", "[Customers]", "[Orders]", "[BigOrders]"},
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetKel();
        sink.events.clear();
        dataLinkPrompts = 0;
        dataLinkAnswer = c.dialog;
        container->initNew();
        ctl.put(QStringLiteral("OrvConnectionString"), c.designString ? stockCs : QString());
        ctl.put(QStringLiteral("OrvTableString"), QStringLiteral(";[A];[B]"));
        // A turn that attempts no connection leaves this flag true, so it is cleared by hand to
        // keep one case from deciding the next.
        tessera()->setNoConnection(false);

        makeConnection(c.args);
        EXPECT_EQ(kel().sConnectionString, c.connectedTo);
        EXPECT_EQ(tables(), c.tables);
        // The dialog is the last resort. It comes up once when there is neither an argument, a
        // design-time string nor a saved query, and stays away in the other cases.
        EXPECT_EQ(dataLinkPrompts, c.prompted ? 1 : 0);
        EXPECT_EQ(kel().bOpenQuery, c.openQuery);
        EXPECT_TRUE(tessera()->isBridgeAttached());
        // A saved query leads to no event, neither success nor failure. The host can tell from
        // noConnection() that nothing was attempted, while the bridge is attached either way.
        if (c.connectedTo.isEmpty()) {
            EXPECT_TRUE(sink.events.isEmpty());
            EXPECT_TRUE(tessera()->noConnection());
        } else {
            EXPECT_EQ(connectionComplete().value(0), qint32(0));
            EXPECT_FALSE(tessera()->noConnection());
        }
    }
    // The last turn of the loop named no query, so the name from the fourth case must not have
    // survived the resets in between.
    EXPECT_EQ(kel().sQueryName, QString());
    makeConnection(namedQuery);
    EXPECT_EQ(kel().sQueryName, "/q/sales.orv");
}

TEST_F(TesseraConnect, LaunchValuesAreStored)
{
    makeConnection({sales.connectionString(), QString(), QString(), 5, 7, 250});
    // The fourth, fifth and sixth arguments are the connect timeout, the command timeout and the
    // record limit: 5, 7 and 250 in this call.
    EXPECT_EQ(kel().lMaxRecords, 250);
    EXPECT_EQ(kel().lConnectTimeout, 5);
    EXPECT_EQ(kel().lCommandTimeout, 7);
    EXPECT_FALSE(kel().bOpenQuery);
}

TEST_F(TesseraConnect, AFailedConnectionReportsItsErrorAndKeepsTheTableList)
{
    makeConnection({stock.connectionString()});
    ASSERT_EQ(tables(), QStringList{"[Parts]"});
    // Detached so that the first turn of the loop shows a failed connection attaching the bridge
    // by itself.
    tessera()->detachBridge();

    struct Case {
        const char* name;
        QString connectionString;
        qint32 number;        // 0: any number but 0
        QString description;
        QString source;
    };
    const Case cases[] = {
        {"missing file", QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + stock.dirPath("none.db"), 0,
         QString(), QString()},
        {"unsupported provider", QStringLiteral("Provider=Other.Provider;Data Source=x"), -2147221491,
         QStringLiteral("Database Provider not supported"), QStringLiteral("Provider Property")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.events.clear();
        makeConnection({c.connectionString});
        const QVariantList args = connectionComplete();
        ASSERT_EQ(args.size(), 3);
        // Only the unsupported provider has a fixed number, text and source to compare. For the
        // missing file it is enough that the number is not 0 and the description is not empty.
        if (c.number)
            EXPECT_EQ(args[0], c.number);
        else
            EXPECT_NE(args[0].toInt(), 0);
        if (!c.description.isEmpty()) {
            EXPECT_EQ(args[1].toString(), c.description);
            EXPECT_EQ(args[2].toString(), c.source);
        } else {
            EXPECT_FALSE(args[1].toString().isEmpty());
        }
        // The list from the first, successful connection is still there, so a failed attempt must
        // not clear it before the outcome is known.
        EXPECT_EQ(tables(), QStringList{"[Parts]"});
        EXPECT_TRUE(tessera()->isBridgeAttached());
        EXPECT_TRUE(boxes.boxes.isEmpty());
    }
}

TEST_F(TesseraConnect, AHandlerThatFailsLeavesTheConnectionMadeAndShowsNoBox)
{
    struct Case {
        const char* host;
        std::function<void()> failOn;   // makes the host's ConnectionComplete handler fail
    };
    // Filled by the second case when it connects its slot, and needed after the loop to disconnect
    // it again.
    std::optional<QMetaObject::Connection> direct;
    const Case cases[] = {
        {"a late-bound sink",
         [&] {
             sink.onEvent = [](const QString&, QVariantList&) { throw core::RuntimeError(5, QStringLiteral("host")); };
         }},
        {"a slot of its own",
         [&] {
             // Silences the sink from the first case, so that the direct slot is the only thing
             // that fails in this turn.
             sink.onEvent = nullptr;
             direct = QObject::connect(tessera(), &Tessera::ConnectionComplete, tessera(),
                                       [](qint32&, QString&, QString&) { throw std::runtime_error("host"); });
         }},
    };
    for (const Case& c : cases) {
        resetKel();
        boxes.boxes.clear();
        c.failOn();
        // The event is raised once the connection is made, so an exception from the host must
        // neither reach the caller nor undo the work. The checks below find the list, the bridge
        // and the open connection in place.
        EXPECT_NO_THROW(makeConnection({sales.connectionString()})) << c.host;
        EXPECT_TRUE(boxes.boxes.isEmpty()) << c.host;
        QStringList listed = tables();
        listed.sort();
        EXPECT_EQ(listed, (QStringList{"[BigOrders]", "[Customers]", "[Orders]", "[sqlite_sequence]"})) << c.host;
        EXPECT_TRUE(tessera()->isBridgeAttached()) << c.host;
        EXPECT_EQ(kel().activeConnection().state(), ado::adStateOpen) << c.host;
    }
    QObject::disconnect(*direct);
}

TEST_F(TesseraConnect, TheTableStringIsCutAtSemicolons)
{
    // Connecting without an argument makes this string the source, and only then does
    // OrvTableString decide the table list.
    ctl.put(QStringLiteral("OrvConnectionString"), stock.connectionString());
    struct Case {
        QString tableString;
        QStringList tables;
        bool failed;          // the method's own message box, no event
        QString error = {};   // its description and source: the runtime's own errors come from the library
    };
    // Empty pieces are skipped, so ";[A];;[B];" gives two entries, and an empty string gives none
    // and still succeeds. In "[A];[A]" the second piece hits the key of the first, and the entry
    // already added stays. A string of 32768 characters fails before any entry is made, and the
    // [A] of the turn before is gone by then.
    const Case cases[] = {
        {QStringLiteral(";[A];;[B];"), {"[A]", "[B]"}, false},
        {QStringLiteral("[A]"), {"[A]"}, false},
        {QString(), {}, false},
        {QStringLiteral("[A];[A]"), {"[A]"}, true,
         "This key is already associated with an element of this collection\r\nBrennicTessera"},
        {QString(32768, u'x'), {}, true, "Overflow\r\nBrennicTessera"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tableString.left(20).toStdString());
        sink.events.clear();
        boxes.boxes.clear();
        ctl.put(QStringLiteral("OrvTableString"), c.tableString);
        makeConnection();
        EXPECT_EQ(tables(), c.tables);
        if (c.failed) {
            // Here the method itself failed, so the host gets no ConnectionComplete, not even one
            // with an error number.
            EXPECT_TRUE(sink.events.isEmpty());
            ASSERT_EQ(boxes.boxes.size(), 1);
            EXPECT_EQ(boxes.boxes[0].prompt, QStringLiteral("Connection method has failed.") + kLineBreak + c.error);
            EXPECT_EQ(boxes.boxes[0].buttons, core::vbOKOnly);
            EXPECT_EQ(boxes.boxes[0].title, "OrvMakeConnection");
        } else {
            EXPECT_EQ(connectionComplete().value(0), qint32(0));
            EXPECT_TRUE(boxes.boxes.isEmpty());
        }
    }
    // Exactly 32,767 characters are still read.
    ctl.put(QStringLiteral("OrvTableString"), QString(32767, u'x'));
    makeConnection();
    // Without a semicolon the whole string is one piece and so one entry.
    EXPECT_EQ(tables().size(), 1);
}

TEST_F(TesseraConnect, ACancelledOrEmptyDialogAttemptsNothing)
{
    dataLinkAnswer = std::nullopt;
    makeConnection();
    EXPECT_EQ(dataLinkPrompts, 1);
    EXPECT_TRUE(sink.events.isEmpty());
    EXPECT_TRUE(boxes.boxes.isEmpty());
    EXPECT_TRUE(tessera()->noConnection());
    // A cancelled dialog ends the call before the bridge is attached. An answer that is confirmed
    // but empty, tested next, attaches it and still attempts nothing.
    EXPECT_FALSE(tessera()->isBridgeAttached());

    tessera()->setNoConnection(false);
    dataLinkAnswer = QString();
    makeConnection();
    EXPECT_TRUE(sink.events.isEmpty());
    EXPECT_TRUE(tessera()->noConnection());
    EXPECT_TRUE(tessera()->isBridgeAttached());
    EXPECT_EQ(kel().sConnectionString, QString());
}

TEST_F(TesseraConnect, WhileABuilderWindowIsOpenOnlyOrvAlreadyLoadedIsRaised)
{
    makeConnection({sales.connectionString()});
    ctl.call(QStringLiteral("OrvShowTessera"));
    ASSERT_TRUE(frmKel::current() && frmKel::current()->isVisible());
    sink.events.clear();

    // Each value differs from what the open window was started with. The checks below find the
    // query name, the record limit and the connection string unchanged, so the call has to turn
    // back before it stores anything.
    makeConnection({stock.connectionString(), QString(), QString(), 0, 0, 99, false, QStringLiteral("/q/x.orv")});
    ASSERT_EQ(sink.events.size(), 1);
    EXPECT_EQ(sink.events[0].name, "OrvAlreadyLoaded");
    EXPECT_EQ(sink.events[0].id, 6);
    EXPECT_EQ(kel().sQueryName, QString());
    EXPECT_EQ(kel().lMaxRecords, 0);
    EXPECT_EQ(kel().sConnectionString, sales.connectionString());
}

TEST_F(TesseraConnect, DisconnectingClosesTheSharedConnectionAndNothingElse)
{
    makeConnection({sales.connectionString()});
    ctl.call(QStringLiteral("OrvDisconnectConnection"));
    EXPECT_EQ(kel().activeConnection().state(), ado::adStateClosed);
    // The four entries include [sqlite_sequence], as the call did not ask for system tables to be
    // removed. The list outlives the connection it was read from.
    EXPECT_EQ(tables().size(), 4);
    EXPECT_EQ(errorOf([&] { ctl.call(QStringLiteral("OrvDisconnectConnection")); }), 0);   // already closed
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

// The real connection dialog, driven by keys, composes a string that connects.
TEST_F(TesseraConnect, TheConnectionDialogComposesAStringThatConnects)
{
    // Without the fixture's handler the real dialog comes up instead of the prepared answer.
    datalink::setPromptHandler(nullptr);
    // Queued before the call because makeConnection blocks while the modal dialog is open. The
    // timer fires inside the dialog's own event loop, fills in the file and confirms with Return.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<datalink::DataLinkDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        dialog->kindBox()->setCurrentIndex(datalink::DataLinkDialog::Access);
        dialog->fileEdit()->setText(stock.path());
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    makeConnection();
    EXPECT_EQ(connectionComplete().value(0), qint32(0));
    EXPECT_EQ(tables(), QStringList{"[Parts]"});
    EXPECT_EQ(kel().sDatabaseProvider, "MS Access");
}

} // namespace
