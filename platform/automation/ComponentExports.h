#pragma once

#include <QUuid>
#include <QtGlobal>

class QObject;
class QWidget;

// What a component library exports and what its class-object entry point
// hands out. Every library of components exports the four entry points below
// with C linkage, so a host finds them by name with QLibrary.
namespace automation {

using Result = qint32;

namespace result {
constexpr Result Ok = 0;
constexpr Result False = 1;                 // "no" without being a failure (DllCanUnloadNow)
constexpr Result Failed = -1;
constexpr Result ClassNotAvailable = -2;    // the library holds no class with that identifier
constexpr Result NoInterface = -3;          // the class object does not offer that interface
constexpr Result InvalidArgument = -4;
constexpr Result RegistryFailed = -5;       // the per-user registry could not be written
} // namespace result

// The class object of one class: creates its instances. Instances that are
// widgets are created on the host's window (parent); others take it as their
// QObject parent.
class ClassFactory {
public:
    virtual ~ClassFactory() = default;
    virtual QUuid classId() const = 0;
    virtual QObject* createInstance(QWidget* parent) = 0;
};

// The interface identifier of ClassFactory, asked for through DllGetClassObject.
inline const QUuid IID_ClassFactory{"{2cb0b9e7-07c3-4f09-a331-4f15aa5a4cd4}"};

// The entry points, as a host resolves them.
using RegisterServerFn = Result (*)();
using UnregisterServerFn = Result (*)();
using GetClassObjectFn = Result (*)(const QUuid* clsid, const QUuid* iid, void** object);
using CanUnloadNowFn = Result (*)();

inline constexpr const char* kRegisterServer = "DllRegisterServer";
inline constexpr const char* kUnregisterServer = "DllUnregisterServer";
inline constexpr const char* kGetClassObject = "DllGetClassObject";
inline constexpr const char* kCanUnloadNow = "DllCanUnloadNow";

} // namespace automation
