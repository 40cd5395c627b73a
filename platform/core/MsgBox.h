#pragma once

#include <QString>
#include <functional>

// The runtime's message box. Code of every layer asks through msgBox(); the
// window layer installs the handler that shows a real box, and tests install
// one that answers and records what was asked.
namespace core {

enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};

enum MsgBoxResult : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7,
};

struct MsgBoxRequest {
    QString prompt;
    int buttons = vbOKOnly;   // buttons + icon + default button, as the runtime packs them
    QString title;
};

using MsgBoxHandler = std::function<int(const MsgBoxRequest&)>;

// Shows a message box and returns the button pressed. Without a handler the
// box's default button is taken, so code without a window never blocks.
int msgBox(const QString& prompt, int buttons = vbOKOnly, const QString& title = {});

// Installs a handler; returns the one it replaces.
MsgBoxHandler setMsgBoxHandler(MsgBoxHandler handler);
bool hasMsgBoxHandler();

// The answer a box gives when nobody is there to press a button.
int defaultMsgBoxAnswer(int buttons);

} // namespace core
