#include "querymodel/QueryFieldName.h"

#include "control/Identifiers.h"
#include "control/KelGlobalDeclarations.h"

namespace querymodel {

namespace {

// The split of a well-formed chain of quoted names: the last name is the
// column, the names before it (a table, or a schema and a table) its table.
bool splitQuotedChain(const QString& queryField, const QString& prefix, const QString& suffix, QueryFieldName* out)
{
    const QStringList names = identifiers::parts(queryField, prefix, suffix);
    if (names.isEmpty())
        return false;
    QStringList table;
    for (qsizetype i = 0; i + 1 < names.size(); ++i)
        table << identifiers::quoted(names[i], prefix, suffix);
    *out = {table.join(u'.'), identifiers::quoted(names.last(), prefix, suffix)};
    return true;
}

} // namespace

QueryFieldName splitQueryField(const QString& queryField)
{
    const KelGlobalDeclarations& k = kel();
    // The provider's own quotes first, then the brackets the lists show.
    QueryFieldName parts;
    if (splitQuotedChain(queryField, k.vQuotePrefix, k.vQuoteSuffix, &parts)
        || splitQuotedChain(queryField, QStringLiteral("["), QStringLiteral("]"), &parts))
        return parts;

    const auto splitAt = [&](qsizetype boundary, qsizetype suffixLength) {
        return QueryFieldName{queryField.left(boundary + suffixLength), queryField.mid(boundary + suffixLength + 1)};
    };
    if (!k.vQuotePrefix.isEmpty() && !k.vQuoteSuffix.isEmpty()) {
        const qsizetype boundary = queryField.indexOf(k.vQuoteSuffix + QLatin1Char('.') + k.vQuotePrefix);
        if (boundary >= 0)
            return splitAt(boundary, k.vQuoteSuffix.size());
    }
    if (const qsizetype boundary = queryField.indexOf(QLatin1String("].[")); boundary >= 0)
        return splitAt(boundary, 1);
    // One quoted name, points and all, is a column of no table.
    if (queryField.startsWith(QLatin1Char('['))
        || (!k.vQuotePrefix.isEmpty() && queryField.startsWith(k.vQuotePrefix)))
        return {QString(), queryField};
    // Names the provider does not quote meet at their first point.
    if (const qsizetype point = queryField.indexOf(QLatin1Char('.')); point >= 0)
        return splitAt(point, 0);
    return {QString(), queryField};
}

} // namespace querymodel
