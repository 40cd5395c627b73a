#pragma once

#include "platform/core/Collection.h"

#include <QString>

// Opens (or reopens) the shared connection and reads its tables schema.
// Returns the error collection: empty on success, else the error's
// description, number and source, in that order. Never throws.
core::Collection OpenDatabaseConnection(const QString& connectionString, const qint64& connectTimeout,
                                        const qint64& commandTimeout, const QString& userName,
                                        const QString& password);

// The kind of database a connection string names: "SQL Server", "MS Access",
// "MS Excel", or "" when it names none we serve.
QString DetectDatabaseProvider(const QString& connectionString);

// An error text with the passwords of a connection attempt masked: the value
// of every password keyword in it, and the password texts themselves (the
// argument and the connection string's), a short one (one or two
// characters) only where it stands as a word of its own.
QString MaskPasswords(const QString& text, const QString& connectionString, const QString& password);
