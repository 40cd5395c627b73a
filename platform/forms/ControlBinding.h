#pragma once

#include "platform/forms/ControlState.h"
#include "platform/forms/TabControlState.h"

#include <QIcon>
#include <QList>
#include <functional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace forms {

// Binds a widget to its control's state: the widget shows the state as it
// is now and follows every change; the user's changes go to the state,
// which then runs the handler. No exception leaves a Qt slot: a handler's
// failure ends that handler and nothing else. The binding lives as long as
// the widget; the state must outlive the widget.
//
// Hidden controls keep their place in the layout, so showing and hiding a
// control from code never moves its neighbours.

// Enabled, visible and tooltip only (frames without a caption, grids'
// places, images).
void bindControl(QWidget* widget, ControlState& state);
void bindLabel(QLabel* widget, LabelState& state);
// shownCaption, when given, turns the state's caption into the title shown.
void bindFrame(QGroupBox* widget, FrameState& state, std::function<QString(const QString&)> shownCaption = {});
// pictures names a button's picture; empty names and unknown ones show none.
void bindButton(QAbstractButton* widget, CommandButtonState& state,
                std::function<QIcon(const QString&)> pictures = {});
void bindCheckBox(QCheckBox* widget, CheckBoxState& state);
// The radio buttons of one option array, element by element.
void bindOptions(const QList<QRadioButton*>& widgets, OptionArrayState& state);
void bindList(QListWidget* widget, ListBoxState& state);
void bindCombo(QComboBox* widget, ComboBoxState& state);
void bindTextBox(QLineEdit* widget, TextBoxState& state);
// The tab control: the tabs' flags and the current tab follow the state;
// Qt's own moves off a disabled tab are undone.
void bindTabs(QTabWidget* widget, TabControlState& state);

// Runs a piece of a Qt slot, swallowing whatever it throws.
void guarded(const std::function<void()>& step);

} // namespace forms
