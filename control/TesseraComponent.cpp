// The four entry points of the component library: self-registration into the
// user's component registry and the class objects of its classes.
#include "control/OrvConnection.h"
#include "control/Tessera.h"
#include "control/TesseraIdentifiers.h"
#include "platform/automation/ComponentServer.h"

namespace {

automation::ComponentServer& server();

extern "C" Q_DECL_EXPORT automation::Result DllRegisterServer()
{
    return server().registerServer();
}

extern "C" Q_DECL_EXPORT automation::Result DllUnregisterServer()
{
    return server().unregisterServer();
}

extern "C" Q_DECL_EXPORT automation::Result DllGetClassObject(const QUuid* clsid, const QUuid* iid, void** object)
{
    return server().getClassObject(clsid, iid, object);
}

extern "C" Q_DECL_EXPORT automation::Result DllCanUnloadNow()
{
    return server().canUnloadNow();
}

automation::ComponentServer& server()
{
    static automation::ComponentServer s(
        {
            {tessera::kClassId, tessera::kProgId, QStringLiteral("Brennic Development Tessera 1.2"),
             [](QWidget* parent) -> QObject* { return new Tessera(parent); }},
            // The property page, created by its class id only.
            {tessera::kConnectionPageId, QString(), QStringLiteral("Tessera connection property page"),
             [](QWidget* parent) -> QObject* { return new OrvConnection(parent); }},
        },
        reinterpret_cast<const void*>(&DllGetClassObject));
    return s;
}

} // namespace
