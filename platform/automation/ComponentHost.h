#pragma once

#include "ComponentExports.h"
#include "ComponentRegistry.h"

#include <QString>
#include <QUuid>

class QObject;
class QWidget;

namespace automation {

// The host side of component hosting: creates objects from the component
// libraries named in the per-user registry. Libraries stay loaded once
// loaded, since objects and class objects of theirs may be alive anywhere.
//
// Every failure raises core::RuntimeError 429 with a description that names
// the ProgID, class or library at fault.
class ComponentHost {
public:
    explicit ComponentHost(ComponentRegistry registry = ComponentRegistry());

    // Creates an object of the class registered under progId. A widget is
    // created on hostWindow; any object takes it as its parent.
    QObject* createObject(const QString& progId, QWidget* hostWindow) const;
    QObject* createObject(const QUuid& clsid, QWidget* hostWindow) const;

    // Self-registration: loads the library and calls its DllRegisterServer
    // or DllUnregisterServer (which write the registry named by
    // TESSERA_COMPONENT_REGISTRY or the user's default one).
    static Result registerLibrary(const QString& libraryPath);
    static Result unregisterLibrary(const QString& libraryPath);
    // The library's DllCanUnloadNow; result::Failed when it is not loadable.
    static Result canUnloadNow(const QString& libraryPath);

    const ComponentRegistry& registry() const { return m_registry; }

private:
    ComponentRegistry m_registry;
};

} // namespace automation
