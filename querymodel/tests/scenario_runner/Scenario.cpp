#include "Scenario.h"

#include <QFile>
#include <QTextStream>

#include <stdexcept>

namespace {

const QStringList kStepKeys = {"tables", "join", "and join", "left join", "full join", "fields",
                               "distinct", "top", "percent", "calc", "where", "and", "or",
                               "group", "order", "refused"};

[[noreturn]] void fail(const QString& path, int line, const QString& what)
{
    throw std::runtime_error(QString("%1:%2: %3").arg(path).arg(line).arg(what).toStdString());
}

} // namespace

Scenario readScenario(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        fail(path, 0, "cannot be read");
    Scenario s;
    s.path = path;
    enum class Section { Steps, Statement, Rows } section = Section::Steps;
    QTextStream in(&file);
    int lineNo = 0;
    while (!in.atEnd()) {
        const QString raw = in.readLine();
        ++lineNo;
        const QString line = raw.trimmed();
        if (line.startsWith('#'))
            continue;
        if (line.isEmpty()) {
            if (section == Section::Statement)
                section = Section::Steps;
            continue;
        }
        const int colon = int(line.indexOf(':'));
        const QString key = colon > 0 ? line.left(colon).trimmed().toLower() : QString();
        if (key == "expect") {
            section = Section::Statement;
            continue;
        }
        if (key == "rows" || key == "rows in order") {
            section = Section::Rows;
            s.hasRows = true;
            s.ordered = key == "rows in order";
            continue;
        }
        if (section == Section::Statement) {
            s.expectedStatement << line;
            continue;
        }
        if (section == Section::Rows) {
            if (key == "count") {
                s.expectedCount = line.mid(colon + 1).trimmed().toLongLong();
                continue;
            }
            QStringList cells;
            for (const QString& cell : line.split('|'))
                cells << cell.trimmed();
            s.expectedRows << cells;
            continue;
        }
        if (key == "scenario") {
            s.title = line.mid(colon + 1).trimmed();
            continue;
        }
        if (key == "count") {
            s.expectedCount = line.mid(colon + 1).trimmed().toLongLong();
            continue;
        }
        if (!kStepKeys.contains(key))
            fail(path, lineNo, QString("unknown step \"%1\"").arg(line));
        s.steps << ScenarioStep{key, line.mid(colon + 1).trimmed(), lineNo};
    }
    if (s.expectedStatement.isEmpty())
        fail(path, lineNo, "no expect: section");
    return s;
}
