#pragma once

#include "platform/ado/Recordset.h"

#include <QString>

// Row walking and alias lookups shared by the SELECT and ORDER BY builders and
// the group and order commits. They never throw: the builders skip a failing
// step and go on, so a recordset that is closed or missing reads as one without
// rows.
namespace querymodel {

// Walks the rows from the first; visit returns false to stop the walk there.
// Returns false when the walk itself failed (closed recordset and the like).
template <typename Visit>
bool forEachRow(const ado::RecordsetPtr& rs, Visit visit)
{
    try {
        if (!rs || rs->recordCount() <= 0)
            return true;
        rs->moveFirst();
        while (!rs->eof()) {
            if (!visit())
                return true;
            rs->moveNext();
        }
        return true;
    } catch (...) {
        return false;
    }
}

// The expression an alias stands for, taken only from the current query: the
// aggregate of a group row carrying that alias, else the calculated field of
// that alias. "" when neither has it. Rows of the alias table left over from an
// earlier query are never consulted, so they cannot win over the current ones.
QString expressionOfAlias(const QString& alias);

// The alias of the current calculated field whose expression this is; "" when
// no calculated field has it.
QString aliasOfCalculatedField(const QString& expression);

// The one rule for a taken alias: true when a current group row or
// calculated field already shows this whole name, in any letter case (the
// criteria grid and the databases compare names so).
bool aliasTaken(const QString& alias);
// The same rule over the current group rows alone.
bool isGroupAlias(const QString& alias);

// base itself when it is free, else base followed by the first number from 2
// that makes it free.
QString freeAlias(const QString& base);

// Records alias -> expression in the alias table: rows already carrying that
// alias are rewritten, so that every reader of the table finds the current
// expression first; otherwise a row is added.
void recordAlias(const QString& expression, const QString& alias, const QString& recordsetType);

} // namespace querymodel
