#pragma once

#include <QString>

namespace querymodel {

// A query field as colQueryFields holds it: the quoted table and the quoted
// column joined by a point, [Orders].[OrderDate]. The two meet after the
// table's closing quote, read as the quoting writes it (a doubled closing
// quote stands inside the name), not at the first point, since a quoted
// table may hold points and quotes of its own ([Q1.2001$].[Amount],
// [a]].[b].[c] is column c of table "a].[b"); a table named with its schema
// keeps it ([other].[t].[c]).
struct QueryFieldName {
    QString table;    // [Orders]; empty when the text names no table
    QString column;   // [OrderDate]; the whole text when it names no table
};

// A text that is no chain of quoted names splits where a closing quote, the
// point and an opening quote first stand together. A text without a
// boundary is a column of no table: one quoted name whole ([a.b]), an
// unquoted one split at its first point (Orders.Amount).
QueryFieldName splitQueryField(const QString& queryField);

// The column part alone, as the field lists show a query field.
inline QString columnPart(const QString& queryField)
{
    return splitQueryField(queryField).column;
}

} // namespace querymodel
