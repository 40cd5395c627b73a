#pragma once

#include "platform/core/Variant.h"

#include <QList>
#include <QString>
#include <QStringList>

// The text rules behind the criteria grid, apart from the recordsets, so that
// the commit, the copies and the writers share them and tests reach them.
namespace querymodel {

// What a column takes as the value of a comparison or of BETWEEN.
enum class ValueKind { Any, Number, Boolean, Date };

// One criterion of the Build Query tab turned into a cell condition.
struct EncodedCriterion {
    bool known = false;                 // the operator text is one of the Where list
    QString text;                       // e.g. "> 5", "LIKE '%abc%'", "IS NULL"
    bool setsCompareOperator = false;   // a comparison or a negation
    // A value its column cannot take: the kind the column expects and the
    // value as entered, without the blanks around it. text is empty then.
    ValueKind expected = ValueKind::Any;
    QString refusedValue;
    bool refused() const { return expected != ValueKind::Any; }
};

// listText: an operator of the Where list ("=", "between", "does not contain"...);
// value1/value2: as typed (blanks around them are removed here); columnType:
// the probe's type number, 0 when unknown; provider: sDatabaseProvider;
// dateFormat: the pattern date values are written in.
//
// A value is data, never SQL. The pattern of the LIKE operators is quoted
// text on every column. A comparison or BETWEEN takes, on a numeric column,
// only numbers (core::isNumeric), written bare; on a Boolean column True,
// False, Yes, No, On, Off or a number, written as the engine's Boolean; on a
// date column only dates (core::isDate), written through dateFormat; on a
// text column anything, quoted (a date through dateFormat). On a column of
// unknown type each value goes by its own kind: a number bare, a date through
// dateFormat, anything else quoted. Quoted text has every apostrophe doubled,
// an apostrophe of the date pattern too. Anything else is refused.
EncodedCriterion encodeCriterion(const QString& listText, const QString& value1, const QString& value2,
                                 qint64 columnType, const QString& provider, const QString& dateFormat);

// The message of a refused value, naming the field and what it takes.
QString refusalDescription(const QString& field, ValueKind expected, const QString& value);

// Whether a criteria cell holds a condition: Null, the empty text and white
// space alone hold none, wherever the commit, the copies and the writers
// read a cell.
bool holdsCondition(const core::Variant& cell);

// The message of a criteria grid whose OR lines mix row and group
// conditions so that no pair of one WHERE and one HAVING clause says the same.
QString mixedOrLinesDescription();

// The conditions of one cell with the field name put in front of each: the
// cell's first condition, and every condition after an AND or an OR that
// joins two of them (not the AND of BETWEEN), in any letter case and with
// any white space around it, also none before an operator sign ("AND<10").
// Operators are recognised in any letter case and only where a condition
// starts, so nothing inside a value, quoted or bracketed or not, is touched.
// cellText should have no leading white space.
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
