#pragma once

#include "platform/core/ErrorInfo.h"

#include <functional>

// The number of the error a call raises, 0 when it raises none.
inline qint64 errorNumberOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const core::RuntimeError& e) {
        return e.number();
    }
    return 0;
}
