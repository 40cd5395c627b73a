// The SELECT and GROUP BY clauses.
#include "querymodel/AliasLookup.h"
#include "querymodel/QueryModel.h"

#include "control/Identifiers.h"

namespace querymodel {

namespace {

const QString kYes = QStringLiteral("YES");

// ", " between items, nothing before the first.
void appendItem(QString& clause, bool& first, const QString& item)
{
    if (!first)
        clause += QStringLiteral(", ");
    clause += item;
    first = false;
}

// An expression and its shown name; an item without a name is the bare
// expression, never "expr AS ". A name typed with blanks or signs ("Net
// Total") goes between the connection's quotes.
QString aliased(const QString& expression, const QString& alias)
{
    if (alias.isEmpty())
        return expression;
    const auto& k = kel();
    return expression + QStringLiteral(" AS ") + identifiers::columnAlias(alias, k.vQuotePrefix, k.vQuoteSuffix);
}

// The clause for a model without group rows: the fields picked in the window first, then the
// calculated fields marked for output. With DISTINCT ticked and a sTopClause of "TOP 10" it opens
// "SELECT DISTINCT TOP 10 ".
QString plainSelectClause(BuilderWindow& w)
{
    auto& k = kel();
    QString head = w.chkDistinctTicked() ? QStringLiteral("SELECT DISTINCT ") : QStringLiteral("SELECT ");
    const QString top = w.members().sTopClause;
    if (!top.isEmpty())
        head += top + QLatin1Char(' ');

    QString clause = head;
    bool first = true;
    try {
        const int chosen = w.lstPymFieldToCount();
        const int available = w.lstPymFieldFromCount();
        // Fields chosen and none left to choose means the whole row, so "*" replaces the list.
        // With 2 chosen and 3 still available, the items of colOutputFields are written one by
        // one.
        if (chosen > 0 && available == 0) {
            appendItem(clause, first, QStringLiteral("*"));
        } else if (chosen > 0) {
            if (k.colOutputFields) {
                for (int i = 1; i <= k.colOutputFields->count(); ++i)
                    appendItem(clause, first, k.colOutputFields->item(i).toString());
            }
        } else if (!k.bAllowFieldSelection) {
            appendItem(clause, first, QStringLiteral("*"));
        }
    } catch (...) {
    }

    // This stands outside the try block, so calculated fields are still added when the window's
    // lists cannot be read.
    forEachRow(k.rsCalcFields, [&] {
        if (textOf(k.rsCalcFields, QStringLiteral("OutputYes/No")) == kYes) {
            appendItem(clause, first,
                       aliased(textOf(k.rsCalcFields, QStringLiteral("CalcField")),
                               textOf(k.rsCalcFields, QStringLiteral("Alias"))));
        }
        return true;
    });
    return clause;
}

// The clause for a model with group rows. A row grouping [T].[G] without an alias and one holding
// SUM([T].[Amount]) under SUMOFAmount give "SELECT [T].[G], SUM([T].[Amount]) AS SUMOFAmount".
QString groupedSelectClause(BuilderWindow& w)
{
    auto& k = kel();
    QStringList items;
    forEachRow(k.rsGroupBy, [&] {
        if (textOf(k.rsGroupBy, QStringLiteral("OutputYes/No")).toUpper() != kYes)
            return true;
        const QString fieldAlias = textOf(k.rsGroupBy, QStringLiteral("FieldAlias"));
        const QString groupBy = textOf(k.rsGroupBy, QStringLiteral("GroupBy"));
        const QString fieldName = textOf(k.rsGroupBy, QStringLiteral("FieldName"));
        // The first text that is present decides: an aliased row shows its GroupBy expression
        // under that alias, a row without one its bare GroupBy, and FieldName serves only when
        // both are empty.
        if (!fieldAlias.isEmpty())
            items << aliased(groupBy, fieldAlias);
        else if (!groupBy.isEmpty())
            items << groupBy;
        else if (!fieldName.isEmpty())
            // A grouped calculated field shows under the name its current
            // calculated field gives it.
            items << aliased(fieldName, aliasOfCalculatedField(fieldName));
        return true;
    });
    forEachRow(k.rsCalcFields, [&] {
        const QString expression = textOf(k.rsCalcFields, QStringLiteral("CalcField"));
        // Only aggregates join here. A calculated field without one must be grouped to stand in
        // this list, so it comes in through its own group row above.
        if (containsAggregateOpening(expression)
            && textOf(k.rsCalcFields, QStringLiteral("OutputYes/No")) == kYes) {
            items << aliased(expression, textOf(k.rsCalcFields, QStringLiteral("Alias")));
        }
        return true;
    });

    QString clause = QStringLiteral("SELECT ");
    if (items.isEmpty())
        return clause;
    const QString top = w.members().sTopClause;
    if (!top.isEmpty())
        clause += top + QLatin1Char(' ');
    return clause + items.join(QStringLiteral(", "));
}

} // namespace

// Writes sSelectClause, then the GROUP BY clause in every case, so both follow the same group
// rows. The text is assigned only once complete: a builder that throws leaves the earlier clause
// in place.
void BuildSelectClause(BuilderWindow& w)
{
    auto& k = kel();
    try {
        if (k.bAllowTableSelection && w.lstPymTableToCount() == 0) {
            k.sSelectClause.clear();
        } else if (rowCount(k.rsGroupBy) > 0) {
            k.sSelectClause = groupedSelectClause(w);
        } else {
            k.sSelectClause = plainSelectClause(w);
        }
    } catch (...) {
    }
    BuildGroupByClause(w);
}

// Lists the FieldName of rows that have no alias and no aggregate. Rows for [T].[G] without an
// alias and [T].[Amount] under SUMOFAmount give "GROUP BY [T].[G]". A Null alias reads as "" and
// so counts as none.
void BuildGroupByClause(BuilderWindow&)
{
    auto& k = kel();
    k.sGroupByClause.clear();
    if (rowCount(k.rsGroupBy) <= 0)
        return;
    const QString keyword = QStringLiteral("GROUP BY ");
    QString clause = keyword;
    bool first = true;
    forEachRow(k.rsGroupBy, [&] {
        const QString fieldName = textOf(k.rsGroupBy, QStringLiteral("FieldName"));
        if (textOf(k.rsGroupBy, QStringLiteral("FieldAlias")).isEmpty()
            && !containsAggregateOpening(fieldName)) {
            appendItem(clause, first, fieldName);
        }
        return true;
    });
    // When every row was passed over, only the keyword is left and the clause stays empty.
    if (clause != keyword)
        k.sGroupByClause = clause;
}

} // namespace querymodel
