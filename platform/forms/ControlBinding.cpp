/*
 * Ties Qt widgets to the state objects of a form's controls. Each bind function copies the state
 * to the widget, then installs an observer that applies later changes one by one; where the user
 * can operate the widget, its signals call the state's user methods. Where a change made here
 * would come back as a signal, a shared Binding marks it so that it is not taken for the user's.
 * Widget and state may end in either order: observers hold the widget by QPointer, and signal
 * handlers test the state's life token before they touch it.
 */
#include "platform/forms/ControlBinding.h"

#include "platform/forms/AccessKeys.h"
#include "platform/forms/OleColor.h"
#include "platform/forms/Twips.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

namespace forms {

namespace {

// Per binding: whether the state is being applied to the widget (the
// widget's signals are then ours, not the user's), and the list's click
// bookkeeping.
struct Binding {
    bool applying = false;
    int rowChangedByPress = -1;   // the row a press selected, whose click has run
    int lastClickedRow = -1;      // the row of the click just delivered
    int userRow = -1;             // the row the user is selecting, already shown
};
using BindingPtr = std::shared_ptr<Binding>;

// Marks the binding as applying for the length of a scope. The former value is put back, not
// false: when one application runs inside another, the end of the inner one leaves the mark set
// for the outer one.
class Applying {
public:
    explicit Applying(Binding& b) : m_b(b), m_was(b.applying) { m_b.applying = true; }
    ~Applying() { m_b.applying = m_was; }

private:
    Binding& m_b;
    bool m_was;
};

// Resets the list's press bookkeeping before the view handles a press.
class PressWatcher : public QObject {
public:
    PressWatcher(QObject* parent, BindingPtr binding) : QObject(parent), m_binding(std::move(binding)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The second press of a double click arrives as MouseButtonDblClick and so passes by here.
        // That keeps lastClickedRow from the first click until itemDoubleClicked reads it.
        if (event->type() == QEvent::MouseButtonPress) {
            m_binding->rowChangedByPress = -1;
            m_binding->lastClickedRow = -1;
        }
        // The press is only observed; returning true would keep it from the view and nothing would
        // be selected.
        return false;
    }

private:
    BindingPtr m_binding;
};

// A hidden control keeps its room in the layout, so its neighbours do not move when it disappears.
// sizePolicy() returns a copy, which is why it is set back.
void keepPlaceWhenHidden(QWidget* w)
{
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
}

void applyCommon(QWidget* w, const ControlState& s, const StateChange& change)
{
    // Handles the changes that every kind of control shares. The bind functions take their own
    // kinds first and pass the rest on to here, where a kind that is not listed does nothing.
    switch (change.kind) {
    case StateChange::Enabled:
        w->setEnabled(s.enabled());
        break;
    case StateChange::Visible:
        w->setVisible(s.visible());
        break;
    case StateChange::ToolTip:
        w->setToolTip(s.toolTip());
        break;
    default:
        break;
    }
}

void applyAllCommon(QWidget* w, const ControlState& s)
{
    keepPlaceWhenHidden(w);
    w->setEnabled(s.enabled());
    w->setToolTip(s.toolTip());
    // Visibility comes last, so that a widget shown by this call already has its other settings.
    w->setVisible(s.visible());
}

// With colours false only the font is applied, and the widget keeps the palette of its style. A
// font or colour that the state does not set leaves the widget's own in place.
void applyLooks(QWidget* w, const CaptionedState& s, bool colours)
{
    if (s.font())
        w->setFont(*s.font());
    if (!colours)
        return;
    QPalette palette = w->palette();
    if (s.backColor()) {
        const QColor back = oleColour(*s.backColor(), palette);
        palette.setColor(QPalette::Window, back);
        palette.setColor(QPalette::Button, back);
        // Qt does not fill a child widget's background from the palette by default; without this a
        // label would keep its old background whatever the Window role says.
        w->setAutoFillBackground(true);
    }
    if (s.foreColor()) {
        const QColor fore = oleColour(*s.foreColor(), palette);
        palette.setColor(QPalette::WindowText, fore);
        palette.setColor(QPalette::ButtonText, fore);
        palette.setColor(QPalette::Text, fore);
    }
    w->setPalette(palette);
}

void applyCaptioned(QWidget* w, const CaptionedState& s, const StateChange& change, bool colours)
{
    switch (change.kind) {
    case StateChange::Caption:
        setCaption(w, s.caption());
        break;
    case StateChange::Colours:
    case StateChange::Font:
        applyLooks(w, s, colours);
        break;
    default:
        applyCommon(w, s, change);
        break;
    }
}

void applyAllCaptioned(QWidget* w, const CaptionedState& s, bool colours)
{
    setCaption(w, s.caption());
    applyLooks(w, s, colours);
    applyAllCommon(w, s);
}

// The state stops telling a widget that is gone.
template <typename State>
void forgetWith(QObject* widget, State& state)
{
    // The handler holds the state by reference, so the life token is tested first: when the state
    // ended before the widget, the reference must not be used.
    QObject::connect(widget, &QObject::destroyed, [&state, life = state.life()] {
        if (!life.expired())
            state.setObserver({});
    });
}

template <typename Widget, typename State, typename Apply>
void observe(Widget* widget, State& state, Apply apply)
{
    // The QPointer turns null when the widget is destroyed, so a change that still arrives is
    // dropped instead of reaching a dead widget.
    QPointer<Widget> w(widget);
    state.setObserver([w, &state, apply](const StateChange& change) {
        if (w)
            apply(w.data(), state, change);
    });
    forgetWith(widget, state);
}

// Runs a user's change on the state, unless the state is gone already.
template <typename Step>
void toState(const std::weak_ptr<void>& life, Step&& change)
{
    if (!life.expired())
        guarded(change);
}

// Whether the list shows exactly that row picked: current and selected
// (-1: none).
bool showsRow(QListWidget* w, int row)
{
    // When a list takes the focus, Qt can make row 0 current with nothing selected. That matches
    // neither row 0, as no item is selected, nor -1, as a row is current, so the observer of the
    // list puts it right in both cases.
    const QList<QListWidgetItem*> selected = w->selectedItems();
    if (row < 0)
        return w->currentRow() < 0 && selected.isEmpty();
    return w->currentRow() == row && selected.size() == 1 && w->row(selected.first()) == row;
}

void selectRow(QListWidget* w, int row)
{
    if (row < 0) {
        // Current row and selection are separate in Qt, so both are cleared to show that no row is
        // picked.
        w->setCurrentItem(nullptr);
        w->clearSelection();
    } else {
        w->setCurrentRow(row);
    }
}

} // namespace

// Runs a step and drops whatever it throws. The steps run inside Qt's signal delivery, and an
// exception must not pass through Qt's event dispatch.
void guarded(const std::function<void()>& step)
{
    try {
        step();
    } catch (...) {
    }
}

void bindControl(QWidget* widget, ControlState& state)
{
    applyAllCommon(widget, state);
    observe(widget, state, [](QWidget* w, ControlState& s, const StateChange& c) { applyCommon(w, s, c); });
}

void bindLabel(QLabel* widget, LabelState& state)
{
    applyAllCaptioned(widget, state, true);
    observe(widget, state,
            [](QLabel* w, LabelState& s, const StateChange& c) { applyCaptioned(w, s, c, true); });
}

void bindFrame(QGroupBox* widget, FrameState& state, std::function<QString(const QString&)> shownCaption)
{
    // This sets the caption as the state has it, so the title from shownCaption has to follow it.
    // The observer below catches Caption changes before applyCaptioned() for the same reason.
    applyAllCaptioned(widget, state, false);
    if (shownCaption)
        widget->setTitle(shownCaption(state.caption()));
    observe(widget, state, [shownCaption](QGroupBox* w, FrameState& s, const StateChange& c) {
        if (shownCaption && c.kind == StateChange::Caption)
            w->setTitle(shownCaption(s.caption()));
        else
            applyCaptioned(w, s, c, false);
    });
}

void bindButton(QAbstractButton* widget, CommandButtonState& state, std::function<QIcon(const QString&)> pictures)
{
    const auto applyWidth = [](QAbstractButton* w, const CommandButtonState& s) {
        // A width of 0 or less is taken as none given and leaves the size to the layout.
        if (s.width() > 0)
            w->setFixedWidth(Twips::toPixelsX(w, s.width()));
    };
    const auto applyPicture = [pictures](QAbstractButton* w, const CommandButtonState& s) {
        // An empty picture name, or no function to look pictures up, gives an empty icon, which
        // removes the one shown before.
        w->setIcon(pictures && !s.picture().isEmpty() ? pictures(s.picture()) : QIcon());
    };
    applyAllCaptioned(widget, state, false);
    applyWidth(widget, state);
    // An icon the button already has survives binding when the state names no picture; a later
    // change to an empty name does clear it.
    if (!state.picture().isEmpty())
        applyPicture(widget, state);
    observe(widget, state, [applyWidth, applyPicture](QAbstractButton* w, CommandButtonState& s, const StateChange& c) {
        if (c.kind == StateChange::Width)
            applyWidth(w, s);
        else if (c.kind == StateChange::Picture)
            applyPicture(w, s);
        else
            applyCaptioned(w, s, c, false);
    });
    // clicked is not sent by the setters used above, so no Binding is needed to tell the user's
    // clicks apart.
    QObject::connect(widget, &QAbstractButton::clicked, widget,
                     [&state, life = state.life()] { toState(life, [&] { state.userClick(); }); });
}

void bindCheckBox(QCheckBox* widget, CheckBoxState& state)
{
    auto binding = std::make_shared<Binding>();
    // Every value except 0 shows as checked. The signal is connected further down, so this first
    // setting does not reach the state.
    widget->setChecked(state.value() != 0);
    applyAllCaptioned(widget, state, true);
    observe(widget, state, [binding](QCheckBox* w, CheckBoxState& s, const StateChange& c) {
        if (c.kind == StateChange::Value) {
            Applying a(*binding);
            w->setChecked(s.value() != 0);
        } else {
            applyCaptioned(w, s, c, true);
        }
    });
    // toggled is sent for setChecked() as well. When the state goes from 0 to 1, the observer
    // checks the box, toggled(true) arrives while applying is set, and it is ignored; without the
    // mark it would go back to the state as a user's choice.
    QObject::connect(widget, &QCheckBox::toggled, widget, [&state, binding, life = state.life()](bool checked) {
        if (!binding->applying)
            toState(life, [&] { state.userSetValue(checked ? 1 : 0); });
    });
}

void bindOptions(const QList<QRadioButton*>& widgets, OptionArrayState& state)
{
    auto binding = std::make_shared<Binding>();
    QList<QPointer<QRadioButton>> buttons;
    for (QRadioButton* b : widgets) {
        // In an auto-exclusive group Qt does not let the checked button be unchecked, so "none
        // selected" could not be shown. With it off, applySelection() alone keeps at most one
        // button checked.
        b->setAutoExclusive(false);
        buttons.append(b);
    }
    // Writes the whole group from the state: the button whose position equals selected() is
    // checked and the others are not. An index that fits no button leaves them all unchecked.
    const auto applySelection = [buttons, &state, binding] {
        Applying a(*binding);
        for (int i = 0; i < buttons.size(); ++i)
            if (buttons[i])
                buttons[i]->setChecked(state.selected() == i);
    };
    // Buttons and elements are paired by position, up to the shorter of the two lists.
    for (int i = 0; i < widgets.size() && i < state.count(); ++i) {
        QRadioButton* b = widgets[i];
        CaptionedState& element = state[i];
        applyAllCaptioned(b, element, false);
        observe(b, element,
                [](QRadioButton* w, CaptionedState& s, const StateChange& c) { applyCaptioned(w, s, c, false); });
        QObject::connect(b, &QRadioButton::clicked, b, [i, &state, binding, applySelection, life = state.life()] {
            if (binding->applying || life.expired())
                return;
            // A click on the selected option keeps it selected.
            applySelection();
            // Qt has already toggled the clicked button, and applySelection() has just undone
            // that. With option 0 selected and 1 clicked, the group shows 0 again until the state
            // takes the 1 and its observer moves the mark; if the state keeps 0, the group is
            // already right.
            guarded([&] { state.userSelect(i); });
        });
    }
    applySelection();
    state.setObserver([applySelection](const StateChange&) { applySelection(); });
    if (!widgets.isEmpty())
        forgetWith(widgets.first(), state);
}

// Reports each user click once, although Qt sends up to two signals for it. A press on a new row
// changes the selection, which calls userClick() at once; the itemClicked at the release finds the
// row in rowChangedByPress and is swallowed. A click on the row already selected changes no
// selection, so there itemClicked makes the call. Selecting by keyboard takes the first path.
void bindList(QListWidget* widget, ListBoxState& state)
{
    auto binding = std::make_shared<Binding>();
    widget->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows are matched with the state by index, so the widget must not reorder them.
    widget->setSortingEnabled(false);
    widget->addItems(state.items());
    selectRow(widget, state.listIndex());
    applyAllCommon(widget, state);
    observe(widget, state, [binding](QListWidget* w, ListBoxState& s, const StateChange& c) {
        Applying a(*binding);
        switch (c.kind) {
        case StateChange::Inserted:
            w->insertItem(c.index, s.list(c.index));
            break;
        case StateChange::Removed:
            // takeItem() hands the item over to the caller, so it has to be deleted here.
            delete w->takeItem(c.index);
            break;
        case StateChange::Cleared:
            w->clear();
            break;
        case StateChange::Index:
            // The user's own pick is on the widget already; moving the
            // current row inside Qt's press handling would lose the press.
            if (binding->userRow >= 0 && binding->userRow == s.listIndex())
                return;
            break;
        default:
            applyCommon(w, s, c);
            return;
        }
        // Qt moves the current row when items come and go, and makes the
        // first row current without selecting it when the list takes the
        // focus; the state decides.
        if (!showsRow(w, s.listIndex()))
            selectRow(w, s.listIndex());
    });
    // Mouse events of a list go to its viewport, not to the list itself. The watcher is a child of
    // the list and ends with it.
    widget->viewport()->installEventFilter(new PressWatcher(widget, binding));
    const std::weak_ptr<void> life = state.life();
    // The selection, not the current row: Qt makes the first row current
    // when the list takes the focus, which selects nothing.
    QObject::connect(widget, &QListWidget::itemSelectionChanged, widget, [widget, &state, binding, life] {
        const QList<QListWidgetItem*> selected = widget->selectedItems();
        if (binding->applying || selected.isEmpty())
            return;
        const int row = widget->row(selected.first());
        // The row the state already has is no news, as when its selection is only put back. The
        // life token is tested before listIndex() is read.
        if (!life.expired() && row == state.listIndex())
            return;
        binding->rowChangedByPress = row;
        binding->lastClickedRow = row;
        // Set only while userClick() runs. If a handler moves the index elsewhere meanwhile, say
        // from the picked row 2 to 0, the observer sees that 0 is not userRow and moves the
        // widget.
        binding->userRow = row;
        toState(life, [&] { state.userClick(row); });
        binding->userRow = -1;
    });
    QObject::connect(widget, &QListWidget::itemClicked, widget, [widget, &state, binding, life](QListWidgetItem* item) {
        const int row = widget->row(item);
        // The press has already reported this click. The mark is used up, so the next click on the
        // same row counts again.
        if (binding->rowChangedByPress == row) {
            binding->rowChangedByPress = -1;
            return;
        }
        binding->lastClickedRow = row;
        toState(life, [&] { state.userClick(row); });
    });
    QObject::connect(widget, &QListWidget::itemDoubleClicked, widget,
                     [widget, &state, binding, life](QListWidgetItem* item) {
        const int row = widget->row(item);
        // True when the first click of the pair was reported for this same row, so the state can
        // tell whether a click came before. Both marks are then cleared, and the next click starts
        // afresh.
        const bool afterClick = binding->lastClickedRow == row;
        binding->lastClickedRow = -1;
        binding->rowChangedByPress = -1;
        toState(life, [&] { state.userDoubleClick(row, afterClick); });
    });
}

void bindCombo(QComboBox* widget, ComboBoxState& state)
{
    auto binding = std::make_shared<Binding>();
    // By default an editable combo box adds typed text to its list on Enter. The state would not
    // know that item, and the indexes of the two would drift apart.
    widget->setInsertPolicy(QComboBox::NoInsert);
    widget->addItems(state.items());
    // Only what differs: a list filled item by item keeps its text as it is.
    const auto applyText = [](QComboBox* w, const ComboBoxState& s) {
        // The index goes first: setting it replaces the edit text with the item's text, so the
        // state's own text has to be written after it.
        if (w->currentIndex() != s.listIndex())
            w->setCurrentIndex(s.listIndex());
        if (w->isEditable() && w->currentText() != s.text())
            w->setEditText(s.text());
    };
    applyText(widget, state);
    applyAllCommon(widget, state);
    observe(widget, state, [binding, applyText](QComboBox* w, ComboBoxState& s, const StateChange& c) {
        Applying a(*binding);
        switch (c.kind) {
        case StateChange::Inserted:
            w->insertItem(c.index, s.list(c.index));
            break;
        case StateChange::Removed:
            w->removeItem(c.index);
            break;
        case StateChange::Cleared:
            w->clear();
            break;
        // Nothing to do for these two here, as applyText() below covers them. It also follows the
        // item changes, because Qt moves the current index by itself, for example to the first
        // item put into an empty box.
        case StateChange::Text:
        case StateChange::Index:
            break;
        default:
            applyCommon(w, s, c);
            return;
        }
        applyText(w, s);
    });
    const std::weak_ptr<void> life = state.life();
    // A combo box that is not editable has no line edit, so there is no typing to follow.
    if (QLineEdit* edit = widget->lineEdit())
        QObject::connect(edit, &QLineEdit::textEdited, widget, [&state, binding, life](const QString& text) {
            if (!binding->applying)
                toState(life, [&] { state.userSetText(text); });
        });
    // activated is sent for the user's choice, also when the same item is picked again;
    // currentIndexChanged would miss that and would fire for changes made here.
    QObject::connect(widget, &QComboBox::activated, widget, [&state, binding, life](int index) {
        if (!binding->applying)
            toState(life, [&] { state.userPick(index); });
    });
}

void bindTextBox(QLineEdit* widget, TextBoxState& state)
{
    auto binding = std::make_shared<Binding>();
    widget->setText(state.text());
    applyAllCommon(widget, state);
    observe(widget, state, [binding](QLineEdit* w, TextBoxState& s, const StateChange& c) {
        if (c.kind == StateChange::Text) {
            Applying a(*binding);
            w->setText(s.text());
        } else {
            applyCommon(w, s, c);
        }
    });
    // textEdited is sent for typing but not for setText(), unlike textChanged, so text written by
    // the observer does not return as the user's.
    QObject::connect(widget, &QLineEdit::textEdited, widget, [&state, binding, life = state.life()](const QString& text) {
        if (!binding->applying)
            toState(life, [&] { state.userSetText(text); });
    });
}

void bindTabs(QTabWidget* widget, TabControlState& state)
{
    auto binding = std::make_shared<Binding>();
    const auto follow = [](QTabWidget* w, const TabControlState& s) {
        // A negative current tab leaves the widget where it is.
        if (s.currentTab() >= 0 && w->currentIndex() != s.currentTab())
            w->setCurrentIndex(s.currentTab());
    };
    {
        Applying a(*binding);
        // Tabs are paired by position; those that only one side has are left alone.
        for (int i = 0; i < state.count() && i < widget->count(); ++i) {
            widget->setTabText(i, state.caption(i));
            widget->setTabEnabled(i, state.tabEnabled(i));
            widget->setTabVisible(i, state.tabVisible(i));
        }
        follow(widget, state);
    }
    applyAllCommon(widget, state);
    observe(widget, state, [binding, follow](QTabWidget* w, TabControlState& s, const StateChange& c) {
        Applying a(*binding);
        switch (c.kind) {
        case StateChange::Index:
            follow(w, s);
            break;
        case StateChange::Enabled:
            // A negative index means the tab control as a whole; from 0 up it names a single tab.
            if (c.index < 0) {
                applyCommon(w, s, c);
                break;
            }
            w->setTabEnabled(c.index, s.tabEnabled(c.index));
            // Qt leaves a tab that it disables; the window's tab stays put.
            follow(w, s);
            break;
        case StateChange::Visible:
            if (c.index < 0) {
                applyCommon(w, s, c);
                break;
            }
            // The state moves off a hidden current tab itself, right after.
            w->setTabVisible(c.index, s.tabVisible(c.index));
            break;
        default:
            applyCommon(w, s, c);
            break;
        }
    });
    QObject::connect(widget, &QTabWidget::currentChanged, widget, [&state, binding, life = state.life()](int index) {
        // Qt sends -1 when no tab is current, which is not a choice of the user.
        if (!binding->applying && index >= 0)
            toState(life, [&] { state.userSelect(index); });
    });
}

} // namespace forms
