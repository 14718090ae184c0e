// Resource and command identifiers of the host program (also read by windres).
#pragma once

#define IDR_FRAME_MENU 100
// Far from 1030, which the scan dialog posts to the frame.
#define IDM_SCAN 40001
#define IDM_EXIT 40002
