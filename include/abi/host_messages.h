// What the scan dialog sends and posts to the host's frame window.
#pragma once
#include <windows.h>

#include "contract.h"

// WM_COMMAND posted with this and 0: the scan dialog asks to be closed.
ABI_CONSTANT(WPARAM, kHostCloseCommand, 1030)
// Sent with kHostReviewFileName and a host memory block holding a file name,
// which the host then owns; the result is the review result.
ABI_CONSTANT(UINT, kHostReviewMessage, 2224)
ABI_CONSTANT(WPARAM, kHostReviewFileName, 110)
