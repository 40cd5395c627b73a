/*
 * Holds the page's dirty flag and tells listeners when it changes.
 */
#include "PropertyPage.h"

namespace automation {

PropertyPage::PropertyPage(QWidget* parent)
    : QWidget(parent)
{
}

PropertyPage::~PropertyPage() = default;

void PropertyPage::setDirty(bool dirty)
{
    // Setting the same state again emits nothing, so dirtyChanged() marks real transitions.
    if (m_dirty == dirty)
        return;
    m_dirty = dirty;
    emit dirtyChanged(dirty);
}

} // namespace automation
