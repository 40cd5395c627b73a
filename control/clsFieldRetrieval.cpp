#include "control/clsFieldRetrieval.h"

#include "control/Identifiers.h"
#include "control/KelGlobalDeclarations.h"
#include "platform/core/ErrorInfo.h"

namespace {
constexpr qint64 MaxTables = 32767;   // the table count is a 16-bit number
}

clsFieldRetrieval::clsFieldRetrieval(QObject* parent)
    : QObject(parent)
{
}

clsFieldRetrieval::~clsFieldRetrieval()
{
    rsColumnSchema.reset();
    if (oRetrieveConnection) {
        // An exception that leaves a destructor ends the program, so a failing close is swallowed.
        try {
            oRetrieveConnection->close();
        } catch (const core::RuntimeError&) {
        }
    }
}

void clsFieldRetrieval::raiseError(const QString& description)
{
    // The signal takes a non-const reference, so it needs a variable of its own rather than the
    // const argument.
    QString text = description;
    emit FieldCollectionError(text);
}

std::shared_ptr<core::Collection> clsFieldRetrieval::FieldCollection(const ado::ConnectionPtr& Connection,
                                                                     const core::Collection& TableCollection)
{
    KelGlobalDeclarations& g = kel();
    try {
        oRetrieveConnection = ado::Connection::create();
        oRetrieveConnection->setConnectionString(Connection ? Connection->connectionString() : QString());
        if (g.sUserName.isEmpty() && g.sPassword.isEmpty())
            oRetrieveConnection->open(QString(), QString(), QString(), -1);
        else
            oRetrieveConnection->open(QString(), g.sUserName, g.sPassword, -1);
    } catch (const core::RuntimeError& e) {
        if (e.number() != core::err::InvalidProcedureCall)
            raiseError(e.description());
        return nullptr;
    }
    return ListFieldsOfTables(TableCollection);
}

std::shared_ptr<core::Collection> clsFieldRetrieval::ListFieldsOfTables(const core::Collection& tables)
{
    const KelGlobalDeclarations& g = kel();
    colRetrievedFields = std::make_shared<core::Collection>();
    if (tables.count() > MaxTables) {
        raiseError(QStringLiteral("Overflow"));
        return nullptr;
    }
    for (int i = 1; i <= tables.count(); ++i) {
        const QString entry = tables.item(i).toString();
        if (entry.size() < 2)
            return nullptr;
        // A [schema].[table] entry names both for the schema; its fields
        // carry it whole.
        const QStringList names = identifiers::parts(entry, g.vQuotePrefix, g.vQuoteSuffix);
        if (names.size() == 2) {
            ListFieldsOfTable(names[0], names[1], entry);
            continue;
        }
        const QString table = identifiers::unquoted(entry, g.vQuotePrefix, g.vQuoteSuffix);
        if (table.isEmpty())
            return nullptr;
        ListFieldsOfTable(QString(), table, identifiers::quoted(table, g.vQuotePrefix, g.vQuoteSuffix));
    }
    return colRetrievedFields;
}

void clsFieldRetrieval::ListFieldsOfTable(const QString& schema, const QString& table, const QString& tablePart)
{
    const KelGlobalDeclarations& g = kel();
    try {
        rsColumnSchema = oRetrieveConnection->openSchema(
            ado::adSchemaColumns,
            {core::Variant(), schema.isEmpty() ? core::Variant() : core::Variant(schema), core::Variant(table),
             core::Variant()});
        ado::Recordset& rs = *rsColumnSchema;
        if (rs.bof() && rs.eof())
            return;   // the database lists no such table; the schema stays open until the next one
        while (!rs.eof()) {
            const QString entry = tablePart + u'.'
                + identifiers::quoted(rs.value(QStringLiteral("COLUMN_NAME")).toString(), g.vQuotePrefix,
                                      g.vQuoteSuffix);
            colRetrievedFields->add(entry, entry);
            rs.moveNext();
        }
        rs.close();
    } catch (const core::RuntimeError& e) {
        if (e.number() != core::err::InvalidProcedureCall)
            raiseError(e.description());
    }
}
