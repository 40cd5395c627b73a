#pragma once

#include <QString>
#include <QStringList>

// Names as the system writes them: each part between the identifier quotes,
// a closing quote inside a name doubled, parts joined by a point.
namespace identifiers {

// One name between the quotes.
QString quoted(const QString& name, const QString& prefix, const QString& suffix);

// A table as the schema lists it: its name quoted whole, after its quoted
// schema and a point when the engine names one.
QString tableEntry(const QString& name, const QString& schema, const QString& prefix, const QString& suffix);

// A name, or a point-joined chain of quoted names such as [Orders].[Amount],
// made safe to splice into a statement: a well-formed chain of quoted parts
// stays as it is; anything else is taken as one name and quoted whole.
QString safeReference(const QString& reference, const QString& prefix, const QString& suffix);

// The names of a well-formed chain of quoted parts, each without its quotes
// and with its doubled closing quotes undone; empty for any other text.
QStringList parts(const QString& reference, const QString& prefix, const QString& suffix);

// A table entry without its quotes (and with doubled closing quotes undone)
// when it has them; an entry without them stays as it is.
QString unquoted(const QString& entry, const QString& prefix, const QString& suffix);

// Letters, digits and "_", not starting with a digit: a name every engine
// reads without quotes.
bool isPlainName(const QString& name);

// The name a statement gives a column (AS ...): a plain name, or one that is
// already a single quoted name, as it is; anything else quoted whole.
QString columnAlias(const QString& alias, const QString& prefix, const QString& suffix);

} // namespace identifiers
