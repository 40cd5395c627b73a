/*
 * Keeps at most one control on a host window and passes the host's requests on to it: initial
 * values, property bags, size, events and property pages. A control has to be created first, as
 * requests that go through requireControl raise error 91 while the container is empty. In the
 * other direction the control reaches the container as its site, to ask for the ambient font and
 * to report changed properties.
 */
#include "ControlContainer.h"

#include "PropertyPage.h"
#include "platform/core/ErrorInfo.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <optional>

namespace automation {

namespace {

// Integer division: 96 dpi gives 1440 / 96 = 15 twips a pixel, 110 dpi gives 13. The fallback of
// 15 is the value for 96 dpi.
int twipsPerPixel(const QWidget* w)
{
    const int dpi = w ? w->logicalDpiX() : 96;
    return dpi > 0 ? 1440 / dpi : 15;
}

} // namespace

ControlContainer::ControlContainer(QWidget* hostWindow, ComponentHost host)
    : m_hostWindow(hostWindow)
    , m_host(std::move(host))
{
}

ControlContainer::~ControlContainer()
{
    close();
}

Dispatch ControlContainer::create(const QString& progId)
{
    close();
    QObject* object = m_host.createObject(progId, m_hostWindow.data());
    auto* control = qobject_cast<Control*>(object);
    if (!control) {
        delete object;
        throw core::RuntimeError(429, QStringLiteral("'%1' is not a control").arg(progId),
                                 QStringLiteral("ControlContainer"));
    }
    m_control = control;
    control->setClientSite(this);
    return Dispatch(control);
}

Control* ControlContainer::requireControl() const
{
    if (!m_control)
        throw core::RuntimeError(91, QStringLiteral("The container holds no control"),
                                 QStringLiteral("ControlContainer"));
    return m_control.data();
}

void ControlContainer::initNew()
{
    requireControl()->initProperties();
}

void ControlContainer::load(const PropertyBag& bag)
{
    requireControl()->readProperties(bag);
}

PropertyBag ControlContainer::save()
{
    PropertyBag bag;
    save(bag);
    return bag;
}

void ControlContainer::save(PropertyBag& bag)
{
    requireControl()->writeProperties(bag);
}

void ControlContainer::loadFile(const QString& path)
{
    load(PropertyBag::loadFromFile(path, requireControl()->classId()));
}

void ControlContainer::saveFile(const QString& path)
{
    PropertyBag bag;
    std::optional<core::RuntimeError> failure;
    try {
        save(bag);
    } catch (const core::RuntimeError& e) {
        failure = e;
    }
    // Runs even after a failed save, so the file holds what the control did write before the error
    // goes on to the caller. With no control, requireControl raises 91 again here and no file is
    // written.
    bag.saveToFile(path, requireControl()->classId());
    if (failure)
        throw *failure;
}

QSize ControlContainer::extentTwips() const
{
    const Control* c = requireControl();
    const int t = twipsPerPixel(c);
    return c->size() * t;
}

void ControlContainer::setExtentTwips(const QSize& twips)
{
    Control* c = requireControl();
    const int t = twipsPerPixel(c);
    const QSize old = c->size();
    // Rounds down to whole pixels: at 15 twips a pixel, a width of 1000 becomes 66 pixels, which
    // extentTwips reports as 990.
    c->resize(twips.width() / t, twips.height() / t);
    // A hidden widget hears of its new size only when shown; the control's
    // resize notification is due now.
    if (!c->isVisible() && c->size() != old) {
        QResizeEvent event(c->size(), old);
        QCoreApplication::sendEvent(c, &event);
    }
}

void ControlContainer::advise(EventSink* sink)
{
    m_events = std::make_unique<EventConnection>(requireControl(), sink);
}

void ControlContainer::unadvise()
{
    m_events.reset();
}

QList<PropertyPage*> ControlContainer::createPropertyPages(QWidget* parent) const
{
    QList<PropertyPage*> pages;
    for (const QUuid& id : requireControl()->propertyPages()) {
        QObject* object = m_host.createObject(id, parent);
        if (auto* page = qobject_cast<PropertyPage*>(object))
            pages.append(page);
        else
            delete object;
    }
    return pages;
}

void ControlContainer::close()
{
    // The events are cut first, so the sink hears nothing of the ending.
    m_events.reset();
    if (!m_control)
        return;
    Control* c = m_control.data();
    // Cleared before end(), so a close() called from within terminate() returns at the check
    // above. The site stays attached until end() is over, because terminate() may still ask for
    // the ambient font.
    m_control.clear();
    c->end();
    c->setClientSite(nullptr);
    delete c;
}

QFont ControlContainer::ambientFont() const
{
    if (m_hasAmbientFont)
        return m_ambientFont;
    return m_hostWindow ? m_hostWindow->font() : QFont();
}

void ControlContainer::onPropertyChanged(const QString& name, DispId id)
{
    m_changed.append(name);
    emit propertyChanged(name, id);
}

} // namespace automation
