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
// native number, whether a statement was running (rather than a login or a
// schema call), the driver's text, and whether the statement had run for its
// whole timeout (a server that cancels it then says only "cancelled").
// The one table of these numbers; docs/connection-strings.md shows it.
qint64 errorNumber(const QString& sqlState, qint64 nativeError, bool duringStatement, const QString& message = {},
                   bool timeoutRanOut = false);

// What the engine sets on the driver when it is given a timeout of 0: no wait
// is ever without end.
constexpr int kDefaultConnectionTimeout = 15;
constexpr int kDefaultCommandTimeout = 30;

} // namespace ado::odbc
