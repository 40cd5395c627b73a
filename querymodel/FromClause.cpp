// The FROM clause and the assembly of the statement into the SQL window.
#include "querymodel/QueryModel.h"

namespace querymodel {

namespace {

QStringList tableList()
{
    const KelGlobalDeclarations& k = kel();
    return k.colTables ? k.colTables->toStringList() : QStringList();
}

// The tables already in the join chain; an unreadable recordset lists none.
QStringList tablesUsed()
{
    QStringList used;
    const ado::RecordsetPtr& rs = kel().rsJoinTablesUsed;
    if (rowCount(rs) <= 0)
        return used;
    try {
        rs->moveFirst();
        while (!rs->eof()) {
            used << rs->value(QStringLiteral("TableName")).toString();
            rs->moveNext();
        }
    } catch (const std::exception&) {
    }
    return used;
}

} // namespace

void BuildFromClause(BuilderWindow& w)
{
    KelGlobalDeclarations& k = kel();
    if (k.bAllowTableSelection && w.lstPymTableToCount() == 0)
        return;

    const QStringList tables = tableList();
    const QString head = QStringLiteral("FROM ");
    if (rowCount(k.rsJoins) <= 0) {
        QString from = head;
        for (const QString& table : tables) {
            if (from != head)
                from += QLatin1String(", ");
            from += table;
        }
        k.sFromClause = from;
        return;
    }

    QString from = head + w.members().sJoinText;
    const QStringList used = tablesUsed();
    // With no table recorded as used there is nothing to compare against, and
    // only the join chain follows.
    if (!used.isEmpty()) {
        for (const QString& table : tables)
            if (!used.contains(table, Qt::CaseSensitive))
                from += QLatin1String(", ") + table;
    }
    k.sFromClause = from;
}

void AssembleSQLStatement(BuilderWindow& w)
{
    KelGlobalDeclarations& k = kel();
    if (k.sWhereClause == QLatin1String(" "))
        k.sWhereClause.clear();

    const QString crlf = QStringLiteral("\r\n");
    QString sql = k.sSelectClause + crlf + k.sFromClause + crlf;
    for (const QString* optional : {&k.sWhereClause, &k.sGroupByClause, &k.sHavingClause})
        if (!optional->isEmpty())
            sql += *optional + crlf;
    sql += k.sOrderByClause;

    w.setTxtSQLText(sql);
    ColorSQLKeywords(w);
}

} // namespace querymodel
