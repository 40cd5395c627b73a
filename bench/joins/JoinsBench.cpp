// The joins tab through the real window on the offscreen platform:
// - LockSamplePair: the lock button's click on Orders and Customers of the
//   sample database, the two column lookups through private connections
//   included, until the window has repainted;
// - AddJoin, CompareChoice, Unlock: with 40 tables in the query, 38 of them
//   already joined in a chain: a click on Add Join, a choice in the compare
//   list, the unlock of a locked pair, each until the window has repainted.
// The figures to read: the mean of each, in milliseconds.
#include "QtBenchmarkMain.h"
#include "builder/frmKel.h"
#include "control/KelGlobalDeclarations.h"
#include "control/OpenDatabaseConnection.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>

namespace {

constexpr int kTables = 40;

QString tableName(int i)
{
    return QStringLiteral("[T%1]").arg(i);
}

// Forty tables of four columns, in a file of their own.
class ManyTables {
public:
    ManyTables()
    {
        std::string sql;
        for (int i = 0; i < kTables; ++i)
            sql += "CREATE TABLE T" + std::to_string(i) + " (Id INTEGER, Next INTEGER, Name TEXT, Amount REAL);";
        const QString path = m_dir.filePath(QStringLiteral("many.db"));
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
        connection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path;
    }
    QString connection;

private:
    QTemporaryDir m_dir;
};

// Shows the builder window on the tables, all selected, on the joins tab.
frmKel* showOnJoins(const QString& connection, const QStringList& tables)
{
    if (frmKel::current() && frmKel::current()->isLoaded()) {
        kel().bSkipSavePrompt = true;
        frmKel::unloadCurrent();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    resetKel();
    KelGlobalDeclarations& k = kel();
    OpenDatabaseConnection(connection, 0, 0, QString(), QString());
    k.bAllowTableSelection = true;
    k.bAllowJoinCreation = true;
    k.bAllowFieldSelection = true;
    k.colTables = std::make_unique<core::Collection>();
    for (const QString& t : tables)
        k.colTables->add(t, t);
    frmKel* w = frmKel::instance();
    w->Show(false);
    frmKelState& s = w->state();
    s.cmdPymTableRightAll.userClick();
    s.TabKel.userSelect(1);
    QApplication::processEvents();
    return w;
}

void pick(forms::ComboBoxState& combo, const QString& table)
{
    combo.userPick(int(combo.items().indexOf(table)));
}

void lockPair(frmKelState& s, const QString& from, const QString& to)
{
    pick(s.cmbJoinTables[0], from);
    pick(s.cmbJoinTables[1], to);
    s.cmdlockTables.userClick();
}

void selectFields(frmKelState& s, const QString& from, const QString& to)
{
    s.lstJoinFields[0].userClick(int(s.lstJoinFields[0].items().indexOf(from)));
    s.lstJoinFields[1].userClick(int(s.lstJoinFields[1].items().indexOf(to)));
}

// The window on forty tables with the chain T0 .. T38 (38 joins).
frmKel* chainOfForty()
{
    static ManyTables db;
    QStringList tables;
    for (int i = 0; i < kTables; ++i)
        tables << tableName(i);
    frmKel* w = showOnJoins(db.connection, tables);
    frmKelState& s = w->state();
    for (int i = 1; i < kTables - 1; ++i) {
        lockPair(s, tableName(i - 1), tableName(i));
        s.cmdAddJoin.userClick();
        s.cmdlockTables.userClick();
    }
    QApplication::processEvents();
    return w;
}

void LockSamplePair(benchmark::State& state)
{
    frmKel* w = showOnJoins(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") +
                                QString::fromUtf8(TESSERA_SAMPLE_DB),
                            {QStringLiteral("[Orders]"), QStringLiteral("[Customers]")});
    frmKelState& s = w->state();
    for (auto _ : state) {
        state.PauseTiming();
        pick(s.cmbJoinTables[0], QStringLiteral("[Orders]"));
        pick(s.cmbJoinTables[1], QStringLiteral("[Customers]"));
        QApplication::processEvents();
        state.ResumeTiming();
        s.cmdlockTables.userClick();
        QApplication::processEvents();
        state.PauseTiming();
        if (s.lstJoinFields[0].listCount() == 0)
            state.SkipWithError("no fields");
        s.cmdlockTables.userClick();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(LockSamplePair)->Unit(benchmark::kMillisecond);

void AddJoin(benchmark::State& state)
{
    frmKel* w = chainOfForty();
    frmKelState& s = w->state();
    KelGlobalDeclarations& k = kel();
    lockPair(s, tableName(kTables - 2), tableName(kTables - 1));
    for (auto _ : state) {
        state.PauseTiming();
        selectFields(s, tableName(kTables - 2) + ".[Id]", tableName(kTables - 1) + ".[Id]");
        QApplication::processEvents();
        state.ResumeTiming();
        s.cmdAddJoin.userClick();
        QApplication::processEvents();
        state.PauseTiming();
        if (k.rsJoins->recordCount() != kTables - 1)
            state.SkipWithError("no join row");
        // Back to the pair as it was locked: the row, the pair's rows, the
        // last table out of the chain, the fields in their lists.
        s.cmdlockTables.userClick();
        k.rsJoins->moveLast();
        k.rsJoins->deleteCurrent();
        k.rsJoinTablesUsed->moveLast();
        k.rsJoinTablesUsed->deleteCurrent();
        k.rsJoinTable->moveLast();
        k.rsJoinTable->setValue(QStringLiteral("Visable"), true);
        s.dgrJoins.setDataSource(k.rsJoins);
        w->presenter().SetJoinGridWidths();
        lockPair(s, tableName(kTables - 2), tableName(kTables - 1));
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(AddJoin)->Unit(benchmark::kMillisecond);

void CompareChoice(benchmark::State& state)
{
    frmKel* w = chainOfForty();
    frmKelState& s = w->state();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.dgrJoins.onButtonClick(4);
        QApplication::processEvents();
        const int item = (n++ % 2) ? 0 : 4;   // "=" and ">=" in turn
        state.ResumeTiming();
        s.lstJoinCompare.userClick(item);
        QApplication::processEvents();
    }
}
BENCHMARK(CompareChoice)->Unit(benchmark::kMillisecond);

void Unlock(benchmark::State& state)
{
    frmKel* w = chainOfForty();
    frmKelState& s = w->state();
    for (auto _ : state) {
        state.PauseTiming();
        lockPair(s, tableName(kTables - 2), tableName(kTables - 1));
        QApplication::processEvents();
        state.ResumeTiming();
        s.cmdlockTables.userClick();
        QApplication::processEvents();
    }
}
BENCHMARK(Unlock)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runQtBenchmarks(argc, argv, [] {
        kel().bSkipSavePrompt = true;
        frmKel::unloadCurrent();
    });
}
