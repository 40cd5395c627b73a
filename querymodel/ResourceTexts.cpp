/*
 * Looks up fixed texts by number; 159 has no trailing blank, 160 begins with one.
 */
#include "querymodel/ResourceTexts.h"

namespace querymodel {

QString resourceText(int number)
{
    switch (number) {
    case 159:
        return QStringLiteral("Do you want to include");
    case 160:
        return QStringLiteral(" as an Output Field ?");
    default:
        return {};
    }
}

} // namespace querymodel
