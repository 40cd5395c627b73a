// How fast the editing dialogs answer on a large query: the calculated-field
// dialog opened over 2,000 query fields (the real dialog, loaded and laid
// out and shown), OK of the field-order dialog rebuilding 500 entries, and a keypad
// press on the real keypad. Each is checked before it is timed.
#include "QtBenchmarkMain.h"
#include "dialogs/frmCalcFields.h"
#include "dialogs/frmCriteriaBuilder.h"
#include "dialogs/frmFieldOrderPresenter.h"
#include "platform/forms/RichTextBox.h"
#include "querymodel/QueryModel.h"
#include "querymodel/tests/FakeBuilderWindow.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <benchmark/benchmark.h>

namespace {

// Drives the dialogs' own load and click code against the global model behind kel(). Since that
// model is shared, each benchmark resets it before filling in what its dialog needs, so none
// depends on rows left by another. The first two also reload the query model through one fake
// builder window that lives for the whole process.
FakeBuilderWindow& window()
{
    static FakeBuilderWindow w;
    return w;
}

// The reset comes first so that the quotes and provider set after it are in place when the model
// loads.
void freshModel()
{
    resetKel();
    kel().vQuotePrefix = "[";
    kel().vQuoteSuffix = "]";
    kel().sDatabaseProvider = QStringLiteral("MS Access");
    querymodel::LoadQueryModel(window());
}

// Adds one row and commits it; columns not named in cells get no value here.
void addRow(const ado::RecordsetPtr& rs, std::initializer_list<std::pair<const char*, QString>> cells)
{
    rs->addNew();
    for (const auto& [name, value] : cells)
        rs->setValue(QString::fromUtf8(name), value);
    rs->update();
}

void BM_OpenCalcFieldsOver2000Fields(benchmark::State& state)
{
    freshModel();
    auto& k = kel();
    k.colQueryFields = std::make_unique<core::Collection>();
    // 40 tables of 50 columns give the 2,000 distinct names.
    for (int t = 0; t < 40; ++t) {
        for (int c = 0; c < 50; ++c) {
            const QString f = QStringLiteral("[Table%1].[Column%2]").arg(t).arg(c);
            k.colQueryFields->add(f, f);
        }
    }
    for (int i = 0; i < 20; ++i) {
        addRow(k.rsGroupBy, {{"FieldName", QStringLiteral("[Table0].[Column%1]").arg(i)},
                             {"GroupBy", QStringLiteral("SUM([Table0].[Column%1])").arg(i)},
                             {"FieldAlias", QStringLiteral("SUMOFColumn%1").arg(i)},
                             {"OutputYes/No", QStringLiteral("YES")}});
        addRow(k.rsCalcFields, {{"CalcField", QStringLiteral("[Table1].[Column%1]*2").arg(i)},
                                {"Alias", QStringLiteral("Twice%1").arg(i)},
                                {"OutputYes/No", QStringLiteral("YES")}});
    }
    {
        // 2,000 query fields, 20 group rows and 20 calculated rows make the 2,040 entries. The
        // inner scope destroys this dialog before timing starts.
        frmCalcFields check;
        if (check.lstCalcFields->count() != 2040)
            state.SkipWithError("the field list is not whole");
    }
    for (auto _ : state) {
        frmCalcFields d;
        d.show();
        // Showing only queues some of the work; running the event loop here brings the pending
        // layout and paint events into the measured time.
        QApplication::processEvents();
        benchmark::DoNotOptimize(d.lstCalcFields->count());
    }
}
BENCHMARK(BM_OpenCalcFieldsOver2000Fields)->Unit(benchmark::kMillisecond);

void BM_FieldOrderOkOver500Entries(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        freshModel();
        auto& k = kel();
        for (int i = 0; i < 500; ++i)
            addRow(k.rsGroupBy, {{"FieldName", QStringLiteral("[T].[F%1]").arg(i)},
                                 {"GroupBy", QStringLiteral("SUM([T].[F%1])").arg(i)},
                                 {"FieldAlias", QStringLiteral("SUMOFF%1").arg(i)},
                                 {"OutputYes/No", QStringLiteral("YES")}});
        k.sEditMode = QStringLiteral("Group");
        frmFieldOrderPresenter p;
        p.Form_Load();
        p.selectEntry(499);
        // Twenty moves up take the entry from index 499 to 479, which is the one-based position
        // 480 checked below.
        for (int m = 0; m < 20; ++m)
            p.cmdUpDown_Click(0);
        // Only the OK click is timed; filling the model, loading the list and moving the entry are
        // set-up.
        state.ResumeTiming();
        p.cmdOK_Click();
        state.PauseTiming();
        if (k.rsGroupBy->recordCount() != 500
            || querymodel::textOf(k.rsGroupBy, QStringLiteral("GroupBy")) != QStringLiteral("SUM([T].[F0])"))
            state.SkipWithError("the rebuilt rows are not in the list's order");
        k.rsGroupBy->setAbsolutePosition(480);
        if (querymodel::textOf(k.rsGroupBy, QStringLiteral("GroupBy")) != QStringLiteral("SUM([T].[F499])"))
            state.SkipWithError("the moved entry is not where it was moved");
        // The timer has to be running again when the pass ends, because the next one starts by
        // pausing it.
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FieldOrderOkOver500Entries)->Unit(benchmark::kMillisecond);

void BM_KeypadPress(benchmark::State& state)
{
    resetKel();
    kel().sCriteriaText = QStringLiteral("BETWEEN 1 AND 5");
    frmCriteriaBuilder d;
    d.show();
    QPushButton* seven = d.findChild<QPushButton*>(QStringLiteral("cmd7"));
    seven->click();
    if (!d.txtCriteria->text().endsWith(u'7'))
        state.SkipWithError("the press inserted nothing");
    for (auto _ : state) {
        seven->click();
        QApplication::processEvents();
        // Past 200 characters the delete key is pressed with the clock stopped, so that press does
        // not count toward the keypad figure.
        if (d.txtCriteria->text().size() > 200) {
            state.PauseTiming();
            d.findChild<QPushButton*>(QStringLiteral("cmdDelete"))->click();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_KeypadPress)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runQtBenchmarks(argc, argv);
}
