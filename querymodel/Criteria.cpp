// The OR expansion of the criteria grid, the WHERE and HAVING criteria copies
// and their clause writers.
#include "querymodel/CriteriaGrid_p.h"

#include "platform/core/ErrorInfo.h"
#include "platform/core/Text.h"

#include <QHash>
#include <QSet>

#include <algorithm>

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

// The cells of a line that say something, each with its grid column and its
// text, worked out once and used for comparing, hashing and writing alike.
// A cell left out counts as the empty text.
using LineCells = QList<std::pair<int, QString>>;

// The cells of a line in the columns taken (all when taken is null) whose
// text is not empty; blankIsEmpty also leaves out cells of white space alone,
// so that the line holds exactly its conditions.
LineCells lineCells(const CriteriaLine& line, const QList<bool>* taken, bool blankIsEmpty)
{
    LineCells cells;
    for (const auto& [column, cell] : line) {
        if (taken && !taken->at(column))
            continue;
        QString text = cell.toString();
        if (text.isEmpty() || (blankIsEmpty && isBlank(text)))
            continue;
        cells.append({column, std::move(text)});
    }
    return cells;
}

// The cells of a whole row that hold a value, up to the given column count.
CriteriaLine lineOf(const QList<core::Variant>& row, qsizetype columns)
{
    CriteriaLine line;
    for (qsizetype c = 0; c < row.size() && c < columns; ++c)
        if (row.at(c).hasValue())
            line.append({int(c), row.at(c)});
    return line;
}

// Puts a value into a line's cell, keeping the cells in column order.
void setCell(CriteriaLine& line, int column, const core::Variant& value)
{
    const auto at = std::lower_bound(line.begin(), line.end(), column,
                                     [](const std::pair<int, core::Variant>& cell, int c) { return cell.first < c; });
    if (at != line.end() && at->first == column)
        at->second = value;
    else
        line.insert(at, {column, value});
}

// Lines compare cell by cell, letter case counting, as lineCells gives them.
// The lines it is given must outlive it.
class LineSet {
public:
    // Adds a line; false when an equal line is in the set already.
    bool insert(const LineCells& line)
    {
        size_t h = 0;
        for (const auto& [column, text] : line)
            h = (h * 31 + size_t(column)) * 31 + qHash(text);
        const auto range = m_lines.equal_range(h);
        for (auto it = range.first; it != range.second; ++it)
            if (**it == line)
                return false;
        m_lines.insert(h, &line);
        return true;
    }
    qsizetype size() const { return m_lines.size(); }

private:
    QMultiHash<size_t, const LineCells*> m_lines;
};

// The clause of lines of conditions on the given columns.
QString writeLines(const QString& keyword, const QStringList& columns, const QList<LineCells>& lines,
                   const QList<QPair<QString, QString>>& aliasNames);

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

// (R1 AND G1) OR (R2 AND G2) ... is (R1 OR R2 ...) AND (G1 OR G2 ...) only
// when every line carries the same group part and each line, or none, has a
// row part; or the same with the parts' roles swapped.
CriteriaShape shapeOf(const CriteriaLines& grid, const QList<bool>& grouping, const ModelNames& n)
{
    if (!grouping.contains(true) || !grouping.contains(false))
        return CriteriaShape::Split;
    QList<bool> rowConditionColumns(grid.columns.size(), false);
    QList<bool> lineHasCondition(grid.lines.size(), false);
    bool rowConditions = false;
    bool groupConditions = false;
    for (qsizetype r = 0; r < grid.lines.size(); ++r) {
        for (const auto& [c, cell] : grid.lines.at(r)) {
            if (!holdsCondition(cell))
                continue;
            lineHasCondition[r] = true;
            (grouping.at(c) ? groupConditions : rowConditions) = true;
            if (!grouping.at(c))
                rowConditionColumns[c] = true;
        }
    }
    if (!rowConditions || !groupConditions)
        return CriteriaShape::Split;

    // Each line's conditions of either kind, for comparing lines by that part.
    QList<bool> rowColumns(grouping.size());
    for (qsizetype c = 0; c < grouping.size(); ++c)
        rowColumns[c] = !grouping.at(c);
    QList<LineCells> rowParts;
    QList<LineCells> groupParts;
    for (qsizetype r = 0; r < grid.lines.size(); ++r) {
        if (!lineHasCondition.at(r))
            continue;
        rowParts.append(lineCells(grid.lines.at(r), &rowColumns, true));
        groupParts.append(lineCells(grid.lines.at(r), &grouping, true));
    }

    auto exact = [](const QList<LineCells>& same, const QList<LineCells>& other) {
        int present = 0;
        for (qsizetype i = 0; i < same.size(); ++i) {
            if (same.at(i) != same.first())
                return false;
            present += other.at(i).isEmpty() ? 0 : 1;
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

void addLines(const ado::RecordsetPtr& rs, const QList<CriteriaLine>& lines)
{
    for (const CriteriaLine& line : lines) {
        rs->addNew();
        for (const auto& [column, cell] : line)
            rs->field(column).setValue(cell);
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
        const CriteriaLines copy = readCriteriaLines(k.rsCriteriaCursor);
        QList<LineCells> lines;
        lines.reserve(copy.lines.size());
        for (const CriteriaLine& line : copy.lines)
            lines.append(lineCells(line, nullptr, true));
        const QString clause = writeLines(kind == CopyKind::Where ? kWhereKeyword : kHavingKeyword, copy.columns,
                                          lines, readModelNames().alias);
        closeQuietly(k.rsCriteriaCursor);
        clauseOf(kind) = clause;
    } catch (const core::RuntimeError&) {
        // The clause keeps its text: half a clause would say something else.
    }
    closeQuietly(k.rsCriteriaClone);
    w.setBusyPointer(false);
}

// The column names of an open grid, and into rows what read gives for
// each of its rows from the first.
template <typename Rows, typename Read>
QStringList readGrid(const ado::RecordsetPtr& rs, Rows& rows, Read&& read)
{
    requireOpen(rs);
    QStringList columns;
    for (int c = 0; c < rs->fields().count(); ++c)
        columns << rs->field(c).name();
    if (rs->recordCount() <= 0)
        return columns;
    rows.reserve(rs->recordCount());
    rs->moveFirst();
    while (!rs->eof()) {
        rows.append(read(*rs));
        rs->moveNext();
    }
    return columns;
}

} // namespace

CriteriaRows readCriteriaRows(const ado::RecordsetPtr& rs)
{
    CriteriaRows grid;
    grid.columns = readGrid(rs, grid.rows, [](const ado::Recordset& row) { return row.currentRow(); });
    return grid;
}

CriteriaLines readCriteriaLines(const ado::RecordsetPtr& rs)
{
    CriteriaLines grid;
    grid.columns = readGrid(rs, grid.lines, [](const ado::Recordset& row) { return row.currentValues(); });
    return grid;
}

void restoreCriteriaRows(const ado::RecordsetPtr& rs, const CriteriaRows& rows)
{
    try {
        deleteAllRows(rs);
        QList<CriteriaLine> lines;
        lines.reserve(rows.rows.size());
        for (const QList<core::Variant>& row : rows.rows)
            lines.append(lineOf(row, row.size()));
        addLines(rs, lines);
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
        const CriteriaLines grid = readCriteriaLines(k.rsWhere);
        prepareClone(grid.columns);

        QList<CriteriaLine> rows = grid.lines;
        if (!m.sCommitColumn.isEmpty()) {
            const int commit = columnIndex(grid.columns, m.sCommitColumn);
            QList<CriteriaLine> added = grid.lines;
            if (commit >= 0)
                for (CriteriaLine& line : added)
                    setCell(line, commit, core::Variant(m.sCommitCellText));
            addLines(k.rsWhere, added);
            rows += added;
        }

        // Of every group of equal lines the first stays.
        QList<LineCells> lines;
        lines.reserve(rows.size());
        for (const CriteriaLine& row : rows)
            lines.append(lineCells(row, nullptr, false));
        LineSet seen;
        QList<bool> repeat;
        repeat.reserve(lines.size());
        bool anyRepeat = false;
        for (const LineCells& line : lines) {
            const bool r = !seen.insert(line);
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
    layout.grid = readCriteriaLines(k.rsWhere);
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
    const CriteriaLines& grid = layout.grid;
    // A condition that cannot be split goes into HAVING whole, where every
    // column may stand; WHERE is then empty.
    const bool whole = layout.shape != CriteriaShape::Split;
    m.mixedOrLines = layout.shape == CriteriaShape::Inexpressible
        ? core::ErrorInfo{core::err::InvalidProcedureCall, mixedOrLinesDescription(), QStringLiteral("RebuildSQL")}
        : core::ErrorInfo{};

    QList<bool> taken(grid.columns.size(), false);
    for (int c = 0; c < grid.columns.size(); ++c) {
        const bool grouping = layout.grouping.at(c);
        taken[c] = kind == CopyKind::Where ? !grouping && !whole : grouping || whole;
    }
    m.sCommitColumn.clear();
    if (!taken.contains(true) || (kind == CopyKind::Having && !layout.grouping.contains(true))) {
        // Nothing belongs to this clause: it is empty, whatever it said before.
        clauseOf(kind).clear();
        return;
    }

    // Each line's conditions in the columns this clause takes, read from the
    // grid's own cells; a line without any adds nothing.
    QList<LineCells> lines;
    lines.reserve(grid.lines.size());
    for (const CriteriaLine& row : grid.lines) {
        LineCells line = lineCells(row, &taken, true);
        if (!line.isEmpty())
            lines.append(std::move(line));
    }
    // Of every group of equal lines the last stays. The set points into
    // lines, so no line is removed before every line has been seen.
    LineSet later;
    QList<bool> keep(lines.size(), true);
    for (qsizetype r = lines.size() - 1; r >= 0; --r)
        keep[r] = later.insert(lines.at(r));
    if (later.size() < lines.size()) {
        QList<LineCells> kept;
        kept.reserve(later.size());
        for (qsizetype r = 0; r < lines.size(); ++r)
            if (keep.at(r))
                kept.append(std::move(lines[r]));
        lines = std::move(kept);
    }

    clauseOf(kind) = writeLines(kind == CopyKind::Where ? kWhereKeyword : kHavingKeyword, grid.columns, lines,
                                layout.names.alias);
    w.setBusyPointer(false);
}

// Writes clauses anew, the clone of an earlier expansion closed first; false,
// with the error in *error when given, when a clause was not rewritten.
template <typename Write>
bool rewriteClauses(core::ErrorInfo* error, Write&& write)
{
    try {
        closeQuietly(kel().rsCriteriaClone);
        write();
        return true;
    } catch (const core::RuntimeError& e) {
        if (error)
            *error = e.info();
        return false;
    }
}

} // namespace

bool writeCriteriaCopies(BuilderWindow& w, const CriteriaLayout& layout, core::ErrorInfo* error)
{
    return rewriteClauses(error, [&] {
        writeCopy(w, CopyKind::Where, layout);
        writeCopy(w, CopyKind::Having, layout);
    });
}

bool buildCriteriaCopy(BuilderWindow& w, CopyKind kind, core::ErrorInfo* error)
{
    return rewriteClauses(error, [&] { writeCopy(w, kind, readLayout(kind == CopyKind::Having)); });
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
                // A doubled quote character stands for itself, "]]" inside
                // a bracketed name too.
                if (i + 1 < n && cell.at(i + 1) == quote)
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

namespace {

QString writeLines(const QString& keyword, const QStringList& columns, const QList<LineCells>& lines,
                   const QList<QPair<QString, QString>>& aliasNames)
{
    QHash<QString, QString> fieldNames;
    for (const auto& [alias, fieldName] : aliasNames)
        if (!fieldNames.contains(alias))
            fieldNames.insert(alias, fieldName);
    auto fieldNameOf = [&](int column) {
        const QString resolved = fieldNames.value(columns.at(column));
        return resolved.isEmpty() ? columns.at(column) : resolved;
    };

    QString clause;
    qsizetype estimate = 0;
    for (const LineCells& line : lines)
        for (const auto& [column, text] : line)
            estimate += text.size() + 2 * fieldNameOf(column).size() + 8;
    clause.reserve(estimate + keyword.size());

    for (const LineCells& line : lines) {
        bool lineStarted = false;
        for (const auto& [column, text] : line) {
            qsizetype lead = 0;
            while (text.at(lead).isSpace())
                ++lead;   // lineCells keeps no cell of white space alone
            if (!lineStarted)
                clause += clause.isEmpty() ? keyword : QStringLiteral(" OR ");
            else
                clause += QLatin1String(" AND ");
            lineStarted = true;
            clause += u'(';
            appendPrefixed(clause, lead ? text.mid(lead) : text, fieldNameOf(column));
            clause += u')';
        }
    }
    return clause;
}

} // namespace

QString writeCriteriaClause(const QString& keyword, const CriteriaRows& copy,
                            const QList<QPair<QString, QString>>& aliasNames)
{
    QList<LineCells> lines;
    lines.reserve(copy.rows.size());
    for (const QList<core::Variant>& row : copy.rows)
        lines.append(lineCells(lineOf(row, copy.columns.size()), nullptr, true));   // cells beyond the columns say nothing
    return writeLines(keyword, copy.columns, lines, aliasNames);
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
            // Names and texts in quotes are no function names; a doubled
            // closing character stands inside them.
            const QChar close = c == u'[' ? QChar(u']') : c;
            qsizetype end = t.indexOf(close, i + 1);
            while (end >= 0 && end + 1 < t.size() && t.at(end + 1) == close)
                end = t.indexOf(close, end + 2);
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
