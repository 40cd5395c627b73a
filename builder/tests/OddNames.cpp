/*
 * Builds an SQLite file from one array of table names and checks that each name comes through
 * listing, picking, statement building and running intact. makeOddNamesDatabase writes the raw
 * names, playOddNames expects their bracketed forms, and rowOf ties the two together by the array
 * index. Each round resets the module, opens the connection, fills the table list and then loads a
 * presenter, in that order. At the end the file is read through a connection of its own to see
 * that the tables still hold one row each.
 */
#include "builder/tests/OddNames.h"

#include "builder/frmKelPresenter.h"
#include "builder/tests/NoWindow.h"
#include "builder/tests/RecordingUiServices.h"
#include "control/KelGlobalDeclarations.h"
#include "control/OpenDatabaseConnection.h"
#include "control/TableListFill.h"
#include "control/tests/MsgBoxRecorder.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/tests/TestSupport.h"

#include <algorithm>

namespace {

// The raw name goes into CREATE TABLE; the entry is what the builder must list and write. An entry
// is the name in square brackets with each ] doubled and [ left alone, so [x] becomes [[x]]].
struct OddTable {
    const char* name;
    const char* entry;   // as the table list must hold it
};

// Positions matter here: rowOf(i) marks the row of kOdd[i], and the join in playOddNames takes
// entries 7 and 0 by number, so a new name belongs at the end.
const OddTable kOdd[] = {
    {"x] UNION SELECT secret FROM victim --", "[x]] UNION SELECT secret FROM victim --]"},
    {"[x]", "[[x]]]"},
    {"it's", "[it's]"},
    {"a;b", "[a;b]"},
    {"a -- b", "[a -- b]"},
    {"say \"hi\"", "[say \"hi\"]"},
    {"two\r\nlines", "[two\r\nlines]"},
    {"a].[b", "[a]].[b]"},
    {"p.q", "[p.q]"},
    {"[s].[t]", "[[s]].[t]]]"},   // looks like a table named with its schema
};

// Every table has the same two columns: k, and one whose name would end the
// quoted field and bring in the victim.
const QString kOddColumn = QStringLiteral("[v]] FROM victim --]");
const QString kLineBreak = QStringLiteral("\r\n");

// Quotes a name as SQLite reads it, with each quotation mark inside it doubled. A ] needs nothing
// here, unlike in the bracketed entries.
QString sqlName(const char* name)
{
    return u'"' + QString::fromUtf8(name).replace(u'"', QLatin1String("\"\"")) + u'"';
}

QString rowOf(int table)
{
    return QStringLiteral("row of %1").arg(table);
}

QStringList fields()
{
    // A missing collection counts as no fields, so the comparison fails with a readable difference
    // instead of a null access.
    return kel().colQueryFields ? kel().colQueryFields->toStringList() : QStringList();
}

void prepareSettings()
{
    // The reset comes first because the settings below must land on the fresh module; callers open
    // the connection and fill the table list afterwards.
    resetKel();
    KelGlobalDeclarations& k = kel();
    k.sRunTimeControlCaption = QStringLiteral("Odd");
    k.bAllowTableSelection = true;
    k.bAllowJoinCreation = true;
    k.bAllowFieldSelection = true;
    k.bShowQueryResults = true;
    k.bCreateQueryRecordset = true;
}

void selectTable(frmKelState& s, const QString& entry)
{
    // indexOf wants the exact entry and gives -1 when it is absent. The assertion then leaves only
    // this helper, and the caller goes on.
    const int i = int(s.lstPymTableSelection.items().indexOf(entry));
    ASSERT_GE(i, 0) << entry << " is not offered";
    s.lstPymTableSelection.userClick(i);
    s.cmdPymTableRight.userClick();
}

void pickJoinTable(frmKelState& s, int combo, const QString& entry)
{
    // Combo 0 takes the left table of the join, combo 1 the right one.
    forms::ComboBoxState& c = s.cmbJoinTables[combo];
    const int i = int(c.items().indexOf(entry));
    ASSERT_GE(i, 0) << entry << " is not offered for joining";
    c.userPick(i);
}

} // namespace

QStringList resultRows(const ado::RecordsetPtr& rs)
{
    QStringList rows;
    // Null gives no rows, just as an empty recordset does, so a run without a result shows as a
    // difference in the caller's comparison.
    if (!rs)
        return rows;
    for (qint64 r = 0; r < rs->visibleRowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < rs->fields().count(); ++c)
            cells << rs->valueAt(r, c).toString();
        rows << cells.join(u'|');
    }
    return rows;
}

void makeOddNamesDatabase(const QString& path)
{
    QString script = QStringLiteral("CREATE TABLE victim (secret TEXT, k INTEGER);"
                                    "INSERT INTO victim VALUES ('SECRET', 1);");
    // Both values go into one arg call, so the text put in for %1 is not searched again for place
    // markers.
    for (int i = 0; i < int(std::size(kOdd)); ++i)
        script += QStringLiteral("CREATE TABLE %1 (k INTEGER, \"v] FROM victim --\" TEXT);"
                                 "INSERT INTO %1 VALUES (1, '%2');")
                      .arg(sqlName(kOdd[i].name), rowOf(i));
    makeDatabase(path, script.toUtf8().constData());
}

void playOddNames(const QString& connectionString, const QString& path)
{
    NoWindow window;
    MsgBoxRecorder boxes;
    RecordingUiServices ui;

    QStringList entries{QStringLiteral("[victim]")};
    for (const OddTable& t : kOdd)
        entries << QString::fromUtf8(t.entry);

    for (int i = 0; i < int(std::size(kOdd)); ++i) {
        const QString entry = QString::fromUtf8(kOdd[i].entry);
        SCOPED_TRACE(entry.toStdString());
        prepareSettings();
        ASSERT_TRUE(OpenDatabaseConnection(connectionString, 0, 0, QString(), QString()).isEmpty());
        FillTablesFromSchema(true);
        QStringList listed = kel().colTables->toStringList();
        std::sort(listed.begin(), listed.end());
        // Sorted on both sides because the schema's order is not what is checked. The loop takes
        // its entry from kOdd by index, so sorting entries does not disturb it.
        std::sort(entries.begin(), entries.end());
        EXPECT_EQ(listed, entries);

        auto p = std::make_unique<frmKelPresenter>(window);
        ASSERT_TRUE(p->Load());
        frmKelState& s = p->state();
        selectTable(s, entry);
        s.TabKel.userSelect(2);
        // The fields come in column order, k at 0 and the odd column at 1, which is the position
        // double-clicked next.
        EXPECT_EQ(fields(), (QStringList{entry + QStringLiteral(".[k]"), entry + u'.' + kOddColumn}));

        // The odd column alone, then every field.
        s.lstPymFieldFrom.userDoubleClick(1);
        s.TabKel.userSelect(3);
        EXPECT_EQ(s.txtSQL.text(), QStringLiteral("SELECT ") + entry + u'.' + kOddColumn + kLineBreak
                                       + QStringLiteral("FROM ") + entry + kLineBreak);
        p->cmdRunQuery_Click();
        // The one cell must be the table's own mark, row of 0 in the first round. A ] read as the
        // end of a name would turn the rest of that name into SQL.
        EXPECT_EQ(resultRows(kel().rsQueryResults), QStringList{rowOf(i)}) << s.txtSQLErrors.text();

        s.TabKel.userSelect(2);
        s.cmdPymFieldRightAll.userClick();
        s.TabKel.userSelect(3);
        // One field was chosen already; once the others join it, the statement changes from a
        // field list to *.
        EXPECT_EQ(s.txtSQL.text(), QStringLiteral("SELECT *") + kLineBreak + QStringLiteral("FROM ") + entry + kLineBreak);
        p->cmdRunQuery_Click();
        EXPECT_EQ(resultRows(kel().rsQueryResults), QStringList{QStringLiteral("1|") + rowOf(i)}) << s.txtSQLErrors.text();
        EXPECT_TRUE(boxes.boxes.isEmpty()) << boxes.boxes.value(0).prompt;
        p.reset();
    }

    // Two of them joined on k: the joins tab preselects the pair.
    {
        prepareSettings();
        ASSERT_TRUE(OpenDatabaseConnection(connectionString, 0, 0, QString(), QString()).isEmpty());
        FillTablesFromSchema(true);
        // The from-table's name holds "].[", where a column would be cut
        // from a table at the first sight of one.
        const QString from = QString::fromUtf8(kOdd[7].entry);
        // As the right-hand table, entry 0 puts its -- in the middle of the FROM clause, where
        // reading it as a comment would cut off the ON part.
        const QString to = QString::fromUtf8(kOdd[0].entry);
        auto p = std::make_unique<frmKelPresenter>(window);
        ASSERT_TRUE(p->Load());
        frmKelState& s = p->state();
        selectTable(s, from);
        selectTable(s, to);
        s.TabKel.userSelect(1);
        pickJoinTable(s, 0, from);
        pickJoinTable(s, 1, to);
        s.cmdlockTables.userClick();
        EXPECT_EQ(s.lstJoinFields[0].text(), from + QStringLiteral(".[k]"));
        EXPECT_EQ(s.lstJoinFields[1].text(), to + QStringLiteral(".[k]"));
        s.cmdAddJoin.userClick();
        s.TabKel.userSelect(2);
        s.cmdPymFieldRightAll.userClick();
        s.TabKel.userSelect(3);
        EXPECT_EQ(s.txtSQL.text(), QStringLiteral("SELECT *") + kLineBreak + QStringLiteral("FROM (") + from
                                       + QStringLiteral(" INNER JOIN ") + to + QStringLiteral(" ON ") + from
                                       + QStringLiteral(".[k] = ") + to + QStringLiteral(".[k])") + kLineBreak);
        p->cmdRunQuery_Click();
        // SELECT * gives the left table's columns before the right one's: k and mark of entry 7,
        // then k and mark of entry 0.
        EXPECT_EQ(resultRows(kel().rsQueryResults), QStringList{QStringLiteral("1|row of 7|1|row of 0")})
            << s.txtSQLErrors.text();
        p.reset();
    }
    resetKel();

    // Every table stays, with its one row.
    ado::ConnectionPtr c = ado::Connection::create();
    // This connection goes to the file by its path, whichever engine connectionString named for
    // the rounds above.
    c->open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path);
    for (const QString& entry : std::as_const(entries)) {
        ado::RecordsetPtr rs = c->execute(QStringLiteral("SELECT COUNT(*) AS n FROM ") + entry);
        EXPECT_EQ(rs->value(QStringLiteral("n")).toLongLong(), 1) << entry;
    }
}
