/*
 * Forwards the listed signals of a QObject to an EventSink without a declared slot for any of
 * them. The constructor gives each event a method number just past the real ones, and Qt calls
 * qt_metacall with that number when the signal fires. There the number leads back to the event,
 * the raw arguments become variants for the sink, and changed by-reference values go back to the
 * emitter.
 */
#include "EventSink.h"

#include "Coerce.h"

#include <QMetaMethod>
#include <QDebug>

namespace automation {

EventConnection::EventConnection(QObject* source, EventSink* sink, QObject* parent)
    : QObject(parent)
    , m_source(source)
    , m_sink(sink)
{
    if (!source || !sink)
        return;
    const QMetaObject* mo = source->metaObject();
    // Numbering starts after the last real method: the first event gets slotBase + 0, the second
    // slotBase + 1. The offset must stay equal to the event's position in m_events, which
    // qt_metacall uses as its index.
    const int slotBase = metaObject()->methodCount();
    for (int i = 0; i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.methodType() != QMetaMethod::Signal)
            continue;
        bool found = false;
        const DispId id = classDispId(mo, "EventDispId:", QString::fromLatin1(m.name()), &found);
        if (!found)
            continue;
        const int slot = slotBase + int(m_events.size());
        m_events.append({i, id, QString::fromLatin1(m.name())});
        // The receiving method does not exist in our meta-object: qt_metacall
        // below answers it, as a signal spy does.
        m_connections.append(QMetaObject::connect(source, i, this, slot, Qt::DirectConnection));
    }
}

EventConnection::~EventConnection()
{
    disconnect();
}

void EventConnection::disconnect()
{
    for (const QMetaObject::Connection& c : std::as_const(m_connections))
        QObject::disconnect(c);
    m_connections.clear();
}

int EventConnection::qt_metacall(QMetaObject::Call call, int id, void** argv)
{
    // The base class takes its own methods and subtracts their count, so the id that remains is an
    // index into m_events.
    id = QObject::qt_metacall(call, id, argv);
    if (id < 0 || call != QMetaObject::InvokeMetaMethod)
        return id;
    if (id >= m_events.size() || !m_source)
        return -1;
    const Event& event = m_events.at(id);
    const QMetaMethod signal = m_source->metaObject()->method(event.signalIndex);
    QVariantList args;
    QList<QMetaType> types;
    QList<bool> byRef;
    for (int i = 0; i < signal.parameterCount(); ++i) {
        QMetaType t = signal.parameterMetaType(i);
        QByteArray name = signal.parameterTypes().at(i);
        byRef.append(name.endsWith('&') && !name.startsWith("const "));
        if (!t.isValid()) {
            if (name.endsWith('&'))
                name.chop(1);
            t = QMetaType::fromName(name);
        }
        types.append(t);
        // argv[0] is reserved for the return value, so argument i is found at argv[i + 1].
        args.append(QVariant(t, argv[i + 1]));
    }
    try {
        m_sink->invoke(event.id, event.name, args);
    } catch (const std::exception& e) {
        qWarning() << "event handler of" << event.name << "failed:" << e.what();
        return -1;
    } catch (...) {
        qWarning() << "event handler of" << event.name << "failed";
        return -1;
    }
    // Write back what the handler left in the arguments: the event passes
    // them by reference.
    for (int i = 0; i < types.size() && i < args.size(); ++i) {
        QVariant v = args.at(i);
        if (!byRef.at(i) || !v.isValid() || !coerce(v, types.at(i)) || v.metaType() != types.at(i))
            continue;
        // argv points at the emitter's live object, so its old value is destroyed before the new
        // one is built in the same storage. construct() reads v's data as this type, hence the
        // exact type check before it.
        types.at(i).destruct(argv[i + 1]);
        types.at(i).construct(argv[i + 1], v.constData());
    }
    return -1;
}

} // namespace automation
