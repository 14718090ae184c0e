// No exception leaves a driver's entry point: the work runs inside this,
// and a throw gives the entry's fallback answer.
#pragma once
#include <cstdint>
#include <new>

#include "abi/driver_status.h"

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

// A page's work (ordinal 11): a throw fails the page, and `abortPage` tells
// the device why, so it does not go on scanning a page nobody takes; telling
// may fail too.
template <typename F, typename A>
int32_t GuardedPage(F&& work, A&& abortPage) {
    const char* why = nullptr;
    try {
        return work();
    } catch (const std::bad_alloc&) {
        why = "the driver has not the memory for it";
    } catch (...) {
        why = "the driver failed while taking it";
    }
    GuardedCall([&] { abortPage(why); });
    return kStatusFailed;
}
