#pragma once

#include "ComponentExports.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <functional>

namespace automation {

// The library side of component hosting: what a component library needs to
// implement its four entry points. The library lists its classes once and
// forwards each entry point to the matching member.
class ComponentServer {
public:
    struct Class {
        QUuid clsid;
        QString progId;          // empty for classes a host never names (property pages)
        QString description;
        std::function<QObject*(QWidget* parent)> create;
    };

    // anchor: the address of any function of the library, by which the
    // server finds the library's own file for the registry.
    ComponentServer(QList<Class> classes, const void* anchor);
    ~ComponentServer();
    ComponentServer(const ComponentServer&) = delete;
    ComponentServer& operator=(const ComponentServer&) = delete;

    Result registerServer();
    Result unregisterServer();
    Result getClassObject(const QUuid* clsid, const QUuid* iid, void** object);
    Result canUnloadNow() const;

    QString libraryPath() const;
    int liveObjects() const { return m_live; }

private:
    class Factory;
    QList<Class> m_classes;
    QList<Factory*> m_factories;
    const void* m_anchor;
    int m_live = 0;
};

} // namespace automation
