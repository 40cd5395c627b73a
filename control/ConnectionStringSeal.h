#pragma once

#include "platform/core/ErrorInfo.h"

#include <QString>
#include <optional>

// Passwords inside a connection string that the control persists: sealed
// by the user's data-protection key on the way into the property bag, and
// opened again on the way out, so the bag never holds one in the clear.
// Only the value of a password keyword (PWD, Password, or any keyword that
// ends in "Password") changes; every other character stays as it was. A
// password that cannot be sealed or opened costs the password only: its
// value is left out and the rest of the string kept.

struct SealedConnectionString {
    QString text;
    // Why a password was left out (the key cannot be made or read).
    std::optional<core::ErrorInfo> failure;
};

struct OpenedConnectionString {
    QString text;
    // False when a sealed password could not be opened (another user's bag,
    // a replaced or damaged key) and was left out.
    bool whole = true;
};

// Every non-empty password is sealed, whatever it looks like.
SealedConnectionString sealConnectionStringPasswords(const QString& connectionString);
// Gives back the text exactly as it was sealed.
OpenedConnectionString unsealConnectionStringPasswords(const QString& stored);
