/*
 * Plays a scenario's steps on the query model in the way the builder window would. Each step
 * method puts its input into the window state m_w and the shared collections and recordsets of
 * kel(), then calls the clause builders and the assembly that leave the statement in m_w.sqlText,
 * which statement() and run() read. The tables step has to come first, because the later steps
 * look their fields up in the list it fills. As kel() is shared, constructing a second driver
 * resets the state the first one works on. A refused criterion waits in m_refusal until the next
 * step claims it.
 */
#include "ScenarioDriver.h"

#include "control/KelGlobalDeclarations.h"
#include "control/clsFieldType.h"
#include "platform/ado/Engine.h"
#include "platform/core/ErrorInfo.h"
#include "querymodel/QueryModel.h"

#include <QRegularExpression>

#include <stdexcept>

using namespace querymodel;

namespace {

QString unquote(QString name)
{
    // Both brackets must be there for either to go: [Order Details] becomes Order Details, and a
    // name without them comes back unchanged.
    if (name.startsWith('[') && name.endsWith(']'))
        name = name.mid(1, name.size() - 2);
    return name;
}

QString tableOf(const QString& field)
{
    // For [Orders].[Id] the "]." is found at 7, so the first 8 characters, [Orders], are returned.
    // Without a match the -1 becomes 0 and the result is empty.
    return field.left(field.indexOf("].") + 1);
}

// The control's column type probe, as the builder window hands it to the
// criterion commit.
class ControlTypeProbe : public FieldTypeProbe {
public:
    qint64 FieldType(const ado::ConnectionPtr& connection, const QString& tableName,
                     const QString& fieldName) override
    {
        return m_probe.FieldType(connection, tableName, fieldName);
    }

private:
    clsFieldType m_probe;
};

} // namespace

ScenarioDriver::ScenarioDriver(const QString& databasePath)
{
    // Runs first because everything below fills the same shared object.
    resetKel();
    auto& k = kel();
    k.sRunTimeControlCaption = QStringLiteral("Query Builder");
    k.bAllowFieldSelection = true;   // the property's default
    k.sDatabaseProvider = QStringLiteral("MS Access");
    // These marks have to agree with the brackets that tables(), unquote() and the join pattern
    // write and expect directly.
    k.vQuotePrefix = QStringLiteral("[");
    k.vQuoteSuffix = QStringLiteral("]");
    k.sDateFormat = QStringLiteral("mm/dd/yyyy h:mm:ss am/pm");
    k.activeConnection().open(
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1").arg(databasePath));
    LoadQueryModel(m_w);
    m_w.m.oFieldType = std::make_unique<ControlTypeProbe>();
}

ScenarioDriver::~ScenarioDriver()
{
    // An exception leaving a destructor would end the program, so errors of the clean-up stop
    // here. The model is unloaded while its connection is still open.
    try {
        UnloadQueryModel(m_w);
        if (kel().oActiveConnection && kel().oActiveConnection->state() == ado::adStateOpen)
            kel().oActiveConnection->close();
    } catch (const std::exception&) {
    }
}

void ScenarioDriver::play(const Scenario& scenario)
{
    // A refusal that no refused: step reads next is the scenario's failure.
    const auto unexpectedRefusal = [this] {
        if (m_refusal.isError())
            throw std::runtime_error(QString("line %1: the criterion was refused: %2")
                                         .arg(m_refusalLine)
                                         .arg(m_refusal.description)
                                         .toStdString());
    };
    for (const ScenarioStep& s : scenario.steps) {
        // A refusal cannot be thrown at once, since the next step may be the one that expects it.
        // If a where step is refused and an order step follows, the error is raised here and names
        // the line of the where step.
        if (s.key != "refused")
            unexpectedRefusal();
        if (s.key == "refused")
            refused(s);
        else if (s.key == "tables")
            tables(s);
        else if (s.key.endsWith("join"))
            join(s);
        else if (s.key == "fields")
            fields(s);
        else if (s.key == "distinct" || s.key == "top" || s.key == "percent")
            option(s);
        else if (s.key == "calc")
            calc(s);
        else if (s.key == "where" || s.key == "and" || s.key == "or")
            where(s);
        else if (s.key == "group")
            group(s);
        else if (s.key == "order")
            order(s);
    }
    // A refusal by the last step has no later step to bring it up.
    unexpectedRefusal();
}

void ScenarioDriver::refused(const ScenarioStep& s)
{
    if (!m_refusal.isError())
        stepFails(s, "the criterion before was not refused");
    // Part of the message is enough, so a scenario need not quote all of it.
    if (!m_refusal.description.contains(s.text))
        stepFails(s, QString("the criterion was refused with \"%1\"").arg(m_refusal.description));
    // Clearing it marks the refusal as claimed; a second refused step in a row would then fail.
    m_refusal = {};
}

QStringList ScenarioDriver::statement() const
{
    // Without an ORDER BY clause the text ends in a line break.
    QStringList lines = m_w.sqlText.split(QStringLiteral("\r\n"));
    // The size test keeps the single empty line that splitting an empty text gives.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList ScenarioDriver::statementAfterRebuild()
{
    // Runs the full rebuild first, so that its text can be set against the one the steps built up.
    // This changes the model and is therefore not const.
    sqlView();
    return statement();
}

// ---- the tabs ----

void ScenarioDriver::tables(const ScenarioStep& s)
{
    auto& k = kel();
    m_tables.clear();
    // Brackets are taken off and put back, so Orders and [Orders] in the step both become
    // [Orders].
    for (const QString& t : s.text.split(','))
        m_tables << QString("[%1]").arg(unquote(t.trimmed()));
    k.colTables = std::make_unique<core::Collection>();
    for (const QString& t : m_tables)
        k.colTables->add(t);
    // Has to follow the list: with table selection allowed, a count of 0 makes BuildSelectClause
    // empty the clause.
    m_w.tablesSelected = int(m_tables.size());

    // The column lister, as the window's field retrieval runs it.
    k.colQueryFields = std::make_unique<core::Collection>();
    // The schema lookup takes the bare table name, while the stored entry is the full
    // [Orders].[Id] form that later steps are compared with.
    for (const QString& t : m_tables) {
        for (const ado::ColumnSchemaInfo& c : k.activeConnection().engine()->columns(unquote(t), QString()))
            k.colQueryFields->add(QString("%1.[%2]").arg(t, c.columnName));
    }
    if (k.colQueryFields->count() == 0)
        stepFails(s, "no columns found");
    // Nothing is chosen yet, so all columns count as available; BuildSelectClause reads both
    // counts.
    m_w.outputFields = 0;
    m_w.availableFields = k.colQueryFields->count();
    leaveTableTab();
}

void ScenarioDriver::leaveTableTab()
{
    auto& k = kel();
    BuildFromClause(m_w);
    RefreshQueryModel(m_w);
    // The old choice is dropped before the SELECT clause is built, or fields of tables no longer
    // selected would be listed.
    k.colOutputFields = std::make_unique<core::Collection>();
    BuildSelectClause(m_w);
    BuildOrderByClause(m_w);
    assemble();
}

// Adds one rsJoins row for each condition. "[Orders].[CustomerId] = [Customers].[Id]" as a left
// join stores LEFT OUTER JOIN, "[Customers] ON" and the two fields; only the very first row also
// gets TableFrom. An "and join" row has no join kind and carries AND in place of the table.
void ScenarioDriver::join(const ScenarioStep& s)
{
    auto& k = kel();
    static const QRegularExpression condition(
        R"(^(\[[^\]]*\]\.\[[^\]]*\])\s*(=|<>|>=|<=|>|<)\s*(\[[^\]]*\]\.\[[^\]]*\])$)");
    const auto m = condition.match(s.text);
    if (!m.hasMatch())
        stepFails(s, "expected [T].[a] = [U].[b]");
    const QString from = m.captured(1), compare = m.captured(2), to = m.captured(3);

    if (rowCount(k.rsJoins) <= 0) {
        // Preparing the tab with no join yet lists every table as free.
        while (rowCount(k.rsJoinTable) > 0) {
            k.rsJoinTable->moveFirst();
            k.rsJoinTable->deleteCurrent();
        }
        for (const QString& t : m_tables) {
            k.rsJoinTable->addNew();
            k.rsJoinTable->setValue("TableName", t);
            k.rsJoinTable->setValue("Visable", true);
            k.rsJoinTable->update();
        }
    }
    const bool further = s.key == "and join";
    if (further && !m_joinPairOpen)
        stepFails(s, "no join pair to add a condition to");
    // Counted before addNew, because the new row would itself be counted.
    const bool first = rowCount(k.rsJoins) <= 0;
    k.rsJoins->addNew();
    if (first)
        k.rsJoins->setValue("TableFrom", tableOf(from));
    if (further) {
        k.rsJoins->setValue("TableTo", QStringLiteral("AND"));
    } else {
        const QString kind = s.key == "left join" ? "LEFT OUTER JOIN"
            : s.key == "full join"                ? "FULL OUTER JOIN"
                                                  : "INNER JOIN";
        k.rsJoins->setValue("Join", kind);
        k.rsJoins->setValue("TableTo", tableOf(to) + " ON");
    }
    k.rsJoins->setValue("FieldFrom", from);
    // A new condition starts with the equals sign, whatever the step says; another comparison is
    // put in below, after the join text has been built once.
    k.rsJoins->setValue("Compare", QStringLiteral("="));
    k.rsJoins->setValue("FieldTo", to);
    k.rsJoins->update();
    m_joinPairOpen = true;

    // Lists each joined table once. When both sides name the same table, the second pass finds the
    // row that the first one added.
    for (const QString& t : {tableOf(from), tableOf(to)}) {
        bool listed = false;
        if (rowCount(k.rsJoinTablesUsed) > 0) {
            k.rsJoinTablesUsed->moveFirst();
            for (; !k.rsJoinTablesUsed->eof(); k.rsJoinTablesUsed->moveNext())
                listed = listed || k.rsJoinTablesUsed->value("TableName").toString() == t;
        }
        if (!listed) {
            k.rsJoinTablesUsed->addNew();
            k.rsJoinTablesUsed->setValue("TableName", t);
            k.rsJoinTablesUsed->update();
        }
    }
    BuildJoinText(m_w);
    if (compare != "=") {
        // The comparison is changed afterwards in the joins grid.
        k.rsJoins->moveLast();
        // The row just added is the last one, so this changes the condition of this step only.
        k.rsJoins->setValue("Compare", compare);
        k.rsJoins->update();
        BuildJoinText(m_w);
    }
    leaveJoinTab();
}

void ScenarioDriver::leaveJoinTab()
{
    BuildFromClause(m_w);
    assemble();
}

void ScenarioDriver::fields(const ScenarioStep& s)
{
    auto& k = kel();
    const QStringList all = k.colQueryFields ? k.colQueryFields->toStringList() : QStringList();
    QStringList chosen;
    if (s.text.compare("all", Qt::CaseInsensitive) == 0) {
        chosen = all;
    } else {
        QString rest = s.text;
        // Takes one field each time round and then an optional comma. An empty or unknown name
        // fails the lookup, so the loop cannot go on without using up text.
        while (!rest.isEmpty()) {
            QString after;
            const QString f = leadingField(rest, &after);
            if (!all.contains(f))
                stepFails(s, QString("%1 is not a query field").arg(f));
            chosen << f;
            rest = after.startsWith(',') ? after.mid(1).trimmed() : after;
        }
    }
    k.colOutputFields = std::make_unique<core::Collection>();
    for (const QString& f : chosen)
        k.colOutputFields->add(f);
    m_w.outputFields = int(chosen.size());
    // With 5 query fields and 2 chosen, 3 stay available. "all" leaves 0, which is what turns the
    // field list into a star.
    m_w.availableFields = int(all.size() - chosen.size());
    leaveFieldTab();
}

void ScenarioDriver::leaveFieldTab()
{
    BuildSelectClause(m_w);
    BuildOrderByClause(m_w);
    assemble();
}

void ScenarioDriver::option(const ScenarioStep& s)
{
    // Anything other than on or yes, in either letter case, switches the option off.
    const bool on = s.text.compare("on", Qt::CaseInsensitive) == 0
        || s.text.compare("yes", Qt::CaseInsensitive) == 0;
    if (s.key == "distinct") {
        m_w.distinct = on;
        BuildSelectClause(m_w);
        assemble();
        return;
    }
    // Both keys end in topChanged(), so their order does not matter: a percent given first is kept
    // in m_w and used once the number arrives.
    if (s.key == "percent")
        m_w.percent = on;
    else
        m_w.topX = s.text;
    topChanged();
}

void ScenarioDriver::topChanged()
{
    // The TOP box and the percent box of the window.
    bool numeric = false;
    const double n = m_w.topX.toDouble(&numeric);
    // Text that is no number clears both the box and the clause. PERCENT is added up to 100 only,
    // so 150 with percent on gives TOP 150.
    if (!numeric) {
        m_w.topX.clear();
        m_w.m.sTopClause.clear();
    } else {
        m_w.m.sTopClause = "TOP " + m_w.topX + (m_w.percent && n <= 100 ? " PERCENT" : "");
    }
    BuildSelectClause(m_w);
    assemble();
}

void ScenarioDriver::calc(const ScenarioStep& s)
{
    // The calculated-field dialog: "Alias = expression", "(hidden)" at the end
    // for one that is not shown.
    auto& k = kel();
    QString text = s.text;
    bool shown = true;
    if (text.endsWith("(hidden)")) {
        shown = false;
        // The 8 is the length of "(hidden)".
        text.chop(8);
    }
    // The split is at the first equals sign, so the expression may contain others. A position of 0
    // means an empty alias and is refused like a missing sign.
    const int eq = int(text.indexOf('='));
    if (eq <= 0)
        stepFails(s, "expected Alias = expression");
    const QString alias = text.left(eq).trimmed();
    const QString expression = text.mid(eq + 1).trimmed();
    k.rsCalcFields->addNew();
    k.rsCalcFields->setValue("CalcField", expression);
    k.rsCalcFields->setValue("Alias", alias);
    // The capitals matter: the plain SELECT clause shows a calculated field only for exactly YES.
    k.rsCalcFields->setValue("OutputYes/No", shown ? "YES" : "No");
    k.rsCalcFields->update();
    bool rewritten = false;
    // An alias already listed gets the new expression in its existing row, so the name does not
    // end up mapped to two expressions. A row is added only when none was found.
    if (rowCount(k.rsAlias) > 0) {
        for (k.rsAlias->moveFirst(); !k.rsAlias->eof(); k.rsAlias->moveNext()) {
            if (k.rsAlias->value("Alias").toString() == alias) {
                k.rsAlias->setValue("FieldName", expression);
                k.rsAlias->update();
                rewritten = true;
                break;
            }
        }
    }
    if (!rewritten) {
        k.rsAlias->addNew();
        k.rsAlias->setValue("FieldName", expression);
        k.rsAlias->setValue("Alias", alias);
        k.rsAlias->setValue("RecordsetType", "rsCalcFields");
        k.rsAlias->update();
    }
    // Done before sqlView(), which goes through the cells of every rsWhere row.
    RebuildWhereColumns(m_w);
    sqlView();
}

// ---- the Build Query tab ----

QStringList ScenarioDriver::queryFieldList() const
{
    // Before a tables step the collection may not exist; the list is then empty.
    return kel().colQueryFields ? kel().colQueryFields->toStringList() : QStringList();
}

// Fills the field list for the mode and clicks the item standing for field.
void ScenarioDriver::pick(const QString& field, int mode, const ScenarioStep& s)
{
    auto& k = kel();
    // The mode is 0 for Where, 1 for Group and 2 for Order.
    m_w.queryOption = mode;
    const QStringList fields = queryFieldList();
    QStringList list;
    // The list shows [Id] for [Orders].[Id]. These entries come first and in the same order as
    // fields, so an index into one is valid for the other.
    for (const QString& f : fields)
        list << f.mid(f.indexOf('.') + 1);
    // Aliases of group rows are offered for criteria and ordering, but not for grouping again.
    if (mode != 1 && rowCount(k.rsGroupBy) > 0) {
        for (k.rsGroupBy->moveFirst(); !k.rsGroupBy->eof(); k.rsGroupBy->moveNext()) {
            const QString a = k.rsGroupBy->value("FieldAlias").toString();
            if (!a.isEmpty())
                list << a;
        }
    }
    if (rowCount(k.rsCalcFields) > 0) {
        for (k.rsCalcFields->moveFirst(); !k.rsCalcFields->eof(); k.rsCalcFields->moveNext()) {
            // An aggregate cannot be grouped by, so such calculated fields are missing from the
            // Group list.
            if (mode == 1 && containsAggregateOpening(k.rsCalcFields->value("CalcField").toString()))
                continue;
            list << k.rsCalcFields->value("Alias").toString();
        }
    }
    m_w.selectedFieldsItems = list;
    int index = int(fields.indexOf(field));
    if (index < 0) {
        // The search starts after the query fields, so only aliases can match here; a bare [Id] is
        // not taken for a column.
        index = int(list.indexOf(field, fields.size()));
        if (index < 0)
            stepFails(s, QString("%1 is not in the field list").arg(field));
    }
    m_w.selectedFieldsIndex = index;
    // A query field is passed on with its table, although the list shows it without; an alias is
    // passed as it stands.
    m_w.m.sSelectedField = index < fields.size() ? fields[index] : field;

    if (mode == 0) {
        m_w.andOr = 0;
        const qint64 rows = rowCount(k.rsWhere);
        if (index < fields.size() && rows > 0) {
            // This is a mark and not a true count: it becomes 1 when at least one row has a
            // criterion in the field's column, however many there are. For an alias, or with no
            // Where rows, the earlier value stays.
            m_w.m.lCriteriaCount = 0;
            for (k.rsWhere->moveFirst(); !k.rsWhere->eof(); k.rsWhere->moveNext()) {
                if (!isBlankCell(k.rsWhere->value(field)))
                    m_w.m.lCriteriaCount = 1;
            }
        }
    }
}

void ScenarioDriver::where(const ScenarioStep& s)
{
    const CriterionStep c = readCriterionStep(s);
    const QString& field = c.field;
    const QString& op = c.op;
    const QString& value1 = c.value1;
    const QString& value2 = c.value2;
    pick(field, 0, s);
    // Must come after pick(), which sets andOr back to 0. Both "where" and "and" use 0.
    m_w.andOr = s.key == "or" ? 1 : 0;
    m_w.operandsText = op;
    m_w.value1Text = value1;
    m_w.value2Text = value2;

    // The commit button in Where mode; a refused criterion is shown to the
    // user and counts for nothing.
    m_refusal = CommitWhereCriterion(m_w);
    m_refusalLine = s.line;
    if (!m_refusal.isError())
        m_w.m.lCriteriaCount += 1;
    assemble();
    // The inputs are emptied so that the next criterion does not start with these values.
    m_w.value1Text.clear();
    m_w.value2Text.clear();
    try {
        if (kel().rsCriteriaClone && kel().rsCriteriaClone->state() == ado::adStateOpen)
            kel().rsCriteriaClone->close();
    } catch (const std::exception&) {
    }
}

void ScenarioDriver::group(const ScenarioStep& s)
{
    const CriterionStep c = readGroupStep(s);
    const QString& field = c.field;
    const QString& op = c.op;
    const QString answer = c.value1;
    pick(field, 1, s);
    m_w.operandsText = op;
    // The reply to the output question is laid ready before the commit. Any answer but "no", a
    // missing one included, counts as Yes.
    m_w.answers = {answer == "no" ? core::vbNo : core::vbYes};

    // The commit button in Group mode.
    CommitGroupByRow(m_w);
    // The commit may add an alias that pick() offers for criteria, so the Where columns are
    // brought up to date before sqlView() reads them.
    RebuildWhereColumns(m_w);
    BuildSelectClause(m_w);
    sqlView();
    assemble();
}

void ScenarioDriver::order(const ScenarioStep& s)
{
    QString rest;
    const QString field = leadingField(s.text, &rest);
    // Small letters are accepted, so "desc" is stored as DESC; a missing direction fails.
    const QString direction = rest.toUpper();
    if (direction != "ASC" && direction != "DESC")
        stepFails(s, "direction must be ASC or DESC");
    pick(field, 2, s);
    m_w.operandsText = direction;

    // The commit button in Order mode.
    CommitOrderByRow(m_w);
    BuildOrderByClause(m_w);
    assemble();
}

// The window's return to the SQL view: empty criteria lines go, then the full rebuild.
void ScenarioDriver::sqlView()
{
    auto& k = kel();
    try {
        if (rowCount(k.rsWhere) > 0) {
            k.rsWhere->moveFirst();
            while (!k.rsWhere->eof()) {
                bool blank = true;
                // One filled cell is enough to keep the row, so the loop stops there.
                for (int i = 0; i < k.rsWhere->fields().count() && blank; ++i)
                    blank = isBlankCell(k.rsWhere->field(i).value());
                if (blank)
                    k.rsWhere->deleteCurrent();
                // Needed after a delete too: as in ADO, the deleted row stays current until the
                // next move, so no row is skipped.
                k.rsWhere->moveNext();
            }
        }
    } catch (const std::exception&) {
    }
    // Stands outside the try block, so the rebuild also runs when the clean-up above has failed.
    RebuildSQL(m_w);
}

void ScenarioDriver::assemble()
{
    m_w.setTxtSQLVisible(false);
    // Joins the clauses as they stand, so the builders for whatever a step changed have to run
    // first.
    AssembleSQLStatement(m_w);
    m_w.setTxtSQLVisible(true);
}

// ---- running ----

QList<QStringList> ScenarioDriver::run(qint64 maxRows) const
{
    // Also records the column names, which is why run() has to come before columnNames().
    return runStatement(m_w.sqlText, maxRows, &m_columns);
}

QStringList ScenarioDriver::columnNames() const
{
    // These belong to the latest run() and not to the current statement, which may have changed
    // since.
    return m_columns;
}
