#pragma once

#include <QString>
#include <QStringList>
#include <initializer_list>

// What a dialog's presenter knows of each of its controls. The presenter's
// handlers change these; the Qt dialog reads the user's edits into them
// before a handler runs and shows them on its widgets afterwards.
namespace dialogs {

struct ControlState {
    int tag = 0;            // resource string number of the caption; 0 for none
    QString caption;
    QString toolTip;
    bool enabled = true;
    bool visible = true;
};

// A text box or rich text box: its text and the caret or selection, counted
// in characters from 0 (SelStart is the caret, or the start of a selection).
struct TextState : ControlState {
    QString text;
    int selStart = 0;
    int selLength = 0;
    int maxLength = 0;      // 0: no limit on typing
    QString selText() const { return text.mid(selStart, selLength); }
};

// A list box. Its items change only through these members, so that the Qt
// dialog refills a widget only when the revision moved.
struct ListState : ControlState {
    const QStringList& items() const { return m_items; }
    int listCount() const { return int(m_items.size()); }
    int listIndex = -1;     // the selected item; -1 for none
    QString text() const { return listIndex >= 0 && listIndex < listCount() ? m_items.at(listIndex) : QString(); }
    quint64 revision() const { return m_revision; }

    void clear() { m_items.clear(); listIndex = -1; ++m_revision; }
    void addItem(const QString& item) { m_items.append(item); ++m_revision; }
    void addItems(const QStringList& items) { m_items.append(items); ++m_revision; }
    void removeItem(int index)
    {
        m_items.removeAt(index);
        if (listIndex >= listCount())
            listIndex = -1;
        ++m_revision;
    }
    void insertItem(int index, const QString& item) { m_items.insert(index, item); ++m_revision; }

private:
    QStringList m_items;
    quint64 m_revision = 0;
};

struct CheckState : ControlState {
    int value = 0;          // 0 unchecked, 1 checked
};

struct OptionState : ControlState {
    bool value = false;
};

// The window's load: for each number from first to last in turn, every
// control whose tag holds it takes that resource string as its caption.
void captionByTag(std::initializer_list<ControlState*> controls, int first, int last);

} // namespace dialogs
