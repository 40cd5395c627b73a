#pragma once

#include "ComponentHost.h"
#include "Control.h"
#include "Dispatch.h"
#include "EventSink.h"
#include "PropertyBag.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>

namespace automation {

class PropertyPage;

// A host's place for one control on one of its windows: creates the control
// by its ProgID, is its site (ambient font, property-changed notifications),
// hands it its initial values or its stored property bag, saves the bag into
// a file of the host's, and subscribes the host's event sink.
class ControlContainer : public QObject, public ControlSite {
    Q_OBJECT

public:
    explicit ControlContainer(QWidget* hostWindow, ComponentHost host = ComponentHost());
    ~ControlContainer() override;

    // Creates the control; RuntimeError 429 when the ProgID does not lead to
    // a control.
    Dispatch create(const QString& progId);
    Control* control() const { return m_control.data(); }
    Dispatch dispatch() const { return Dispatch(m_control.data()); }

    void initNew();                                   // InitProperties
    void load(const PropertyBag& bag);                // ReadProperties
    // WriteProperties. A control that could not write an entry whole makes
    // the save fail with the control's RuntimeError, after it wrote the rest:
    // into `bag`, and into the file, which saveFile writes first.
    PropertyBag save();
    void save(PropertyBag& bag);
    void loadFile(const QString& path);               // RuntimeError from PropertyBag
    void saveFile(const QString& path);

    // The control's size in twips (1440 to the inch), as a container sees it.
    QSize extentTwips() const;
    void setExtentTwips(const QSize& twips);

    void advise(EventSink* sink);                    // replaces an earlier sink
    void unadvise();

    // Property pages of the control, created from its component library.
    QList<PropertyPage*> createPropertyPages(QWidget* parent) const;

    // The control ends (Terminate, unless it has ended another way), then
    // the widget is deleted. The control is a child of the host window: when
    // that window goes first, the control ends with it and the container is
    // left empty.
    void close();

    void setAmbientFont(const QFont& font) { m_ambientFont = font; m_hasAmbientFont = true; }
    QFont ambientFont() const override;
    void onPropertyChanged(const QString& name, DispId id) override;

    // Every notification received, in order (a container's dirty tracking).
    const QStringList& changedProperties() const { return m_changed; }
    void clearChangedProperties() { m_changed.clear(); }

signals:
    void propertyChanged(const QString& name, int dispId);

private:
    Control* requireControl() const;

    QPointer<QWidget> m_hostWindow;
    ComponentHost m_host;
    QPointer<Control> m_control;
    std::unique_ptr<EventConnection> m_events;
    QFont m_ambientFont;
    bool m_hasAmbientFont = false;
    QStringList m_changed;
};

} // namespace automation
