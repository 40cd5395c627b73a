#pragma once

#include <QString>

class QWidget;

namespace forms {

// Captions mark their access key with "&" before a character; "&&" stands
// for one "&". Qt buttons, group boxes and tab texts read the same marks as
// mnemonics; a label shows them only when it has a buddy, so a caption set
// through setCaption never shows a stray "&".

// The caption as shown, without its marks: "&Where" gives "Where", "A && B" gives "A & B".
QString displayText(const QString& caption);

// Sets the caption of a button, check box, option button, group box, label
// or window as Qt expects it there. Returns false for a widget of another kind.
bool setCaption(QWidget* widget, const QString& caption);

} // namespace forms
