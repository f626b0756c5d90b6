// The capture side's counters that a newly opened document starts from, the notice sent when they
// are reset, and the busy test that keeps documents from being removed while audio is loaded into
// them or recorded. Main thread.
#pragma once

#include <cstdint>

// Clears the captured-frame count and the capture write position.
// Interim: capture is not built yet, so there are no counters to clear.
void DLResetCaptureCounters();

// Hook called after the capture counters were reset for a new document; returns 0.
int32_t DLCaptureResetNotify();

// True (after showing the matching status text) while audio is being loaded, a capture processed,
// recording running or a practice take recorded for the track; false otherwise. flag is reserved.
// Interim: loading and capture are not built yet, so input is never busy.
bool DLCheckInputBusy(int32_t flag, int32_t track);
