/*
 * Turns a scenario text file into steps, an expected statement and expected rows, and supplies the
 * helpers that run a statement and take step texts apart. readScenario walks the file once, and
 * the current section decides how a line is read. Step texts are stored unparsed; leadingField and
 * the two step readers split them later, so a bad operator shows up only when the step is read.
 * Malformed input ends in a std::runtime_error that carries the line.
 */
#include "Scenario.h"

#include "control/KelGlobalDeclarations.h"
#include "platform/ado/Recordset.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <stdexcept>

namespace {

// Keys are compared in lower case. A new key also needs a branch in ScenarioDriver::play, whose
// chain has no final else and would pass over it.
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
        // Comment lines are skipped in all sections, so an expected row or clause cannot begin
        // with this sign.
        if (line.startsWith('#'))
            continue;
        if (line.isEmpty()) {
            // A blank line ends the statement, and steps may follow. It does not end a rows
            // section, which runs on to the next header or the end of the file.
            if (section == Section::Statement)
                section = Section::Steps;
            continue;
        }
        const int colon = int(line.indexOf(':'));
        const QString key = colon > 0 ? line.left(colon).trimmed().toLower() : QString();
        // Section headers are tested before the section itself, so they also end a statement or a
        // rows section.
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
            // Empty cells are kept: "1 | | x" gives three cells, the middle one empty.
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
        // Only the first colon splits the line, so later ones stay in the step's text.
        s.steps << ScenarioStep{key, line.mid(colon + 1).trimmed(), lineNo};
    }
    if (s.expectedStatement.isEmpty())
        fail(path, lineNo, "no expect: section");
    return s;
}

namespace {

QString cellText(const core::Variant& v)
{
    if (v.isNull() || v.isEmpty())
        return QStringLiteral("NULL");
    const QVariant& q = v.qvariant();
    switch (q.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen digits hide binary rounding noise: 0.1 + 0.2 prints as 0.3.
        return QString::number(q.toDouble(), 'g', 15);
    case QMetaType::QDateTime:
        return q.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::Bool:
        return q.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return v.toString();
    }
}

} // namespace

QList<QStringList> runStatement(const QString& sql, qint64 maxRows, QStringList* columns)
{
    QList<QStringList> rows;
    ado::RecordsetPtr rs = kel().activeConnection().execute(sql);
    // Names are taken before any row is read, so an empty result still reports its columns.
    if (columns) {
        columns->clear();
        for (int i = 0; i < rs->fields().count(); ++i)
            *columns << rs->field(i).name();
    }
    if (rs->recordCount() > 0) {
        for (rs->moveFirst(); !rs->eof() && (maxRows < 0 || rows.size() < maxRows); rs->moveNext()) {
            QStringList cells;
            for (int i = 0; i < rs->fields().count(); ++i)
                cells << cellText(rs->field(i).value());
            rows << cells;
        }
    }
    return rows;
}

namespace {

// The first match wins, so >=, <= and <> must stand before the single signs they begin with.
const QStringList kWhereOperators = {
    "does not begin with", "does not end with", "does not contain", "begins with", "ends with",
    "is not null", "is null", "not like", "contains", "between", "like", ">=", "<=", "<>", "=", ">", "<"};

// The DISTINCT forms come first; otherwise "SUM DISTINCT" would match SUM and leave DISTINCT in
// the answer.
const QStringList kGroupOperators = {
    "SUM DISTINCT", "COUNT DISTINCT", "AVG DISTINCT", "MIN DISTINCT", "MAX DISTINCT", "GROUP BY",
    "SUM", "COUNT", "AVG", "MIN", "MAX", "STDEV", "VAR", "FIRST", "LAST"};

} // namespace

QString leadingField(const QString& text, QString* rest)
{
    // An alias with blanks stands between double quotes.
    static const QRegularExpression field(R"re(^(?:"([^"]*)"|(\[[^\]]*\]\.\[[^\]]*\]|\S+))\s*)re");
    const auto m = field.match(text);
    // With no match rest stays as it was; callers see only the empty field.
    if (!m.hasMatch())
        return {};
    *rest = text.mid(m.capturedLength()).trimmed();
    return m.hasCaptured(1) ? m.captured(1) : m.captured(2);
}

void stepFails(const ScenarioStep& s, const QString& what)
{
    // The three texts go in with one arg call, so a %1 inside a step's text is not taken for a
    // placeholder.
    throw std::runtime_error(QString("line %1 (%2: %3): %4").arg(s.line).arg(s.key, s.text, what).toStdString());
}

CriterionStep readCriterionStep(const ScenarioStep& s)
{
    CriterionStep c;
    QString rest;
    c.field = leadingField(s.text, &rest);
    for (const QString& o : kWhereOperators) {
        // Word operators need a blank or the end after them, while signs may touch the value, as
        // in >=5. The size test comes first so that the index stays within rest.
        if (rest.startsWith(o) && (rest.size() == o.size() || rest[o.size()] == ' ' || !o[0].isLetter())) {
            c.op = o;
            break;
        }
    }
    if (c.op.isEmpty())
        stepFails(s, "no operator of the Where list");
    c.value1 = rest.mid(c.op.size()).trimmed();
    if (c.op == "between") {
        const int at = int(c.value1.indexOf(" and "));
        if (at < 0)
            stepFails(s, "between needs two values joined by \"and\"");
        // The 5 is the length of " and ". From "1 and 10" the match is at 1, so value2 is "10" and
        // value1 is "1".
        c.value2 = c.value1.mid(at + 5).trimmed();
        c.value1 = c.value1.left(at).trimmed();
    }
    return c;
}

CriterionStep readGroupStep(const ScenarioStep& s)
{
    CriterionStep c;
    QString rest;
    c.field = leadingField(s.text, &rest);
    for (const QString& o : kGroupOperators) {
        if (rest.startsWith(o)) {
            c.op = o;
            break;
        }
    }
    if (c.op.isEmpty())
        stepFails(s, "no operator of the Group list");
    c.value1 = rest.mid(c.op.size()).trimmed().toLower();
    return c;
}
