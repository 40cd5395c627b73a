#pragma once

#include "platform/core/ErrorInfo.h"

#include <QString>

// Storing the composed statement as a database view, without the window.
namespace savedqueries {

// The name between brackets with every "]" doubled, so that no name, however
// it is spelt, changes what the statement around it does.
QString quotedViewName(const QString& name);

QString createViewStatement(const QString& quotedName, const QString& sql);
QString alterViewStatement(const QString& quotedName, const QString& sql);

// Whether a failed CREATE VIEW failed because the name is taken: by the
// driver's SQLSTATE 42S01 or SQL Server's number 2714 where the engine gives
// one, else by the two texts an engine without numbers reports.
bool isNameTakenError(const core::RuntimeError& error);

// What altering on a provider without an ALTER VIEW statement answers.
extern const QString kAlterNotOffered;

} // namespace savedqueries
