/*
 * Gives a library one factory for each class it lists, and writes those classes into the per-user
 * registry or takes them out of it. Objects made through a factory are counted in the server's
 * m_live and leave the count when destroyed; canUnloadNow answers from that number alone.
 * Exceptions raised by the registry end here and go on as Result codes.
 */
#include "ComponentServer.h"

#include "ComponentRegistry.h"

#include <QObject>
#include <dlfcn.h>

namespace automation {

class ComponentServer::Factory : public ClassFactory {
public:
    Factory(ComponentServer* server, const Class* cls) : m_server(server), m_class(cls) {}
    QUuid classId() const override { return m_class->clsid; }
    QObject* createInstance(QWidget* parent) override
    {
        QObject* object = m_class->create(parent);
        if (object) {
            ++m_server->m_live;
            // The lambda keeps the server's address, so the server must still exist when the last
            // counted object is destroyed.
            QObject::connect(object, &QObject::destroyed, [server = m_server] { --server->m_live; });
        }
        return object;
    }

private:
    ComponentServer* m_server;
    const Class* m_class;
};

ComponentServer::ComponentServer(QList<Class> classes, const void* anchor)
    : m_classes(std::move(classes))
    , m_anchor(anchor)
{
    // The factories point into m_classes, so that list must not change after this loop.
    for (const Class& c : m_classes)
        m_factories.append(new Factory(this, &c));   // live as long as the library
}

ComponentServer::~ComponentServer()
{
    qDeleteAll(m_factories);
}

QString ComponentServer::libraryPath() const
{
    Dl_info info{};
    if (dladdr(m_anchor, &info) == 0 || !info.dli_fname)
        return {};
    return QString::fromLocal8Bit(info.dli_fname);
}

Result ComponentServer::registerServer()
{
    const QString path = libraryPath();
    if (path.isEmpty())
        return result::Failed;
    try {
        ComponentRegistry registry;
        for (const Class& c : m_classes)
            registry.add({c.clsid, c.progId, path, c.description});
    } catch (...) {
        return result::RegistryFailed;
    }
    return result::Ok;
}

Result ComponentServer::unregisterServer()
{
    try {
        ComponentRegistry registry;
        for (const Class& c : m_classes)
            registry.remove(c.clsid);
    } catch (...) {
        return result::RegistryFailed;
    }
    return result::Ok;
}

Result ComponentServer::getClassObject(const QUuid* clsid, const QUuid* iid, void** object)
{
    if (!object)
        return result::InvalidArgument;
    *object = nullptr;
    // The result is null by now, so a caller with a valid object pointer finds null after any
    // failure.
    if (!clsid || !iid)
        return result::InvalidArgument;
    for (Factory* f : m_factories) {
        if (f->classId() != *clsid)
            continue;
        // The class is matched first: a wrong iid gives NoInterface for a listed class, but
        // ClassNotAvailable for an unlisted one.
        if (*iid != IID_ClassFactory)
            return result::NoInterface;
        *object = static_cast<ClassFactory*>(f);
        return result::Ok;
    }
    return result::ClassNotAvailable;
}

Result ComponentServer::canUnloadNow() const
{
    return m_live == 0 ? result::Ok : result::False;
}

} // namespace automation
