/*
 * Drives the Run button of the builder window and checks what the host hears through
 * QueryExecuted. Each test connects and opens the window with showWith, clicks Run and then reads
 * the recorded events with executed. Argument 0 of the event is the error number, 1 its text, 2
 * the statement and 3 the recordset. Covered are a good query whose rows outlive the window, a
 * statement the database refuses, and a run after the host has disconnected.
 */
#include "TesseraFixture.h"

#include "platform/forms/RichTextBox.h"

#include <QPushButton>
#include <QTabWidget>

namespace {

// A run in the builder window reaches the host as QueryExecuted, late-bound.
class TesseraRun : public TesseraFixture {
protected:
    // The window shown on the Build Query tab with sql in its SQL window.
    frmKel* showWith(const QString& sql)
    {
        makeConnection({fruit.connectionString()});
        ctl.put(QStringLiteral("OrvCreateQueryRecordset"), true);
        ctl.put(QStringLiteral("OrvShowQueryResults"), true);
        ctl.put(QStringLiteral("OrvAllowSaveDeleteQuery"), false);
        ctl.call(QStringLiteral("OrvShowTessera"));
        frmKel* w = frmKel::current();
        EXPECT_TRUE(w && w->isLoaded());
        // EXPECT_TRUE does not stop the function, so a missing window needs its own way out before
        // state() is used.
        if (!w)
            return nullptr;
        frmKelState& s = w->state();
        for (int i = 0; i < 5; ++i)
            s.TabKel.setTabEnabled(i, true);
        s.TabKel.setCurrentTab(3);
        kel().sSelectClause = QStringLiteral("SELECT [Fruit].[Name]");
        s.txtSQL.setText(sql);
        s.cmdRunQuery.setEnabled(true);
        // Connecting and showing raise events too; dropping them here leaves only what the run
        // itself raises.
        sink.events.clear();
        return w;
    }
    QList<RecordedEvent> executed() const
    {
        QList<RecordedEvent> found;
        for (const RecordedEvent& e : sink.events)
            if (e.name == QLatin1String("QueryExecuted"))
                found.append(e);
        return found;
    }

    SqliteFile fruit{"CREATE TABLE Fruit (Name TEXT, Price REAL);"
                     "INSERT INTO Fruit VALUES ('pear', 1.5), ('apple', 0.5), ('fig', 2.25);",
                     QStringLiteral("fruit.db")};
};

TEST_F(TesseraRun, QueryExecutedHandsTheHostACloneThatItStillReadsAfterTheWindowClosed)
{
    const QString sql = QStringLiteral("SELECT Name, Price\r\nFROM Fruit ORDER BY Price");
    frmKel* w = showWith(sql);
    ASSERT_TRUE(w);
    QTest::mouseClick(w->cmdRunQuery, Qt::LeftButton);
    const QList<RecordedEvent> runs = executed();
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].id, 1);
    ASSERT_EQ(runs[0].args.size(), 4);
    EXPECT_EQ(runs[0].args.at(0).toInt(), 0);
    EXPECT_EQ(runs[0].args.at(1).toString(), QString());
    EXPECT_EQ(runs[0].args.at(2).toString(), sql);
    const auto held = runs[0].args.at(3).value<ado::RecordsetPtr>();
    ASSERT_TRUE(held);
    // The host must not share the window's own recordset, since the window lets go of that one
    // when it closes.
    EXPECT_NE(held, kel().rsQueryResults);

    // The host answers the closing as the demo host does.
    sink.onEvent = [&](const QString& name, QVariantList&) {
        if (name == QLatin1String("OrvUnloaded"))
            ctl.call(QStringLiteral("OrvDisconnectConnection"));
    };
    w->close();
    // No event loop runs in the test body, so an object waiting for deleteLater is only destroyed
    // when its event is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sink.onEvent = nullptr;
    EXPECT_EQ(frmKel::current(), nullptr);
    EXPECT_FALSE(kel().rsQueryResults);
    EXPECT_EQ(kel().activeConnection().state(), ado::adStateClosed);

    // The host's recordset stays open although the connection it was read from is closed by now.
    ASSERT_EQ(held->state(), ado::adStateOpen);
    EXPECT_EQ(held->recordCount(), 3);
    QStringList names;
    for (held->moveFirst(); !held->eof(); held->moveNext())
        names << held->value(QStringLiteral("Name")).toString();
    // By rising price: apple 0.5, pear 1.5, fig 2.25.
    EXPECT_EQ(names, (QStringList{"apple", "pear", "fig"}));
}

TEST_F(TesseraRun, ARejectedStatementReachesTheHostWithItsErrorAndAnEmptyRecordset)
{
    frmKel* w = showWith(QStringLiteral("SELECT Name FROM NoSuchTable"));
    ASSERT_TRUE(w);
    QTest::mouseClick(w->cmdRunQuery, Qt::LeftButton);
    const QList<RecordedEvent> runs = executed();
    ASSERT_EQ(runs.size(), 1);
    EXPECT_NE(runs[0].args.at(0).toInt(), 0);
    EXPECT_FALSE(runs[0].args.at(1).toString().isEmpty());
    EXPECT_EQ(w->txtSQLErrors->toPlainText(), "SQL Syntax Error :\n" + runs[0].args.at(1).toString());
    const auto held = runs[0].args.at(3).value<ado::RecordsetPtr>();
    ASSERT_TRUE(held);
    // A refused statement still hands over an object, so a host can ask for its state without a
    // null check.
    EXPECT_EQ(held->state(), ado::adStateClosed);
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(TesseraRun, ARunAfterTheHostDisconnectedShowsTheConnectionBoxAndRaisesNothing)
{
    frmKel* w = showWith(QStringLiteral("SELECT Name FROM Fruit"));
    ASSERT_TRUE(w);
    ctl.call(QStringLiteral("OrvDisconnectConnection"));
    // Whatever the disconnecting raised must not be counted as part of the run.
    sink.events.clear();
    QTest::mouseClick(w->cmdRunQuery, Qt::LeftButton);
    EXPECT_TRUE(executed().isEmpty());
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_TRUE(boxes.boxes[0].prompt.startsWith("Unable to make a connection to the database." + kLineBreak
                                                 + "Connection string: "));
    // After the failed run the status text is back at its idle wording.
    EXPECT_EQ(w->state().stbOrv.text(), "Ready ..");
}

} // namespace
