#include "control/ConnectionStringSeal.h"

#include "platform/ado/ConnectionString.h"
#include "platform/shell/DataProtection.h"

QString sealConnectionStringPasswords(const QString& connectionString)
{
    return ado::ConnectionString::replacePasswords(connectionString, [](const QString& value) {
        return shell::DataProtection::isSealed(value) ? value : shell::DataProtection::seal(value);
    });
}

QString unsealConnectionStringPasswords(const QString& connectionString)
{
    return ado::ConnectionString::replacePasswords(connectionString, [](const QString& value) {
        return shell::DataProtection::isSealed(value) ? shell::DataProtection::unseal(value) : value;
    });
}
