// The capture side's counters that a newly opened document starts from, the notice sent when they
// are reset, and the busy test that keeps documents from being changed while audio is loaded into
// them or recorded. Relies on audio_io/capture/ and the fepping state. Main thread.
#pragma once

#include <cstdint>

// Clears the capture write position (CapturedByteCount, under WaveFileMutex) and the input level.
void DLResetCaptureCounters();

// Hook called after the capture counters were reset for a new document; returns 0.
int32_t DLCaptureResetNotify();

// Whether input blocks a document change of the track (-1 any; forEdit: the change edits it): true
// after showing the matching status text ("Please wait for recorded audio to be processed, or cancel
// it by clicking Stop", "Please stop recording first", "Please wait for practice session to finish
// recording, or cancel it by clicking Stop", "Please wait for audio to be loaded"), else false.
bool DLCheckInputBusy(int32_t forEdit, int32_t track);
