/*
 * Collects a window's tagged child widgets in a map sorted by number and captions them afterwards,
 * so texts are applied in ascending order however the widgets are nested or created. Each caption
 * is set on its own, so one that fails does not stop the rest.
 */
#include "control/ResourceCaptions.h"

#include "control/ResourceStrings.h"
#include "platform/forms/AccessKeys.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QVariant>

namespace {

bool defaultKinds(QWidget* w)
{
    return qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QGroupBox*>(w);
}

} // namespace

void captionControlsByTag(QWidget* window, int first, int last, const std::function<bool(QWidget*)>& handles)
{
    if (!window)
        return;
    QMultiMap<int, QWidget*> tagged;
    const QList<QWidget*> children = window->findChildren<QWidget*>();
    for (QWidget* w : children) {
        const QVariant tag = w->property("Tag");
        if (!tag.isValid())
            continue;
        bool ok = false;
        // Tags "104" and " 104 " both give 104; an empty or non-numeric tag leaves ok false and
        // the widget is skipped.
        const int number = tag.toString().trimmed().toInt(&ok);
        if (ok && number >= first && number <= last && (handles ? handles(w) : defaultKinds(w)))
            tagged.insert(number, w);
    }
    for (auto it = tagged.constBegin(); it != tagged.constEnd(); ++it) {
        try {
            forms::setCaption(it.value(), resourceText(it.key()));
        } catch (...) {
            // A tag without a text leaves the control's caption as it was.
        }
    }
}
