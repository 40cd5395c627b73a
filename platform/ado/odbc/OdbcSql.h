#pragma once

#include "platform/ado/AdoTypes.h"

#include <QString>

namespace ado::odbc {

// True when a ";" outside quotes, brackets and comments is followed by more
// than blanks, semicolons and comments: a second statement.
bool hasTextAfterStatement(const QString& sql);

// The data layer's type for an ODBC SQL type code.
DataType typeFromSql(int sqlType, bool isUnsigned = false);

} // namespace ado::odbc
