// A driver that waits on a device from the host's user-interface thread
// dispatches the thread's messages between waits, so the host's windows stay
// live and their Stop button reaches the driver.
#pragma once

// Every message waiting in the thread's queue, dispatched; returns at once when none waits.
void PumpPendingMessages();
