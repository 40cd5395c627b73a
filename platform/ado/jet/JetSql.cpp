#include "JetSql.h"

namespace ado::jet {

QString toSqlite(const QString& sql)
{
    return sql;
}

void registerFunctions(sqlite3*)
{
}

} // namespace ado::jet
