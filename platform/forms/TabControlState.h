#pragma once

#include "platform/forms/ControlState.h"

#include <QList>
#include <QString>
#include <functional>

namespace forms {

// A tab control as the window's code expects it. Its click handling is
// given the tab that was left, not the one entered. The current tab is
// updated before the handling runs, so a tab change made from inside the
// handling (nested) reports the right tab left and runs its own handling at
// once, inside the outer one.
//
// Disabling the current tab never moves it. Hiding the current tab makes
// the next visible and enabled tab current (looking right first, then
// left), as the Qt tab bar must, and that is a tab change whose handling
// runs for the hidden tab.
class TabControlState : public ControlState {
public:
    TabControlState(const QString& name, const QStringList& captions, int current);

    int count() const { return int(m_tabs.size()); }
    int currentTab() const { return m_current; }
    // From code: a real change runs the click handling for the tab left.
    void setCurrentTab(int index);
    // The user picked a tab (the Qt side reports the tab entered).
    void userSelect(int index) { setCurrentTab(index); }

    QString caption(int index) const { return m_tabs.value(index).caption; }
    bool tabEnabled(int index) const { return m_tabs.value(index).enabled; }
    bool tabVisible(int index) const { return m_tabs.value(index).visible; }
    void setTabEnabled(int index, bool enabled);
    void setTabVisible(int index, bool visible);

    // The tab left, as the click handling receives it.
    std::function<void(int previousTab)> onClick;

private:
    struct Tab {
        QString caption;
        bool enabled = true;
        bool visible = true;
    };
    int nextCurrentFrom(int index) const;

    QList<Tab> m_tabs;
    int m_current = -1;
};

} // namespace forms
