#pragma once

#include "platform/core/MsgBox.h"

// The runtime's message box as a real Qt box: buttons, icon and default
// button from the packed style, the answer as the runtime numbers it.
namespace forms {

int showMessageBox(const core::MsgBoxRequest& request);

// Installs showMessageBox as the thread's message box, unless a handler is
// installed already or the application has no screen a person could answer
// on (the offscreen platform of headless runs).
void installMessageBoxes();

} // namespace forms
