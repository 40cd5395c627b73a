#pragma once

#include <QMetaType>
#include <QVariant>

namespace automation {

// The runtime's conversions between the types that cross the automation
// boundary: text, 32-bit integers, Booleans (True is -1), doubles, and
// objects. QVariant's own conversions are looser (any text converts to a
// Boolean there), so late-bound calls and property bags use these.
//
// Returns false, leaving value unchanged, when the value cannot be taken as
// the target type: a text that is no number or Boolean for a number or a
// flag, a number outside 32 bits, an object of another kind.
bool coerce(QVariant& value, QMetaType target);

// The runtime's error for a value that coerce() refused: 6 (overflow) for a
// number outside the target's range, 13 (type mismatch) otherwise.
qint64 coerceError(const QVariant& value, QMetaType target);

} // namespace automation
