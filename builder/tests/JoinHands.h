#pragma once

#include <QString>

class QComboBox;
class frmKel;

// The end user's hands on the Build Joins tab of the real window: table
// choices by the keyboard, the lock button, field clicks, Add Join and the
// compare list over the joins grid, through QTest.
namespace joinhands {

// Chooses an item of a combo that cannot be typed into; each key that moves
// to an item is a choice. False when the combo does not offer it.
bool chooseByKeys(QComboBox* combo, const QString& text);

// One join condition as a person makes it: kind "join", "left join" or
// "full join" starts a new table pair (unlocking the one before), "and join"
// adds a further condition to the locked pair. from and to are query fields
// ([Orders].[CustomerID]); a compare other than "=" is then chosen in the
// compare list under the new row's Compare cell. Turns to the joins tab
// first. Returns "" or what could not be done.
QString join(frmKel& w, const QString& kind, const QString& from, const QString& compare, const QString& to);

} // namespace joinhands
