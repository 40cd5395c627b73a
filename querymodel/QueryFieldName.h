#pragma once

#include <QString>

namespace querymodel {

// A query field as colQueryFields holds it: the quoted table and the quoted
// column joined by a point, [Orders].[OrderDate]. The two meet where a
// closing quote, the point and an opening quote stand together ("].[", or
// the provider's own quotes), not at the first point, since a quoted table
// may hold points of its own ([Q1.2001$].[Amount]).
struct QueryFieldName {
    QString table;    // [Orders]; empty when the text names no table
    QString column;   // [OrderDate]; the whole text when it names no table
};

// Splits at the first such boundary. A text without one is a column of no
// table: one quoted name whole ([a.b]), an unquoted one split at its first
// point (Orders.Amount).
QueryFieldName splitQueryField(const QString& queryField);

// The column part alone, as the field lists show a query field.
inline QString columnPart(const QString& queryField)
{
    return splitQueryField(queryField).column;
}

} // namespace querymodel
