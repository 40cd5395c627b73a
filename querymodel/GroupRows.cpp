// Group rows: one Group choice of the Build Query tab becomes a row of
// rsGroupBy, and an aggregate also gets its alias.
#include "querymodel/AliasLookup.h"
#include "querymodel/QueryFieldName.h"
#include "querymodel/QueryModel.h"

#include "control/ResourceStrings.h"

namespace querymodel {

namespace {

const QString kGroupBy = QStringLiteral("GROUP BY");

// The aggregate expression of op over an expression: SUM([T].[A]), or for the
// DISTINCT forms SUM(DISTINCT [T].[A]).
QString aggregateExpression(const QString& op, const QString& expression)
{
    const int d = op.indexOf(QLatin1String("DISTINCT")) + 1;
    if (d == 0)
        return op + QLatin1Char('(') + expression + QLatin1Char(')');
    return op.left(d - 2) + QLatin1Char('(') + op.mid(d - 1) + QLatin1Char(' ') + expression
        + QLatin1Char(')');
}

// The alias the operator gives a bare name: SUMOFAmount, SUMDISTINCTOFAmount.
QString aggregateAlias(const QString& op, const QString& bareName)
{
    const int d = op.indexOf(QLatin1String("DISTINCT")) + 1;
    const QString name = d == 0 ? op : op.left(d - 2) + op.mid(d - 1);
    return name + QStringLiteral("OF") + bareName;
}

// A name as a bare identifier takes it: only letters, digits and "_" stay,
// so blanks, points and brackets go.
QString identifierPart(const QString& name)
{
    QString part;
    part.reserve(name.size());
    for (QChar c : name)
        if (c.isLetter() || (c >= u'0' && c <= u'9') || c == u'_')
            part += c;
    return part;
}

// The bare column name of a list text such as [Amount] or [Sales].[Amount].
QString bareName(const QString& listText)
{
    return identifierPart(columnPart(listText));
}

bool hasLetter(const QString& name)
{
    for (QChar c : name)
        if (c.isLetter())
            return true;
    return false;
}

// Whether a group row already aggregates or groups exactly this expression.
bool expressionGrouped(const QString& expression)
{
    auto& k = kel();
    bool found = false;
    forEachRow(k.rsGroupBy, [&] {
        found = textOf(k.rsGroupBy, QStringLiteral("GroupBy")) == expression;
        return !found;
    });
    return found;
}

bool calculatedFieldGrouped(const QString& expression)
{
    auto& k = kel();
    bool found = false;
    forEachRow(k.rsGroupBy, [&] {
        found = textOf(k.rsGroupBy, QStringLiteral("FieldName")) == expression;
        return !found;
    });
    return found;
}

// The aggregate part of a new group row: its expression and an alias that no
// current group row or calculated field shows yet. Worked out before the row
// is begun, since finding a free alias walks rsGroupBy.
struct Aggregate {
    QString expression;
    QString alias;
};

// The alias is always a name the engine reads bare; a name with no letter
// left in it gives the alias "Expr" and the first free number.
Aggregate aggregateFor(const QString& op, const QString& expression, const QString& name)
{
    const QString bare = identifierPart(name);
    if (!hasLetter(bare)) {
        QString alias;
        for (int n = 1; alias.isEmpty() || aliasTaken(alias); ++n)
            alias = QStringLiteral("Expr") + QString::number(n);
        return {aggregateExpression(op, expression), alias};
    }
    return {aggregateExpression(op, expression), freeAlias(aggregateAlias(op, bare))};
}

void writeAggregate(const Aggregate& a)
{
    kel().rsGroupBy->setValue(QStringLiteral("GroupBy"), a.expression);
    kel().rsGroupBy->setValue(QStringLiteral("FieldAlias"), a.alias);
}

void commitQueryField(BuilderWindow& w, const QString& field, const QString& op,
                      const QString& listText)
{
    auto& k = kel();
    const bool plain = op == kGroupBy;
    const QString expression = plain ? field : aggregateExpression(op, field);
    if (expressionGrouped(expression))
        return;
    const Aggregate aggregate = plain ? Aggregate{} : aggregateFor(op, field, bareName(listText));

    k.rsGroupBy->addNew();
    const QString question = ::resourceText(159) + QLatin1Char(' ') + op + QLatin1Char('(') + listText
        + QLatin1Char(')') + ::resourceText(160);
    const int answer = w.msgBox(question, core::vbYesNo | core::vbQuestion,
                                k.sRunTimeControlCaption);
    k.rsGroupBy->setValue(QStringLiteral("OutputYes/No"),
                          answer == core::vbYes ? QStringLiteral("YES") : QStringLiteral("NO"));
    k.rsGroupBy->setValue(QStringLiteral("FieldName"), field);
    if (plain)
        k.rsGroupBy->setValue(QStringLiteral("GroupBy"), field);
    else
        writeAggregate(aggregate);
    k.rsGroupBy->update();
    if (!plain)
        recordAlias(aggregate.expression, aggregate.alias, QStringLiteral("rsGroupBy"));
}

void commitCalculatedField(const QString& op, const QString& alias)
{
    auto& k = kel();
    QString expression;
    QString output;
    bool found = false;
    forEachRow(k.rsCalcFields, [&] {
        if (textOf(k.rsCalcFields, QStringLiteral("Alias")) != alias)
            return true;
        expression = textOf(k.rsCalcFields, QStringLiteral("CalcField"));
        output = textOf(k.rsCalcFields, QStringLiteral("OutputYes/No"));
        found = true;
        return false;
    });
    try {
        if (rowCount(k.rsCalcFields) > 0)
            k.rsCalcFields->moveFirst();
    } catch (const std::exception&) {
    }
    // A list out of step with the model names no calculated field.
    if (!found || calculatedFieldGrouped(expression))
        return;
    const bool plain = op == kGroupBy;
    const Aggregate aggregate = plain ? Aggregate{} : aggregateFor(op, expression, alias);

    k.rsGroupBy->addNew();
    if (!output.isEmpty())
        k.rsGroupBy->setValue(QStringLiteral("OutputYes/No"), output);
    k.rsGroupBy->setValue(QStringLiteral("FieldName"), expression);
    if (!plain)
        writeAggregate(aggregate);
    k.rsGroupBy->update();
    if (!plain)
        recordAlias(aggregate.expression, aggregate.alias, QStringLiteral("rsGroupBy"));
}

} // namespace

void CommitGroupByRow(BuilderWindow& w)
{
    auto& k = kel();
    try {
        const int position = w.lstSelectedFieldsIndex();
        const QString listText = w.lstSelectedFieldsText();
        const QString op = w.lstOperandsText();
        if (position < 0 || op.isEmpty() || !k.rsGroupBy)
            return;
        const int fields = k.colQueryFields ? k.colQueryFields->count() : 0;
        if (position < fields)
            commitQueryField(w, k.colQueryFields->item(position + 1).toString(), op, listText);
        else
            commitCalculatedField(op, listText);
    } catch (const std::exception&) {
        // The caller goes on with its rebuild whatever happened here.
    }
}

} // namespace querymodel
