/*
 * Hands each message box to the calling thread's handler, or answers from a table of default
 * buttons when that thread has none. A handler set on one thread is not seen by the others.
 */
#include "MsgBox.h"

namespace core {

namespace {
thread_local MsgBoxHandler t_handler;
}

int defaultMsgBoxAnswer(int buttons)
{
    static const int answers[6][3] = {
        {vbOK, vbOK, vbOK},
        {vbOK, vbCancel, vbCancel},
        {vbAbort, vbRetry, vbIgnore},
        {vbYes, vbNo, vbCancel},
        {vbYes, vbNo, vbNo},
        {vbRetry, vbCancel, vbCancel},
    };
    // vbYesNo + vbDefaultButton2 is 260: row 4, column 1, so vbNo.
    const int set = buttons & 0x7;
    const int defaultButton = (buttons >> 8) & 0x3;
    if (set > 5)
        return vbOK;
    return answers[set][defaultButton > 2 ? 0 : defaultButton];
}

int msgBox(const QString& prompt, int buttons, const QString& title)
{
    if (t_handler)
        return t_handler(MsgBoxRequest{prompt, buttons, title});
    return defaultMsgBoxAnswer(buttons);
}

MsgBoxHandler setMsgBoxHandler(MsgBoxHandler handler)
{
    MsgBoxHandler previous = std::move(t_handler);
    t_handler = std::move(handler);
    return previous;
}

bool hasMsgBoxHandler()
{
    return bool(t_handler);
}

} // namespace core
