/*
 * Turns a ProgID or class identifier into a live object: the registry names the library, the
 * library is loaded, its class-object entry point hands out a ClassFactory, and the factory
 * creates the instance. Loaded libraries are kept in one table for the whole process, shared by
 * all hosts and by the static registration calls. Helpers report problems through an error text;
 * createObject() raises it as a RuntimeError, while the static calls drop it and return a failure
 * code.
 */
#include "ComponentHost.h"

#include "platform/core/ErrorInfo.h"

#include <QFileInfo>
#include <QLibrary>
#include <QObject>
#include <QWidget>
#include <memory>
#include <unordered_map>

namespace automation {

namespace {

constexpr qint64 kCannotCreateObject = 429;

[[noreturn]] void fail(const QString& description)
{
    throw core::RuntimeError(kCannotCreateObject, description, QStringLiteral("ComponentHost"));
}

// Loaded libraries by path; never unloaded (see the class comment). A
// QLibrary destroyed without unload() leaves its library loaded, so the
// table owns them.
QLibrary* loadLibrary(const QString& path, QString* error)
{
    static std::unordered_map<QString, std::unique_ptr<QLibrary>> loaded;
    // The absolute path is the key, so a relative and an absolute spelling of one path share an
    // entry. A relative path depends on the current directory at the time of the call.
    const QString key = QFileInfo(path).absoluteFilePath();
    if (const auto it = loaded.find(key); it != loaded.end())
        return it->second.get();
    if (!QFileInfo::exists(key)) {
        *error = QStringLiteral("the component library '%1' does not exist").arg(path);
        return nullptr;
    }
    auto lib = std::make_unique<QLibrary>(key);
    // Failures are not remembered: a library that is missing or does not load is tried afresh on
    // the next call.
    if (!lib->load()) {
        *error = QStringLiteral("the component library '%1' cannot be loaded: %2")
                     .arg(path, lib->errorString());
        return nullptr;
    }
    // The class-object entry point serves as the mark of a component library, so even registration
    // is refused for a library without it.
    if (!lib->resolve(kGetClassObject)) {
        *error = QStringLiteral("'%1' is not a component library (it has no %2)")
                     .arg(path, QLatin1String(kGetClassObject));
        return nullptr;   // left loaded: unloading code of unknown kind is not safe either
    }
    return loaded.emplace(key, std::move(lib)).first->second.get();
}

template <typename Fn>
Fn entryPoint(const QString& path, const char* name, QString* error)
{
    QLibrary* lib = loadLibrary(path, error);
    if (!lib)
        return nullptr;
    // The cast is unchecked: Fn must match the signature the library exports under this name, as
    // paired in ComponentExports.h.
    auto fn = reinterpret_cast<Fn>(lib->resolve(name));
    if (!fn)
        *error = QStringLiteral("'%1' has no entry point %2").arg(path, QLatin1String(name));
    return fn;
}

} // namespace

ComponentHost::ComponentHost(ComponentRegistry registry)
    : m_registry(std::move(registry))
{
}

QObject* ComponentHost::createObject(const QString& progId, QWidget* hostWindow) const
{
    // An unreadable registry raises the registry's own error 75 from this lookup, not 429.
    const auto entry = m_registry.findByProgId(progId);
    if (!entry)
        fail(QStringLiteral("'%1' is not a registered component").arg(progId));
    // Only the class identifier is passed on, so the registry is read a second time by the other
    // overload.
    return createObject(entry->clsid, hostWindow);
}

QObject* ComponentHost::createObject(const QUuid& clsid, QWidget* hostWindow) const
{
    const auto entry = m_registry.findByClsid(clsid);
    if (!entry)
        fail(QStringLiteral("the class %1 is not registered").arg(clsid.toString()));
    QString error;
    auto getClassObject = entryPoint<GetClassObjectFn>(entry->library, kGetClassObject, &error);
    if (!getClassObject)
        fail(error);
    void* object = nullptr;
    const Result r = getClassObject(&entry->clsid, &IID_ClassFactory, &object);
    // Success needs both the Ok code and a pointer, since the pointer is used without another
    // check.
    if (r != result::Ok || !object)
        fail(QStringLiteral("the component library '%1' does not provide the class %2 (result %3)")
                 .arg(entry->library, clsid.toString())
                 .arg(r));
    // The cast from void* is valid because IID_ClassFactory was asked for: the library must have
    // stored a ClassFactory pointer, not one to a derived class. The factory is not deleted here.
    QObject* instance = static_cast<ClassFactory*>(object)->createInstance(hostWindow);
    if (!instance)
        fail(QStringLiteral("the class %1 created no object").arg(clsid.toString()));
    return instance;
}

Result ComponentHost::registerLibrary(const QString& libraryPath)
{
    QString error;
    auto fn = entryPoint<RegisterServerFn>(libraryPath, kRegisterServer, &error);
    // The result is the library's own code. Failed can also mean that the library or its entry
    // point was not found.
    return fn ? fn() : result::Failed;
}

Result ComponentHost::unregisterLibrary(const QString& libraryPath)
{
    QString error;
    auto fn = entryPoint<UnregisterServerFn>(libraryPath, kUnregisterServer, &error);
    return fn ? fn() : result::Failed;
}

Result ComponentHost::canUnloadNow(const QString& libraryPath)
{
    QString error;
    // Asking loads the library if it was not loaded yet, and it stays loaded whatever the answer.
    auto fn = entryPoint<CanUnloadNowFn>(libraryPath, kCanUnloadNow, &error);
    return fn ? fn() : result::Failed;
}

} // namespace automation
