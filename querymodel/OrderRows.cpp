// Order rows and the ORDER BY clause.
#include "querymodel/AliasLookup.h"
#include "querymodel/QueryModel.h"

namespace querymodel {

namespace {

// The expression an ORDER BY item orders by: the item without its direction.
QString itemExpression(const QString& item)
{
    for (const QLatin1String direction : {QLatin1String(" ASC"), QLatin1String(" DESC")}) {
        if (item.endsWith(direction))
            return item.chopped(direction.size());
    }
    return item;
}

// In a grouped query an order row may name a grouped expression (a grouped
// field, an aggregate, a grouped calculated field) or an aggregate calculated
// field; anything else would order by a value the grouping does not define.
bool admittedWhenGrouped(const QString& expression)
{
    auto& k = kel();
    bool admitted = false;
    forEachRow(k.rsGroupBy, [&] {
        const QString groupBy = textOf(k.rsGroupBy, QStringLiteral("GroupBy"));
        admitted = groupBy.isEmpty()
            ? textOf(k.rsGroupBy, QStringLiteral("FieldName")) == expression
            : groupBy == expression;
        return !admitted;
    });
    if (admitted || !containsAggregateOpening(expression))
        return admitted;
    forEachRow(k.rsCalcFields, [&] {
        admitted = textOf(k.rsCalcFields, QStringLiteral("CalcField")) == expression;
        return !admitted;
    });
    return admitted;
}

} // namespace

void CommitOrderByRow(BuilderWindow& w)
{
    auto& k = kel();
    try {
        if (!k.rsOrderBy)
            return;
        const int position = w.lstSelectedFieldsIndex();
        const QString direction = w.lstOperandsText();
        const int fields = k.colQueryFields ? k.colQueryFields->count() : 0;
        QString expression;
        if (position >= 0 && position < fields)
            expression = k.colQueryFields->item(position + 1).toString();
        else
            expression = expressionOfAlias(w.lstSelectedFieldsText());

        // One row per expression: choosing it again only changes its direction.
        bool rewritten = false;
        if (!expression.isEmpty()) {
            forEachRow(k.rsOrderBy, [&] {
                if (textOf(k.rsOrderBy, QStringLiteral("FieldName")) != expression)
                    return true;
                k.rsOrderBy->setValue(QStringLiteral("OrderBy"),
                                      expression + QLatin1Char(' ') + direction);
                k.rsOrderBy->update();
                rewritten = true;
                return false;
            });
        }
        if (rewritten)
            return;

        k.rsOrderBy->addNew();
        if (!expression.isEmpty()) {
            k.rsOrderBy->setValue(QStringLiteral("FieldName"), expression);
            k.rsOrderBy->setValue(QStringLiteral("OrderBy"), expression + QLatin1Char(' ') + direction);
        }
        k.rsOrderBy->update();
    } catch (const std::exception&) {
    }
}

void BuildOrderByClause(BuilderWindow&)
{
    auto& k = kel();
    k.sOrderByClause.clear();
    if (rowCount(k.rsOrderBy) <= 0)
        return;

    const bool grouped = rowCount(k.rsGroupBy) > 0;
    QStringList items;
    QStringList expressions;
    struct OrderRow {
        QString fieldName;
        QString orderBy;
    };
    QList<OrderRow> rows;
    forEachRow(k.rsOrderBy, [&] {
        rows.append({textOf(k.rsOrderBy, QStringLiteral("FieldName")),
                     textOf(k.rsOrderBy, QStringLiteral("OrderBy"))});
        return true;
    });
    for (const OrderRow& row : rows) {
        if (row.orderBy.isEmpty())
            continue;
        if (grouped && !admittedWhenGrouped(row.fieldName))
            continue;
        // One item per expression; a later row of the same expression sets
        // its direction.
        const QString expression = itemExpression(row.orderBy);
        const qsizetype at = expressions.indexOf(expression);
        if (at >= 0) {
            items[at] = row.orderBy;
            continue;
        }
        expressions << expression;
        items << row.orderBy;
    }
    if (!items.isEmpty())
        k.sOrderByClause = QStringLiteral("ORDER BY ") + items.join(QStringLiteral(", "));
}

} // namespace querymodel
