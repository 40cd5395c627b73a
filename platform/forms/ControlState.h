#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// The state of a window's controls, kept apart from the widgets. A window's
// handlers read and set these states, never widgets: Qt reports a control
// inside a disabled frame as disabled and one on another tab as hidden,
// while the code of a window wants the control's own flags. The Qt window
// applies every change to its widget through the control's observer and
// passes a user's change to the state (the user* calls) before the handler
// runs.
//
// Changes made by code follow the rule the window's code relies on:
// selecting a list item, setting a text or a value runs the control's click
// or change handling exactly as the user's change does, and only when the
// value really changes. Emptying a list runs nothing. A user's click on the
// item already selected runs the click handling again; a double-click runs
// the click handling first, then the double-click handling.
namespace forms {

// What changed, for the observer that keeps a widget in step. index names
// the item of a list change (Inserted, Removed) or the element of an array.
struct StateChange {
    enum Kind {
        Enabled,
        Visible,
        ToolTip,
        Caption,
        Tag,
        Width,
        Colours,
        Font,
        Picture,
        Text,
        Value,
        Index,
        Inserted,
        Removed,
        Cleared,
    };
    Kind kind;
    int index = -1;
};

class ControlState {
public:
    using Observer = std::function<void(const StateChange&)>;

    explicit ControlState(QString name = {}) : m_name(std::move(name)) {}
    virtual ~ControlState() = default;
    ControlState(const ControlState&) = delete;
    ControlState& operator=(const ControlState&) = delete;

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool visible() const { return m_visible; }
    void setVisible(bool visible);
    const QString& toolTip() const { return m_toolTip; }
    void setToolTip(const QString& toolTip);
    // Free text kept for the window's code; a number here captions the
    // control from the resource string table at load.
    const QString& tag() const { return m_tag; }
    void setTag(const QString& tag);

    // One observer per control: the widget that shows it.
    void setObserver(Observer observer) { m_observer = std::move(observer); }
    // Expires when the state goes, for the widget's slots that outlive it.
    std::weak_ptr<void> life() const { return m_life; }

protected:
    void notify(StateChange::Kind kind, int index = -1) const;

private:
    QString m_name;
    bool m_enabled = true;
    bool m_visible = true;
    QString m_toolTip;
    QString m_tag;
    Observer m_observer;
    std::shared_ptr<int> m_life = std::make_shared<int>();
};

// A control with a caption, colours and a font: labels, frames, buttons,
// check boxes and option buttons. Colours are OLE colours; 0 and unset
// colours leave the widget's own palette.
class CaptionedState : public ControlState {
public:
    using ControlState::ControlState;

    const QString& caption() const { return m_caption; }
    void setCaption(const QString& caption);

    std::optional<quint32> backColor() const { return m_backColor; }
    std::optional<quint32> foreColor() const { return m_foreColor; }
    void setBackColor(quint32 colour);
    void setForeColor(quint32 colour);
    const std::optional<QFont>& font() const { return m_font; }
    void setFont(const QFont& font);

private:
    QString m_caption;
    std::optional<quint32> m_backColor;
    std::optional<quint32> m_foreColor;
    std::optional<QFont> m_font;
};

class LabelState : public CaptionedState {
public:
    using CaptionedState::CaptionedState;
};

class FrameState : public CaptionedState {
public:
    using CaptionedState::CaptionedState;
};

// A command button. Its width is in twips; 0 leaves it to the layout.
class CommandButtonState : public CaptionedState {
public:
    using CaptionedState::CaptionedState;

    int width() const { return m_width; }
    void setWidth(int twips);
    // A picture named by the window (the Qt side maps names to images).
    const QString& picture() const { return m_picture; }
    void setPicture(const QString& picture);

    // The user pressed the button.
    void userClick();

    std::function<void()> onClick;

private:
    int m_width = 0;
    QString m_picture;
};

// A check box: 0 clear, 1 ticked. Setting another value from code runs the
// click handling, as a tick by the user does.
class CheckBoxState : public CaptionedState {
public:
    using CaptionedState::CaptionedState;

    int value() const { return m_value; }
    void setValue(int value);
    void userSetValue(int value);

    std::function<void()> onClick;

private:
    int m_value = 0;
};

// An array of option buttons in one container (optQuery(0..2)): at most one
// element selected. Selecting an element from code that was not selected
// runs the click handling with its index; so does the user's pick.
class OptionArrayState {
public:
    OptionArrayState(const QString& name, int count);

    int count() const { return int(m_elements.size()); }
    CaptionedState& operator[](int index) { return *m_elements[index]; }
    const CaptionedState& operator[](int index) const { return *m_elements[index]; }

    // The selected element, -1 for none.
    int selected() const { return m_selected; }
    bool value(int index) const { return m_selected == index; }
    // Setting True selects the element (and clears the others); setting the
    // selected one False leaves none selected without running anything.
    void setValue(int index, bool value);
    void userSelect(int index);

    std::function<void(int index)> onClick;
    // The observer of the selection (the element observers see the rest).
    void setObserver(ControlState::Observer observer) { m_observer = std::move(observer); }
    std::weak_ptr<void> life() const { return m_life; }

private:
    QList<std::shared_ptr<CaptionedState>> m_elements;
    int m_selected = -1;
    ControlState::Observer m_observer;
    std::shared_ptr<int> m_life = std::make_shared<int>();
};

// A list box. A sorted list puts every added item in its place in ascending
// order without regard to letter case, after the items that compare equal.
class ListBoxState : public ControlState {
public:
    using ControlState::ControlState;

    bool sorted() const { return m_sorted; }
    void setSorted(bool sorted) { m_sorted = sorted; }

    int listCount() const { return int(m_items.size()); }
    const QStringList& items() const { return m_items; }
    QString list(int index) const { return m_items.value(index); }
    // The selected item, -1 for none, and its text ("" for none).
    int listIndex() const { return m_listIndex; }
    QString text() const { return list(m_listIndex); }

    // Appends (or, sorted, inserts in place); returns the item's index. The
    // selection stays with the item it was on; nothing runs.
    int addItem(const QString& item);
    // Removes an item; the selection moves with the items after it, and
    // removing the selected item leaves none selected. Nothing runs.
    void removeItem(int index);
    // Empties the list; nothing runs.
    void clear();
    // Selects an item from code: runs the click handling when the selection
    // really changes to an item. -1 clears the selection and runs nothing.
    void setListIndex(int index);
    // Selects the first item of that text, exactly, or none ("" or no match).
    void setText(const QString& text);

    // The user clicked an item: the selection is made first, then the click
    // handling runs, also when the item was selected already.
    void userClick(int index);
    // The user double-clicked an item: the click handling, then the
    // double-click handling. afterClick: the platform has already delivered
    // the double-click's first click, so only the double-click handling runs.
    void userDoubleClick(int index, bool afterClick = false);

    std::function<void()> onClick;
    std::function<void()> onDblClick;

private:
    void select(int index);

    QStringList m_items;
    int m_listIndex = -1;
    bool m_sorted = false;
};

// A combo box whose text can be typed (a drop-down combo) or only picked
// (a drop-down list). Setting the text from code runs the change handling
// when the text really changes; picking an item from code or by the user
// sets the text and runs the click handling.
class ComboBoxState : public ControlState {
public:
    using ControlState::ControlState;

    int listCount() const { return int(m_items.size()); }
    const QStringList& items() const { return m_items; }
    QString list(int index) const { return m_items.value(index); }
    int listIndex() const { return m_listIndex; }
    const QString& text() const { return m_text; }

    int addItem(const QString& item);
    void removeItem(int index);
    // Empties the list and its text; nothing runs.
    void clear();
    // Empties the list and keeps the text; nothing runs.
    void clearList();
    void setText(const QString& text);
    void setListIndex(int index);

    // The user typed: the text is taken, then the change handling runs.
    void userSetText(const QString& text);
    // The user picked an item from the list.
    void userPick(int index);

    std::function<void()> onClick;
    std::function<void()> onChange;

private:
    QStringList m_items;
    int m_listIndex = -1;
    QString m_text;
};

// A text box (also a rich text box): setting another text from code runs
// the change handling.
class TextBoxState : public ControlState {
public:
    using ControlState::ControlState;

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    void userSetText(const QString& text);

    std::function<void()> onChange;

private:
    QString m_text;
};

// An image or a picture-only control: shown or hidden, with a named picture.
class ImageState : public ControlState {
public:
    using ControlState::ControlState;
};

} // namespace forms
