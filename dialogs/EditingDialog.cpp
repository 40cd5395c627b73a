/*
 * Runs a modal dialog whose state lives in a presenter. An event goes through run(), which pulls
 * the widgets into the state, calls the handler, pushes the state back and closes the window if
 * the presenter has unloaded. The apply and read helpers do the copying for single widgets and
 * write mostly where values differ. m_busy keeps signals raised by a push from starting another
 * handler, and m_closed ends all handling.
 */
#include "dialogs/EditingDialog.h"

#include "platform/forms/AccessKeys.h"
#include "platform/forms/RichTextBox.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace dialogs {

EditingDialog::EditingDialog(QWidget* opener, const QString& caption)
    : QDialog(opener, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(caption);
    setModal(true);
    setSizeGripEnabled(false);
}

// Call it once all widgets exist, since findChildren sees only those present and the size is then
// fixed.
void EditingDialog::finishLayout()
{
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    adjustSize();
    setFixedSize(sizeHint().expandedTo(minimumSizeHint()));
}

void EditingDialog::showState()
{
    // The former value is restored, not false, so a call from inside a running handler leaves
    // run() locked.
    const bool busy = m_busy;
    m_busy = true;
    try {
        push();
    } catch (...) {
    }
    m_busy = busy;
}

void centreOnOpener(QDialog* dialog)
{
    QRect area;
    if (QWidget* opener = dialog->parentWidget(); opener && opener->window())
        area = opener->window()->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // With neither opener nor screen the area stays invalid and the dialog isn't moved. A centre
    // of (500, 400) and a 300 by 200 dialog give a corner at (350, 300).
    if (area.isValid())
        dialog->move(area.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
}

void EditingDialog::showModal()
{
    centreOnOpener(this);
    // A handler may have closed the dialog before it was shown; exec() would then open it again.
    if (m_closed)
        return;
    exec();
}

void EditingDialog::run(const std::function<void()>& handler)
{
    if (m_busy || m_closed)
        return;
    m_busy = true;
    // No exception leaves an event of the window.
    try {
        pull();
        handler();
    } catch (...) {
    }
    // Runs even after the handler threw, so the widgets show whatever state it had reached.
    try {
        push();
        if (QString* focus = focusRequest(); focus && !focus->isEmpty()) {
            if (auto* w = findChild<QWidget*>(*focus))
                w->setFocus(Qt::OtherFocusReason);
            // Cleared even if no child has that object name, so a request is tried once.
            focus->clear();
        }
    } catch (...) {
    }
    m_busy = false;
    if (presenterUnloaded()) {
        // Set before done(), so that a close event arising from it is accepted and no further
        // handler runs.
        m_closed = true;
        done(QDialog::Accepted);
    }
}

void EditingDialog::keyPressEvent(QKeyEvent* event)
{
    // QDialog would reject on Escape and click a default button on Enter; accepting the keys here
    // stops both.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void EditingDialog::closeEvent(QCloseEvent* event)
{
    if (m_closed) {
        event->accept();
        return;
    }
    // While another handler is running, run() returns at once and the close is ignored.
    run([this] { closeBox(); });
    if (m_closed)
        event->accept();
    else
        event->ignore();
}

void EditingDialog::reject()
{
    // Only the presenter closes the window.
}

void EditingDialog::applyControl(QWidget* w, const ControlState& s)
{
    if (w->isEnabled() != s.enabled)
        w->setEnabled(s.enabled);
    // isVisible() would be false for every child while the dialog itself is hidden; isVisibleTo()
    // tells the child's own setting.
    if (w->isVisibleTo(w->parentWidget()) != s.visible)
        w->setVisible(s.visible);
    if (w->toolTip() != s.toolTip)
        w->setToolTip(s.toolTip);
}

void EditingDialog::applyCaption(QWidget* w, const ControlState& s)
{
    forms::setCaption(w, s.caption);
    applyControl(w, s);
}

void EditingDialog::applyText(forms::RichTextBox* w, const TextState& s)
{
    if (w->text() != s.text)
        w->setText(s.text);
    if (w->selStart() != s.selStart || w->selLength() != s.selLength) {
        w->setSelStart(s.selStart);
        w->setSelLength(s.selLength);
    }
    applyControl(w, s);
}

void EditingDialog::readText(const forms::RichTextBox* w, TextState& s)
{
    s.text = w->text();
    s.selStart = w->selStart();
    s.selLength = w->selLength();
}

void EditingDialog::applyText(QLineEdit* w, const TextState& s)
{
    // The limit goes first because QLineEdit cuts text to it. A limit of 0 leaves the widget's own
    // in place.
    if (s.maxLength > 0 && w->maxLength() != s.maxLength)
        w->setMaxLength(s.maxLength);
    if (w->text() != s.text)
        w->setText(s.text);
    // Follows setText, which moves the caret and drops the selection.
    if (s.selLength > 0)
        w->setSelection(s.selStart, s.selLength);
    else if (w->hasSelectedText() || w->cursorPosition() != s.selStart)
        w->setCursorPosition(s.selStart);
    applyControl(w, s);
}

void EditingDialog::readText(const QLineEdit* w, TextState& s)
{
    s.text = w->text();
    if (w->hasSelectedText()) {
        s.selStart = w->selectionStart();
        s.selLength = int(w->selectedText().size());
    } else {
        s.selStart = w->cursorPosition();
        s.selLength = 0;
    }
}

void EditingDialog::applyList(QListWidget* w, const ListState& s, quint64& seen)
{
    // The revision catches changes that keep the count, such as one item removed and another
    // added. The caller keeps seen, one for each widget.
    if (seen != s.revision() || w->count() != s.listCount()) {
        w->setUpdatesEnabled(false);
        w->clear();
        w->addItems(s.items());
        w->setUpdatesEnabled(true);
        seen = s.revision();
    }
    // Done after the refill, because clearing the widget also loses its selection.
    if (selectedRow(w) != s.listIndex) {
        if (s.listIndex < 0) {
            w->setCurrentRow(-1);
            w->clearSelection();
        } else {
            w->setCurrentRow(s.listIndex);
        }
    }
    applyControl(w, s);
}

void EditingDialog::readList(const QListWidget* w, ListState& s)
{
    s.listIndex = selectedRow(w);
}

int EditingDialog::selectedRow(const QListWidget* w)
{
    const QList<QListWidgetItem*> selected = w->selectedItems();
    return selected.isEmpty() ? -1 : w->row(selected.first());
}

void EditingDialog::wireListClick(QListWidget* w, const std::function<void()>& click)
{
    // The selection, not the current row: a list that takes the focus makes
    // its first row current without selecting anything, and that is no click.
    auto handled = std::make_shared<bool>(false);
    // Both lambdas share the flag. Pressing on a new row runs click here and the later itemClicked
    // only resets the flag; an arrow key leaves it false; clicking the row already selected raises
    // only itemClicked, which runs click.
    connect(w, &QListWidget::itemSelectionChanged, this, [this, w, handled, click] {
        if (isPushing() || selectedRow(w) < 0)
            return;
        // A press that changed the selection ends in a click, which must not
        // run the handling a second time.
        *handled = QGuiApplication::mouseButtons() != Qt::NoButton;
        run(click);
    });
    connect(w, &QListWidget::itemClicked, this, [this, handled, click](QListWidgetItem*) {
        if (*handled) {
            *handled = false;
            return;
        }
        run(click);
    });
}

} // namespace dialogs
