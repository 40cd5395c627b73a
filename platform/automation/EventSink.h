#pragma once

#include "Dispatch.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantList>

namespace automation {

// A host's receiver of an object's events. Events arrive synchronously,
// inside the call that raised them, with their dispatch identifier and name;
// arguments that the event passes by reference are written back from args
// when the handler returns, so a handler may change them.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void invoke(DispId id, const QString& name, QVariantList& args) = 0;
};

// Connects a sink to every event of an object's event interface: the
// signals that the class lists with Q_CLASSINFO "EventDispId:<signal>".
// Other signals of the object are no events. The connection ends when this
// object is destroyed or disconnect() is called. An exception a handler
// lets out is caught here and logged, since it must not unwind through the
// signal's emitter: the emitter goes on as after a handler that returned,
// and the by-reference arguments keep the values they had before it ran.
class EventConnection : public QObject {
public:
    EventConnection(QObject* source, EventSink* sink, QObject* parent = nullptr);
    ~EventConnection() override;

    void disconnect();
    bool isConnected() const { return !m_connections.isEmpty(); }

    int qt_metacall(QMetaObject::Call call, int id, void** argv) override;

private:
    struct Event {
        int signalIndex;
        DispId id;
        QString name;
    };
    QPointer<QObject> m_source;
    EventSink* m_sink;
    QList<Event> m_events;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace automation
