#include "TesseraFixture.h"

#include <QTimer>

namespace {

enum class Way { ContainerClosed, HostWindowDeleted, ControlDeleted, ApplicationQuits };

const char* nameOf(Way way)
{
    switch (way) {
    case Way::ContainerClosed: return "ContainerClosed";
    case Way::HostWindowDeleted: return "HostWindowDeleted";
    case Way::ControlDeleted: return "ControlDeleted";
    case Way::ApplicationQuits: return "ApplicationQuits";
    }
    return "";
}

// A connected control with an open modeless builder window, and a second
// control on a window of its own sharing the connection; the first goes in
// one of the ways a host lets a control go.
class TesseraEnd : public TesseraFixture, public ::testing::WithParamInterface<Way> {
protected:
    static bool builderShown() { return frmKel::current() && frmKel::current()->isLoaded(); }
    static QStringList names(const RecordingSink& s)
    {
        QStringList out;
        for (const RecordedEvent& e : s.events)
            out.append(e.name);
        return out;
    }

    void go(Way way)
    {
        switch (way) {
        case Way::ContainerClosed: container->close(); break;
        case Way::HostWindowDeleted: window.reset(); break;
        case Way::ControlDeleted: delete container->control(); break;
        case Way::ApplicationQuits:
            // exit, not quit: quit first asks every window to close, and the
            // builder window would close by its own close box.
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
            QCoreApplication::exec();
            break;
        }
    }
};

TEST_P(TesseraEnd, TheControlsEndRunsOnceWhicheverWayItGoes)
{
    QWidget otherWindow;
    automation::ControlContainer second(&otherWindow);
    second.create(QStringLiteral("Orv.Tessera"));
    second.initNew();
    RecordingSink secondSink;
    second.advise(&secondSink);
    second.dispatch().call(QStringLiteral("OrvMakeConnection"), {sales.connectionString()});
    makeConnection({sales.connectionString()});
    ctl.call(QStringLiteral("OrvShowTessera"));
    ASSERT_TRUE(builderShown());
    ASSERT_TRUE(frmKel::current()->isVisible());
    secondSink.events.clear();

    go(GetParam());

    // The builder window is gone without its question, the shared state torn down.
    EXPECT_FALSE(builderShown());
    EXPECT_FALSE(frmKel::current() && frmKel::current()->isVisible());
    EXPECT_FALSE(kel().oActiveConnection);
    EXPECT_FALSE(kel().rsSchemaTables);
    EXPECT_FALSE(kel().colTables);
    EXPECT_TRUE(boxes.boxes.isEmpty());
    EXPECT_EQ(names(secondSink), QStringList{"OrvUnloaded"});

    // A later connection meets no window left open.
    secondSink.events.clear();
    second.dispatch().call(QStringLiteral("OrvMakeConnection"), {stock.connectionString()});
    ASSERT_EQ(names(secondSink), QStringList{"ConnectionComplete"});
    EXPECT_EQ(secondSink.events[0].args.value(0).toInt(), 0);
    EXPECT_EQ(kel().activeConnection().state(), ado::adStateOpen);

    // Whatever is left of the first control's host goes too, and ends nothing twice.
    container.reset();
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(kel().activeConnection().state(), ado::adStateOpen);
    EXPECT_EQ(tables(), QStringList{"[Parts]"});
}

INSTANTIATE_TEST_SUITE_P(Ways, TesseraEnd,
                         ::testing::Values(Way::ContainerClosed, Way::HostWindowDeleted, Way::ControlDeleted,
                                           Way::ApplicationQuits),
                         [](const auto& info) { return std::string(nameOf(info.param)); });

} // namespace
