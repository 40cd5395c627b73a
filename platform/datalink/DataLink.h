#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

// The connection dialog: lets the user compose a connection string, or cancel.
// Code asks through promptNew(); tests install a handler that answers.
namespace datalink {

// The composed connection string ("" when the user confirmed an empty one),
// or nothing when the user cancelled.
std::optional<QString> promptNew(QWidget* parent = nullptr);

using PromptHandler = std::function<std::optional<QString>(QWidget* parent)>;
// Installs a handler in place of the dialog; returns the one it replaces.
PromptHandler setPromptHandler(PromptHandler handler);

} // namespace datalink
