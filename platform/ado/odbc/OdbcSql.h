#pragma once

#include "platform/ado/AdoTypes.h"

#include <QString>

namespace ado::odbc {

// True when a ";" outside quotes, brackets and comments is followed by more
// than blanks, semicolons and comments: a second statement.
bool hasTextAfterStatement(const QString& sql);

// The data layer's type for an ODBC SQL type code.
DataType typeFromSql(int sqlType, bool isUnsigned = false);

// The data layer's error number for a driver's diagnostic: its SQLSTATE, its
// native number, and whether a statement was running (rather than a login or
// a schema call).
qint64 errorNumber(const QString& sqlState, qint64 nativeError, bool duringStatement);

} // namespace ado::odbc
