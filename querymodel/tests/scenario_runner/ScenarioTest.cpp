// Every scenario file of the scenarios folder, played on the sample database: the
// statement the model makes, the same statement after the next full rebuild,
// and the rows it returns.
#include "Scenario.h"
#include "ScenarioDriver.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <algorithm>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

QStringList scenarioFiles()
{
    QDir dir(QStringLiteral(TESSERA_SCENARIO_DIR));
    QStringList files;
    for (const QFileInfo& f : dir.entryInfoList({"*.txt"}, QDir::Files, QDir::Name))
        files << f.absoluteFilePath();
    return files;
}

class Scenarios : public ::testing::TestWithParam<QString> {};

QString joined(const QList<QStringList>& rows)
{
    QStringList lines;
    for (const QStringList& r : rows)
        lines << r.join(" | ");
    return lines.join('\n');
}

TEST_P(Scenarios, StatementAndRows)
{
    const Scenario s = readScenario(GetParam());
    ScenarioDriver driver(QStringLiteral(TESSERA_SAMPLE_DB));
    ASSERT_NO_THROW(driver.play(s));

    const QStringList statement = driver.statement();
    EXPECT_EQ(statement.join('\n'), s.expectedStatement.join('\n'));

    QList<QStringList> rows;
    try {
        rows = driver.run();
    } catch (const std::exception& e) {
        FAIL() << "the statement did not run: " << e.what();
    }
    if (s.expectedCount >= 0) {
        EXPECT_EQ(rows.size(), s.expectedCount);
    }
    if (s.hasRows) {
        QList<QStringList> expected = s.expectedRows;
        QList<QStringList> actual = rows;
        if (s.expectedCount >= 0 && expected.size() < actual.size())
            actual = actual.mid(0, expected.size());
        if (!s.ordered) {
            std::sort(expected.begin(), expected.end());
            std::sort(actual.begin(), actual.end());
        }
        EXPECT_EQ(joined(actual), joined(expected));
    }

    // Returning to the SQL view rebuilds every clause: the statement stays.
    EXPECT_EQ(driver.statementAfterRebuild().join('\n'), statement.join('\n'));
}

INSTANTIATE_TEST_SUITE_P(Files, Scenarios, ::testing::ValuesIn(scenarioFiles()),
                         [](const auto& info) {
                             return QFileInfo(info.param).baseName().replace('-', '_').toStdString();
                         });

} // namespace
