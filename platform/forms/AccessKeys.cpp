#include "AccessKeys.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

namespace forms {

QString displayText(const QString& caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            if (i + 1 < caption.size() && caption[i + 1] == u'&') {
                out += u'&';
                ++i;
            }
            continue;   // a mark: the next character is the access key
        }
        out += caption[i];
    }
    return out;
}

bool setCaption(QWidget* widget, const QString& caption)
{
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(caption);
        return true;
    }
    if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        box->setTitle(caption);
        return true;
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        // With a buddy the label draws the mnemonic itself; without one it
        // would show the marks.
        label->setText(label->buddy() ? caption : displayText(caption));
        return true;
    }
    if (widget && widget->isWindow()) {
        widget->setWindowTitle(displayText(caption));
        return true;
    }
    return false;
}

} // namespace forms
