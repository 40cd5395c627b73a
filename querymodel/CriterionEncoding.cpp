// Criterion encoding: an operator, values and the AND/OR choice of the Build
// Query tab become condition text in the criteria grid.
#include "querymodel/Criteria.h"
#include "querymodel/CriteriaGrid_p.h"
#include "querymodel/QueryModel.h"

#include "platform/core/ErrorInfo.h"
#include "platform/core/Locale.h"
#include "platform/core/Text.h"

namespace querymodel {

namespace {

struct OperatorRule {
    const char* listText;
    const char* sqlOperator;
    const char* before;   // put before value 1
    const char* after;    // put after value 1
    bool setsCompare;
};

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

const OperatorRule* operatorRule(const QString& listText)
{
    for (const OperatorRule& r : kOperators)
        if (listText == QLatin1String(r.listText))
            return &r;
    return nullptr;
}

enum class TypeClass { Number, Date, Text, Unknown };

TypeClass classOf(qint64 type)
{
    switch (type) {
    case ado::adSmallInt: case ado::adInteger: case ado::adSingle: case ado::adDouble:
    case ado::adCurrency: case ado::adDecimal: case ado::adTinyInt: case ado::adUnsignedTinyInt:
    case ado::adBigInt: case ado::adBoolean:
        return TypeClass::Number;
    case ado::adDate: case ado::adDBDate: case ado::adDBTimeStamp:
        return TypeClass::Date;
    case ado::adChar: case ado::adWChar: case ado::adVarChar: case ado::adLongVarChar:
    case ado::adVarWChar: case ado::adLongVarWChar:
        return TypeClass::Text;
    default:
        return TypeClass::Unknown;
    }
}

QString dateDelimiter(bool isDate, const QString& provider)
{
    if (!isDate)
        return QStringLiteral("'");
    if (provider == QLatin1String("MS Access") || provider == QLatin1String("MS Excel"))
        return QStringLiteral("#");
    // "SQL Server", and before any connection: a quoted text is what every
    // engine reads as a date.
    return QStringLiteral("'");
}

QString joinCondition(const core::Variant& cell, const QString& criterion)
{
    if (!cell.hasValue() || core::trim(cell.toString()).isEmpty())
        return criterion;
    return cell.toString() + QStringLiteral(" AND ") + criterion;
}

core::ErrorInfo failure(qint64 number, const QString& description)
{
    return core::ErrorInfo{number, description, QStringLiteral("CommitWhereCriterion")};
}

core::ErrorInfo failure(const core::RuntimeError& e)
{
    return core::ErrorInfo{e.number(), e.description(),
                           e.source().isEmpty() ? QStringLiteral("CommitWhereCriterion") : e.source()};
}

} // namespace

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
    if (op.startsWith(QLatin1String("IS "))) {
        result.text = op;
        return result;
    }

    QString value1 = QString::fromLatin1(rule->before) + core::trim(value1Text) + QString::fromLatin1(rule->after);
    QString value2 = core::trim(value2Text);
    // Every apostrophe is doubled, so that a value can never end the quoted
    // text early and add SQL of its own.
    value1.replace(u'\'', QStringLiteral("''"));
    value2.replace(u'\'', QStringLiteral("''"));

    const bool value1IsDate = core::isDate(value1);
    QString d = dateDelimiter(value1IsDate, provider);
    switch (classOf(columnType)) {
    case TypeClass::Number:
        d.clear();
        break;
    case TypeClass::Date:
        break;
    case TypeClass::Text:
        d = QStringLiteral("'");
        break;
    case TypeClass::Unknown:
        if (core::isNumeric(value1) || core::isNumeric(value2))
            d.clear();
        break;
    }

    const bool between = op == QLatin1String("BETWEEN");
    if (value1IsDate && !core::isNumeric(value1)) {
        value1 = core::formatDate(core::cDate(value1), dateFormat);
        // An upper bound that is no date is written as typed.
        if (between && core::isDate(value2))
            value2 = core::formatDate(core::cDate(value2), dateFormat);
    }

    QString text = op + u' ' + d + value1 + d;
    if (between)
        text += QStringLiteral(" AND ") + d + value2 + d;
    result.text = core::trim(text);
    return result;
}

core::ErrorInfo CommitWhereCriterion(BuilderWindow& w)
{
    KelGlobalDeclarations& k = kel();
    BuilderWindowMembers& m = w.members();
    w.setBusyPointer(true);
    const bool orLine = w.optAndOrIndex() != 0;
    m.sCommitColumn = m.sSelectedField;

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
    if (const int p = core::inStr(selected, QStringLiteral(".")); p > 0) {
        const int n = core::len(selected);
        fieldPart = k.vQuotePrefix + core::mid(selected, p + 2, qMax(0, n - p - 2)) + k.vQuoteSuffix;
        tablePart = k.vQuotePrefix + core::mid(selected, 2, qMax(0, p - 3)) + k.vQuoteSuffix;
    }

    const QString listText = w.lstOperandsText();
    qint64 columnType = 0;
    const bool needsType = listText != QLatin1String("is null") && listText != QLatin1String("is not null");
    if (needsType && !tablePart.isEmpty()) {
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
    const bool compareOperator = m.bCompareOperator || c.setsCompareOperator;

    const ado::RecordsetPtr rs = k.rsWhere;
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

    const auto tooLong = [&](const QString& text) { return text.size() > kCriteriaCellSize; };
    const core::ErrorInfo tooLongError = failure(
        ado::err::MultipleStepErrors,
        QStringLiteral("The criterion does not fit: the conditions on %1 would be longer than %2 characters.")
            .arg(m.sCommitColumn)
            .arg(kCriteriaCellSize));

    const qsizetype rowCount = before.rows.size();
    try {
        if (rowCount == 0 || (orLine && m.lCriteriaCount <= 0)) {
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
            m.sCommitCellText = c.text;
            core::ErrorInfo e;
            if (!expandOrCriterion(w, &e)) {
                restoreCriteriaRows(rs, before);
                return endEarly(e.isError() ? e : failure(ado::err::ProviderError, QString()));
            }
        } else {
            // AND: into the last line, and spread to the earlier lines that
            // have no condition on the field (to every line once a comparison
            // or a negation has been committed).
            QList<std::pair<qsizetype, QString>> writes;
            const QString last = joinCondition(before.rows.last().at(column), c.text);
            writes.append({rowCount - 1, last});
            for (qsizetype r = rowCount - 2; r >= 0; --r) {
                const core::Variant& cell = before.rows.at(r).at(column);
                if (compareOperator || !cell.hasValue())
                    writes.append({r, joinCondition(cell, c.text)});
            }
            for (const auto& [row, text] : writes)
                if (tooLong(text))
                    return endEarly(tooLongError);
            for (const auto& [row, text] : writes) {
                rs->setAbsolutePosition(row + 1);
                rs->field(column).setValue(text);
                rs->update();
            }
            rs->setAbsolutePosition(rowCount);
            m.sCommitCellText = last;
        }
    } catch (const core::RuntimeError& e) {
        restoreCriteriaRows(rs, before);
        return endEarly(failure(e));
    }

    core::ErrorInfo e;
    if (!buildCriteriaCopy(w, CopyKind::Where, &e) || !buildCriteriaCopy(w, CopyKind::Having, &e)) {
        // Back to the grid before the commit, and the clauses with it.
        restoreCriteriaRows(rs, before);
        buildCriteriaCopy(w, CopyKind::Where, nullptr);
        buildCriteriaCopy(w, CopyKind::Having, nullptr);
        return endEarly(e);
    }
    m.bCompareOperator = compareOperator;
    m.sCommitColumn.clear();
    return {};
}

} // namespace querymodel
