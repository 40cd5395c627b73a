/*
 * Turns a member name or identifier and a list of variants into a direct call through Qt's
 * meta-object tables. get, put, putRef and call all end in invoke, which looks for a property
 * first unless a method is asked for, converts the values to the declared types, calls qt_metacall
 * and copies by-reference results back. Identifiers are translated to names through the class
 * infos before that. Failures found on the way are raised by fail before the member runs.
 */
#include "Dispatch.h"

#include "Coerce.h"
#include "platform/core/ErrorInfo.h"

#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <vector>

namespace automation {

namespace {

constexpr qint64 kOverflow = 6;
constexpr qint64 kTypeMismatch = 13;
constexpr qint64 kObjectRequired = 424;
constexpr qint64 kNoSuchMember = 438;
constexpr qint64 kArgumentNotOptional = 449;
constexpr qint64 kWrongArguments = 450;

[[noreturn]] void fail(qint64 number, const QString& description)
{
    throw core::RuntimeError(number, description, QStringLiteral("Dispatch"));
}

// Reads an identifier as 64 bits and keeps the low 32 as a signed number, so 0xFFFFFE0C becomes
// -500, the same as the decimal text. Text that is no number returns false and leaves *out
// untouched.
bool parseId(const char* text, DispId* out)
{
    QByteArray s(text);
    s = s.trimmed();
    bool ok = false;
    qint64 v = 0;
    if (s.startsWith("0x") || s.startsWith("0X"))
        v = s.mid(2).toLongLong(&ok, 16);
    else
        v = s.toLongLong(&ok, 10);
    if (!ok)
        return false;
    *out = DispId(quint32(v));   // 0x6803001c and the like are bit patterns
    return true;
}

// The index counts inherited properties too, which is the numbering qt_metacall expects.
int findProperty(const QMetaObject* mo, const QString& name)
{
    for (int i = 0; i < mo->propertyCount(); ++i)
        if (QString::fromLatin1(mo->property(i).name()).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A method with default arguments is listed by moc once for each possible argument count. The
// longest form is taken, so that f(int, int = 0) is found with two parameters and "Optional:"
// decides how many may be left out. Among forms of equal length the first one stays.
int findMethod(const QMetaObject* mo, const QString& name)
{
    int best = -1;
    for (int i = 0; i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.access() != QMetaMethod::Public || m.methodType() == QMetaMethod::Signal
            || m.methodType() == QMetaMethod::Constructor)
            continue;
        if (QString::fromLatin1(m.name()).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (best < 0 || m.parameterCount() > mo->method(best).parameterCount())
            best = i;
    }
    return best;
}

// Searches backwards because the infos of base classes come first, so a derived class's entry
// wins. With the value 1 on a method of three parameters, one argument is enough and none is too
// few. Without an entry, all parameters are required.
int firstOptional(const QMetaObject* mo, const QMetaMethod& m)
{
    const QByteArray key = "Optional:" + m.name();
    for (int i = mo->classInfoCount() - 1; i >= 0; --i)
        if (key == mo->classInfo(i).name())
            return QByteArray(mo->classInfo(i).value()).toInt();
    return m.parameterCount();
}

// The type of a parameter without its reference, and whether it is one.
QMetaType parameterType(const QMetaMethod& m, int i, bool* byRef)
{
    // Works on the type's text: "QString&" is by reference, while "const QString&" is not, since
    // the callee cannot change it.
    QByteArray name = m.parameterTypes().at(i);
    *byRef = name.endsWith('&') && !name.startsWith("const ");
    if (name.endsWith('&'))
        name.chop(1);
    if (name.startsWith("const "))
        name = name.mid(6);
    QMetaType t = m.parameterMetaType(i);
    // When the meta-object carries no usable type for the parameter, the bare name is looked up
    // among the registered types.
    if (!t.isValid() || t.id() == QMetaType::UnknownType)
        t = QMetaType::fromName(name);
    return t;
}

// A QVariant parameter takes the value as given. When coercion fails, coerceError tells overflow
// (6) from mismatch (13). The position counts from 0 and the message from 1.
QVariant convertIn(const QVariant& given, QMetaType type, const QString& member, int position)
{
    QVariant v = given;
    if (type.id() == QMetaType::QVariant)
        return v;
    if (!coerce(v, type)) {
        if (coerceError(v, type) == kOverflow)
            fail(kOverflow, QStringLiteral("Overflow: argument %1 of %2").arg(position + 1).arg(member));
        fail(kTypeMismatch, QStringLiteral("Type mismatch: argument %1 of %2").arg(position + 1).arg(member));
    }
    return v;
}

} // namespace

bool isObjectType(QMetaType type)
{
    if (type.flags() & (QMetaType::PointerToQObject | QMetaType::SharedPointerToQObject))
        return true;
    // The flags cover raw pointers and QSharedPointer; a std::shared_ptr is known only by the
    // start of its type name, whatever it points to.
    return QByteArray(type.name()).startsWith("std::shared_ptr<");
}

// Goes from the last info to the first, so a derived class's identifier hides that of its base. An
// entry whose value is no number is skipped and the search goes on. Callers must look at found,
// because 0 is also a possible identifier.
DispId classDispId(const QMetaObject* mo, const char* prefix, const QString& member, bool* found)
{
    const QByteArray p(prefix);
    for (int i = mo->classInfoCount() - 1; i >= 0; --i) {
        const QByteArray name = mo->classInfo(i).name();
        if (!name.startsWith(p))
            continue;
        if (QString::fromLatin1(name.mid(p.size())).compare(member, Qt::CaseInsensitive) != 0)
            continue;
        DispId id = 0;
        if (parseId(mo->classInfo(i).value(), &id)) {
            *found = true;
            return id;
        }
    }
    *found = false;
    return 0;
}

QString classMemberOfDispId(const QMetaObject* mo, const char* prefix, DispId id)
{
    const QByteArray p(prefix);
    for (int i = mo->classInfoCount() - 1; i >= 0; --i) {
        const QByteArray name = mo->classInfo(i).name();
        DispId v = 0;
        if (name.startsWith(p) && parseId(mo->classInfo(i).value(), &v) && v == id)
            return QString::fromLatin1(name.mid(p.size()));
    }
    return {};
}

// An ObjectPtr keeps its reference in the new Dispatch, while a plain pointer is only watched and
// may go null later.
Dispatch Dispatch::fromValue(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<ObjectPtr>())
        return Dispatch(value.value<ObjectPtr>());
    if (value.metaType().flags() & QMetaType::PointerToQObject)
        return Dispatch(value.value<QObject*>());
    return Dispatch();
}

// m_object is a QPointer, so an object destroyed in the meantime raises 91 just as one never set.
QObject* Dispatch::require() const
{
    if (!m_object)
        fail(91, QStringLiteral("Object variable not set"));
    return m_object.data();
}

DispId Dispatch::idOfName(const QString& name) const
{
    bool found = false;
    const DispId id = classDispId(require()->metaObject(), "DispId:", name, &found);
    if (!found)
        fail(kNoSuchMember, QStringLiteral("Object doesn't support this property or method: %1").arg(name));
    return id;
}

QString Dispatch::nameOfId(DispId id) const
{
    const QString name = classMemberOfDispId(require()->metaObject(), "DispId:", id);
    if (name.isEmpty())
        fail(kNoSuchMember, QStringLiteral("Object doesn't support the member with identifier %1").arg(id));
    return name;
}

QVariant Dispatch::get(const QString& name) const
{
    QVariantList none;
    return invoke(name, InvokeKind::PropertyGet, none);
}

void Dispatch::put(const QString& name, const QVariant& value)
{
    QVariantList args{value};
    invoke(name, InvokeKind::PropertyPut, args);
}

void Dispatch::putRef(const QString& name, const QVariant& object)
{
    QVariantList args{object};
    invoke(name, InvokeKind::PropertyPutRef, args);
}

QVariant Dispatch::call(const QString& name, QVariantList& args)
{
    return invoke(name, InvokeKind::Method, args);
}

QVariant Dispatch::call(const QString& name, const QVariantList& args)
{
    // What the method leaves in by-reference parameters goes into this copy and is dropped.
    QVariantList copy = args;
    return invoke(name, InvokeKind::Method, copy);
}

QVariant Dispatch::invoke(DispId id, InvokeKind kind, QVariantList& args) const
{
    return invoke(nameOfId(id), kind, args);
}

QVariant Dispatch::invoke(const QString& name, InvokeKind kind, QVariantList& args) const
{
    QObject* object = require();
    const QMetaObject* mo = object->metaObject();

    // A PropertyGet that finds no property goes on to the methods below, so get() can also call a
    // method that needs no arguments. The two put kinds never reach a method.
    const int propertyIndex = kind == InvokeKind::Method ? -1 : findProperty(mo, name);
    if (propertyIndex >= 0) {
        const QMetaProperty p = mo->property(propertyIndex);
        int status = -1;
        int flags = 0;
        if (kind == InvokeKind::PropertyGet) {
            if (!args.isEmpty() || !p.isReadable())
                fail(kWrongArguments, QStringLiteral("Wrong number of arguments or invalid property assignment: %1").arg(name));
            // The getter writes straight into this memory, so it must already hold a value of the
            // property's own type.
            QVariant value(p.metaType());
            void* argv[] = {value.data(), nullptr, &status, &flags};
            object->qt_metacall(QMetaObject::ReadProperty, propertyIndex, argv);
            return value;
        }
        const bool objectProperty = isObjectType(p.metaType());
        // An object property accepts only PropertyPutRef and a value property only PropertyPut;
        // the other pairing is error 450.
        if (args.size() != 1 || !p.isWritable() || objectProperty != (kind == InvokeKind::PropertyPutRef))
            fail(kWrongArguments, QStringLiteral("Wrong number of arguments or invalid property assignment: %1").arg(name));
        QVariant value = args.first();
        if (p.metaType().id() != QMetaType::QVariant && !coerce(value, p.metaType())) {
            if (!objectProperty && coerceError(value, p.metaType()) == kOverflow)
                fail(kOverflow, QStringLiteral("Overflow: %1").arg(name));
            fail(objectProperty ? kObjectRequired : kTypeMismatch,
                 QStringLiteral("%1: %2").arg(objectProperty ? QStringLiteral("Object required") : QStringLiteral("Type mismatch"), name));
        }
        // The setter reads raw memory of its declared type: the variant itself for a QVariant
        // property, otherwise the value inside it.
        void* argv[] = {p.metaType().id() == QMetaType::QVariant ? static_cast<void*>(&value) : value.data(),
                        nullptr, &status, &flags};
        object->qt_metacall(QMetaObject::WriteProperty, propertyIndex, argv);
        return {};
    }

    const int methodIndex = kind == InvokeKind::PropertyPut || kind == InvokeKind::PropertyPutRef
        ? -1 : findMethod(mo, name);
    if (methodIndex < 0)
        fail(kNoSuchMember, QStringLiteral("Object doesn't support this property or method: %1").arg(name));
    const QMetaMethod m = mo->method(methodIndex);
    const int count = m.parameterCount();
    if (args.size() > count)
        fail(kWrongArguments, QStringLiteral("Wrong number of arguments: %1").arg(name));
    const int optionalFrom = firstOptional(mo, m);
    if (args.size() < optionalFrom)
        fail(kArgumentNotOptional, QStringLiteral("Argument not optional: %1").arg(name));

    // Slot 0 is for the return value and slot i + 1 for parameter i, so three parameters need four
    // slots. The vector must not be resized later, as argv points into its elements.
    std::vector<QVariant> storage(size_t(count) + 1);
    std::vector<void*> argv(size_t(count) + 1, nullptr);
    std::vector<bool> byRef(size_t(count), false);
    std::vector<QMetaType> types;
    types.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        bool ref = false;
        types[size_t(i)] = parameterType(m, i, &ref);
        byRef[size_t(i)] = ref;
        const QVariant given = i < args.size() ? args.at(i) : QVariant();
        QVariant& slot = storage[size_t(i) + 1];
        slot = convertIn(given, types[size_t(i)], name, i);
        if (types[size_t(i)].id() == QMetaType::QVariant) {
            argv[size_t(i) + 1] = &slot;
        } else {
            // The callee reads the slot as its declared type without a check, so anything still of
            // another type is replaced by that type's default value.
            if (!slot.isValid() || slot.metaType() != types[size_t(i)])
                slot = QVariant(types[size_t(i)]);
            argv[size_t(i) + 1] = slot.data();
        }
    }
    const QMetaType returnType = m.returnMetaType();
    QVariant& returned = storage[0];
    // For a void method argv[0] stays null and the caller receives an invalid QVariant.
    if (returnType.isValid() && returnType.id() != QMetaType::Void) {
        if (returnType.id() == QMetaType::QVariant) {
            argv[0] = &returned;
        } else {
            returned = QVariant(returnType);
            argv[0] = returned.data();
        }
    }
    object->qt_metacall(QMetaObject::InvokeMetaMethod, methodIndex, argv.data());
    // Only arguments the caller passed have a place to be written back to; the count check above
    // keeps the index within byRef. When the member throws, this loop is not reached and the
    // caller's list stays as it was.
    for (int i = 0; i < args.size(); ++i)
        if (byRef[size_t(i)])
            args[i] = storage[size_t(i) + 1];
    return returned;
}

} // namespace automation
