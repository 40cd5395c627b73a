/*
 * Chooses an engine by looking for driver and provider names in the connection string, testing in
 * a fixed order and taking the first that fits. Workbooks and Access files are loaded into an
 * in-memory SQLite database, other files named by a Jet or ACE string are opened as SQLite files,
 * and SQL Server goes through ODBC.
 */
#include "ConnectionString.h"
#include "Engine.h"
#include "AdoErrors_p.h"
#include "odbc/OdbcEngine.h"
#include "sqlite/SqliteEngine.h"
#include "workbook/WorkbookLoader.h"

namespace ado {

namespace {

// Searches the whole string, not one key, so a name counts wherever it stands.
bool has(const QString& text, const char* what)
{
    return text.contains(QLatin1String(what), Qt::CaseInsensitive);
}

} // namespace

std::unique_ptr<Engine> openEngine(const ConnectParams& params)
{
    const QString& text = params.connectionString;
    const ConnectionString cs(text);

    if (has(text, "Microsoft Excel Driver")) {
        const QString path = cs.value(QStringLiteral("DBQ"));
        auto engine = SqliteEngine::openMemory();
        workbook::loadWorkbook(path, engine->handle());
        // Has to follow the load, which itself writes into the database.
        if (params.readOnly)
            engine->makeReadOnly();
        return engine;
    }

    const QString provider = cs.value(QStringLiteral("Provider"));
    if (provider.startsWith(QLatin1String("Microsoft.Jet"), Qt::CaseInsensitive)
        || provider.startsWith(QLatin1String("Microsoft.ACE"), Qt::CaseInsensitive) || has(text, "MS Access")) {
        QString path = cs.value(QStringLiteral("Data Source"));
        // "Data Source" is the OLE DB spelling; ODBC strings name the file in DBQ.
        if (path.isEmpty())
            path = cs.value(QStringLiteral("DBQ"));
        if (workbook::isAccessFile(path)) {
            auto engine = SqliteEngine::openMemory();
            workbook::loadAccessFile(path, engine->handle());
            if (params.readOnly)
                engine->makeReadOnly();
            return engine;
        }
        return SqliteEngine::openFile(path, params.connectTimeout, params.readOnly);
    }

    if (has(text, "SQLOLEDB") || has(text, "SQL Server"))
        return odbc::open(params);

    detail::fail(err::ProviderNotFound, QStringLiteral("Provider cannot be found. It may not be properly installed."),
                 detail::connectionSource());
}

} // namespace ado
