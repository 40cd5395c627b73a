/*
 * Builds the text for creating or altering a view and recognises the error of a name already in
 * use. Nothing here runs a statement; callers quote the name first, then pass it to a builder.
 */
#include "savedqueries/ViewCreation.h"

#include "control/Identifiers.h"

namespace savedqueries {

const QString kAlterNotOffered = QStringLiteral("Altering a view is possible on SQL Server only.");

QString quotedViewName(const QString& name)
{
    return identifiers::quoted(name, QStringLiteral("["), QStringLiteral("]"));
}

QString createViewStatement(const QString& quotedName, const QString& sql)
{
    // quotedName goes in unchanged, so it must already come from quotedViewName.
    return QStringLiteral("CREATE VIEW ") + quotedName + QStringLiteral(" AS ") + sql;
}

QString alterViewStatement(const QString& quotedName, const QString& sql)
{
    return QStringLiteral("ALTER VIEW ") + quotedName + QStringLiteral(" AS ") + sql;
}

bool isNameTakenError(const core::RuntimeError& error)
{
    if (error.sqlState() == QLatin1String("42S01") || error.nativeError() == 2714)
        return true;
    // The match is case-sensitive, so differently worded or translated messages give false.
    const QString& text = error.description();
    return text.contains(QLatin1String("name is already used"))
        || text.contains(QLatin1String("There is already an object named"));
}

} // namespace savedqueries
