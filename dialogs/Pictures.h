#pragma once

#include <QIcon>
#include <QPixmap>

// The dialogs' pictures, drawn here rather than taken from anywhere.
namespace dialogs::pictures {

QIcon moveUp();
QIcon moveDown();
QIcon removeField();
QIcon editField();
// The emblem in the corner of the calculated-field dialog.
QPixmap calculator();

} // namespace dialogs::pictures
