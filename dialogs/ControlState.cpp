/*
 * Captions controls by scanning the whole list once per number, so controls sharing a tag all
 * match.
 */
#include "dialogs/ControlState.h"

#include "control/ResourceStrings.h"

namespace dialogs {

void captionByTag(std::initializer_list<ControlState*> controls, int first, int last)
{
    for (int n = first; n <= last; ++n) {
        for (ControlState* c : controls) {
            if (c->tag == n)
                c->caption = resourceText(n);
        }
    }
}

} // namespace dialogs
