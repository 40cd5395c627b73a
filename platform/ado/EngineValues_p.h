#pragma once

#include "platform/ado/AdoTypes.h"

#include <QDateTime>

// What the engines share in turning stored cells into values.
namespace ado::detail {

// Bytes a value of the type takes, 0 for texts and other variable lengths.
qint64 octetsOf(DataType type);

// Dates are wall-clock values without a zone. Those kept as ISO text (in an
// SQLite file, whichever engine reads it) are "YYYY-MM-DD",
// "YYYY-MM-DD HH:MM[:SS[.fff]]" (or with "T"), or "HH:MM:SS" alone for a time
// of day, which falls on the runtime's day zero. False for any other text.
bool parseIsoDate(const char* text, qsizetype length, QDateTime* out);
bool parseIsoDate(const char* text, qsizetype length, QDate* date, QTime* time);

} // namespace ado::detail
