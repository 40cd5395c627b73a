#pragma once

#include <QString>

// Names as the system writes them: each part between the identifier quotes,
// a closing quote inside a name doubled, parts joined by a point.
namespace identifiers {

// One name between the quotes.
QString quoted(const QString& name, const QString& prefix, const QString& suffix);

// A name, or a point-joined chain of quoted names such as [Orders].[Amount],
// made safe to splice into a statement: a well-formed chain of quoted parts
// stays as it is; anything else is taken as one name and quoted whole.
QString safeReference(const QString& reference, const QString& prefix, const QString& suffix);

// True for a well-formed chain of two or more quoted parts, such as the
// [schema].[table] entries of a database with several schemas.
bool isQualified(const QString& reference, const QString& prefix, const QString& suffix);

// A table entry without its quotes (and with doubled closing quotes undone)
// when it has them; an entry without them stays as it is.
QString unquoted(const QString& entry, const QString& prefix, const QString& suffix);

} // namespace identifiers
