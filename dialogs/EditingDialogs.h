#pragma once

class QWidget;

// The editing dialogs as the builder window opens them: each is made anew,
// shown modally and centred over opener, and the call returns once it has
// closed. What goes in and comes out passes through the hand-over values of
// the shared module and the model's recordsets.
namespace dialogs {

// The criteria keypad: sCriteriaText in; sCriteriaText and bCriteriaChanged out.
void showCriteriaBuilder(QWidget* opener);
// The calculated-field dialog: new when sEditCalcField is "", else an edit
// of it (sEditCalcAlias, iEditCalcShow); bCalcFieldOK and sStoredCalcField out.
void showCalcFields(QWidget* opener);
// The field-order dialog on the list sEditMode names ("Group", "Order", "Calc").
void showFieldOrder(QWidget* opener);
// The join-type dialog; it hands nothing back.
void showTableJoinTypes(QWidget* opener);

} // namespace dialogs
