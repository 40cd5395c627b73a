/*
 * Finds a column's type by selecting that column over a short-lived connection and reading the
 * type of the first field. FieldType creates the recordset and the connection, opens both, reads
 * and tears down within one call, so no probe state is carried over to the next question.
 */
#include "control/clsFieldType.h"

#include "control/Identifiers.h"
#include "control/KelGlobalDeclarations.h"
#include "platform/core/ErrorInfo.h"

qint32 clsFieldType::FieldType(const ado::ConnectionPtr& Connection, const QString& TableName,
                               const QString& FieldName)
{
    const KelGlobalDeclarations& g = kel();
    qint32 result = 0;
    // Every step is tried on its own: a failure leaves the result at 0 and
    // the connection is still closed at the end.
    auto attempt = [](auto&& step) {
        try {
            step();
        } catch (const core::RuntimeError&) {
        }
    };
    attempt([&] { rsProbe = ado::Recordset::create(); });
    attempt([&] {
        if (!oProbeConnection)
            oProbeConnection = ado::Connection::create();
        oProbeConnection->setConnectionString(Connection ? Connection->connectionString() : QString());
    });
    attempt([&] {
        if (g.sUserName.isEmpty() && g.sPassword.isEmpty())
            oProbeConnection->open(QString(), QString(), QString(), -1);
        else
            oProbeConnection->open(QString(), g.sUserName, g.sPassword, -1);
    });
    // Set before the open so that it limits the query; one row is plenty, as only the field's
    // description is used.
    attempt([&] { rsProbe->setMaxRecords(1); });
    attempt([&] {
        const QString sql = QStringLiteral("SELECT ") + identifiers::safeReference(FieldName, g.vQuotePrefix, g.vQuoteSuffix)
            + QStringLiteral(" FROM ") + identifiers::safeReference(TableName, g.vQuotePrefix, g.vQuoteSuffix);
        rsProbe->open(sql, oProbeConnection, ado::adOpenStatic, ado::adLockReadOnly, -1);
    });
    // The type belongs to the field and not to a row, so a table without rows can still answer.
    attempt([&] { result = qint32(rsProbe->field(0).type()); });
    attempt([&] { rsProbe->close(); });
    // The recordset goes first, as it works through the connection that is closed next.
    rsProbe.reset();
    attempt([&] { oProbeConnection->close(); });
    oProbeConnection.reset();
    return result;
}
