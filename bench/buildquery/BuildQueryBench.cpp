// How quickly the Build Query tab answers, through the real widgets of the
// builder window on the offscreen platform:
// - a keystroke in a value box or in the TOP box, a field pick and an
//   operator pick, with a statement of over 20,000 characters coloured in
//   the SQL window;
// - Add Criteria on the sample database with 50 OR lines in the grid;
// - entering the criteria grid with 2,000 columns;
// - a value search that fills the value lists with 32,767 values.
#include "QtBenchmarkMain.h"
#include "builder/frmKel.h"
#include "control/KelGlobalDeclarations.h"
#include "control/OpenDatabaseConnection.h"
#include "platform/core/MsgBox.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

QString makeDatabase(const QTemporaryDir& dir, const QString& script)
{
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db, script.toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path;
}

// Shows the window on the host's fixed tables: the load fetches their
// columns, chooses them all as output and writes the first statement.
// allFieldsOut: every field but the last chosen as output on the way.
frmKel* showOn(const QString& connection, const QStringList& tables, bool allFieldsOut = false)
{
    resetKel();
    KelGlobalDeclarations& k = kel();
    OpenDatabaseConnection(connection, 0, 0, QString(), QString());
    k.sRunTimeControlCaption = QStringLiteral("Bench");
    k.bAllowTableSelection = false;
    k.bAllowFieldSelection = allFieldsOut;
    k.bAllowValueSearch = true;
    k.bAllowGroupByOption = true;
    k.bAllowOrderByOption = true;
    k.sDateFormat = QStringLiteral("mm/dd/yyyy h:mm:ss am/pm");
    k.colTables = std::make_unique<core::Collection>();
    for (const QString& t : tables)
        k.colTables->add(t, t);
    frmKel* w = frmKel::instance();
    w->Show(false);
    if (allFieldsOut) {
        w->state().TabKel.userSelect(2);
        w->state().cmdPymFieldRightAll.userClick();
        // All of them would be written as *: one goes back.
        w->state().lstPymFieldTo.userClick(w->state().lstPymFieldTo.listCount() - 1);
        w->state().cmdPymFieldLeft.userClick();
    }
    w->state().TabKel.userSelect(3);
    return w;
}

void closeWindow()
{
    kel().bSkipSavePrompt = true;
    frmKel::unloadCurrent();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    resetKel();
}

void clickItem(QListWidget* list, int index)
{
    QListWidgetItem* item = list->item(index);
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// A table of 600 columns with long names: the statement lists every one.
class WideStatement {
public:
    WideStatement()
    {
        QStringList cols;
        for (int c = 0; c < 600; ++c)
            cols << QStringLiteral("CustomerAddressColumn%1 TEXT").arg(c, 3, 10, QLatin1Char('0'));
        m_connection = makeDatabase(m_dir, QStringLiteral("CREATE TABLE Wide (%1);").arg(cols.join(", ")));
    }
    // The window with the statement coloured; null, the run marked failed,
    // when the statement is shorter than it must be.
    frmKel* show(benchmark::State& state)
    {
        frmKel* w = showOn(m_connection, {QStringLiteral("[Wide]")}, true);
        clickItem(w->lstSelectedFields, 0);
        clickItem(w->lstOperands, 0);
        const qsizetype n = w->state().txtSQL.text().size();
        state.counters["statement_chars"] = double(n);
        if (n < 20000) {
            state.SkipWithError(QStringLiteral("the statement has %1 characters, not 20,000").arg(n).toStdString().c_str());
            return nullptr;
        }
        return w;
    }

private:
    QTemporaryDir m_dir;
    QString m_connection;
};

// Types the key and takes it back, by turns, a keystroke an iteration.
void typeByTurns(benchmark::State& state, QWidget* box, Qt::Key key)
{
    box->setFocus();
    bool type = true;
    for (auto _ : state) {
        QTest::keyClick(box, type ? key : Qt::Key_Backspace);
        type = !type;
    }
}

// Picks the two items of the list by turns, a pick an iteration.
void pickByTurns(benchmark::State& state, QListWidget* list, int first, int second)
{
    int i = 0;
    for (auto _ : state)
        clickItem(list, (i++ % 2) == 0 ? first : second);
}

void KeystrokeInValueBox(benchmark::State& state)
{
    WideStatement db;
    if (frmKel* w = db.show(state))
        typeByTurns(state, w->cmbAvailableValues1->lineEdit(), Qt::Key_7);
    closeWindow();
}
BENCHMARK(KeystrokeInValueBox)->Unit(benchmark::kMillisecond);

void KeystrokeInTopBox(benchmark::State& state)
{
    WideStatement db;
    if (frmKel* w = db.show(state))
        typeByTurns(state, w->txtTopX, Qt::Key_5);
    closeWindow();
}
BENCHMARK(KeystrokeInTopBox)->Unit(benchmark::kMillisecond);

void FieldPick(benchmark::State& state)
{
    WideStatement db;
    if (frmKel* w = db.show(state))
        pickByTurns(state, w->lstSelectedFields, 1, 2);
    closeWindow();
}
BENCHMARK(FieldPick)->Unit(benchmark::kMillisecond);

void OperatorPick(benchmark::State& state)
{
    WideStatement db;
    if (frmKel* w = db.show(state))
        pickByTurns(state, w->lstOperands, 6, 2);   // "between", ">"
    closeWindow();
}
BENCHMARK(OperatorPick)->Unit(benchmark::kMillisecond);

void AddCriteriaWith50OrLines(benchmark::State& state)
{
    frmKel* w = showOn(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + QStringLiteral(TESSERA_SAMPLE_DB),
                       {QStringLiteral("[Orders]")});
    frmKelState& s = w->state();
    const int country = int(kel().colQueryFields->toStringList().indexOf(QStringLiteral("[Orders].[ShipCountry]")));
    clickItem(w->lstSelectedFields, country);
    clickItem(w->lstOperands, 0);   // "="
    const auto commit = [&](int n) {
        s.cmbAvailableValues1.userSetText(QStringLiteral("Country%1").arg(n));
        if (s.optAndOr[1].enabled())
            s.optAndOr.userSelect(1);
        QTest::mouseClick(w->cmdCommit, Qt::LeftButton);
    };
    for (int n = 0; n < 50; ++n)
        commit(n);
    const qint64 lines = kel().rsWhere->recordCount();
    state.counters["or_lines"] = double(lines);
    int n = 50;
    for (auto _ : state) {
        state.PauseTiming();
        s.cmbAvailableValues1.userSetText(QStringLiteral("Country%1").arg(n++));
        s.optAndOr.userSelect(1);
        state.ResumeTiming();
        QTest::mouseClick(w->cmdCommit, Qt::LeftButton);
        state.PauseTiming();
        // Back to 50 lines for the next round.
        kel().rsWhere->moveLast();
        kel().rsWhere->deleteCurrent();
        state.ResumeTiming();
    }
    if (lines != 50)
        state.SkipWithError("the grid does not hold 50 OR lines");
    closeWindow();
}
BENCHMARK(AddCriteriaWith50OrLines)->Unit(benchmark::kMillisecond);

void EnterGridViewWith2000Columns(benchmark::State& state)
{
    QTemporaryDir dir;
    QString script;
    for (int t = 0; t < 2; ++t) {
        QStringList cols;
        for (int c = 0; c < 1000; ++c)
            cols << QStringLiteral("Field%1 TEXT").arg(c);
        script += QStringLiteral("CREATE TABLE Half%1 (%2);").arg(t).arg(cols.join(", "));
    }
    frmKel* w = showOn(makeDatabase(dir, script), {QStringLiteral("[Half0]"), QStringLiteral("[Half1]")});
    state.counters["columns"] = double(kel().rsWhere->fields().count());
    for (auto _ : state) {
        QTest::mouseClick(w->cmdEditWhere, Qt::LeftButton);
        state.PauseTiming();
        QTest::mouseClick(w->cmdSQLView, Qt::LeftButton);
        state.ResumeTiming();
    }
    if (kel().rsWhere->fields().count() != 2000)
        state.SkipWithError("the grid does not have 2,000 columns");
    closeWindow();
}
BENCHMARK(EnterGridViewWith2000Columns)->Unit(benchmark::kMillisecond);

void ValueSearchOf32767Values(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString connection = makeDatabase(dir, QStringLiteral(
        "CREATE TABLE Many (N INTEGER);"
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 40000) "
        "INSERT INTO Many SELECT x FROM c;"));
    frmKel* w = showOn(connection, {QStringLiteral("[Many]")});
    clickItem(w->lstSelectedFields, 0);
    clickItem(w->lstOperands, 0);
    core::setMsgBoxHandler([](const core::MsgBoxRequest&) { return int(core::vbOK); });
    for (auto _ : state)
        QTest::mouseClick(w->cmdFieldValues, Qt::LeftButton);
    state.counters["values"] = double(w->cmbAvailableValues1->count());
    if (w->cmbAvailableValues1->count() != 32767)
        state.SkipWithError("the list does not hold 32,767 values");
    core::setMsgBoxHandler({});
    closeWindow();
}
BENCHMARK(ValueSearchOf32767Values)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runQtBenchmarks(argc, argv);
}
