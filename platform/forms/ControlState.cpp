/*
 * Stores what a window's controls hold and tells one observer about changes, then runs the
 * window's handler where the change calls for one. A setter stores the value, notifies the
 * observer and runs the handler last, so a handler finds the observer already told. The user*
 * calls use the same setters, or repeat their steps where a repeated click must count. Adding,
 * removing and clearing items adjusts the selected index without running a handler.
 */
#include "platform/forms/ControlState.h"

namespace forms {

namespace {

// Handlers are optional: calling an empty std::function throws std::bad_function_call, so an unset
// one is skipped.
template <typename Handler, typename... Args>
void run(const Handler& handler, Args&&... args)
{
    if (handler)
        handler(std::forward<Args>(args)...);
}

// Where a sorted list puts a new item: after every item that does not
// compare greater, letter case aside.
int sortedPosition(const QStringList& items, const QString& item)
{
    int low = 0;
    int high = int(items.size());
    // Binary search, which needs items already in ascending order. Adding "pear" to {"apple",
    // "Pear", "plum"}: mid 1 compares equal, so low becomes 2; mid 2 is greater, so high becomes
    // 2, and the new item goes in at 2, behind "Pear".
    while (low < high) {
        const int mid = (low + high) / 2;
        if (QString::compare(items[mid], item, Qt::CaseInsensitive) <= 0)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

// With item 3 selected, removing 1 gives 2, removing 5 leaves 3 and removing 3 gives -1. No
// selection (-1) stays -1, as removed is never negative here.
int indexAfterRemoval(int selected, int removed)
{
    if (selected == removed)
        return -1;
    return selected > removed ? selected - 1 : selected;
}

} // namespace

void ControlState::notify(StateChange::Kind kind, int index) const
{
    if (m_observer)
        m_observer(StateChange{kind, index});
}

void ControlState::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    notify(StateChange::Enabled);
}

void ControlState::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    notify(StateChange::Visible);
}

void ControlState::setToolTip(const QString& toolTip)
{
    if (m_toolTip == toolTip)
        return;
    m_toolTip = toolTip;
    notify(StateChange::ToolTip);
}

void ControlState::setTag(const QString& tag)
{
    if (m_tag == tag)
        return;
    m_tag = tag;
    notify(StateChange::Tag);
}

void CaptionedState::setCaption(const QString& caption)
{
    if (m_caption == caption)
        return;
    m_caption = caption;
    notify(StateChange::Caption);
}

// Unlike the caption, colours are not compared first: each call notifies, even with the colour
// already held.
void CaptionedState::setBackColor(quint32 colour)
{
    m_backColor = colour;
    notify(StateChange::Colours);
}

void CaptionedState::setForeColor(quint32 colour)
{
    m_foreColor = colour;
    notify(StateChange::Colours);
}

void CaptionedState::setFont(const QFont& font)
{
    m_font = font;
    notify(StateChange::Font);
}

void CommandButtonState::setWidth(int twips)
{
    if (m_width == twips)
        return;
    m_width = twips;
    notify(StateChange::Width);
}

void CommandButtonState::setPicture(const QString& picture)
{
    if (m_picture == picture)
        return;
    m_picture = picture;
    notify(StateChange::Picture);
}

void CommandButtonState::userClick()
{
    run(onClick);
}

void CheckBoxState::setValue(int value)
{
    if (m_value == value)
        return;
    // Stored before the observer hears of it, so a widget that echoes the value back stops at the
    // comparison above instead of running the handler twice.
    m_value = value;
    notify(StateChange::Value);
    run(onClick);
}

void CheckBoxState::userSetValue(int value)
{
    setValue(value);
}

OptionArrayState::OptionArrayState(const QString& name, int count)
{
    // Elements are named by position: "optQuery" with a count of 3 gives optQuery(0), optQuery(1)
    // and optQuery(2). A count of 0 or less makes none.
    for (int i = 0; i < count; ++i)
        m_elements.append(std::make_shared<CaptionedState>(QStringLiteral("%1(%2)").arg(name).arg(i)));
}

void OptionArrayState::setValue(int index, bool value)
{
    if (index < 0 || index >= count())
        return;
    // False matters only for the selected element; for another one it changes nothing and notifies
    // nobody.
    if (!value) {
        if (m_selected == index) {
            m_selected = -1;
            if (m_observer)
                m_observer(StateChange{StateChange::Value, index});
        }
        return;
    }
    if (m_selected == index)
        return;
    m_selected = index;
    // The notice names just the newly selected element. The one that lost the selection gets no
    // notice of its own, so the observer has to work that out.
    if (m_observer)
        m_observer(StateChange{StateChange::Value, index});
    run(onClick, index);
}

void OptionArrayState::userSelect(int index)
{
    setValue(index, true);
}

int ListBoxState::addItem(const QString& item)
{
    const int at = m_sorted ? sortedPosition(m_items, item) : int(m_items.size());
    m_items.insert(at, item);
    // An insert at or before the selected item pushes it down: selected 2, insert at 1, now 3. An
    // unsorted append lands past the selection, and -1 is never shifted. This comes before the
    // notice so that the observer sees list and selection agree.
    if (m_listIndex >= at)
        ++m_listIndex;
    notify(StateChange::Inserted, at);
    return at;
}

void ListBoxState::removeItem(int index)
{
    if (index < 0 || index >= listCount())
        return;
    m_items.removeAt(index);
    m_listIndex = indexAfterRemoval(m_listIndex, index);
    notify(StateChange::Removed, index);
}

void ListBoxState::clear()
{
    if (m_items.isEmpty() && m_listIndex < 0)
        return;
    m_items.clear();
    m_listIndex = -1;
    notify(StateChange::Cleared);
}

// Range checks and click handling are left to the callers: setListIndex runs the handler only on a
// change to an item, userClick on every click.
void ListBoxState::select(int index)
{
    m_listIndex = index;
    notify(StateChange::Index);
}

void ListBoxState::setListIndex(int index)
{
    if (index < -1 || index >= listCount() || index == m_listIndex)
        return;
    select(index);
    if (index >= 0)
        run(onClick);
}

void ListBoxState::setText(const QString& text)
{
    setListIndex(text.isEmpty() ? -1 : int(m_items.indexOf(text)));
}

void ListBoxState::userClick(int index)
{
    if (index < 0 || index >= listCount())
        return;
    if (index != m_listIndex)
        select(index);
    run(onClick);
}

void ListBoxState::userDoubleClick(int index, bool afterClick)
{
    if (index < 0 || index >= listCount())
        return;
    if (!afterClick)
        userClick(index);
    run(onDblClick);
}

int ComboBoxState::addItem(const QString& item)
{
    m_items.append(item);
    notify(StateChange::Inserted, int(m_items.size()) - 1);
    return int(m_items.size()) - 1;
}

// The text is not touched, so removing the picked item leaves index -1 with its text still held.
void ComboBoxState::removeItem(int index)
{
    if (index < 0 || index >= listCount())
        return;
    m_items.removeAt(index);
    m_listIndex = indexAfterRemoval(m_listIndex, index);
    notify(StateChange::Removed, index);
}

void ComboBoxState::clear()
{
    m_items.clear();
    m_listIndex = -1;
    m_text.clear();
    notify(StateChange::Cleared);
}

void ComboBoxState::clearList()
{
    m_items.clear();
    m_listIndex = -1;
    notify(StateChange::Cleared);
}

void ComboBoxState::setText(const QString& text)
{
    if (m_text == text)
        return;
    m_text = text;
    // The index follows the text by exact match: with items {"A4", "A5"}, "A5" gives 1 and "A"
    // gives -1. Only the change handling runs, even when an item matches.
    m_listIndex = int(m_items.indexOf(text));
    notify(StateChange::Text);
    run(onChange);
}

void ComboBoxState::setListIndex(int index)
{
    if (index < -1 || index >= listCount() || index == m_listIndex)
        return;
    m_listIndex = index;
    // Index -1 drops the selection but keeps the text, and runs no handler.
    if (index >= 0)
        m_text = m_items[index];
    notify(StateChange::Index);
    if (index >= 0)
        run(onClick);
}

void ComboBoxState::userSetText(const QString& text)
{
    setText(text);
}

// Has no comparison with the current index, so picking the same item again runs the click handling
// again. The change handling does not run, though the text may change.
void ComboBoxState::userPick(int index)
{
    if (index < 0 || index >= listCount())
        return;
    m_listIndex = index;
    m_text = m_items[index];
    notify(StateChange::Index);
    run(onClick);
}

void TextBoxState::setText(const QString& text)
{
    if (m_text == text)
        return;
    m_text = text;
    notify(StateChange::Text);
    run(onChange);
}

void TextBoxState::userSetText(const QString& text)
{
    setText(text);
}

} // namespace forms
