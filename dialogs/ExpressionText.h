#pragma once

#include "querymodel/QueryFieldName.h"

#include <QString>

// Text rules the editing dialogs share.
namespace dialogs {

// The column part of a query field: the query model's one rule.
using querymodel::columnPart;

// Empty, or nothing but blanks (tabs and line breaks count as blanks).
bool isBlank(const QString& text);

// Without its leading blanks (the runtime's LTrim: blanks only).
QString withoutLeadingBlanks(const QString& text);

// Whether an expression uses an aggregate expression such as SUM([T].[F]),
// by the query model's rule for an aggregate: letter case ignored and any
// white space before an opening bracket left out on both sides, so
// SUM ([T].[F]), SUM\t([T].[F]) and sum([T].[F]) use it; the aggregate must
// stand whole, not as the end of a longer name (CHECKSUM([T].[F]) does not
// use it).
bool usesAggregate(const QString& expression, const QString& aggregate);

// The aggregate expression over oldArgument (SUM(x) or SUM(DISTINCT x))
// rewritten over newArgument; "" when aggregate is no aggregate over
// exactly oldArgument.
QString aggregateOverNewArgument(const QString& aggregate, const QString& oldArgument,
                                 const QString& newArgument);

} // namespace dialogs
