#pragma once

#include <QString>

// Passwords inside a connection string that the control persists: sealed
// by the user's data-protection key on the way into the property bag, and
// opened again on the way out, so the bag never holds one in the clear.
// Only the value of a password keyword (PWD, Password, or any keyword that
// ends in "Password") changes; every other character stays as it was.

// An empty password, and one already sealed, stay as they are.
QString sealConnectionStringPasswords(const QString& connectionString);
// Gives back the text exactly as it was sealed. RuntimeError from the
// data-protection layer when a sealed value cannot be opened (another
// user's bag, a replaced key, a damaged value).
QString unsealConnectionStringPasswords(const QString& connectionString);
