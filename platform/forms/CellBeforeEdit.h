#pragma once

#include "platform/core/Variant.h"

namespace forms {

// What the cell of an end user's edit held before it, so that a handler can
// put it back: its value, or no record at all when the edit on the new-row
// line appended one.
struct CellBeforeEdit {
    bool appended = false;
    core::Variant value;
};

} // namespace forms
