/*
 * Defines the values the dialogs share, starting at their preset options.
 */
#include "modGlobalVar.h"

namespace modGlobalVar {

bool bNewConnection = false;
qint16 iQueryOpenOption = 0;
QString sOpenQueryName;

} // namespace modGlobalVar
