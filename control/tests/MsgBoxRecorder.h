#pragma once

#include "platform/core/MsgBox.h"

#include <QList>

// Answers every message box with its default button and keeps what was asked.
class MsgBoxRecorder {
public:
    MsgBoxRecorder()
    {
        m_previous = core::setMsgBoxHandler([this](const core::MsgBoxRequest& r) {
            boxes.append(r);
            return answer ? answer : core::defaultMsgBoxAnswer(r.buttons);
        });
    }
    ~MsgBoxRecorder() { core::setMsgBoxHandler(std::move(m_previous)); }

    QList<core::MsgBoxRequest> boxes;
    int answer = 0;

private:
    core::MsgBoxHandler m_previous;
};
