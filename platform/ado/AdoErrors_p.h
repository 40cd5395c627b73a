/*
 * Throws the data layer's errors as core::RuntimeError, each carrying a number, a text and a
 * source. The named helpers pair one number from AdoTypes.h with one fixed text and pass both to
 * fail(), so the two cannot drift apart between callers. Helpers for row and update errors name
 * the recordset as source themselves; the others take the source from the caller.
 */
#pragma once

#include "AdoTypes.h"
#include "platform/core/ErrorInfo.h"

#include <QString>

// The data layer's own errors, with the texts the platform gives for them.
namespace ado::detail {

// Built on the first call and shared by every file that includes this, so the returned reference
// stays good until the program exits.
inline const QString& recordsetSource()
{
    static const QString s = QStringLiteral("ADODB.Recordset");
    return s;
}
inline const QString& connectionSource()
{
    static const QString s = QStringLiteral("ADODB.Connection");
    return s;
}

// The helpers below can be [[noreturn]] only because this throws on every path; returning from one
// would be undefined behaviour.
[[noreturn]] inline void fail(qint64 number, const QString& description, const QString& source)
{
    throw core::RuntimeError(number, description, source);
}

[[noreturn]] inline void failClosed(const QString& source)
{
    fail(err::ObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."), source);
}
[[noreturn]] inline void failOpen(const QString& source)
{
    fail(err::ObjectOpen, QStringLiteral("Operation is not allowed when the object is open."), source);
}
[[noreturn]] inline void failNoCurrentRow()
{
    fail(err::BofOrEof,
         QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                        "Requested operation requires a current record."),
         recordsetSource());
}
// Carries -2147217885, not the 3021 of failNoCurrentRow(), so a caller testing for 3021 does not
// match it.
[[noreturn]] inline void failRowDeleted()
{
    fail(err::RowDeleted, QStringLiteral("Row handle referred to a deleted row or a row marked for deletion."),
         recordsetSource());
}
[[noreturn]] inline void failReadOnly()
{
    fail(err::CannotUpdate,
         QStringLiteral("Current Recordset does not support updating. This may be a limitation of the "
                        "provider, or of the selected locktype."),
         recordsetSource());
}
[[noreturn]] inline void failItemNotFound(const QString& source)
{
    fail(err::ItemNotFound,
         QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."),
         source);
}
[[noreturn]] inline void failArguments(const QString& source)
{
    fail(err::ArgumentsWrongType,
         QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in conflict "
                        "with one another."),
         source);
}
// Recordset::open also reports this number, 3709, for an unreadable file, so the number alone does
// not tell the cases apart.
[[noreturn]] inline void failConnectionUnusable(const QString& source)
{
    fail(err::ConnectionUnusable,
         QStringLiteral("The connection cannot be used to perform this operation. It is either closed or "
                        "invalid in this context."),
         source);
}

} // namespace ado::detail
