#pragma once

#include "CameraStack.h"

#include <utility>

// The barrier every entry point of the engine's C interface passes through: whatever
// the work throws (an OpenCV error, bad_alloc, anything) ends at the barrier, and the
// caller gets the operation's failure value (no picture, 0, nothing) instead of the
// program ending. Any thread.
namespace enginebarrier {

template<class R, class F> R Guarded(R fallback, F &&work) noexcept
{
    try {
        return std::forward<F>(work)();
    } catch (...) {
        return fallback;
    }
}

template<class F> void Guarded(F &&work) noexcept
{
    try {
        std::forward<F>(work)();
    } catch (...) { }
}

// The device of a handle, or nothing for a closed or made-up one, behind the barrier.
template<class F> void WithDevice(TvDevice handle, F &&f) noexcept
{
    Guarded([&] {
        if (auto device = CameraStack::Instance().Find(handle))
            f(*device);
    });
}

template<class R, class F> R FromDevice(TvDevice handle, R fallback, F &&f) noexcept
{
    return Guarded(fallback, [&]() -> R {
        if (auto device = CameraStack::Instance().Find(handle))
            return f(*device);
        return fallback;
    });
}

} // namespace enginebarrier
