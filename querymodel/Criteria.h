#pragma once

#include "platform/core/Variant.h"

#include <QList>
#include <QString>
#include <QStringList>

// The text rules behind the criteria grid, apart from the recordsets, so that
// the commit, the copies and the writers share them and tests reach them.
namespace querymodel {

// One criterion of the Build Query tab turned into a cell condition.
struct EncodedCriterion {
    bool known = false;                 // the operator text is one of the Where list
    QString text;                       // e.g. "> 5", "LIKE '%abc%'", "IS NULL"
    bool setsCompareOperator = false;   // a comparison or a negation
};

// listText: an operator of the Where list ("=", "between", "does not contain"...);
// value1/value2: as typed (blanks around them are removed here); columnType:
// the probe's type number, 0 when unknown; provider: sDatabaseProvider;
// dateFormat: the pattern date values are written in.
EncodedCriterion encodeCriterion(const QString& listText, const QString& value1, const QString& value2,
                                 qint64 columnType, const QString& provider, const QString& dateFormat);

// The conditions of one cell with the field name put in front of each: the
// cell's first condition, and every condition after an AND that joins two of
// them (not the AND of BETWEEN). Operators are recognised in any letter case
// and only where a condition starts, so nothing inside a value, quoted or
// not, is touched. cellText should have no leading blanks.
QString prefixConditions(const QString& cellText, const QString& fieldName);

// A criteria grid read into memory: column names and rows of cells.
struct CriteriaRows {
    QStringList columns;
    QList<QList<core::Variant>> rows;
};

// The clause of a copy: keyword, then the rows joined by OR, the conditions
// of a row by AND, each cell bracketed with the field name (or the
// expression of an alias, from aliasNames: column name to FieldName) in front
// of its conditions. Cells that are Null, empty or blank add nothing; a copy
// without any condition gives "".
QString writeCriteriaClause(const QString& keyword, const CriteriaRows& copy,
                            const QList<QPair<QString, QString>>& aliasNames);

} // namespace querymodel
