#pragma once

// The one way our code calls the Firebird client: a status wrapper that throws, turned
// into a DbError (a Turkish sentence by the engine's code, its own text as details).
#include "Fb.h"

#include <cerrno>
#include <firebird/Interface.h>
#include <type_traits>

namespace lactora::fb {

Firebird::IMaster *master();
[[noreturn]] void throwStatus(const Firebird::IStatus *status);

template <typename F> auto call(F &&f) {
    // The engine of Firebird 3.0.11 repeats an fstat() of its shared memory files for as long
    // as errno reads EINTR, whatever fstat() returned: an errno left behind by a signal that
    // interrupted an earlier system call of this thread (the event loop's poll) would make
    // the next attach or detach spin for ever.
    errno = 0;
    Firebird::ThrowStatusWrapper status(master()->getStatus());
    try {
        if constexpr (std::is_void_v<decltype(f(&status))>) {
            f(&status);
            status.dispose();
        } else {
            auto r = f(&status);
            status.dispose();
            return r;
        }
    } catch (const Firebird::FbException &e) {
        status.dispose();
        throwStatus(e.getStatus());
    }
}

} // namespace lactora::fb
