#pragma once
// Tables whose names hold what would end a quoted name, a text, a statement
// or a line, played through the builder window (headless) on any engine.

#include "platform/ado/Recordset.h"

#include <QString>
#include <QStringList>

// The rows of a recordset, each its cells joined by "|".
QStringList resultRows(const ado::RecordsetPtr& rs);

// Makes, at path, an SQLite file of the odd tables, each holding one row of
// its own, and a table victim whose secret no query of theirs may show.
void makeOddNamesDatabase(const QString& path);

// Connects with connectionString to the database made at path and plays,
// for every odd table, the table list from the schema, its columns, the
// statement and the run; then a join of two of them through the joins tab.
// Reports every difference as a failure of the running test.
void playOddNames(const QString& connectionString, const QString& path);
