// No exception leaves a driver's entry point: the work runs inside this,
// and a throw gives the entry's fallback answer.
#pragma once

template <typename R, typename F>
R Guarded(R fallback, F&& work) {
    try {
        return work();
    } catch (...) {
        return fallback;
    }
}

// The same for work that has no answer of its own.
template <typename F>
void GuardedCall(F&& work) {
    try {
        work();
    } catch (...) {
    }
}
