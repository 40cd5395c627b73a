#include "Control.h"

namespace automation {

Control::Control(QWidget* parent)
    : QWidget(parent)
{
}

Control::~Control() = default;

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
