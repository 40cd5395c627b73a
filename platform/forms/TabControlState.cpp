/*
 * Keeps which tab is current and which tabs are enabled and visible, and reports real changes.
 * Each setter stores the new value first, then calls notify, and a tab change calls onClick last,
 * so listeners read the new state.
 */
#include "platform/forms/TabControlState.h"

namespace forms {

TabControlState::TabControlState(const QString& name, const QStringList& captions, int current)
    : ControlState(name)
{
    for (const QString& caption : captions)
        m_tabs.append(Tab{caption});
    // An index outside the captions leaves no tab current, as -1.
    m_current = (current >= 0 && current < count()) ? current : -1;
}

void TabControlState::setCurrentTab(int index)
{
    if (index < 0 || index >= count() || index == m_current)
        return;
    const int previous = m_current;
    m_current = index;
    notify(StateChange::Index, index);
    if (onClick)
        onClick(previous);
}

void TabControlState::setTabEnabled(int index, bool enabled)
{
    if (index < 0 || index >= count() || m_tabs[index].enabled == enabled)
        return;
    m_tabs[index].enabled = enabled;
    notify(StateChange::Enabled, index);
}

void TabControlState::setTabVisible(int index, bool visible)
{
    if (index < 0 || index >= count() || m_tabs[index].visible == visible)
        return;
    m_tabs[index].visible = visible;
    notify(StateChange::Visible, index);
    if (!visible && index == m_current) {
        const int next = nextCurrentFrom(index);
        // With no usable tab left, the hidden tab stays current.
        if (next >= 0)
            setCurrentTab(next);
    }
}

// From index 1 of five tabs the order tried is 2, 3, 4, 0.
int TabControlState::nextCurrentFrom(int index) const
{
    const auto usable = [this](int i) { return m_tabs[i].visible && m_tabs[i].enabled; };
    for (int i = index + 1; i < count(); ++i)
        if (usable(i))
            return i;
    for (int i = index - 1; i >= 0; --i)
        if (usable(i))
            return i;
    return -1;
}

} // namespace forms
