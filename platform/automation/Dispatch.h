#pragma once

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

class QMetaObject;

namespace automation {

using DispId = qint32;

// An object handed out across the boundary that belongs to whoever holds it,
// as a counted reference: it ends when the last holder lets it go. Members
// that create an object for their caller (a new instance on every read)
// return one of these.
using ObjectPtr = std::shared_ptr<QObject>;

enum class InvokeKind { Method, PropertyGet, PropertyPut, PropertyPutRef };

// Late-bound access to an object through Qt's meta-object system: its
// Q_PROPERTYs are its properties, its Q_INVOKABLE methods its methods.
//
// Dispatch identifiers come from the class's Q_CLASSINFO entries named
// "DispId:<member>" (decimal, or hexadecimal with 0x; negative values are
// allowed). Parameters declared as non-const references are passed by
// reference: what the callee leaves in them is written back into the
// caller's list. A class info "Optional:<method>" gives the position from
// which parameters are optional; an optional parameter left out arrives as
// the empty value of its type ("", 0, False, no object). Member names are
// matched without regard to letter case.
//
// Failures raise core::RuntimeError with the runtime's numbers: 438 no such
// member, 449 a required argument missing, 450 too many arguments or an
// assignment of the wrong kind, 13 a value of the wrong type; an error the
// member itself raises passes through unchanged.
class Dispatch {
public:
    Dispatch() = default;
    explicit Dispatch(QObject* object) : m_object(object) {}
    // Holds a reference: the object lives at least as long as this Dispatch.
    explicit Dispatch(ObjectPtr object) : m_object(object.get()), m_reference(std::move(object)) {}
    // The object a late-bound call returned (a QObject* or an ObjectPtr); a
    // null Dispatch for Empty and for values that are no object.
    static Dispatch fromValue(const QVariant& value);

    QObject* object() const { return m_object.data(); }
    bool isNull() const { return m_object.isNull(); }

    DispId idOfName(const QString& name) const;
    QString nameOfId(DispId id) const;

    QVariant get(const QString& name) const;
    void put(const QString& name, const QVariant& value);
    void putRef(const QString& name, const QVariant& object);
    QVariant call(const QString& name, QVariantList& args);
    QVariant call(const QString& name, const QVariantList& args = {});

    QVariant invoke(const QString& name, InvokeKind kind, QVariantList& args) const;
    QVariant invoke(DispId id, InvokeKind kind, QVariantList& args) const;

private:
    QObject* require() const;
    QPointer<QObject> m_object;
    ObjectPtr m_reference;
};

// The identifier a class gives a member (methods and properties under
// "DispId:", events under "EventDispId:"); found false when it gives none.
DispId classDispId(const QMetaObject* mo, const char* prefix, const QString& member, bool* found);
// The member that carries an identifier; "" when none does.
QString classMemberOfDispId(const QMetaObject* mo, const char* prefix, DispId id);

// Whether values of this type are objects (passed with a Set, not a Let).
bool isObjectType(QMetaType type);

} // namespace automation

Q_DECLARE_METATYPE(automation::ObjectPtr)
