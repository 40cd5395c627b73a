/*
 * Answers alias questions by walking the group-by and calculated-field recordsets of the shared
 * model state, group rows first. Lookups of an alias or expression compare text exactly, while the
 * taken checks ignore letter case. Each walk moves the cursor of the recordset it reads, so a
 * caller cannot count on its current row afterwards. Only recordAlias writes, and it touches the
 * alias table alone.
 */
#include "querymodel/AliasLookup.h"

#include "querymodel/QueryModel.h"

namespace querymodel {

QString expressionOfAlias(const QString& alias)
{
    auto& k = kel();
    QString expression;
    bool found = false;
    forEachRow(k.rsGroupBy, [&] {
        const QString fieldAlias = textOf(k.rsGroupBy, QStringLiteral("FieldAlias"));
        // Group rows without an alias are passed over, so an empty alias never matches one here.
        if (!fieldAlias.isEmpty() && fieldAlias == alias) {
            expression = textOf(k.rsGroupBy, QStringLiteral("GroupBy"));
            found = true;
            return false;
        }
        return true;
    });
    // Tests the flag, not the text: a group row with an empty GroupBy still wins over a calculated
    // field.
    if (found)
        return expression;
    forEachRow(k.rsCalcFields, [&] {
        if (textOf(k.rsCalcFields, QStringLiteral("Alias")) == alias) {
            expression = textOf(k.rsCalcFields, QStringLiteral("CalcField"));
            found = true;
            return false;
        }
        return true;
    });
    return expression;
}

QString aliasOfCalculatedField(const QString& expression)
{
    auto& k = kel();
    QString alias;
    forEachRow(k.rsCalcFields, [&] {
        if (textOf(k.rsCalcFields, QStringLiteral("CalcField")) == expression) {
            alias = textOf(k.rsCalcFields, QStringLiteral("Alias"));
            return false;
        }
        return true;
    });
    return alias;
}

namespace {

bool sameName(const QString& shown, const QString& alias)
{
    return shown.compare(alias, Qt::CaseInsensitive) == 0;
}

} // namespace

bool isGroupAlias(const QString& alias)
{
    auto& k = kel();
    bool taken = false;
    forEachRow(k.rsGroupBy, [&] {
        // Overwritten on every row; the walk stops at the first match, so true survives to the
        // return.
        taken = sameName(textOf(k.rsGroupBy, QStringLiteral("FieldAlias")), alias);
        return !taken;
    });
    return taken;
}

bool aliasTaken(const QString& alias)
{
    auto& k = kel();
    if (isGroupAlias(alias))
        return true;
    bool taken = false;
    forEachRow(k.rsCalcFields, [&] {
        taken = sameName(textOf(k.rsCalcFields, QStringLiteral("Alias")), alias);
        return !taken;
    });
    return taken;
}

QString freeAlias(const QString& base)
{
    if (!aliasTaken(base))
        return base;
    // With "Total", "TOTAL" and "total2" taken, base "Total" gives "Total3".
    for (int n = 2;; ++n) {
        const QString candidate = base + QString::number(n);
        if (!aliasTaken(candidate))
            return candidate;
    }
}

void recordAlias(const QString& expression, const QString& alias, const QString& recordsetType)
{
    auto& k = kel();
    if (!k.rsAlias)
        return;
    bool rewritten = false;
    forEachRow(k.rsAlias, [&] {
        if (textOf(k.rsAlias, QStringLiteral("Alias")) == alias) {
            k.rsAlias->setValue(QStringLiteral("FieldName"), expression);
            k.rsAlias->setValue(QStringLiteral("RecordsetType"), recordsetType);
            k.rsAlias->update();
            rewritten = true;
        }
        // Goes on after a match, so duplicate rows of the alias are all rewritten.
        return true;
    });
    if (rewritten)
        return;
    // A failed insert is swallowed, so callers get no sign that nothing was recorded.
    try {
        k.rsAlias->addNew();
        k.rsAlias->setValue(QStringLiteral("FieldName"), expression);
        k.rsAlias->setValue(QStringLiteral("Alias"), alias);
        k.rsAlias->setValue(QStringLiteral("RecordsetType"), recordsetType);
        k.rsAlias->update();
    } catch (...) {
    }
}

} // namespace querymodel
