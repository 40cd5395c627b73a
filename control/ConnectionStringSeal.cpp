#include "control/ConnectionStringSeal.h"

#include "platform/ado/ConnectionString.h"
#include "platform/shell/DataProtection.h"

SealedConnectionString sealConnectionStringPasswords(const QString& connectionString)
{
    SealedConnectionString sealed;
    sealed.text = ado::ConnectionString::replacePasswords(connectionString, [&](const QString& value) {
        // A typed password that starts like a sealed one is sealed too, or it
        // would be stored in the clear and read back as a broken seal.
        try {
            return shell::DataProtection::seal(value);
        } catch (const core::RuntimeError& e) {
            if (!sealed.failure)
                sealed.failure = e.info();
            return QString();
        }
    });
    return sealed;
}

OpenedConnectionString unsealConnectionStringPasswords(const QString& stored)
{
    OpenedConnectionString opened;
    opened.text = ado::ConnectionString::replacePasswords(stored, [&](const QString& value) {
        if (!shell::DataProtection::isSealed(value))
            return value;
        try {
            return shell::DataProtection::unseal(value);
        } catch (const core::RuntimeError&) {
            opened.whole = false;
            return QString();
        }
    });
    return opened;
}
