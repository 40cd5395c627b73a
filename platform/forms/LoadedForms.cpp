/*
 * Keeps each thread's loaded windows in the order they were added, through guarded pointers that
 * own nothing; the functions reach the list through loaded(), which first drops entries whose
 * window is gone.
 */
#include "LoadedForms.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace forms {

namespace {

struct Entry {
    QPointer<QWidget> window;
    QString name;
};

QList<Entry>& loaded()
{
    thread_local QList<Entry> list;
    // A window that was deleted without its unload is no longer loaded.
    list.removeIf([](const Entry& e) { return e.window.isNull(); });
    return list;
}

} // namespace

void addLoadedForm(QWidget* window, const QString& name)
{
    if (!window)
        return;
    QList<Entry>& list = loaded();
    // Adding a window again keeps its first name and place.
    for (const Entry& e : list)
        if (e.window == window)
            return;
    list.append({window, name});
}

void removeLoadedForm(QWidget* window)
{
    loaded().removeIf([window](const Entry& e) { return e.window == window; });
}

bool isFormLoaded(const QString& name)
{
    return loadedForm(name) != nullptr;
}

QWidget* loadedForm(const QString& name)
{
    // Names may repeat; the window added first is the one found.
    for (const Entry& e : loaded())
        if (e.name == name)
            return e.window.data();
    return nullptr;
}

QStringList loadedFormNames()
{
    QStringList names;
    for (const Entry& e : loaded())
        names.append(e.name);
    return names;
}

} // namespace forms
