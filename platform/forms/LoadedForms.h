#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace forms {

// The library's loaded windows, by name (the runtime's Forms collection),
// one list per user-interface thread. A window enters it when its load
// begins and leaves it when its unload has run; a window that is destroyed
// leaves it as well.
void addLoadedForm(QWidget* window, const QString& name);
void removeLoadedForm(QWidget* window);

// Whether a loaded window carries this name (exact comparison, letter case
// included).
bool isFormLoaded(const QString& name);
// The loaded window of that name, or nullptr.
QWidget* loadedForm(const QString& name);
QStringList loadedFormNames();

} // namespace forms
