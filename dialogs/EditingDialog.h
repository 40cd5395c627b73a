#pragma once

#include "dialogs/ControlState.h"

#include <QDialog>
#include <functional>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace forms {
class RichTextBox;
}

namespace dialogs {

// Moves a dialog so that it stands centred on its opener's window (on the
// screen without one).
void centreOnOpener(QDialog* dialog);

// A new widget under parent, named as the handlers and tests find it.
template <typename W>
W* named(QWidget* parent, const QString& name)
{
    auto* w = new W(parent);
    w->setObjectName(name);
    return w;
}

// What the editing dialogs share as Qt windows: modal over their opener,
// fixed, centred on it, without minimise or maximise buttons; neither OK nor
// Cancel is default or cancel, so Enter and Escape press nothing, and the
// close box is the presenter's Cancel. Every handler runs between reading
// the user's edits into the presenter and showing its state again.
class EditingDialog : public QDialog {
    Q_OBJECT
public:
    EditingDialog(QWidget* opener, const QString& caption);

    // Shows the dialog modally, centred on its opener (the screen without
    // one); returns once it has closed.
    void showModal();

    // Runs a presenter handler as an event of the window does.
    void run(const std::function<void()>& handler);

protected:
    virtual void pull() = 0;
    virtual void push() = 0;
    virtual bool presenterUnloaded() const = 0;
    virtual void closeBox() = 0;
    // The control a handler asked to get the focus ("" for none); cleared
    // once the focus has moved.
    virtual QString* focusRequest() { return nullptr; }

    // Shows the presenter's state after its load, with the widgets' own
    // signals kept from running handlers meanwhile.
    void showState();

    // The window's size is what its layout needs, fixed; every button is
    // made no default button.
    void finishLayout();

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

    // State to widget and back.
    static void applyControl(QWidget* w, const ControlState& s);
    static void applyCaption(QWidget* w, const ControlState& s);
    static void applyText(forms::RichTextBox* w, const TextState& s);
    static void readText(const forms::RichTextBox* w, TextState& s);
    static void applyText(QLineEdit* w, const TextState& s);
    static void readText(const QLineEdit* w, TextState& s);
    // Refills the widget only when the list's items changed since seen.
    static void applyList(QListWidget* w, const ListState& s, quint64& seen);
    static void readList(const QListWidget* w, ListState& s);
    static int selectedRow(const QListWidget* w);
    // The list's Click: a change of the current row by mouse or keys, and a
    // click on the row that is current already.
    void wireListClick(QListWidget* w, const std::function<void()>& click);

    bool isPushing() const { return m_busy; }

private:
    bool m_busy = false;
    bool m_closed = false;
};

} // namespace dialogs
