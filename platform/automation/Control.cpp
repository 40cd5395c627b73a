#include "Control.h"

#include <QCoreApplication>

namespace automation {

Control::Control(QWidget* parent)
    : QWidget(parent)
{
    // A host that quits without deleting its window still ends its controls.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &Control::end);
}

Control::~Control() = default;

void Control::end()
{
    if (m_ended)
        return;
    m_ended = true;
    try {
        terminate();
    } catch (...) {
        // an end that fails in a step is still over
    }
}

FontPtr Control::ambientFont() const
{
    return Font::create(m_site ? m_site->ambientFont() : font());
}

void Control::propertyChanged(const QString& name)
{
    if (!m_site)
        return;
    bool found = false;
    const DispId id = classDispId(metaObject(), "DispId:", name, &found);
    m_site->onPropertyChanged(name, found ? id : -1);
}

} // namespace automation
