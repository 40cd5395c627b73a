// The OR expansion of the criteria grid, the WHERE and HAVING criteria copies
// and their clause writers.
#include "querymodel/CriteriaGrid_p.h"

#include "platform/core/ErrorInfo.h"
#include "platform/core/Text.h"

#include <QHash>
#include <QSet>

namespace querymodel {

namespace {

const QString kWhereKeyword = QStringLiteral("WHERE ");
const QString kHavingKeyword = QStringLiteral("HAVING ");

bool isOpen(const ado::RecordsetPtr& rs)
{
    return rs && rs->state() == ado::adStateOpen;
}

void closeQuietly(const ado::RecordsetPtr& rs)
{
    try {
        if (isOpen(rs))
            rs->close();
    } catch (const core::RuntimeError&) {
    }
}

void requireOpen(const ado::RecordsetPtr& rs)
{
    if (!isOpen(rs))
        throw core::RuntimeError(ado::err::ObjectClosed,
                                 QStringLiteral("Operation is not allowed when the object is closed."));
}

bool isBlank(QStringView text)
{
    for (QChar c : text)
        if (!c.isSpace())
            return false;
    return true;
}

// Rows compare cell by cell, letter case counting, Null as the empty text;
// blankIsEmpty also makes a cell of white space count as empty.
// The rows it is given must outlive it.
class RowSet {
public:
    explicit RowSet(bool blankIsEmpty) : m_blankIsEmpty(blankIsEmpty) {}
    // Adds a row; false when an equal row is in the set already.
    bool insert(const QList<core::Variant>& row)
    {
        size_t h = 0;
        for (const core::Variant& cell : row)
            h = h * 31 + qHash(text(cell));
        const auto range = m_rows.equal_range(h);
        for (auto it = range.first; it != range.second; ++it)
            if (equal(**it, row))
                return false;
        m_rows.insert(h, &row);
        return true;
    }
    qsizetype size() const { return m_rows.size(); }

private:
    QString text(const core::Variant& cell) const
    {
        if (!cell.hasValue())
            return {};
        QString t = cell.toString();
        return m_blankIsEmpty && isBlank(t) ? QString() : t;
    }
    bool equal(const QList<core::Variant>& a, const QList<core::Variant>& b) const
    {
        if (a.size() != b.size())
            return false;
        for (qsizetype c = 0; c < a.size(); ++c)
            if (text(a.at(c)) != text(b.at(c)))
                return false;
        return true;
    }

    bool m_blankIsEmpty;
    QMultiHash<size_t, const QList<core::Variant>*> m_rows;
};

bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

template <typename Fn>
void eachRow(const ado::RecordsetPtr& rs, Fn&& fn)
{
    if (rowCount(rs) <= 0)
        return;
    try {
        rs->moveFirst();
        while (!rs->eof()) {
            fn(*rs);
            rs->moveNext();
        }
        rs->moveFirst();
    } catch (const core::RuntimeError&) {
    }
}

ModelNames readModelNames()
{
    KelGlobalDeclarations& k = kel();
    ModelNames n;
    QList<QPair<QString, QString>> calcAliases;
    eachRow(k.rsGroupBy, [&](ado::Recordset& rs) {
        ModelNames::Group g{rs.value(QStringLiteral("FieldName")).toString(),
                            rs.value(QStringLiteral("GroupBy")).toString(), rs.value(QStringLiteral("FieldAlias"))};
        const QString alias = g.fieldAlias.toString();
        if (!alias.isEmpty())
            n.alias.append({alias, g.groupBy});
        else if (!containsAggregateOpening(g.fieldName))
            n.groupByItems << g.fieldName;
        n.groups.append(std::move(g));
    });
    eachRow(k.rsCalcFields, [&](ado::Recordset& rs) {
        const QString calc = rs.value(QStringLiteral("CalcField")).toString();
        n.calcFields << calc;
        calcAliases.append({rs.value(QStringLiteral("Alias")).toString(), calc});
    });
    n.alias += calcAliases;
    return n;
}

// The expression a column stands for: that of the alias it is named by in
// the current query, else the column name itself.
QString resolvedName(const QString& column, const ModelNames& n)
{
    for (const auto& [alias, expression] : n.alias)
        if (alias == column)
            return expression.isEmpty() ? column : expression;
    return column;
}

// A grouping column: one whose expression is grouped or aggregated.
bool isGroupingColumn(const QString& column, const ModelNames& n)
{
    const QString resolved = resolvedName(column, n);
    for (const ModelNames::Group& g : n.groups) {
        const bool plainGroupRow = g.fieldName == resolved && g.fieldAlias.hasValue() && g.fieldAlias.toString().isEmpty();
        if (plainGroupRow || g.groupBy == resolved)
            return true;
    }
    for (const QString& calc : n.calcFields)
        if (calc == resolved)
            return IsAggregate(resolved);
    return false;
}

// The conditions of one kind of a line, for comparing lines by that part.
QStringList partOf(const QList<core::Variant>& row, const QList<bool>& grouping, bool groupPart)
{
    QStringList part;
    for (int c = 0; c < row.size(); ++c)
        if (grouping.at(c) == groupPart)
            part << (holdsCondition(row.at(c)) ? row.at(c).toString() : QString());
    return part;
}

bool partIsEmpty(const QStringList& part)
{
    for (const QString& cell : part)
        if (!cell.isEmpty())
            return false;
    return true;
}

// (R1 AND G1) OR (R2 AND G2) ... is (R1 OR R2 ...) AND (G1 OR G2 ...) only
// when every line carries the same group part and each line, or none, has a
// row part; or the same with the parts' roles swapped.
CriteriaShape shapeOf(const CriteriaRows& grid, const QList<bool>& grouping, const ModelNames& n)
{
    if (!grouping.contains(true) || !grouping.contains(false))
        return CriteriaShape::Split;
    QList<bool> rowConditionColumns(grid.columns.size(), false);
    QList<bool> lineHasCondition(grid.rows.size(), false);
    bool rowConditions = false;
    bool groupConditions = false;
    for (qsizetype r = 0; r < grid.rows.size(); ++r) {
        const QList<core::Variant>& row = grid.rows.at(r);
        for (int c = 0; c < row.size(); ++c) {
            if (!holdsCondition(row.at(c)))
                continue;
            lineHasCondition[r] = true;
            (grouping.at(c) ? groupConditions : rowConditions) = true;
            if (!grouping.at(c))
                rowConditionColumns[c] = true;
        }
    }
    if (!rowConditions || !groupConditions)
        return CriteriaShape::Split;

    QList<QStringList> rowParts;
    QList<QStringList> groupParts;
    for (qsizetype r = 0; r < grid.rows.size(); ++r) {
        if (!lineHasCondition.at(r))
            continue;
        rowParts.append(partOf(grid.rows.at(r), grouping, false));
        groupParts.append(partOf(grid.rows.at(r), grouping, true));
    }

    auto exact = [](const QList<QStringList>& same, const QList<QStringList>& other) {
        int present = 0;
        for (qsizetype i = 0; i < same.size(); ++i) {
            if (same.at(i) != same.first())
                return false;
            present += partIsEmpty(other.at(i)) ? 0 : 1;
        }
        return present == 0 || present == other.size();
    };
    if (exact(groupParts, rowParts) || exact(rowParts, groupParts))
        return CriteriaShape::Split;

    for (int c = 0; c < grid.columns.size(); ++c)
        if (rowConditionColumns.at(c) && !n.groupByItems.contains(resolvedName(grid.columns.at(c), n)))
            return CriteriaShape::Inexpressible;
    return CriteriaShape::WholeIntoHaving;
}

struct OperatorMatch {
    int length = 0;
    bool between = false;
};

// The operator a condition starts with at `at`, in any letter case; words
// may be parted by any white space and must end at a word boundary.
OperatorMatch matchOperator(const QString& text, qsizetype at)
{
    if (at >= text.size())
        return {};
    const QChar c = text.at(at);
    const QChar next = at + 1 < text.size() ? text.at(at + 1) : QChar();
    if (c == u'=')
        return {1, false};
    if (c == u'>')
        return {next == u'=' ? 2 : 1, false};
    if (c == u'<')
        return {next == u'=' || next == u'>' ? 2 : 1, false};
    const char16_t first = c.toUpper().unicode();
    if (first != u'I' && first != u'N' && first != u'L' && first != u'B')
        return {};

    static const QList<QStringList> words = {
        {"IS", "NOT", "NULL"}, {"IS", "NULL"}, {"NOT", "LIKE"}, {"LIKE"}, {"BETWEEN"},
    };
    for (const QStringList& op : words) {
        qsizetype i = at;
        bool ok = true;
        for (qsizetype w = 0; ok && w < op.size(); ++w) {
            if (w > 0) {
                const qsizetype blanks = i;
                while (i < text.size() && text.at(i).isSpace())
                    ++i;
                ok = i > blanks;
            }
            ok = ok && QStringView(text).mid(i).startsWith(op.at(w), Qt::CaseInsensitive);
            i += op.at(w).size();
        }
        if (ok && (i >= text.size() || !isIdentifierChar(text.at(i))))
            return {int(i - at), op.size() == 1 && op.first() == QLatin1String("BETWEEN")};
    }
    return {};
}

void deleteAllRows(const ado::RecordsetPtr& rs)
{
    if (rs->recordCount() <= 0)
        return;
    rs->moveFirst();
    while (!rs->eof()) {
        rs->deleteCurrent(ado::adAffectCurrent);
        rs->moveNext();
    }
}

void addRows(const ado::RecordsetPtr& rs, const QList<QList<core::Variant>>& rows)
{
    for (const QList<core::Variant>& row : rows) {
        rs->addNew();
        for (int c = 0; c < row.size(); ++c)
            if (!row.at(c).isNull() && !row.at(c).isEmpty())
                rs->field(c).setValue(row.at(c));
        rs->update();
    }
}

// Gives rsCriteriaClone the columns of the grid, open and without rows.
void prepareClone(const QStringList& columns)
{
    KelGlobalDeclarations& k = kel();
    if (!k.rsCriteriaClone)
        k.rsCriteriaClone = ado::Recordset::create();
    closeQuietly(k.rsCriteriaClone);
    k.rsCriteriaClone = createCriteriaRecordset(columns);
    openModelRecordset(*k.rsCriteriaClone);
}

QString& clauseOf(CopyKind kind)
{
    return kind == CopyKind::Where ? kel().sWhereClause : kel().sHavingClause;
}

void writeClause(BuilderWindow& w, CopyKind kind)
{
    KelGlobalDeclarations& k = kel();
    try {
        requireOpen(k.rsCriteriaClone);
        k.rsCriteriaCursor = k.rsCriteriaClone->clone(ado::adLockUnspecified);
        const CriteriaRows copy = readCriteriaRows(k.rsCriteriaCursor);
        const QString clause = writeCriteriaClause(kind == CopyKind::Where ? kWhereKeyword : kHavingKeyword, copy,
                                                   readModelNames().alias);
        closeQuietly(k.rsCriteriaCursor);
        clauseOf(kind) = clause;
    } catch (const core::RuntimeError&) {
        // The clause keeps its text: half a clause would say something else.
    }
    closeQuietly(k.rsCriteriaClone);
    w.setBusyPointer(false);
}

} // namespace

CriteriaRows readCriteriaRows(const ado::RecordsetPtr& rs)
{
    requireOpen(rs);
    CriteriaRows grid;
    const int columns = rs->fields().count();
    for (int c = 0; c < columns; ++c)
        grid.columns << rs->field(c).name();
    if (rs->recordCount() <= 0)
        return grid;
    grid.rows.reserve(rs->recordCount());
    rs->moveFirst();
    while (!rs->eof()) {
        QList<core::Variant> row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row.append(rs->field(c).value());
        grid.rows.append(std::move(row));
        rs->moveNext();
    }
    return grid;
}

void restoreCriteriaRows(const ado::RecordsetPtr& rs, const CriteriaRows& rows)
{
    try {
        deleteAllRows(rs);
        addRows(rs, rows.rows);
        if (rs->recordCount() > 0)
            rs->moveLast();
    } catch (const core::RuntimeError&) {
    }
}

int columnIndex(const QStringList& columns, const QString& name)
{
    for (int c = 0; c < columns.size(); ++c)
        if (columns.at(c).compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

bool expandOrCriterion(BuilderWindow& w, core::ErrorInfo* error)
{
    KelGlobalDeclarations& k = kel();
    BuilderWindowMembers& m = w.members();
    try {
        const CriteriaRows grid = readCriteriaRows(k.rsWhere);
        prepareClone(grid.columns);

        QList<QList<core::Variant>> rows = grid.rows;
        if (!m.sCommitColumn.isEmpty()) {
            const int commit = columnIndex(grid.columns, m.sCommitColumn);
            QList<QList<core::Variant>> added = grid.rows;
            if (commit >= 0)
                for (QList<core::Variant>& row : added)
                    row[commit] = core::Variant(m.sCommitCellText);
            addRows(k.rsWhere, added);
            rows += added;
        }

        // Of every group of equal lines the first stays.
        RowSet seen(false);
        QList<bool> repeat;
        repeat.reserve(rows.size());
        bool anyRepeat = false;
        for (const QList<core::Variant>& row : rows) {
            const bool r = !seen.insert(row);
            repeat.append(r);
            anyRepeat = anyRepeat || r;
        }
        if (anyRepeat) {
            k.rsWhere->moveFirst();
            for (qsizetype i = 0; i < repeat.size() && !k.rsWhere->eof(); ++i) {
                if (repeat.at(i))
                    k.rsWhere->deleteCurrent(ado::adAffectCurrent);
                k.rsWhere->moveNext();
            }
        }
        m.sCommitColumn.clear();
        return true;
    } catch (const core::RuntimeError& e) {
        if (error)
            *error = e.info();
        return false;
    }
}

void ExpandOrCriterion(BuilderWindow& w)
{
    expandOrCriterion(w, nullptr);
}

namespace {

// The layout without the grid's rows when the rows cannot matter: a HAVING
// copy with nothing grouped is empty whatever the lines say.
CriteriaLayout readLayout(bool rowsOnlyWhenGrouped)
{
    KelGlobalDeclarations& k = kel();
    requireOpen(k.rsWhere);
    CriteriaLayout layout;
    layout.names = readModelNames();
    const ado::Fields& fields = k.rsWhere->fields();
    for (int c = 0; c < fields.count(); ++c)
        layout.grouping.append(isGroupingColumn(fields.item(c).name(), layout.names));
    if (rowsOnlyWhenGrouped && !layout.grouping.contains(true)) {
        for (int c = 0; c < fields.count(); ++c)
            layout.grid.columns << fields.item(c).name();
        return layout;
    }
    layout.grid = readCriteriaRows(k.rsWhere);
    layout.shape = shapeOf(layout.grid, layout.grouping, layout.names);
    return layout;
}

} // namespace

CriteriaLayout readCriteriaLayout()
{
    return readLayout(false);
}

namespace {

void writeCopy(BuilderWindow& w, CopyKind kind, const CriteriaLayout& layout)
{
    BuilderWindowMembers& m = w.members();
    const CriteriaRows& grid = layout.grid;
    // A condition that cannot be split goes into HAVING whole, where every
    // column may stand; WHERE is then empty.
    const bool whole = layout.shape != CriteriaShape::Split;
    m.mixedOrLines = layout.shape == CriteriaShape::Inexpressible
        ? core::ErrorInfo{core::err::InvalidProcedureCall, mixedOrLinesDescription(), QStringLiteral("RebuildSQL")}
        : core::ErrorInfo{};

    QList<int> taken;
    for (int c = 0; c < grid.columns.size(); ++c) {
        const bool grouping = layout.grouping.at(c);
        const bool take = kind == CopyKind::Where ? !grouping && !whole : grouping || whole;
        if (take)
            taken.append(c);
    }
    m.sCommitColumn.clear();
    if (taken.isEmpty() || (kind == CopyKind::Having && !layout.grouping.contains(true))) {
        // Nothing belongs to this clause: it is empty, whatever it said before.
        clauseOf(kind).clear();
        return;
    }

    CriteriaRows copy;
    for (int c : taken)
        copy.columns << grid.columns.at(c);
    copy.rows.reserve(grid.rows.size());
    for (const QList<core::Variant>& row : grid.rows) {
        QList<core::Variant> cells;
        cells.reserve(taken.size());
        bool any = false;
        for (int c : taken) {
            cells.append(row.at(c));
            any = any || holdsCondition(row.at(c));
        }
        if (any)
            copy.rows.append(std::move(cells));
    }
    // Of every group of equal lines the last stays. The set points into
    // copy.rows, so no line is removed before every line has been seen.
    RowSet later(true);
    QList<bool> keep(copy.rows.size(), true);
    for (qsizetype r = copy.rows.size() - 1; r >= 0; --r)
        keep[r] = later.insert(copy.rows.at(r));
    if (later.size() < copy.rows.size()) {
        QList<QList<core::Variant>> kept;
        kept.reserve(later.size());
        for (qsizetype r = 0; r < copy.rows.size(); ++r)
            if (keep.at(r))
                kept.append(std::move(copy.rows[r]));
        copy.rows = std::move(kept);
    }

    clauseOf(kind) = writeCriteriaClause(kind == CopyKind::Where ? kWhereKeyword : kHavingKeyword, copy,
                                         layout.names.alias);
    w.setBusyPointer(false);
}

} // namespace

bool writeCriteriaCopies(BuilderWindow& w, const CriteriaLayout& layout, core::ErrorInfo* error)
{
    KelGlobalDeclarations& k = kel();
    try {
        if (k.rsCriteriaClone)
            closeQuietly(k.rsCriteriaClone);
        writeCopy(w, CopyKind::Where, layout);
        writeCopy(w, CopyKind::Having, layout);
        return true;
    } catch (const core::RuntimeError& e) {
        if (error)
            *error = e.info();
        return false;
    }
}

bool buildCriteriaCopy(BuilderWindow& w, CopyKind kind, core::ErrorInfo* error)
{
    KelGlobalDeclarations& k = kel();
    try {
        if (k.rsCriteriaClone)
            closeQuietly(k.rsCriteriaClone);
        writeCopy(w, kind, readLayout(kind == CopyKind::Having));
        return true;
    } catch (const core::RuntimeError& e) {
        if (error)
            *error = e.info();
        return false;
    }
}

void BuildWhereCriteriaCopy(BuilderWindow& w)
{
    buildCriteriaCopy(w, CopyKind::Where, nullptr);
}

void BuildHavingCriteriaCopy(BuilderWindow& w)
{
    buildCriteriaCopy(w, CopyKind::Having, nullptr);
}

void SQLWhereCloneRS(BuilderWindow& w)
{
    KelGlobalDeclarations& k = kel();
    try {
        const ado::RecordsetPtr& from = k.rsWhere;
        const ado::RecordsetPtr& to = k.rsCriteriaClone;
        QList<int> target;   // for each grid column, the copy's column of the same name, or -1
        const int toColumns = to->fields().count();
        for (int c = 0; c < from->fields().count(); ++c) {
            const QString name = from->field(c).name();
            int found = -1;
            for (int t = 0; t < toColumns && found < 0; ++t)
                if (to->field(t).name() == name)
                    found = t;
            target.append(found);
        }
        if (from->recordCount() > 0)
            from->moveFirst();
        while (!from->eof()) {
            to->addNew();
            for (int c = 0; c < target.size(); ++c)
                if (target.at(c) >= 0)
                    to->field(target.at(c)).setValue(from->field(c).value());
            to->update();
            from->moveNext();
        }
        if (to->recordCount() > 0)
            to->moveFirst();
    } catch (const core::RuntimeError&) {
    }
}

void DestroyRSClone(BuilderWindow& w)
{
    try {
        deleteAllRows(kel().rsCriteriaClone);
    } catch (const core::RuntimeError&) {
    }
}

void WriteWhereClause(BuilderWindow& w)
{
    writeClause(w, CopyKind::Where);
}

void WriteHavingClause(BuilderWindow& w)
{
    writeClause(w, CopyKind::Having);
}

namespace {

// The length of the AND or OR word that starts at i, 0 when none does: a
// whole word in any letter case, not glued to a name or a number before it.
int joinWordAt(const QString& cell, qsizetype i)
{
    const qsizetype n = cell.size();
    if (i == 0 || isIdentifierChar(cell.at(i - 1)))
        return 0;
    for (const QLatin1String word : {QLatin1String("AND"), QLatin1String("OR")}) {
        const qsizetype end = i + word.size();
        if (end <= n && QStringView(cell).mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0
            && (end == n || !isIdentifierChar(cell.at(end))))
            return int(word.size());
    }
    return 0;
}

// Appends the cell with the field name in front of each condition.
void appendPrefixed(QString& out, const QString& cell, QStringView fieldName)
{
    out += fieldName;
    out += u' ';
    qsizetype copied = 0;    // cell text before this is in out
    const OperatorMatch first = matchOperator(cell, 0);
    bool betweenOpen = first.between;
    qsizetype i = first.length;
    QChar quote;             // the closing character while inside a quoted part
    const qsizetype n = cell.size();
    while (i < n) {
        const QChar c = cell.at(i);
        if (!quote.isNull()) {
            if (c == quote) {
                // A doubled quote character stands for itself.
                if (quote != u']' && i + 1 < n && cell.at(i + 1) == quote)
                    ++i;
                else
                    quote = QChar();
            }
            ++i;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            ++i;
            continue;
        }
        if (c == u'[') {
            quote = u']';
            ++i;
            continue;
        }
        const int word = (c == u'A' || c == u'a' || c == u'O' || c == u'o') ? joinWordAt(cell, i) : 0;
        if (word == 0) {
            ++i;
            continue;
        }
        const bool andWord = word == 3;
        if (betweenOpen && andWord) {
            betweenOpen = false;
            i += word;
            continue;
        }
        qsizetype next = i + word;
        while (next < n && cell.at(next).isSpace())
            ++next;
        const OperatorMatch op = matchOperator(cell, next);
        if (op.length == 0) {
            i += word;   // part of a value
            continue;
        }
        out += QStringView(cell).mid(copied, next - copied);
        if (next == i + word)
            out += u' ';   // "AND<10": the name needs a blank before it
        out += fieldName;
        out += u' ';
        copied = next;
        betweenOpen = op.between;
        i = next + op.length;
    }
    out += QStringView(cell).mid(copied);
}

} // namespace

QString prefixConditions(const QString& cell, const QString& fieldName)
{
    QString out;
    appendPrefixed(out, cell, fieldName);
    return out;
}

QString writeCriteriaClause(const QString& keyword, const CriteriaRows& copy,
                            const QList<QPair<QString, QString>>& aliasNames)
{
    QHash<QString, QString> fieldNames;
    for (const auto& [alias, fieldName] : aliasNames)
        if (!fieldNames.contains(alias))
            fieldNames.insert(alias, fieldName);
    QStringList columnNames;
    for (const QString& column : copy.columns) {
        const QString resolved = fieldNames.value(column);
        columnNames << (resolved.isEmpty() ? column : resolved);
    }

    QString clause;
    qsizetype estimate = 0;
    for (const QList<core::Variant>& row : copy.rows)
        for (int c = 0; c < row.size() && c < columnNames.size(); ++c)
            if (row.at(c).hasValue())
                estimate += row.at(c).toString().size() + 2 * columnNames.at(c).size() + 8;
    clause.reserve(estimate + keyword.size());

    for (const QList<core::Variant>& row : copy.rows) {
        bool lineStarted = false;
        for (int c = 0; c < row.size() && c < columnNames.size(); ++c) {
            if (!row.at(c).hasValue())
                continue;
            const QString text = row.at(c).toString();
            qsizetype lead = 0;
            while (lead < text.size() && text.at(lead).isSpace())
                ++lead;
            if (lead == text.size())
                continue;   // Null, empty or white space: no condition
            if (!lineStarted)
                clause += clause.isEmpty() ? keyword : QStringLiteral(" OR ");
            else
                clause += QLatin1String(" AND ");
            lineStarted = true;
            clause += u'(';
            appendPrefixed(clause, lead ? text.mid(lead) : text, columnNames.at(c));
            clause += u')';
        }
    }
    return clause;
}

bool IsAggregate(const QString& expression)
{
    static const QSet<QString> aggregates = {"SUM", "COUNT", "AVG", "MAX", "MIN", "STDEV", "VAR", "FIRST", "LAST"};
    static const QSet<QString> withDistinct = {"SUM", "COUNT", "AVG", "MIN", "MAX"};
    const QString& t = expression;
    auto skipBlanks = [&t](qsizetype i) {
        while (i < t.size() && t.at(i).isSpace())
            ++i;
        return i;
    };
    auto wordAt = [&t](qsizetype i) {
        qsizetype e = i;
        while (e < t.size() && isIdentifierChar(t.at(e)))
            ++e;
        return t.mid(i, e - i).toUpper();
    };
    qsizetype i = 0;
    while (i < t.size()) {
        const QChar c = t.at(i);
        if (c == u'\'' || c == u'"' || c == u'[') {
            // Names and texts in quotes are no function names.
            const QChar close = c == u'[' ? QChar(u']') : c;
            const qsizetype end = t.indexOf(close, i + 1);
            i = end < 0 ? t.size() : end + 1;
            continue;
        }
        if (!isIdentifierChar(c)) {
            ++i;
            continue;
        }
        const QString word = wordAt(i);
        i += word.size();
        if (!aggregates.contains(word))
            continue;
        qsizetype j = skipBlanks(i);
        if (j < t.size() && t.at(j) == u'(')
            return true;
        if (withDistinct.contains(word) && wordAt(j) == QLatin1String("DISTINCT")) {
            j = skipBlanks(j + 8);
            if (j < t.size() && t.at(j) == u'(')
                return true;
        }
    }
    return false;
}

} // namespace querymodel
