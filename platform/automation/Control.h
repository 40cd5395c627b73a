#pragma once

#include "Dispatch.h"
#include "Font.h"

#include <QList>
#include <QUuid>
#include <QWidget>

namespace automation {

class PropertyBag;

// What a container offers the controls it holds: the ambient properties it
// wants them to follow, and the receiver of their property-changed
// notifications (by the property's name and dispatch identifier; -1 when
// the property has none).
class ControlSite {
public:
    virtual ~ControlSite() = default;
    virtual QFont ambientFont() const = 0;
    virtual void onPropertyChanged(const QString& name, DispId id) = 0;
};

// The base of a control that a container hosts: a widget on the host's
// window with the container's notifications as virtual functions. The
// control's automation interface is its Q_PROPERTYs and Q_INVOKABLEs, its
// events the signals it lists with "EventDispId:" (see Dispatch, EventSink).
//
// An instance ends once, whichever way it goes first: the container's close,
// the destruction of the host window that holds it, its own destruction, or
// the end of the application's event loop. Each of them calls end(), which
// runs terminate() the first time only. A control with a terminate() of its
// own calls end() first thing in its destructor, while it is still whole:
// the base's destructor is too late for it.
class Control : public QWidget {
    Q_OBJECT

public:
    explicit Control(QWidget* parent = nullptr);
    ~Control() override;

    void setClientSite(ControlSite* site) { m_site = site; }
    ControlSite* clientSite() const { return m_site; }

    virtual QUuid classId() const = 0;

    // The container's notifications.
    virtual void initProperties() = 0;                      // a new instance
    virtual void readProperties(const PropertyBag& bag) = 0;
    // An entry the control cannot write whole: it writes the rest and then
    // raises a RuntimeError for the container's save to report.
    virtual void writeProperties(PropertyBag& bag) = 0;
    virtual void terminate() {}                             // the instance ends
    // The class identifiers of the control's property pages.
    virtual QList<QUuid> propertyPages() const { return {}; }

    // Runs terminate() unless the instance has ended already.
    void end();
    bool hasEnded() const { return m_ended; }

    // The container's ambient font as a new font object (the widget's own
    // font when no container is attached).
    FontPtr ambientFont() const;

protected:
    // The property-changed notification, under the property's bag key.
    void propertyChanged(const QString& name);

private:
    ControlSite* m_site = nullptr;
    bool m_ended = false;
};

} // namespace automation
