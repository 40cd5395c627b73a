#pragma once

#include <QString>

// Text rules the editing dialogs share.
namespace dialogs {

// The column part of a query field: [Amount] of [Orders].[Amount]. The split
// is at the "].[" between the quoted table and the quoted column, so a point
// inside a table name stays with the table; an item without that boundary is
// split after its first point, and one without a point is its own column.
QString columnPart(const QString& queryField);

// Empty, or nothing but blanks (tabs and line breaks count as blanks).
bool isBlank(const QString& text);

// Without its leading blanks (the runtime's LTrim: blanks only).
QString withoutLeadingBlanks(const QString& text);

// Whether an expression uses an aggregate expression such as SUM([T].[F]):
// letter case ignored and blanks before an opening bracket left out on both
// sides, so SUM ([T].[F]) and sum([T].[F]) use it; the aggregate must stand
// whole, not as the end of a longer name (CHECKSUM([T].[F]) does not use it).
bool usesAggregate(const QString& expression, const QString& aggregate);

// The aggregate expression over oldArgument (SUM(x) or SUM(DISTINCT x))
// rewritten over newArgument; "" when aggregate is no aggregate over
// exactly oldArgument.
QString aggregateOverNewArgument(const QString& aggregate, const QString& oldArgument,
                                 const QString& newArgument);

} // namespace dialogs
