// What the scan dialog sends and posts to the host's frame window.
#pragma once
#include <windows.h>

// WM_COMMAND posted with this and 0: the scan dialog asks to be closed.
constexpr WPARAM kHostCloseCommand = 1030;
// Sent with kHostReviewFileName and a host memory block holding a file name,
// which the host then owns; the result is the review result.
constexpr UINT kHostReviewMessage = 2224;
constexpr WPARAM kHostReviewFileName = 110;
