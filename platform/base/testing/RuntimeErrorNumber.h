#pragma once

#include "platform/base/RuntimeError.h"

#include <functional>

namespace wexo::test {

// The number of the RuntimeError the call fails with, or 0 when it does not
// fail: one expectation per failing call, in tables of calls and numbers.
inline int errorNumber(const std::function<void()>& call)
{
    try {
        call();
    } catch (const RuntimeError& error) {
        return error.number();
    }
    return 0;
}

} // namespace wexo::test
