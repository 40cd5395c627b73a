#pragma once

#include <QIcon>

// The pictures of the results tab's sort buttons: "A" over "Z" (or "Z" over
// "A") beside an arrow pointing the way the rows run.
QIcon sortPicture(bool descending);
