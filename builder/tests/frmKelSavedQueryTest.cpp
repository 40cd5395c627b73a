// Saving, opening and deleting saved queries, headless: the presenter over
// the sample database, real files in a temporary folder.
#include "builder/frmKelPresenter.h"
#include "builder/tests/NoWindow.h"
#include "builder/tests/RecordingUiServices.h"
#include "control/KelGlobalDeclarations.h"
#include "control/OpenDatabaseConnection.h"
#include "control/clsBridge.h"
#include "control/tests/MsgBoxRecorder.h"
#include "control/tests/SqliteFixture.h"
#include "platform/ado/tests/TestSupport.h"
#include "platform/shell/DataProtection.h"
#include "querymodel/QueryModel.h"
#include "savedqueries/SavedQueryFiles.h"
#include "savedqueries/tests/TracedChild.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

// Reads without any line-end translation, so two results can be compared byte for byte. A file
// that cannot be opened gives an empty array, the same as an empty file.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Hidden files are listed too, so a temporary file with a leading dot would show up as a leftover.
// Folders are not listed. The order by name lets the tests compare with a written-out list.
QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A recordset as text: its columns with their definitions, then each row,
// Null and Empty told apart from the empty text.
QStringList dump(const ado::RecordsetPtr& rs)
{
    // A missing recordset and a closed one get words of their own, so neither can pass for an open
    // one without rows.
    if (!rs)
        return {QStringLiteral("<none>")};
    if (rs->state() != ado::adStateOpen)
        return {QStringLiteral("<closed>")};
    QStringList out;
    for (int c = 0; c < rs->fields().count(); ++c) {
        const ado::Field f = rs->field(c);
        // The column lines come first, so row r stands at index field count + r. With nine columns
        // the first row is entry 9, which the test of the values file relies on.
        out << QStringLiteral("%1|%2|%3|%4").arg(f.name()).arg(int(f.type())).arg(f.definedSize()).arg(f.attributes());
    }
    for (qint64 r = 0; r < rs->visibleRowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < rs->fields().count(); ++c) {
            const core::Variant v = rs->valueAt(r, c);
            cells << (v.isNull() ? QStringLiteral("<null>") : v.isEmpty() ? QStringLiteral("<empty>") : v.toString());
        }
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Adds and commits one row. Columns that are not named keep what addNew() gives them, so callers
// list only what matters to them. A named column must already exist in the recordset.
void addRow(const ado::RecordsetPtr& rs, const QList<std::pair<const char*, core::Variant>>& values)
{
    rs->addNew();
    for (const auto& [name, value] : values)
        rs->setValue(QString::fromLatin1(name), value);
    rs->update();
}

// Text copies of everything a saved query has to bring back, from both the window and the globals.
// Because it holds copies and no pointers, it outlives the window it was taken from.
struct Snapshot {
    QMap<QString, QStringList> recordsets;
    QStringList tableTo, tableSelection, fieldTo, fieldFrom;
    QStringList colTables, colQueryFields, colOutputFields, colRemoveTables;
    int distinct = 0, percent = 0;
    QString topx, statement;
};

// The statement is read from the SQL window as it stands. After a reopen, call RebuildSQL first,
// so that the comparison covers a statement made from the restored model.
Snapshot snapshot(frmKelPresenter& p)
{
    KelGlobalDeclarations& k = kel();
    Snapshot s;
    // The table holds addresses of the global pointers, so a recordset that is still null is
    // passed on to dump() as null and not skipped.
    const std::pair<const char*, ado::RecordsetPtr*> all[] = {
        {"rsWhere", &k.rsWhere},     {"rsGroupBy", &k.rsGroupBy}, {"rsOrderBy", &k.rsOrderBy},
        {"rsCalcFields", &k.rsCalcFields}, {"rsAlias", &k.rsAlias}, {"rsJoins", &k.rsJoins},
        {"rsJoinTable", &k.rsJoinTable}, {"rsJoinTablesUsed", &k.rsJoinTablesUsed}};
    for (const auto& [name, rs] : all)
        s.recordsets.insert(QLatin1String(name), dump(*rs));
    const frmKelState& st = p.state();
    s.tableTo = st.lstPymTableTo.items();
    s.tableSelection = st.lstPymTableSelection.items();
    s.fieldTo = st.lstPymFieldTo.items();
    s.fieldFrom = st.lstPymFieldFrom.items();
    // A collection that was not made yet counts as an empty list here, so the two do not differ in
    // a comparison.
    s.colTables = k.colTables ? k.colTables->toStringList() : QStringList();
    s.colQueryFields = k.colQueryFields ? k.colQueryFields->toStringList() : QStringList();
    s.colOutputFields = k.colOutputFields ? k.colOutputFields->toStringList() : QStringList();
    s.colRemoveTables = p.colRemoveTables ? p.colRemoveTables->toStringList() : QStringList();
    s.distinct = st.chkDistinct.value();
    s.percent = st.chkPercent.value();
    s.topx = st.txtTopX.text();
    s.statement = st.txtSQL.text();
    return s;
}

void expectSame(const Snapshot& a, const Snapshot& b)
{
    for (auto it = a.recordsets.begin(); it != a.recordsets.end(); ++it) {
        // Names the recordset in the failure output, since the compared lists of text do not say
        // which one they came from.
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_EQ(it.value(), b.recordsets.value(it.key()));
    }
    EXPECT_EQ(a.tableTo, b.tableTo);
    EXPECT_EQ(a.tableSelection, b.tableSelection);
    EXPECT_EQ(a.fieldTo, b.fieldTo);
    EXPECT_EQ(a.fieldFrom, b.fieldFrom);
    EXPECT_EQ(a.colTables, b.colTables);
    EXPECT_EQ(a.colQueryFields, b.colQueryFields);
    EXPECT_EQ(a.colOutputFields, b.colOutputFields);
    EXPECT_EQ(a.colRemoveTables, b.colRemoveTables);
    EXPECT_EQ(a.distinct, b.distinct);
    EXPECT_EQ(a.percent, b.percent);
    EXPECT_EQ(a.topx, b.topx);
    EXPECT_EQ(a.statement.toStdString(), b.statement.toStdString());
}

// Fixture for saved queries. Its temporary folder holds a copy of the sample database, the key
// file for sealing and a folder of its own for the query files. A test makes a window with
// openOn() or reopen(), and save() answers the file dialog before it clicks. The windows are
// locals of the test body, so they are gone when TearDown resets the globals.
class SavedQuery : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Sealing passwords uses a key file named by this variable. Pointing it into the temporary
        // folder keeps a key of the user who runs the tests out of play. TearDown takes the
        // variable away again.
        qputenv("TESSERA_SECRET_KEY_FILE", QFile::encodeName(dir.filePath(QStringLiteral("secret.key"))));
        QFile::copy(QStringLiteral(TESSERA_SAMPLE_DB), samplePath());
        // QFile::copy carries the permissions over, so a read-only sample would give a read-only
        // copy. The owner gets write access back here.
        QFile::setPermissions(samplePath(), QFile::ReadOwner | QFile::WriteOwner);
        // Only query files go into this folder. The database and the key lie one level up, so the
        // file counts below need not allow for them.
        QDir(dir.path()).mkdir(QStringLiteral("q"));
        resetKel();
        KelGlobalDeclarations& k = kel();
        k.sRunTimeControlCaption = QStringLiteral("Shop");
        k.bAllowJoinCreation = true;
        k.bAllowFieldSelection = true;
        k.bShowQueryResults = true;
        k.bAllowSaveDeleteQuery = true;
        k.bAllowGroupByOption = true;
        k.bAllowOrderByOption = true;
        k.bAllowCalcFieldOption = true;
        QObject::connect(&sharedBridge(), &clsBridge::SaveQuery, [this](QString& name) {
            // Besides the name, the handler notes whether the file exists at the moment of the
            // signal. That is how the tests prove the order of telling the host and touching the
            // disk.
            saved << name;
            existedAtSave << QFileInfo::exists(name);
        });
        QObject::connect(&sharedBridge(), &clsBridge::DeleteQuery, [this](QString& name) {
            deleted << name;
            existedAtDelete << QFileInfo::exists(name);
        });
    }
    void TearDown() override
    {
        resetKel();
        qunsetenv("TESSERA_SECRET_KEY_FILE");
    }

    QString samplePath() const { return dir.filePath(QStringLiteral("sample.db")); }
    QString sampleConnection() const { return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + samplePath(); }
    QString queryDir() const { return dir.filePath(QStringLiteral("q")); }
    // The full path of a main file. The side files put their own suffix after the same base name,
    // as in SalesrsWhere.dat beside Sales.orv.
    QString queryPath(const QString& name = QStringLiteral("Sales")) const
    {
        return queryDir() + QLatin1Char('/') + name + QStringLiteral(".orv");
    }

    // A window on the host's fixed tables of the sample database, its first
    // statement built.
    std::unique_ptr<frmKelPresenter> openOn(const QStringList& tables, const QString& password = {})
    {
        // EXPECT_ is used because the function returns a value and ASSERT_ would not compile here.
        // After a failure the helper therefore carries on.
        EXPECT_TRUE(OpenDatabaseConnection(sampleConnection(), 15, 30, QStringLiteral("someone"), password).isEmpty());
        kel().colTables = std::make_unique<core::Collection>();
        for (const QString& t : tables)
            kel().colTables->add(t, t);
        auto p = std::make_unique<frmKelPresenter>(window);
        EXPECT_TRUE(p->Load());
        return p;
    }
    // A second window that opens the saved query at load.
    std::unique_ptr<frmKelPresenter> reopen(const QString& path)
    {
        // The name is set along with the flag, so the load reads that file without a dialog. With
        // the flag alone, the load asks for a file, as the test of cancelled dialogs shows.
        kel().bOpenQuery = true;
        kel().sQueryName = path;
        auto p = std::make_unique<frmKelPresenter>(window);
        EXPECT_TRUE(p->Load());
        // Both are taken back once the load is done; otherwise the next window made by openOn()
        // would open the saved query again.
        kel().bOpenQuery = false;
        kel().sQueryName.clear();
        return p;
    }
    bool save(frmKelPresenter& p, const QString& path)
    {
        // The answer is queued before the click, because the dialog is asked for within
        // cmdSaveQuery_Click. The result is that of the click: false for a save that was cancelled
        // or failed.
        ui.answerOk({}, path);
        return p.cmdSaveQuery_Click();
    }

    // Joins, aliases, AND/OR criteria, groups, orders and a calculated field
    // over Orders, Customers and Order Details; DISTINCT and TOP 10 PERCENT.
    void composeFullQuery(frmKelPresenter& p)
    {
        // Fills the recordsets directly and then builds the texts from them, in an order that
        // matters: the tables and joins first, then the query model, the criteria, the output
        // fields and finally the statement. The window must come from openOn() with exactly these
        // three tables.
        KelGlobalDeclarations& k = kel();
        // The tables taken as ">>" takes them: selected, none left available.
        for (const QString& t : k.colTables->toStringList())
            p.state().lstPymTableTo.addItem(t);
        p.state().lstPymTableSelection.clear();
        addRow(k.rsJoins, {{"TableFrom", "[Orders]"}, {"Join", "INNER JOIN"}, {"TableTo", "[Customers] ON"},
                           {"FieldFrom", "[Orders].[CustomerID]"}, {"Compare", "="},
                           {"FieldTo", "[Customers].[CustomerID]"}});
        // No TableFrom here: the second join continues from the first row, which names the
        // starting table.
        addRow(k.rsJoins, {{"Join", "LEFT JOIN"}, {"TableTo", "[Order Details] ON"},
                           {"FieldFrom", "[Orders].[OrderID]"}, {"Compare", "="},
                           {"FieldTo", "[Order Details].[OrderID]"}});
        for (const char* t : {"[Customers]", "[Order Details]"})
            addRow(k.rsJoinTablesUsed, {{"TableName", t}, {"Visable", true}});
        addRow(k.rsJoinTable, {{"TableName", "[Orders]"}, {"Visable", false}});
        addRow(k.rsAlias, {{"FieldName", "[Customers].[CompanyName]"}, {"Alias", "Company"},
                           {"RecordsetType", "Field"}});
        addRow(k.rsGroupBy, {{"FieldName", "[Order Details].[Quantity]"},
                             {"GroupBy", "SUM([Order Details].[Quantity])"}, {"FieldAlias", "SUMOFQuantity"},
                             {"OutputYes/No", "YES"}});
        addRow(k.rsOrderBy, {{"FieldName", "[Orders].[OrderDate]"}, {"OrderBy", "[Orders].[OrderDate] DESC"},
                             {"Field", "[Orders].[OrderDate]"}});
        addRow(k.rsCalcFields, {{"CalcField", "[Order Details].[UnitPrice] * 2"}, {"Alias", "Twice"},
                                {"OutputYes/No", "YES"}});
        // The criteria grid has one column per query field, named after the field. This call makes
        // those columns, so it must stand before the two rsWhere rows, which set values by these
        // names.
        querymodel::RefreshQueryModel(p);
        // Conditions within one row go together with AND, and the rows are joined with OR: France
        // with a freight above 10, or Spain with any freight.
        addRow(k.rsWhere, {{"[Orders].[ShipCountry]", "= 'France'"}, {"[Orders].[Freight]", "> 10"}});
        addRow(k.rsWhere, {{"[Orders].[ShipCountry]", "= 'Spain'"}});
        frmKelState& s = p.state();
        s.lstPymFieldTo.addItem(QStringLiteral("[Orders].[OrderID]"));
        s.lstPymFieldTo.addItem(QStringLiteral("[Customers].[CompanyName]"));
        p.RebuildOutputFields();
        // A table that is not part of the query, so that the RemoveTables list has an entry to
        // bring back as well.
        p.colRemoveTables->add(QStringLiteral("[Shippers]"), QStringLiteral("[Shippers]"));
        s.chkDistinct.setValue(1);
        s.txtTopX.setText(QStringLiteral("10"));
        s.chkPercent.setValue(1);
        // The join text is built first, because the statement made by the next call contains it.
        querymodel::BuildJoinText(p);
        querymodel::RebuildSQL(p);
    }

    // Declared first and so destroyed last: the folder is deleted only after the other members are
    // gone.
    QTemporaryDir dir;
    NoWindow window;
    MsgBoxRecorder boxes;
    RecordingUiServices ui;
    QStringList saved, deleted;
    QList<bool> existedAtSave, existedAtDelete;
};

// Saves a query that uses every recordset of the model, reopens it in a second window and compares
// the two snapshots. Then it saves and edits the reopened query, to show that what came back is a
// working model and not just a display.
TEST_F(SavedQuery, ARoundTripGivesBackTheModelTheListsTheOptionsAndTheStatement)
{
    auto p = openOn({"[Orders]", "[Customers]", "[Order Details]"});
    composeFullQuery(*p);
    const Snapshot before = snapshot(*p);
    ASSERT_FALSE(before.statement.isEmpty());

    ASSERT_TRUE(save(*p, queryPath()));
    EXPECT_TRUE(boxes.boxes.isEmpty());
    EXPECT_EQ(saved, QStringList{queryPath()});
    EXPECT_EQ(existedAtSave, QList<bool>{false});   // told before any file is written
    EXPECT_TRUE(p->sQueryPath.isEmpty());
    EXPECT_EQ(ui.requests.last().file.dialogTitle, "Save Query");
    EXPECT_EQ(ui.requests.last().file.filter, "orv(*.orv)|*.orv");
    EXPECT_EQ(ui.requests.last().file.flags, 2);
    EXPECT_TRUE(ui.requests.last().file.cancelError);
    // After a save this recordset is closed, while after an open it stays open. The save that
    // follows the reopen therefore starts from the other state, and that has to work too.
    EXPECT_EQ(kel().rsSavedQuery->state(), ado::adStateClosed);
    // Ten files: the main one, the values file and one for each of the eight recordsets in the
    // snapshot.
    EXPECT_EQ(filesIn(queryDir()).size(), 10);   // every side file and the main file, no temporary left

    p->Form_Unload();
    p.reset();
    // Without a connection in the globals, the reopened window has to make its own from what the
    // file holds.
    kel().oActiveConnection.reset();
    // Opened where the user picks the tables: leaving that tab fetches the
    // fields again.
    kel().bAllowTableSelection = true;
    auto q = reopen(queryPath());
    EXPECT_TRUE(boxes.boxes.isEmpty());
    EXPECT_EQ(window.closeRequests, 0);
    // The statement is rebuilt from the restored model, so an equal text proves the model and not
    // merely a stored string.
    querymodel::RebuildSQL(*q);
    const Snapshot after = snapshot(*q);
    expectSame(before, after);

    // The reconnect ran on the stored values; the lists came back without keys.
    EXPECT_EQ(kel().sDatabaseProvider, "MS Access");
    EXPECT_EQ(kel().lConnectTimeout, 15);
    EXPECT_EQ(kel().lCommandTimeout, 30);
    EXPECT_EQ(kel().sUserName, "someone");
    EXPECT_EQ(kel().activeConnection().state(), ado::adStateOpen);
    // The entries are there, as the snapshot showed, but they were added back without keys. Code
    // that works on a reopened query must go by position or value, because asking by name throws.
    EXPECT_THROW(kel().colTables->item(QStringLiteral("[Orders]")), core::RuntimeError);
    EXPECT_THROW(kel().colQueryFields->item(QStringLiteral("[Orders].[OrderID]")), core::RuntimeError);
    EXPECT_TRUE(q->bTablesChanged);
    EXPECT_TRUE(q->state().cmdResetJoins.enabled());
    EXPECT_TRUE(q->state().cmdRunQuery.enabled());
    EXPECT_TRUE(q->state().TabKel.tabEnabled(1));   // three tables
    EXPECT_EQ(kel().rsSavedQuery->state(), ado::adStateOpen);
    EXPECT_EQ(q->rsQueryValues->state(), ado::adStateClosed);

    // Saving right after the open replaces the opened row and writes the
    // same files.
    const QByteArray where = bytesOf(queryDir() + QStringLiteral("/SalesrsWhere.dat"));
    ASSERT_TRUE(save(*q, queryPath(QStringLiteral("Again"))));
    // Equal bytes show that reading and writing lose nothing: columns, definitions and rows come
    // out as they went in.
    EXPECT_EQ(bytesOf(queryDir() + QStringLiteral("/AgainrsWhere.dat")), where);
    auto main = savedqueries::openPersisted(queryPath(QStringLiteral("Again")));
    // One row, not two: the row that came from the opened file must not stay beside the new one. A
    // main file with two rows would be rejected when opened.
    EXPECT_EQ(main->recordCount(), 1);
    EXPECT_EQ(main->value(QStringLiteral("rsWhere")).toString(), queryDir() + QStringLiteral("/AgainrsWhere.dat"));

    // The reopened joins are the window's own: the reset removes them.
    boxes.answer = core::vbYes;
    q->cmdResetJoins_Click();
    EXPECT_EQ(kel().rsJoins->recordCount(), 0);
}

// Fixes the file format: which files appear, the order, type and size of the columns, and where
// passwords stand. A change to any of these would make files that users already have unreadable,
// so it should not be made by editing the expected values alone.
TEST_F(SavedQuery, AMinimalQueryWritesThreeFilesAndTheMainRecordInItsFormat)
{
    auto p = openOn({"[Shippers]"}, QStringLiteral("pa55-w0rd-secret"));
    // A password inside the connection string too, quoted as it must be.
    const QString withPassword = sampleConnection() + QStringLiteral(";Jet OLEDB:Database Password={in;str1ng}");
    ASSERT_TRUE(OpenDatabaseConnection(withPassword, 15, 30, QStringLiteral("someone"),
                                       QStringLiteral("pa55-w0rd-secret"))
                    .isEmpty());
    // One table, so no join tables either.
    while (kel().rsJoinTable->recordCount() > 0) {
        kel().rsJoinTable->moveFirst();
        kel().rsJoinTable->deleteCurrent();
    }
    ASSERT_TRUE(save(*p, queryPath()));
    // The criteria file is there although no criteria were given, because the grid has its
    // columns. The test that saves before the fields are known shows the other case, in which it
    // is left out.
    EXPECT_EQ(filesIn(queryDir()),
              (QStringList{"Sales.orv", "SalesrsQueryValues.dat", "SalesrsWhere.dat"}));

    auto main = savedqueries::openPersisted(queryPath());
    ASSERT_EQ(main->recordCount(), 1);
    const QStringList names = {"rsWhere",        "rsGroupBy",         "rsOrderBy",      "rsCalcFields", "rsJoins",
                               "rsOrvQueryValues", "ConnectionString", "ConnectionTimeout", "CommandTimeout",
                               "PassWord",       "UserId",            "rsAlias",        "rsJoinTablesUsed",
                               "rsJoinTable"};
    const QList<qint64> sizes = {2000, 2000, 2000, 2000, 2000, 2000, 2000, 4, 4, 255, 255, 2000, 2000, 2000};
    // Stops here if the number differs, because the loop below reads names, sizes and fields by
    // the same position.
    ASSERT_EQ(main->fields().count(), 14);
    for (int c = 0; c < 14; ++c) {
        SCOPED_TRACE(names[c].toStdString());
        EXPECT_EQ(main->field(c).name(), names[c]);
        EXPECT_EQ(main->field(c).type(), ado::adVarChar);
        EXPECT_EQ(main->field(c).definedSize(), sizes[c]);
        EXPECT_EQ(main->field(c).attributes(), ado::adFldUnspecified);
    }
    // The seven path columns whose recordsets wrote no file. They hold an empty text, not Null.
    for (int c : {1, 2, 3, 4, 11, 12, 13})
        EXPECT_EQ(main->field(c).value(), core::Variant(QString())) << c;
    EXPECT_EQ(main->value("rsWhere").toString(), queryDir() + "/SalesrsWhere.dat");
    EXPECT_EQ(main->value("rsOrvQueryValues").toString(), queryDir() + "/SalesrsQueryValues.dat");
    // The timeouts are stored as text in columns of four characters, so 9999 is the largest that
    // fits.
    EXPECT_EQ(main->value("ConnectionTimeout").toString(), "15");
    EXPECT_EQ(main->value("CommandTimeout").toString(), "30");
    EXPECT_EQ(main->value("UserId").toString(), "someone");
    EXPECT_TRUE(shell::DataProtection::isSealed(main->value("PassWord").toString()));

    // The values recordset: nine columns, the options row first, then the lists.
    auto values = savedqueries::openPersisted(queryDir() + "/SalesrsQueryValues.dat");
    EXPECT_EQ(dump(values).mid(0, 9),
              (QStringList{"Tables|200|255|-1", "UnselTables|200|255|-1", "RemoveTables|200|255|-1",
                           "Fields|200|255|-1", "SelFields|200|255|-1", "UnselFields|200|255|-1",
                           "Distinct|2|0|-1", "Topx|200|255|-1", "Percent|2|0|-1"}));
    // Six empty list columns, then Distinct 0, an empty Topx and Percent 0. The list rows that
    // follow repeat the two zeros, as the next line shows.
    EXPECT_EQ(dump(values).value(9), "||||||0||0");
    EXPECT_EQ(dump(values).value(10), "[Shippers]||||||0||0");

    // No file holds a password in the clear.
    for (const QString& f : filesIn(queryDir())) {
        EXPECT_FALSE(bytesOf(queryDir() + '/' + f).contains("pa55-w0rd-secret")) << f.toStdString();
        // Searches for the half behind the semicolon, which is what would be left in the file if
        // the value were cut there.
        EXPECT_FALSE(bytesOf(queryDir() + '/' + f).contains("str1ng")) << f.toStdString();
    }
    const QString storedConnection = main->value("ConnectionString").toString();
    // The key is still readable in front of its value, so the stored string keeps its shape and
    // only the password is replaced.
    EXPECT_TRUE(storedConnection.startsWith(sampleConnection() + ";Jet OLEDB:Database Password="))
        << storedConnection.toStdString();

    // The open takes the sealed password back, and a plain one as it stands.
    for (const QString& stored : {main->value("PassWord").toString(), QStringLiteral("pa55-w0rd-secret")}) {
        main->setValue(QStringLiteral("PassWord"), stored);
        // The old file is removed first so that the changed record is written to a free name.
        QFile::remove(queryPath());
        main->save(queryPath());
        // Clears the password and closes the connection, so both have to come back from the file
        // for the checks to hold.
        kel().sPassword.clear();
        kel().activeConnection().close();
        auto q = reopen(queryPath());
        EXPECT_EQ(kel().sPassword, "pa55-w0rd-secret");
        // The password inside the string is restored too, braces included: the string equals the
        // one the connection was first made with.
        EXPECT_EQ(kel().activeConnection().connectionString(), withPassword);
        EXPECT_EQ(kel().activeConnection().state(), ado::adStateOpen);
        EXPECT_TRUE(boxes.boxes.isEmpty());
    }
}

// A save must also remove the side files the query no longer needs. The first save writes ten;
// emptying seven recordsets leaves the main, values and criteria files.
TEST_F(SavedQuery, SavingOverAQueryLeavesOnlyTheFilesItNeeds)
{
    auto p = openOn({"[Orders]", "[Customers]", "[Order Details]"});
    composeFullQuery(*p);
    ASSERT_TRUE(save(*p, queryPath()));
    ASSERT_EQ(filesIn(queryDir()).size(), 10) << filesIn(queryDir()).join(' ').toStdString();

    // The same query without joins, groups, orders or calculated fields.
    for (ado::RecordsetPtr rs : {kel().rsJoins, kel().rsGroupBy, kel().rsOrderBy, kel().rsCalcFields,
                                 kel().rsJoinTable, kel().rsJoinTablesUsed, kel().rsAlias})
        while (rs->recordCount() > 0) {
            // The loop variable is a copy of the pointer, not of the rows, so the deletions reach
            // the global recordsets. Moving to the first row each time gives deleteCurrent() a
            // current row until none is left.
            rs->moveFirst();
            rs->deleteCurrent();
        }
    ASSERT_TRUE(save(*p, queryPath()));
    EXPECT_EQ(filesIn(queryDir()),
              (QStringList{"Sales.orv", "SalesrsQueryValues.dat", "SalesrsWhere.dat"}));
    auto main = savedqueries::openPersisted(queryPath());
    EXPECT_EQ(main->recordCount(), 1);
    // The path column is emptied along with the file. A path left behind would make the query
    // impossible to open, since a missing side file is an error.
    EXPECT_EQ(main->value("rsGroupBy").toString(), "");
    EXPECT_EQ(dump(savedqueries::openPersisted(queryDir() + "/SalesrsWhere.dat")), dump(kel().rsWhere));
}

// Whatever goes wrong, the files of the last good save must be left byte for byte and the window
// must know no new path. The causes range from values that do not fit their columns to a write
// that fails half way.
TEST_F(SavedQuery, AFailedSaveSaysWhyAndLeavesTheOldFilesAndTheWindow)
{
    auto p = openOn({"[Orders]"});
    ASSERT_TRUE(save(*p, queryPath()));
    QMap<QString, QByteArray> old;
    for (const QString& f : filesIn(queryDir()))
        old.insert(f, bytesOf(queryDir() + '/' + f));

    struct Case {
        // Each case makes one thing wrong, and undo takes it back before the next case. The window
        // is the same throughout, so a case without a complete undo would spoil those after it.
        const char* name;
        std::function<void()> arrange;
        std::function<void()> undo;
        const char* reason;   // a part of the message
    };
    const QString groupFile = queryDir() + "/SalesrsGroupBy.dat";
    // The file size limit holds while this contains a value. It lives outside the cases because
    // one lambda sets it and another lifts it.
    std::optional<FileSizeLimit> limit;
    const Case cases[] = {
        {"a folder where a side file must go",
         [&] {
             addRow(kel().rsGroupBy, {{"FieldName", "[Orders].[Freight]"}, {"GroupBy", "SUM([Orders].[Freight])"},
                                      {"FieldAlias", "SUMOFFreight"}, {"OutputYes/No", "YES"}});
             QDir().mkdir(groupFile);
         },
         [&] {
             QDir().rmdir(groupFile);
             kel().rsGroupBy->moveFirst();
             kel().rsGroupBy->deleteCurrent();
         },
         "SalesrsGroupBy.dat: a folder of that name is in the way."},
        {"a user name longer than its column", [&] { kel().sUserName = QString(256, 'u'); },
         [&] { kel().sUserName = QStringLiteral("someone"); }, "The user name is longer than its 255 characters."},
        {"a connection timeout of five digits", [&] { kel().lConnectTimeout = 10000; },
         [&] { kel().lConnectTimeout = 15; }, "The connection timeout 10000 is longer than its 4 characters."},
        {"a list entry longer than its column", [&] { p->colRemoveTables->add(QString(256, 't')); },
         [&] { p->colRemoveTables = std::make_unique<core::Collection>(); },
         "of RemoveTables is longer than its 255 characters."},
        // The criteria file is written, the values file stops part way, as
        // on a disk that fills; the limit holds for root too.
        {"a disk that fills while the files are written",
         [&] {
             // Each name is about 210 characters, short enough for its column of 255, so the
             // length check passes. Together they make some 21,000 characters, far more than the
             // 512 bytes added to the limit below.
             for (int i = 0; i < 100; ++i)
                 p->colRemoveTables->add(QStringLiteral("[Table %1 %2]").arg(i).arg(QString(200, 'x')));
             // The limit is the size of the criteria file already saved plus 512 bytes. The
             // unchanged criteria therefore still fit, and the much larger values file does not.
             limit.emplace(QFileInfo(queryDir() + "/SalesrsWhere.dat").size() + 512);
         },
         [&] {
             limit.reset();
             p->colRemoveTables = std::make_unique<core::Collection>();
         },
         "File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        boxes.boxes.clear();
        saved.clear();
        EXPECT_FALSE(save(*p, queryPath()));
        // Hearing of a save does not mean that it succeeded: the host gets the name before the
        // files are tried.
        EXPECT_EQ(saved, QStringList{queryPath()});   // the host still hears of it first
        ASSERT_EQ(boxes.boxes.size(), 1);
        EXPECT_TRUE(boxes.boxes[0].prompt.startsWith("The query could not be saved." + kLineBreak));
        EXPECT_TRUE(boxes.boxes[0].prompt.contains(QLatin1String(c.reason))) << boxes.boxes[0].prompt.toStdString();
        EXPECT_EQ(boxes.boxes[0].buttons, core::vbCritical | core::vbOKOnly);
        EXPECT_EQ(boxes.boxes[0].title, "Shop");
        EXPECT_TRUE(p->sQueryPath.isEmpty());
        // Undone before the comparison, so that the limit or the folder in the way does not
        // disturb the listing.
        c.undo();
        QStringList now = filesIn(queryDir());
        now.removeAll(QStringLiteral("SalesrsGroupBy.dat"));
        EXPECT_EQ(now, old.keys());
        for (auto it = old.begin(); it != old.end(); ++it)
            EXPECT_EQ(bytesOf(queryDir() + '/' + it.key()), it.value()) << it.key().toStdString();
    }

    // From the closing question: Yes with a save that fails keeps the window.
    QDir().mkdir(queryPath(QStringLiteral("Folder")));
    boxes.answer = core::vbYes;
    ui.answerOk({}, queryPath(QStringLiteral("Folder")));
    int cancel = 0;
    p->Form_QueryUnload(cancel, 0);
    // A cancel of 1 stops the unload. Without it the window would close with the changes unsaved,
    // although the user had asked to save them.
    EXPECT_EQ(cancel, 1);
}

// The files of one query must change together. A save stopped among its renames has to be taken
// back when the query is next opened, or a reader would get criteria from one save with groups
// from another.
TEST_F(SavedQuery, ASaveKilledPartWayOpensAsTheQuerySavedBefore)
{
    auto p = openOn({"[Orders]", "[Customers]", "[Order Details]"});
    composeFullQuery(*p);
    const Snapshot before = snapshot(*p);
    ASSERT_TRUE(save(*p, queryPath()));
    const QStringList files = filesIn(queryDir());

    // Another query under the same name, its save killed among its renames.
    kel().rsWhere->moveFirst();
    // The criteria, the groups and the row limit all differ from the first save, so a mixture of
    // old and new files cannot match the snapshot.
    kel().rsWhere->setValue(QStringLiteral("[Orders].[ShipCountry]"), QStringLiteral("= 'Spain0'"));
    kel().rsWhere->update();
    kel().rsGroupBy->moveFirst();
    kel().rsGroupBy->deleteCurrent();
    p->state().txtTopX.setText(QStringLiteral("5"));
    TracedChild child([&] { return save(*p, queryPath()) ? 0 : 1; });
    int renames = 0;
    // The child runs on until the fourth rename is reached. The count goes up only for calls that
    // are renames, and the check after the loop fails the test if the save ended with fewer, since
    // then nothing was interrupted.
    while (child.next())
        if (isRename(child.call()) && ++renames == 4)
            break;
    ASSERT_EQ(renames, 4);
    child.kill();

    p->Form_Unload();
    p.reset();
    kel().oActiveConnection.reset();
    auto q = reopen(queryPath());
    EXPECT_TRUE(boxes.boxes.isEmpty());
    querymodel::RebuildSQL(*q);
    expectSame(before, snapshot(*q));
    // The same names as after the complete save: the open also clears away what the stopped save
    // had left in the folder.
    EXPECT_EQ(filesIn(queryDir()), files);
}

TEST_F(SavedQuery, CancelledDialogsDoNothingAndTheSaveDialogCompletesTheName)
{
    auto p = openOn({"[Orders]"});
    ui.answerCancel();
    EXPECT_FALSE(p->cmdSaveQuery_Click());
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_TRUE(filesIn(queryDir()).isEmpty());
    EXPECT_TRUE(p->sQueryPath.isEmpty());
    // A cancelled dialog leaves this recordset open and without rows, where a completed save
    // closes it.
    EXPECT_EQ(kel().rsSavedQuery->state(), ado::adStateOpen);
    EXPECT_EQ(kel().rsSavedQuery->recordCount(), 0);

    // A name without ".orv" gets it; one ending in it in any case keeps its own.
    ASSERT_TRUE(save(*p, queryDir() + "/Typed"));
    EXPECT_EQ(saved.last(), queryDir() + "/Typed.orv");
    ASSERT_TRUE(save(*p, queryDir() + "/Upper.ORV"));
    EXPECT_EQ(saved.last(), queryDir() + "/Upper.ORV");
    // The side files take the base name without the suffix, whatever its letter case, so this is
    // not "Upper.ORVrsWhere.dat".
    EXPECT_TRUE(QFileInfo::exists(queryDir() + "/UpperrsWhere.dat"));
    EXPECT_EQ(ui.requests.last().file.defaultSuffix, "orv");

    // Delete: Cancel in the dialog, then No to the question.
    const int files = filesIn(queryDir()).size();
    ui.answerCancel();
    p->cmdDeleteQuery_Click();
    // Two ways to back out: the first click ends at the dialog, the second reaches the question
    // and is answered No. The single box counted below belongs to the second.
    boxes.answer = core::vbNo;
    ui.answerOk({}, queryDir() + "/Typed.orv");
    p->cmdDeleteQuery_Click();
    EXPECT_EQ(filesIn(queryDir()).size(), files);
    EXPECT_TRUE(deleted.isEmpty());
    EXPECT_TRUE(p->sQueryPath.isEmpty());
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].prompt, "Please confirm that you wish to delete Query: " + queryDir() + "/Typed.orv");
    EXPECT_EQ(boxes.boxes[0].buttons, core::vbQuestion | core::vbYesNo);
    EXPECT_EQ(boxes.boxes[0].title, "Shop");
    EXPECT_EQ(ui.requests.last().file.dialogTitle, "Delete Query");
    EXPECT_EQ(ui.requests.last().file.flags, 4096);

    // The Open dialog of a launch: Cancel closes the window without a word.
    p->Form_Unload();
    p.reset();
    // No name is set, so the load has to ask for one. reopen() is not used because it gives a
    // path.
    kel().bOpenQuery = true;
    ui.answerCancel();
    frmKelPresenter q(window);
    ASSERT_TRUE(q.Load());
    EXPECT_EQ(window.closeRequests, 1);
    // With this flag the closing window does not ask to save a query that was never there.
    EXPECT_TRUE(kel().bSkipSavePrompt);
    EXPECT_TRUE(q.sOpenQueryError.isEmpty());
    EXPECT_TRUE(q.sQueryPath.isEmpty());
    EXPECT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(ui.requests.last().file.dialogTitle, "Open Saved Query");
    EXPECT_EQ(ui.requests.last().file.flags, 0);
}

// The open must take all files or nothing. Whatever is wrong with a file, the host's connection
// and the empty model made at load stay as they were, one box explains, and the window asks to be
// closed.
TEST_F(SavedQuery, AFileThatCannotBeReadClosesTheWindowWithTheMessage)
{
    auto p = openOn({"[Orders]", "[Customers]", "[Order Details]"});
    composeFullQuery(*p);
    ASSERT_TRUE(save(*p, queryPath()));
    p->Form_Unload();
    p.reset();
    const QString base = queryDir() + "/Sales";

    struct Case {
        const char* name;
        std::function<void()> spoil;
    };
    // The lambda returns nothing, so the ASSERT_ inside it ends the lambda only and the case goes
    // on with the file removed.
    const auto replaceWith = [](const QString& path, const QByteArray& bytes) {
        QFile::remove(path);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // The saved main record again, with another value, or its first
    // columns and its row as often as asked.
    const auto setMain = [&](const char* column, const QString& value) {
        // Only one column changes, so the main file itself stays readable and the error lies in
        // what it points to.
        auto main = savedqueries::openPersisted(queryPath());
        main->setValue(QLatin1String(column), value);
        QFile::remove(queryPath());
        main->save(queryPath());
    };
    // Makes a well-formed main record of the wrong shape. With 13 columns it lacks the last,
    // rsJoinTable; with 14 columns the row count of 2 or 0 is the only thing wrong. Row 0 of the
    // real record is the source for each row written.
    const auto rewriteMain = [&](int columns, int rows) {
        auto main = savedqueries::openPersisted(queryPath());
        auto other = ado::Recordset::create();
        for (int c = 0; c < columns; ++c)
            other->fields().append(main->field(c).name(), ado::adVarChar, main->field(c).definedSize(),
                                   ado::adFldUnspecified);
        other->open();
        for (int r = 0; r < rows; ++r) {
            other->addNew();
            for (int c = 0; c < columns; ++c)
                other->setValue(main->field(c).name(), main->valueAt(0, c));
            other->update();
        }
        QFile::remove(queryPath());
        other->save(queryPath());
    };
    // The host's connection, to a database of its own, stays as it is.
    SqliteFile hostDatabase{"CREATE TABLE Stock (Item TEXT);"};
    const Case cases[] = {
        {"the main file missing", [&] { QFile::remove(queryPath()); }},
        {"the main file no recordset", [&] { replaceWith(queryPath(), "not a recordset"); }},
        {"the main file cut short",
         [&] { replaceWith(queryPath(), bytesOf(queryPath()).left(bytesOf(queryPath()).size() - 3)); }},
        {"a side file missing", [&] { QFile::remove(base + "rsGroupBy.dat"); }},
        {"the values file damaged", [&] {
             QByteArray b = bytesOf(base + "rsQueryValues.dat");
             // Changes one byte in the middle and keeps the length, so checking the size of the
             // file is not enough to notice it.
             b[b.size() / 2] = char(b[b.size() / 2] ^ 0x55);
             replaceWith(base + "rsQueryValues.dat", b);
         }},
        {"a side path naming the main file's folder", [&] { QFile::remove(base + "rsJoins.dat"); QDir().mkdir(base + "rsJoins.dat"); }},
        // Readable recordsets that are not what the main record takes them for.
        {"a side file copied as the main file", [&] { replaceWith(queryPath(), bytesOf(base + "rsJoins.dat")); }},
        {"the values file copied as the main file",
         [&] { replaceWith(queryPath(), bytesOf(base + "rsQueryValues.dat")); }},
        {"a main record without its last column", [&] { rewriteMain(13, 1); }},
        {"a main record of two rows", [&] { rewriteMain(14, 2); }},
        {"a main record without a row", [&] { rewriteMain(14, 0); }},
        {"the group rows naming the joins' file", [&] { setMain("rsGroupBy", base + "rsJoins.dat"); }},
        {"the criteria grid naming the values file", [&] { setMain("rsWhere", base + "rsQueryValues.dat"); }},
        {"the values naming the criteria grid's file", [&] { setMain("rsOrvQueryValues", base + "rsWhere.dat"); }},
        // Kernel files that report no size: one yields gigabytes, one blocks.
        {"a side path naming the address space's page map", [&] { setMain("rsJoinTable", "/proc/self/pagemap"); }},
        {"the values path naming the kernel's log", [&] { setMain("rsOrvQueryValues", "/proc/kmsg"); }},
    };
    // An untouched copy of the saved files. Each case starts from it, because the spoiling changes
    // or deletes files in place.
    QTemporaryDir keep;
    for (const QString& f : filesIn(queryDir()))
        QFile::copy(queryDir() + '/' + f, keep.filePath(f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole folder goes, not just its files: one case puts a folder where a side file
        // belongs, and copying over it would fail.
        QDir(queryDir()).removeRecursively();
        QDir().mkdir(queryDir());
        for (const QString& f : filesIn(keep.path()))
            QFile::copy(keep.filePath(f), queryDir() + '/' + f);
        c.spoil();
        boxes.boxes.clear();
        window.closeRequests = 0;
        // Connected anew for each case, to a database other than the query's. If the open replaced
        // the connection before it had read all files, the connection string below would show it.
        ASSERT_TRUE(OpenDatabaseConnection(hostDatabase.connectionString(), 0, 0, QString(), QString()).isEmpty());
        auto q = reopen(queryPath());
        EXPECT_EQ(kel().activeConnection().state(), ado::adStateOpen);
        EXPECT_EQ(kel().activeConnection().connectionString(), hostDatabase.connectionString());
        EXPECT_EQ(kel().sDatabaseProvider, "MS Access");
        // The model as the load made it: no joins, no criteria columns.
        EXPECT_EQ(kel().rsJoins->recordCount(), 0);
        // Either no criteria recordset or one without columns will do; both mean that nothing of
        // the query was taken over.
        EXPECT_EQ(kel().rsWhere ? kel().rsWhere->fields().count() : 0, 0);
        ASSERT_EQ(boxes.boxes.size(), 1);
        // The box has two blanks on either side of the path, while the text kept in
        // sOpenQueryError has one. The difference is intended by both checks, so the two texts
        // cannot share one string.
        EXPECT_EQ(boxes.boxes[0].prompt, "Query  " + queryPath() + "  can not be found at the specified location."
                                             + kLineBreak + "The file may be missing or corrupt.");
        EXPECT_EQ(boxes.boxes[0].title, "Error Opening Query : " + queryPath());
        EXPECT_EQ(boxes.boxes[0].buttons, core::vbCritical | core::vbOKOnly);
        EXPECT_EQ(q->sOpenQueryError, "Query " + queryPath() + " can not be found at the specified location."
                                          + kLineBreak + "The file may be missing or corrupt.");
        EXPECT_TRUE(q->sQueryPath.isEmpty());
        EXPECT_TRUE(kel().bSkipSavePrompt);
        EXPECT_EQ(window.closeRequests, 1);
        // The failed open set this flag, so it is cleared for the next case to prove that it is
        // set again.
        kel().bSkipSavePrompt = false;
    }
}

// Saves with the table choice made but no fields fetched yet, and checks which tables count as
// chosen after the reopen. It also reads value files in which a table stands in more than one
// list.
TEST_F(SavedQuery, ASaveBeforeTheTablesTabIsLeftKeepsTheChosenTablesAndReopensWithEachTableOnce)
{
    // Two of the host's three tables taken; the tab never left, so the query
    // fields are not known and the criteria grid has no columns.
    kel().bAllowTableSelection = true;
    auto p = openOn({"[Orders]", "[Customers]", "[Shippers]"});
    frmKelState& s = p->state();
    for (const QString& t : {QStringLiteral("[Orders]"), QStringLiteral("[Customers]")}) {
        // The index is looked up by name each time, because taking a table shortens the list and
        // moves the ones after it.
        s.lstPymTableSelection.setListIndex(int(s.lstPymTableSelection.items().indexOf(t)));
        p->cmdPymTableRight_Click();
    }
    ASSERT_EQ(s.lstPymTableSelection.items(), QStringList{"[Shippers]"});
    ASSERT_EQ(kel().colQueryFields ? kel().colQueryFields->count() : 0, 0);
    ASSERT_TRUE(save(*p, queryPath()));
    // The criteria grid has no columns at this point, so no criteria file is written. The open
    // must accept a main record without one.
    EXPECT_EQ(filesIn(queryDir()), (QStringList{"Sales.orv", "SalesrsQueryValues.dat"}));
    p->Form_Unload();
    p.reset();
    const QString valuesFile = queryDir() + "/SalesrsQueryValues.dat";
    const QByteArray values = bytesOf(valuesFile);

    // Files of earlier versions kept the host's whole list as the query's
    // tables; with the host's fixed tables each table stood in both lists.
    const auto appendRows = [&](const QList<std::pair<const char*, const char*>>& rows) {
        // Adds one row per pair to the saved values file, with a table name in the given list
        // column. The lists are read by column, so the extra rows lengthen them without touching
        // the rows already there.
        auto rs = savedqueries::openPersisted(valuesFile);
        for (const auto& [column, table] : rows)
            addRow(rs, {{column, QString::fromLatin1(table)}});
        QFile::remove(valuesFile);
        rs->save(valuesFile);
    };
    struct Case {
        const char* name;
        QList<std::pair<const char*, const char*>> earlierRows;
        QStringList selected, available;
    };
    const QStringList chosen = {"[Orders]", "[Customers]"};
    // The saved file lists Orders and Customers as chosen and Shippers as available. In the second
    // case Shippers stands in both lists and counts as available. In the third case all three
    // tables stand in both lists, and then all three are chosen and none is available.
    const Case cases[] = {
        {"saved now", {}, chosen, {"[Shippers]"}},
        {"saved before, the host's whole list as the query's", {{"Tables", "[Shippers]"}}, chosen, {"[Shippers]"}},
        {"saved before on the host's fixed tables",
         {{"Tables", "[Shippers]"}, {"UnselTables", "[Orders]"}, {"UnselTables", "[Customers]"}},
         {"[Orders]", "[Customers]", "[Shippers]"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Writes the original bytes back first, since the rows added for the case before would
        // otherwise still be there.
        QFile::remove(valuesFile);
        QFile f(valuesFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(values);
        f.close();
        appendRows(c.earlierRows);

        auto q = reopen(queryPath());
        EXPECT_TRUE(boxes.boxes.isEmpty());
        EXPECT_EQ(window.closeRequests, 0);
        const frmKelState& t = q->state();
        EXPECT_EQ(t.lstPymTableTo.items(), c.selected);
        EXPECT_EQ(t.lstPymTableSelection.items(), c.available);
        EXPECT_EQ(kel().colTables->toStringList(), c.selected);
        EXPECT_TRUE(t.txtSQL.text().contains("FROM " + c.selected.join(", ") + kLineBreak))
            << t.txtSQL.text().toStdString();
        EXPECT_TRUE(q->bTablesChanged);

        // Leaving the tab fetches the fields of the chosen tables only.
        q->state().TabKel.setCurrentTab(1);
        const QStringList fields = kel().colQueryFields ? kel().colQueryFields->toStringList() : QStringList();
        EXPECT_TRUE(fields.contains("[Orders].[OrderID]"));
        // Fields of Shippers are present exactly when the table is among the chosen ones, so a
        // table that is only available must bring none.
        EXPECT_EQ(fields.filter("[Shippers].").isEmpty(), !c.selected.contains("[Shippers]"));
        q->Form_Unload();
    }
}

// The main record stores the full paths of its side files. Moving the main file alone therefore
// changes nothing for them; they are still read from the folder of the save.
TEST_F(SavedQuery, AMovedMainFileStillReadsItsSideFilesWhereTheyWereWritten)
{
    auto p = openOn({"[Orders]", "[Customers]", "[Order Details]"});
    composeFullQuery(*p);
    const Snapshot before = snapshot(*p);
    ASSERT_TRUE(save(*p, queryPath()));
    p->Form_Unload();
    p.reset();
    QDir().mkdir(dir.filePath("moved"));
    const QString moved = dir.filePath("moved/Sales.orv");
    ASSERT_TRUE(QFile::rename(queryPath(), moved));
    {
        auto q = reopen(moved);
        EXPECT_TRUE(boxes.boxes.isEmpty());
        querymodel::RebuildSQL(*q);
        expectSame(before, snapshot(*q));
        q->Form_Unload();
    }
    // Shows that the paths really lead to the old folder: with one file gone from there, the moved
    // query no longer opens, and the message names the moved file.
    QFile::remove(queryDir() + "/SalesrsWhere.dat");
    auto q = reopen(moved);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].title, "Error Opening Query : " + moved);
}

// When the stored connection values cannot be used, the query still opens, without a box. The
// connection that was live before must not stay, because the query would then run against the
// wrong database.
TEST_F(SavedQuery, AConnectionThatCannotBeMadeAgainLeavesNoneToTheEarlierDatabase)
{
    auto p = openOn({"[Orders]"});
    ASSERT_TRUE(save(*p, queryPath()));
    p->Form_Unload();
    p.reset();
    auto main = savedqueries::openPersisted(queryPath());

    struct Case {
        const char* name;
        const char* column;
        QString value;
        bool reconnects;
    };
    // Three values make a connection impossible, while an empty user name is allowed. In the
    // password case, four characters within a sealed text are overwritten, so it no longer opens
    // with the key.
    const Case cases[] = {
        {"a timeout too long to have been saved", "ConnectionTimeout", QString(), false},
        {"a timeout that is no number", "CommandTimeout", QStringLiteral("ab"), false},
        {"a password sealed with another key", "PassWord", shell::DataProtection::seal("x").replace(12, 4, "AAAA"), false},
        {"an empty user name", "UserId", QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto copy = savedqueries::openPersisted(queryPath());
        copy->setValue(QLatin1String(c.column), c.value);
        const QString path = queryPath(QStringLiteral("Changed"));
        QFile::remove(path);
        copy->save(path);
        // A live connection from before, so that one wrongly left in place would be seen.
        ASSERT_TRUE(OpenDatabaseConnection(sampleConnection(), 0, 0, QString(), QString()).isEmpty());
        auto q = reopen(path);
        EXPECT_TRUE(boxes.boxes.isEmpty());
        EXPECT_EQ(kel().activeConnection().state() == ado::adStateOpen, c.reconnects);
        if (!c.reconnects) {
            // Not only closed: the connection string is empty as well, so connecting again later
            // cannot reach the earlier database by mistake.
            EXPECT_TRUE(kel().activeConnection().connectionString().isEmpty());
        }
        EXPECT_EQ(q->state().lstPymTableTo.items(), QStringList{"[Orders]"});
        q->Form_Unload();
    }
}

// The host hears of the deletion while the main file is still there. Only files of the chosen
// query go, a second query in the same folder stays, and the model in the window is not touched.
TEST_F(SavedQuery, DeletingTellsTheHostFirstThenRemovesEveryFileOfTheQuery)
{
    auto p = openOn({"[Orders]", "[Customers]", "[Order Details]"});
    composeFullQuery(*p);
    ASSERT_TRUE(save(*p, queryPath()));
    ASSERT_TRUE(save(*p, queryPath(QStringLiteral("Other"))));
    const Snapshot before = snapshot(*p);

    boxes.answer = core::vbYes;
    ui.answerOk({}, queryPath());
    p->cmdDeleteQuery_Click();
    EXPECT_EQ(deleted, QStringList{queryPath()});
    EXPECT_EQ(existedAtDelete, QList<bool>{true});
    EXPECT_EQ(boxes.boxes.size(), 1);
    for (const QString& f : filesIn(queryDir()))
        EXPECT_TRUE(f.startsWith("Other")) << f.toStdString();
    EXPECT_TRUE(p->sQueryPath.isEmpty());
    // Deleting a query from disk leaves the one on screen as it was, even though both have the
    // same content.
    expectSame(before, snapshot(*p));

    // A file that cannot be deleted is named; the rest still go. A folder
    // stands in the way as root too.
    QDir().mkdir(queryDir() + "/OtherrsAlias.dat.keep");
    QFile::remove(queryDir() + "/OtherrsAlias.dat");
    QDir().mkdir(queryDir() + "/OtherrsAlias.dat");
    // Something inside makes the folder impossible to remove as an empty one. The temporary QFile
    // closes the new file at the end of the statement.
    QFile(queryDir() + "/OtherrsAlias.dat/inside").open(QIODevice::WriteOnly);
    boxes.boxes.clear();

    ui.answerOk({}, queryPath(QStringLiteral("Other")));
    p->cmdDeleteQuery_Click();
    // The first box is the question whether to delete, the second the report. All files that could
    // not be deleted go into that one report.
    ASSERT_EQ(boxes.boxes.size(), 2);
    EXPECT_EQ(boxes.boxes[1].prompt, "These files of the query could not be deleted:" + kLineBreak + queryDir()
                                         + "/OtherrsAlias.dat: it is a folder");
    EXPECT_EQ(boxes.boxes[1].buttons, core::vbCritical | core::vbOKOnly);
    EXPECT_EQ(boxes.boxes[1].title, "Shop");
    // One file that will not go does not stop the others. The folder in the way is still there,
    // but filesIn() lists files only.
    EXPECT_EQ(filesIn(queryDir()), QStringList{});
}

} // namespace

namespace {

// The Qt file dialog itself, driven by typing a name as a person does.
class QtFileDialog : public ::testing::Test {
protected:
    // Types a file name into the next file dialog, in the test's folder, and
    // accepts it; then, if the
    // dialog is still open (it refused the name), cancels it.
    void typeIntoNextDialog(const QString& name)
    {
        // Must be called before the dialog is shown. Showing it blocks until it is closed, and
        // this timer fires inside the dialog's own event loop, where the typing can be done.
        QTimer::singleShot(0, [this, name] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            // The settings are copied now, because the dialog is gone by the time show() returns
            // and the test compares them.
            title = d->windowTitle();
            filters = d->nameFilters();
            suffix = d->defaultSuffix();
            mode = d->fileMode();
            asksOverwrite = !d->testOption(QFileDialog::DontConfirmOverwrite);
            // The name field is found by the object name it has in Qt's own dialog. A dialog of
            // the platform has no such child, and the check below would fail.
            auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            d->setDirectory(dir.path());
            QTest::keyClicks(edit, name);
            // Queued, so this function returns before the dialog handles the name. If the name is
            // refused, a warning box blocks within accept, and the timer set up next still has to
            // be started.
            QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
            // A refused name leaves the dialog open, after a warning box.
            QTimer::singleShot(200, [d = QPointer<QFileDialog>(d), this] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                    box->reject();
                if (d && d->isVisible()) {
                    refused = true;
                    d->reject();
                }
            });
        });
    }
    // The result is the chosen path, or nothing for Cancel. This fixture puts no recorder in place
    // of the UI services, so the real dialog opens.
    std::optional<QString> show(FileDialogRequest::Kind kind, int flags)
    {
        const FileDialogRequest request{kind, QStringLiteral("Title"), QString(), QStringLiteral("orv(*.orv)|*.orv"),
                                        flags, true, QStringLiteral("orv")};
        return uiServices().showFileDialog(request, &owner);
    }

    QTemporaryDir dir;
    QWidget owner;
    QString title, suffix;
    QStringList filters;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    bool asksOverwrite = false;
    // Set only when the dialog was still open after the name was accepted. It is not cleared
    // between calls, so it is checked after the last dialog of the test.
    bool refused = false;
};

TEST_F(QtFileDialog, SaveOpenAndDeleteAskAsTheWindowTellsThem)
{
    // Save: a typed name gets ".orv"; the overwrite question is on.
    typeIntoNextDialog(QStringLiteral("Typed"));
    // The flag 2 brings the overwrite question, and the missing suffix is added by the dialog.
    // Only the name is chosen here; no file is written.
    EXPECT_EQ(show(FileDialogRequest::Save, 2), dir.filePath("Typed.orv"));
    EXPECT_EQ(title, "Title");
    // The window's filter has the form label|pattern. Qt gets the label alone, which already
    // contains the pattern in brackets.
    EXPECT_EQ(filters, QStringList{"orv(*.orv)"});
    EXPECT_EQ(suffix, "orv");
    EXPECT_TRUE(asksOverwrite);

    // Open without flags takes the name of a file that is not there (the
    // reader then says so).
    typeIntoNextDialog(QStringLiteral("Missing.orv"));
    EXPECT_EQ(show(FileDialogRequest::Open, 0), dir.filePath("Missing.orv"));
    EXPECT_EQ(mode, QFileDialog::AnyFile);

    // Delete's 4096: only an existing file; a missing one keeps the dialog,
    // which is then cancelled.
    typeIntoNextDialog(QStringLiteral("Missing.orv"));
    // The missing name is refused, and the cancel that follows gives the empty result. The refused
    // flag tells this apart from a dialog that closed at once.
    EXPECT_EQ(show(FileDialogRequest::Open, 4096), std::nullopt);
    EXPECT_EQ(mode, QFileDialog::ExistingFile);
    EXPECT_TRUE(refused);

    // Headless, without a window to stand over, the dialog answers Cancel.
    EXPECT_EQ(uiServices().showFileDialog(FileDialogRequest{}, nullptr), std::nullopt);
}

} // namespace
