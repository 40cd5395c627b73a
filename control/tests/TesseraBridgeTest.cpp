/*
 * Follows reports made on the shared clsBridge through the attached Tessera controls to the event
 * sinks of their hosts. The tests call the bridge directly, without a builder window, and read the
 * id, name and arguments that a RecordingSink caught. A control hears the bridge only between
 * attachBridge and detachBridge or its own end, so the fixture attaches the first control before
 * each test. With two controls attached, a report reaches them one after the other, and the
 * bridge's copies of the arguments carry a handler's changes from the first to the second.
 */
#include "TestHost.h"

#include "control/KelGlobalDeclarations.h"
#include "control/Tessera.h"
#include "control/clsBridge.h"

#include <stdexcept>

namespace {

// The builder window reports through the shared bridge; the host sees only
// the control's public events, late-bound.
class TesseraBridge : public TestHost {
protected:
    void SetUp() override
    {
        TestHost::SetUp();
        // The bridge is held in kel(), so the shared state is reset first and the control is
        // attached afterwards, to the bridge the test will use.
        resetKel();
        container->initNew();
        attach(*container);
    }
    // What OrvMakeConnection and OrvShowTessera do before the window reports.
    static void attach(automation::ControlContainer& c)
    {
        auto* tessera = qobject_cast<Tessera*>(c.control());
        // A failed ASSERT returns from this helper only. The failure is recorded, but the calling
        // test goes on.
        ASSERT_TRUE(tessera);
        tessera->attachBridge();
    }
    static ado::RecordsetPtr openRecordset()
    {
        // Built in memory without a connection. The field is appended before open because ADO
        // takes new fields only while the recordset is closed.
        auto rs = ado::Recordset::create();
        rs->fields().append(QStringLiteral("Name"), ado::adVarChar, 50);
        rs->open();
        return rs;
    }
    const RecordedEvent& only()
    {
        // EXPECT does not stop the test, so with no event an empty static one is returned to keep
        // the reference valid. Otherwise the reference points into sink.events and may go stale
        // with the next report; values needed longer have to be copied out, as the clone is in the
        // next test but one.
        EXPECT_EQ(sink.events.size(), 1);
        static RecordedEvent none;
        return sink.events.isEmpty() ? none : sink.events.first();
    }
};

TEST_F(TesseraBridge, EachReportArrivesAsItsPublicEvent)
{
    struct Case {
        const char* report;
        std::function<void(clsBridge&)> send;
        automation::DispId id;
        const char* event;
        QStringList texts;   // the text arguments, in order
    };
    // The ids are pinned beside the names because a late-bound host can connect by number, where a
    // renumbered event would go unnoticed by the compiler.
    const Case cases[] = {
        {"save", [](clsBridge& b) { b.PassSavedQueryName(QStringLiteral("/q/sales.orv")); }, 3, "QuerySaved",
         {QStringLiteral("/q/sales.orv")}},
        {"delete", [](clsBridge& b) { b.PassDeleteQueryName(QStringLiteral("/q/old.orv")); }, 4, "QueryDeleted",
         {QStringLiteral("/q/old.orv")}},
        {"close", [](clsBridge& b) { b.CloseOrv(QStringLiteral("load failed")); }, 5, "OrvUnloaded",
         {QStringLiteral("load failed")}},
        {"view", [](clsBridge& b) { b.PassViewName(QStringLiteral("vwSales"), QStringLiteral("NewViewCreated")); },
         7, "UserCreatedView", {QStringLiteral("vwSales"), QStringLiteral("NewViewCreated")}},
        {"export", [](clsBridge& b) { b.RaiseExportToExcel(); }, 8, "ExportToExcel", {}},
    };
    for (const Case& c : cases) {
        sink.events.clear();
        c.send(sharedBridge());
        // Has to stop the test when it fails, since first() needs a list that is not empty.
        ASSERT_EQ(sink.events.size(), 1) << c.report;
        const RecordedEvent& e = sink.events.first();
        EXPECT_EQ(e.id, c.id) << c.report;
        EXPECT_EQ(e.name, QLatin1String(c.event)) << c.report;
        QStringList texts;
        for (const QVariant& v : e.args)
            texts.append(v.toString());
        // Comparing the whole list catches a missing, added or swapped argument; for the export it
        // proves that the event carries none.
        EXPECT_EQ(texts, c.texts) << c.report;
    }
}

TEST_F(TesseraBridge, AQueryRunArrivesWithItsResultsClonedAndWithoutTheCriteria)
{
    const ado::RecordsetPtr results = openRecordset();
    // Six values go in and four come out: the last two recordsets stay behind, and the results
    // arrive as the fourth argument.
    sharedBridge().PassSQLandResultRecordset(0, QString(), QStringLiteral("SELECT [T].[Name] FROM [T]"), results,
                                             openRecordset(), openRecordset());
    const RecordedEvent& e = only();
    EXPECT_EQ(e.id, 1);
    EXPECT_EQ(e.name, QStringLiteral("QueryExecuted"));
    ASSERT_EQ(e.args.size(), 4);
    EXPECT_EQ(e.args.at(0).toInt(), 0);
    EXPECT_EQ(e.args.at(1).toString(), QString());
    EXPECT_EQ(e.args.at(2).toString(), QStringLiteral("SELECT [T].[Name] FROM [T]"));
    const auto clone = e.args.at(3).value<ado::RecordsetPtr>();
    ASSERT_TRUE(clone);
    // A different object with the same field, so the host's recordset has an open state of its own
    // that the reporter's close cannot touch.
    EXPECT_NE(clone, results);
    EXPECT_EQ(clone->state(), ado::adStateOpen);
    EXPECT_EQ(clone->fields().count(), 1);

    // The clone outlives the window's recordset and the next run.
    results->close();
    sharedBridge().PassSQLandResultRecordset(0, QString(), QStringLiteral("SELECT 2"), openRecordset(), nullptr,
                                             nullptr);
    // Neither closing the source nor a second run closes the clone, so a host may keep it. The
    // second run hands over another recordset instead of refilling this one.
    EXPECT_EQ(clone->state(), ado::adStateOpen);
    EXPECT_NE(sink.events.last().args.at(3).value<ado::RecordsetPtr>(), clone);
}

TEST_F(TesseraBridge, ARunWithoutResultsHandsOverAClosedRecordsetNeverNothing)
{
    const ado::RecordsetPtr closed = ado::Recordset::create();
    // One case passes no recordset and the other one that was never opened. Both have to reach the
    // host as a closed recordset without fields, so a handler can ask for its state without
    // testing for null first.
    const std::pair<const char*, ado::RecordsetPtr> cases[] = {{"missing", nullptr}, {"not open", closed}};
    for (const auto& [name, rs] : cases) {
        sink.events.clear();
        sharedBridge().PassSQLandResultRecordset(-2147217900, QStringLiteral("SQL Syntax Error : near FROM"),
                                                 QStringLiteral("SELECT FROM"), rs, nullptr, nullptr);
        const RecordedEvent& e = only();
        ASSERT_EQ(e.args.size(), 4) << name;
        EXPECT_EQ(e.args.at(0).toInt(), -2147217900) << name;
        EXPECT_EQ(e.args.at(1).toString(), QStringLiteral("SQL Syntax Error : near FROM")) << name;
        const auto handed = e.args.at(3).value<ado::RecordsetPtr>();
        ASSERT_TRUE(handed) << name;
        // In the "not open" case this shows that the reporter's own object is not passed on, even
        // though it is closed already.
        EXPECT_NE(handed, rs) << name;
        EXPECT_EQ(handed->state(), ado::adStateClosed) << name;
        EXPECT_EQ(handed->fields().count(), 0) << name;
    }
}

TEST_F(TesseraBridge, AHandlerChangesTheBridgesCopiesAndNeverTheReporters)
{
    auto second = another();
    second->dispatch().put(QStringLiteral("OrvRunTimeControlCaption"), QStringLiteral("second"));
    attach(*second);
    RecordingSink secondSink;
    second->advise(&secondSink);

    // The handler gets the argument list by reference and overwrites the number and the SQL of a
    // run, and the name of a save. It returns normally, which is what lets its changes stand for
    // the next control.
    sink.onEvent = [](const QString& name, QVariantList& args) {
        if (name == QLatin1String("QueryExecuted")) {
            args[0] = 99;
            args[2] = QStringLiteral("changed by the host");
        }
        if (name == QLatin1String("QuerySaved"))
            args[0] = QStringLiteral("renamed by the host");
    };
    qint32 number = 0;
    const QString sql = QStringLiteral("SELECT 1");
    sharedBridge().PassSQLandResultRecordset(number, QString(), sql, nullptr, nullptr, nullptr);
    QString name = QStringLiteral("/q/a.orv");
    sharedBridge().PassSavedQueryName(name);

    // The reporter's values stay; the second control, raised after the first,
    // sees what the first host handler left in the bridge's copies.
    EXPECT_EQ(number, 0);
    EXPECT_EQ(sql, QStringLiteral("SELECT 1"));
    EXPECT_EQ(name, QStringLiteral("/q/a.orv"));
    ASSERT_EQ(secondSink.events.size(), 2);
    // The trace for the run: reported as 0, set to 99 by the first host, heard as 99 by the
    // second, while the local number above is still 0.
    EXPECT_EQ(secondSink.events.at(0).args.at(0).toInt(), 99);
    EXPECT_EQ(secondSink.events.at(0).args.at(2).toString(), QStringLiteral("changed by the host"));
    EXPECT_EQ(secondSink.events.at(1).args.at(0).toString(), QStringLiteral("renamed by the host"));
    EXPECT_EQ(sink.events.size(), 2);

    // A save after a delete carries the new name: both use one member.
    sink.onEvent = nullptr;
    sharedBridge().PassDeleteQueryName(QStringLiteral("/q/b.orv"));
    sharedBridge().PassSavedQueryName(QStringLiteral("/q/c.orv"));
    // The delete leaves /q/b.orv behind in that member. The save has to overwrite it before
    // raising its event, or the host would be told the deleted name.
    EXPECT_EQ(sink.events.last().args.at(0).toString(), QStringLiteral("/q/c.orv"));
}

TEST_F(TesseraBridge, AHandlerThatFailsTakesNeitherTheWindowNorTheControlDown)
{
    auto second = another();
    attach(*second);
    RecordingSink secondSink;
    second->advise(&secondSink);
    // The first host renames, then fails: its assignment is not kept, and
    // the next control hears the report as it was made.
    sink.onEvent = [](const QString&, QVariantList& args) {
        // RaiseExportToExcel comes without arguments, so args[0] is touched only when there is
        // one.
        if (!args.isEmpty())
            args[0] = QStringLiteral("renamed by the host");
        throw core::RuntimeError(5, QStringLiteral("the host's handler failed"));
    };
    // A host that connected to the control's signal itself fails as well.
    auto* tessera = qobject_cast<Tessera*>(container->control());
    // This failure is a std::runtime_error, not a core::RuntimeError, and it comes through a plain
    // Qt connection. The save report therefore has to survive both kinds of exception and both
    // ways of listening.
    QObject::connect(tessera, &Tessera::QuerySaved, tessera, [](QString&) { throw std::runtime_error("direct"); });

    const std::function<void()> reports[] = {
        [] { sharedBridge().PassSavedQueryName(QStringLiteral("/q/a.orv")); },
        [] { sharedBridge().PassDeleteQueryName(QStringLiteral("/q/a.orv")); },
        [] { sharedBridge().PassViewName(QStringLiteral("/q/a.orv"), QStringLiteral("NewViewCreated")); },
        [] { sharedBridge().CloseOrv(QStringLiteral("/q/a.orv")); },
        [] { sharedBridge().RaiseExportToExcel(); },
        [] { sharedBridge().PassSQLandResultRecordset(0, QStringLiteral("/q/a.orv"), QString(), nullptr, nullptr, nullptr); },
    };
    for (const auto& report : reports)
        EXPECT_NO_THROW(report());
    EXPECT_EQ(sink.events.size(), 0);   // a failed handler records nothing
    // Six reports were made and six arrived: a failure in the first host does not cut the round
    // short for the second.
    ASSERT_EQ(secondSink.events.size(), 6);
    // The export has no arguments and a run starts with its number, so both are left out. The
    // other four start with the text as reported, which shows that the rename made before the
    // throw was dropped; a handler that returns normally keeps its change, as the test above
    // shows.
    for (const RecordedEvent& e : secondSink.events)
        if (e.name != QLatin1String("ExportToExcel") && e.name != QLatin1String("QueryExecuted"))
            EXPECT_EQ(e.args.value(0).toString(), QStringLiteral("/q/a.orv")) << e.name.toStdString();

    // The control still hears the window.
    sink.onEvent = nullptr;
    // A delete is used because the slot that throws is still connected to QuerySaved.
    sharedBridge().PassDeleteQueryName(QStringLiteral("/q/b.orv"));
    ASSERT_EQ(sink.events.size(), 1);
    EXPECT_EQ(sink.events[0].args.at(0).toString(), QStringLiteral("/q/b.orv"));
}

TEST_F(TesseraBridge, AControlWhoseBridgeMemberIsEmptiedHearsNothingMore)
{
    auto second = another();
    attach(*second);
    RecordingSink secondSink;
    second->advise(&secondSink);

    // Detaching concerns this one control: the shared bridge goes on serving the second, which
    // still gets OrvUnloaded.
    qobject_cast<Tessera*>(container->control())->detachBridge();
    sharedBridge().CloseOrv(QString());
    EXPECT_TRUE(sink.events.isEmpty());
    ASSERT_EQ(secondSink.events.size(), 1);
    EXPECT_EQ(secondSink.events.first().name, QStringLiteral("OrvUnloaded"));

    second->close();   // the end of a control detaches it
    sharedBridge().RaiseExportToExcel();
    // Still the one event from CloseOrv: neither the closing of the second control nor the export
    // report added another.
    EXPECT_EQ(secondSink.events.size(), 1);
}

TEST_F(TesseraBridge, TheBridgeIsOneSharedInstance)
{
    clsBridge* first = &sharedBridge();
    EXPECT_EQ(first, &sharedBridge());
    // The shared instance is the one owned by kel(), so callers get a reference to it and no
    // ownership.
    EXPECT_EQ(kel().oclsBridge.get(), first);
}

} // namespace
