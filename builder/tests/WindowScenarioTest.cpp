// The scenario files of the query model, played through the real widgets of
// the builder window: the statement the SQL window shows, the same after the
// return from the criteria grid, and the rows the statement returns.
#include "builder/tests/WindowDriver.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>

// Stands in the global namespace, where QString lives, because GoogleTest finds PrintTo by
// argument-dependent lookup.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

QStringList scenarioFiles()
{
    QStringList files;
    // Sorting by name keeps the order of the test cases stable.
    for (const QFileInfo& f : QDir(QStringLiteral(TESSERA_SCENARIO_DIR)).entryInfoList({"*.txt"}, QDir::Files, QDir::Name))
        files << f.absoluteFilePath();
    return files;
}

QString joined(QList<QStringList> rows, bool sorted)
{
    // rows is a copy, so the caller's order stays. Sorting both sides makes the comparison
    // independent of row order.
    if (sorted)
        std::sort(rows.begin(), rows.end());
    QStringList out;
    for (const QStringList& r : rows)
        out << r.join(QStringLiteral(" | "));
    return out.join(u'\n');
}

class WindowScenarios : public ::testing::TestWithParam<QString> {};

TEST_P(WindowScenarios, StatementAndRowsThroughTheWidgets)
{
    const Scenario s = readScenario(GetParam());
    WindowDriver driver(QStringLiteral(TESSERA_SAMPLE_DB));
    if (!driver.canPlay(s))
        GTEST_SKIP() << "a kind of step the window does not play yet";
    try {
        // StepNotPlayable derives from std::runtime_error, so its handler must come first or the
        // skip would become a failure.
        driver.play(s);
    } catch (const StepNotPlayable& e) {
        GTEST_SKIP() << e.what();
    } catch (const std::exception& e) {
        FAIL() << e.what();
    }
    const QStringList statement = driver.statement();
    EXPECT_EQ(statement.join(u'\n').toStdString(), s.expectedStatement.join(u'\n').toStdString());

    QList<QStringList> rows;
    try {
        rows = driver.run();
    } catch (const std::exception& e) {
        FAIL() << "the statement did not run: " << e.what();
    }
    // A negative count means no check of the number of rows.
    if (s.expectedCount >= 0) {
        EXPECT_EQ(rows.size(), s.expectedCount);
    }
    if (s.hasRows) {
        QList<QStringList> actual = rows;
        // With a count given, the scenario may list just the first rows: for 50 rows and 3 listed,
        // the first 3 are compared.
        if (s.expectedCount >= 0 && s.expectedRows.size() < actual.size())
            actual = actual.mid(0, s.expectedRows.size());
        EXPECT_EQ(joined(actual, !s.ordered).toStdString(), joined(s.expectedRows, !s.ordered).toStdString());
    }
    // Comes last because it moves the window on; the rebuilt text is held against the first
    // statement.
    EXPECT_EQ(driver.statementAfterRebuild().join(u'\n').toStdString(), statement.join(u'\n').toStdString());
}

INSTANTIATE_TEST_SUITE_P(Files, WindowScenarios, ::testing::ValuesIn(scenarioFiles()), [](const auto& info) {
    // GoogleTest names allow no hyphens, so left-join.txt becomes left_join.
    return QFileInfo(info.param).baseName().replace(u'-', u'_').toStdString();
});

} // namespace
