#include "querymodel/QueryFieldName.h"

#include "control/KelGlobalDeclarations.h"

namespace querymodel {

QueryFieldName splitQueryField(const QString& queryField)
{
    const KelGlobalDeclarations& k = kel();
    const auto splitAt = [&](qsizetype boundary, qsizetype suffixLength) {
        return QueryFieldName{queryField.left(boundary + suffixLength), queryField.mid(boundary + suffixLength + 1)};
    };
    // The provider's own quotes first, then the brackets the lists show.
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
