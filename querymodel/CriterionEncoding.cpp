// Criterion encoding: an operator, values and the AND/OR choice of the Build
// Query tab become condition text in the criteria grid.
#include "querymodel/Criteria.h"
#include "querymodel/CriteriaGrid_p.h"
#include "querymodel/QueryFieldName.h"
#include "querymodel/QueryModel.h"

#include "platform/core/ErrorInfo.h"
#include "platform/core/Locale.h"
#include "platform/core/Text.h"

namespace querymodel {

namespace {

// Besides naming the SQL operator, sqlOperator decides how encodeCriterion treats the values: text
// starting with "IS " uses none, text ending in "LIKE" takes one quoted pattern, "BETWEEN" takes
// two values and everything else takes one. before and after are used by the LIKE forms alone.
struct OperatorRule {
    const char* listText;
    const char* sqlOperator;
    const char* before;   // put before value 1
    const char* after;    // put after value 1
    bool setsCompare;
};

// setsCompare is true for orderings and negations, and false for "=", "between", the positive
// pattern operators and both null tests. For example, "does not begin with" and the value abc give
// NOT LIKE 'abc%'.
const OperatorRule kOperators[] = {
    {"=", "=", "", "", false},
    {"<>", "<>", "", "", true},
    {">", ">", "", "", true},
    {">=", ">=", "", "", true},
    {"<", "<", "", "", true},
    {"<=", "<=", "", "", true},
    {"between", "BETWEEN", "", "", false},
    {"like", "LIKE", "", "", false},
    {"not like", "NOT LIKE", "", "", true},
    {"contains", "LIKE", "%", "%", false},
    {"does not contain", "NOT LIKE", "%", "%", true},
    {"begins with", "LIKE", "", "%", false},
    {"does not begin with", "NOT LIKE", "", "%", true},
    {"ends with", "LIKE", "%", "", false},
    {"does not end with", "NOT LIKE", "%", "", true},
    {"is null", "IS NULL", "", "", false},
    {"is not null", "IS NOT NULL", "", "", false},
};

// The match is exact, letter case included, so "LIKE" is not found while "like" is. The result
// points into the constant table and needs no release; nullptr means the text is not listed.
const OperatorRule* operatorRule(const QString& listText)
{
    for (const OperatorRule& r : kOperators)
        if (listText == QLatin1String(r.listText))
            return &r;
    return nullptr;
}

enum class TypeClass { Number, Boolean, Date, Text, Unknown };

// A type that is not listed, 0 included, becomes Unknown. Nothing is refused then: the value's own
// form decides how it is written.
TypeClass classOf(qint64 type)
{
    switch (type) {
    case ado::adSmallInt: case ado::adInteger: case ado::adSingle: case ado::adDouble:
    case ado::adCurrency: case ado::adDecimal: case ado::adTinyInt: case ado::adUnsignedTinyInt:
    case ado::adBigInt:
        return TypeClass::Number;
    case ado::adBoolean:
        return TypeClass::Boolean;
    case ado::adDate: case ado::adDBDate: case ado::adDBTimeStamp:
        return TypeClass::Date;
    case ado::adChar: case ado::adWChar: case ado::adVarChar: case ado::adLongVarChar:
    case ado::adVarWChar: case ado::adLongVarWChar:
        return TypeClass::Text;
    default:
        return TypeClass::Unknown;
    }
}

// The apostrophes are doubled before the outer quotes are added, otherwise those would be doubled
// as well. O'Brien becomes 'O''Brien'.
QString quoted(QString text)
{
    text.replace(u'\'', QStringLiteral("''"));
    return u'\'' + text + u'\'';
}

// A date through the pattern, delimited as the provider reads dates. The
// pattern may bring apostrophes of its own ("o'clock"); they are doubled
// like any other, so the quotes of the statement always balance.
QString dateLiteral(const QString& value, const QString& provider, const QString& dateFormat)
{
    // The value must already have passed core::isDate; writeValue checks that before it calls
    // this.
    QString text = core::formatDate(core::cDate(value), dateFormat);
    text.replace(u'\'', QStringLiteral("''"));
    // "SQL Server", and before any connection: a quoted text is what every
    // engine reads as a date.
    const bool hashes = provider == QLatin1String("MS Access") || provider == QLatin1String("MS Excel");
    const QChar d = hashes ? u'#' : u'\'';
    return d + text + d;
}

// The return value says whether the text can be read as a Boolean, and *truth receives the Boolean
// itself: "no" returns true with *truth false. The words are tried before the number test, and a
// number other than zero counts as true, so "-1" is true and "0" is false. *truth is left alone
// when false is returned.
bool booleanWord(const QString& value, bool* truth)
{
    static const char* const yes[] = {"True", "Yes", "On"};
    static const char* const no[] = {"False", "No", "Off"};
    for (const char* w : yes)
        if (value.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
            return *truth = true, true;
    for (const char* w : no)
        if (value.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
            return *truth = false, true;
    if (!core::isNumeric(value))
        return false;
    *truth = value.toDouble() != 0;
    return true;
}

// One value of a comparison or of BETWEEN as the statement gets it; false
// when the column cannot take it.
bool writeValue(const QString& value, TypeClass column, const QString& provider, const QString& dateFormat,
                ValueKind* expected, QString* out)
{
    // The number test goes first and excludes the date test, so a text that both would accept
    // counts as a number: it is written bare on an unknown column and refused on a date column.
    const bool number = core::isNumeric(value);
    const bool date = !number && core::isDate(value);
    switch (column) {
    case TypeClass::Number:
        if (!number)
            return *expected = ValueKind::Number, false;
        *out = value;
        return true;
    case TypeClass::Boolean: {
        bool truth = false;
        if (!booleanWord(value, &truth))
            return *expected = ValueKind::Boolean, false;
        // SQL Server has no True and False literals, so "Yes" is written there as 1 and elsewhere
        // as True.
        if (provider == QLatin1String("SQL Server"))
            *out = truth ? QStringLiteral("1") : QStringLiteral("0");
        else
            *out = truth ? QStringLiteral("True") : QStringLiteral("False");
        return true;
    }
    case TypeClass::Date:
        if (!date)
            return *expected = ValueKind::Date, false;
        *out = dateLiteral(value, provider, dateFormat);
        return true;
    // Nothing is refused here, and a number is quoted too: 5 becomes '5'. A date takes the plain
    // quotes whatever the provider, not the # marks of dateLiteral, because the column holds text.
    case TypeClass::Text:
        *out = date ? quoted(core::formatDate(core::cDate(value), dateFormat)) : quoted(value);
        return true;
    case TypeClass::Unknown:
        *out = number ? value : date ? dateLiteral(value, provider, dateFormat) : quoted(value);
        return true;
    }
    return false;
}

// A blank cell is replaced by the criterion, so no condition starts with a stray AND. Otherwise
// the old text stays in front: "> 5" and "< 10" give "> 5 AND < 10". The field name is not part of
// the cell text.
QString joinCondition(const core::Variant& cell, const QString& criterion)
{
    if (!holdsCondition(cell))
        return criterion;
    return cell.toString() + QStringLiteral(" AND ") + criterion;
}

core::ErrorInfo failure(qint64 number, const QString& description)
{
    return core::ErrorInfo{number, description, QStringLiteral("CommitWhereCriterion")};
}

// Keeps the source the thrown error carries, and names the commit only when it has none.
core::ErrorInfo failure(const core::RuntimeError& e)
{
    return core::ErrorInfo{e.number(), e.description(),
                           e.source().isEmpty() ? QStringLiteral("CommitWhereCriterion") : e.source()};
}

} // namespace

// The operator's form is settled before any value is judged, so only comparisons and BETWEEN can
// be refused. writeValue sets expected when it refuses, which is what refused() reports. On a
// numeric column "between" with 1 and 10 gives "BETWEEN 1 AND 10", while 1 and abc give an empty
// text, expected Number and refusedValue abc.
EncodedCriterion encodeCriterion(const QString& listText, const QString& value1Text, const QString& value2Text,
                                 qint64 columnType, const QString& provider, const QString& dateFormat)
{
    EncodedCriterion result;
    const OperatorRule* rule = operatorRule(listText);
    if (!rule)
        return result;
    result.known = true;
    result.setsCompareOperator = rule->setsCompare;
    const QString op = QString::fromLatin1(rule->sqlOperator);
    // Returns before the values are read, so whatever is still entered in them has no effect.
    if (op.startsWith(QLatin1String("IS "))) {
        result.text = op;
        return result;
    }
    const QString value1 = core::trim(value1Text);
    // Covers NOT LIKE as well. Wildcards typed by the user stay in the pattern, and an empty value
    // is accepted: "contains" then gives LIKE '%%'.
    if (op.endsWith(QLatin1String("LIKE"))) {
        // A pattern is text on every column: LIKE compares texts.
        result.text = op + u' '
            + quoted(QString::fromLatin1(rule->before) + value1 + QString::fromLatin1(rule->after));
        return result;
    }

    const TypeClass column = classOf(columnType);
    QString first;
    if (!writeValue(value1, column, provider, dateFormat, &result.expected, &first)) {
        result.refusedValue = value1;
        return result;
    }
    result.text = op + u' ' + first;
    if (op == QLatin1String("BETWEEN")) {
        // The second value is judged separately by the same column rule. On a column of unknown
        // type the two may therefore be written in different forms.
        const QString value2 = core::trim(value2Text);
        QString second;
        if (!writeValue(value2, column, provider, dateFormat, &result.expected, &second)) {
            result.refusedValue = value2;
            // The text already holds the operator and the first value, and a refused criterion
            // must not leave half a condition behind.
            result.text.clear();
            return result;
        }
        result.text += QStringLiteral(" AND ") + second;
    }
    return result;
}

// For the field Price and the value abc on a numeric column this gives: A number is expected for
// Price: "abc" is not a number. ValueKind::Any means nothing was refused and gives an empty text.
QString refusalDescription(const QString& field, ValueKind expected, const QString& value)
{
    QString kind;
    QString what;
    switch (expected) {
    case ValueKind::Number:
        kind = QStringLiteral("A number");
        what = QStringLiteral("a number");
        break;
    case ValueKind::Boolean:
        kind = QStringLiteral("A Boolean (True, False, Yes, No, On, Off or a number)");
        what = QStringLiteral("one of these");
        break;
    case ValueKind::Date:
        kind = QStringLiteral("A date");
        what = QStringLiteral("a date");
        break;
    case ValueKind::Any:
        return {};
    }
    // The texts go into each pattern in a single arg call, so a value that itself contains "%1" is
    // shown as typed and not taken for a placeholder.
    const QString given = value.isEmpty() ? QStringLiteral("no value was entered")
                                          : QStringLiteral("\"%1\" is not %2").arg(value, what);
    return QStringLiteral("%1 is expected for %2: %3.").arg(kind, field, given);
}

bool holdsCondition(const core::Variant& cell)
{
    if (!cell.hasValue())
        return false;
    const QString text = cell.toString();
    for (QChar c : text)
        if (!c.isSpace())
            return true;
    return false;
}

QString mixedOrLinesDescription()
{
    return QStringLiteral(
        "These OR lines combine row and group conditions in a way that one WHERE and one HAVING clause "
        "cannot express. Give every OR line the same conditions on grouped values (or the same conditions "
        "on rows), or group by the fields the row conditions use.");
}

// Works in two stages: the condition goes into the criteria grid, then both clauses are rebuilt
// from the grid as it now stands. A failure in either stage puts the grid back from the rows read
// beforehand, so grid and clauses keep matching. The checks on operator, value, column and length
// come before the first write and need no restoring.
core::ErrorInfo CommitWhereCriterion(BuilderWindow& w)
{
    KelGlobalDeclarations& k = kel();
    BuilderWindowMembers& m = w.members();
    w.setBusyPointer(true);
    // Index 0 is the AND choice; any other index is taken as OR.
    const bool orLine = w.optAndOrIndex() != 0;
    m.sCommitColumn = m.sSelectedField;

    // Each failing return below goes through here, so the commit column is cleared and the pointer
    // reset whichever step failed.
    auto endEarly = [&](const core::ErrorInfo& e) {
        m.sCommitColumn.clear();
        w.setBusyPointer(false);
        return e;
    };

    // The table and field parts of a query field; an alias has no point and
    // no table.
    const QString& selected = m.sSelectedField;
    QString tablePart;
    QString fieldPart = selected;
    if (const QueryFieldName parts = splitQueryField(selected); !parts.table.isEmpty()) {
        // Each part loses its own quotes and takes the provider's.
        const auto inner = [](const QString& quoted) { return quoted.mid(1, qMax(0, quoted.size() - 2)); };
        // inner drops the first and last character, so [Total] becomes Total before the provider's
        // quotes are put on. The qMax keeps the length from going negative for a part shorter than
        // two characters, which then gives an empty text.
        fieldPart = k.vQuotePrefix + inner(parts.column) + k.vQuoteSuffix;
        tablePart = k.vQuotePrefix + inner(parts.table) + k.vQuoteSuffix;
    }

    const QString listText = w.lstOperandsText();
    // Stays 0 for an alias, for an operator that needs no type and when no probe can be made;
    // encodeCriterion then goes by the form of the value.
    qint64 columnType = 0;
    // Only comparisons and BETWEEN go by the column's type.
    const OperatorRule* rule = operatorRule(listText);
    const QLatin1String sqlOperator(rule ? rule->sqlOperator : "");
    const bool needsType = rule && !sqlOperator.startsWith(QLatin1String("IS ")) && !sqlOperator.endsWith(QLatin1String("LIKE"));
    if (needsType && !tablePart.isEmpty()) {
        // The probe is created on first need and kept in the window's members for later commits.
        if (!m.oFieldType)
            m.oFieldType = w.newFieldTypeProbe();
        if (m.oFieldType) {
            k.activeConnection();   // the probe reads its connection string; made unopened when absent
            columnType = m.oFieldType->FieldType(k.oActiveConnection, tablePart, fieldPart);
        }
    }

    const EncodedCriterion c = encodeCriterion(listText, w.cmbAvailableValues1Text(), w.cmbAvailableValues2Text(),
                                               columnType, k.sDatabaseProvider, k.sDateFormat);
    if (!c.known)
        return endEarly(failure(core::err::InvalidProcedureCall,
                                QStringLiteral("Choose an operator for the criterion.")));
    if (c.refused())
        return endEarly(failure(core::err::TypeMismatch,
                                refusalDescription(m.sSelectedField, c.expected, c.refusedValue)));
    // Once set, the flag carries over from earlier commits. It is held locally until the commit
    // succeeds.
    const bool compareOperator = m.bCompareOperator || c.setsCompareOperator;

    const ado::RecordsetPtr rs = k.rsWhere;
    // This copy serves twice: the decisions below are made from it, and restoreCriteriaRows puts
    // it back after a failure. It has to be read before the first write.
    CriteriaRows before;
    try {
        before = readCriteriaRows(rs);
    } catch (const core::RuntimeError& e) {
        return endEarly(failure(e));
    }
    const int column = columnIndex(before.columns, m.sCommitColumn);
    if (column < 0)
        return endEarly(failure(ado::err::ItemNotFound,
                                QStringLiteral("The criteria grid has no column %1.").arg(m.sCommitColumn)));

    // A text of exactly kCriteriaCellSize characters still fits.
    const auto tooLong = [&](const QString& text) { return text.size() > kCriteriaCellSize; };
    const core::ErrorInfo tooLongError = failure(
        ado::err::MultipleStepErrors,
        QStringLiteral("The criterion does not fit: the conditions on %1 would be longer than %2 characters.")
            .arg(m.sCommitColumn)
            .arg(kCriteriaCellSize));

    const qsizetype rowCount = before.rows.size();
    // Whether the field has criteria is the grid's own say: the window's
    // count may still be that of the field picked before.
    bool fieldHasCriteria = false;
    for (const QList<core::Variant>& row : before.rows)
        fieldHasCriteria = fieldHasCriteria || holdsCondition(row.at(column));
    try {
        // An AND on an empty grid comes here too, as there is no last line to join it to.
        if (rowCount == 0 || (orLine && !fieldHasCriteria)) {
            // A new OR line holding this one condition (the first line of an empty grid).
            if (tooLong(c.text))
                return endEarly(tooLongError);
            rs->addNew();
            rs->field(column).setValue(c.text);
            rs->update();
            m.sCommitCellText = c.text;
        } else if (orLine) {
            // An OR on a field that has criteria: every line gets a copy with
            // this condition in place of the field's.
            if (tooLong(c.text))
                return endEarly(tooLongError);
            // expandOrCriterion is handed only the window, so the column and the condition have to
            // be in its members before the call.
            m.sCommitCellText = c.text;
            core::ErrorInfo e;
            if (!expandOrCriterion(w, &e)) {
                restoreCriteriaRows(rs, before);
                // A failure that brings no error of its own still has to be returned as one, or
                // the caller would take the commit for a success.
                return endEarly(e.isError() ? e : failure(ado::err::ProviderError, QString()));
            }
        } else {
            // AND: into the last line, and spread to the earlier lines that
            // have no condition on the field (to every line once a comparison
            // or a negation has been committed).
            QList<std::pair<qsizetype, QString>> writes;
            // Take three lines whose cells for the field are blank, "> 5" and "< 3", and the new
            // condition "= 7". The last becomes "< 3 AND = 7" and the first "= 7". The middle one
            // stays "> 5", or becomes "> 5 AND = 7" when compareOperator is set.
            const QString last = joinCondition(before.rows.last().at(column), c.text);
            writes.append({rowCount - 1, last});
            for (qsizetype r = rowCount - 2; r >= 0; --r) {
                const core::Variant& cell = before.rows.at(r).at(column);
                if (compareOperator || !holdsCondition(cell))
                    writes.append({r, joinCondition(cell, c.text)});
            }
            // All the lengths are checked before anything is written, so one cell that is too long
            // leaves every line as it was.
            for (const auto& [row, text] : writes)
                if (tooLong(text))
                    return endEarly(tooLongError);
            for (const auto& [row, text] : writes) {
                // Recordset positions count from 1, the rows read into memory from 0.
                rs->setAbsolutePosition(row + 1);
                rs->field(column).setValue(text);
                rs->update();
            }
            // The writes run from the last line upwards, so the recordset is moved back to the
            // last line afterwards.
            rs->setAbsolutePosition(rowCount);
            m.sCommitCellText = last;
        }
    } catch (const core::RuntimeError& e) {
        restoreCriteriaRows(rs, before);
        return endEarly(failure(e));
    }

    // Kept because the rebuild may replace one clause and then fail on the other.
    const QString whereBefore = k.sWhereClause;
    const QString havingBefore = k.sHavingClause;
    const core::ErrorInfo noticeBefore = m.mixedOrLines;
    core::ErrorInfo e;
    try {
        // The grid is read afresh here, since before does not contain the condition just written.
        // An inexpressible shape is caught before either clause is touched.
        const CriteriaLayout layout = readCriteriaLayout();
        if (layout.shape == CriteriaShape::Inexpressible) {
            e = failure(core::err::InvalidProcedureCall, mixedOrLinesDescription());
        } else if (!writeCriteriaCopies(w, layout, &e)) {
            if (!e.isError())
                e = failure(ado::err::ProviderError, QString());
        }
    } catch (const core::RuntimeError& error) {
        e = failure(error);
    }
    // A bad shape, a failed rewrite and a thrown error all meet here, so one block undoes the
    // commit for the three of them.
    if (e.isError()) {
        // Back to the grid before the commit, and the clauses with it.
        restoreCriteriaRows(rs, before);
        k.sWhereClause = whereBefore;
        k.sHavingClause = havingBefore;
        m.mixedOrLines = noticeBefore;
        return endEarly(e);
    }
    // Stored only after success, so a failed "<>" does not make later AND conditions spread to
    // every line.
    m.bCompareOperator = compareOperator;
    m.sCommitColumn.clear();
    return {};
}

} // namespace querymodel
