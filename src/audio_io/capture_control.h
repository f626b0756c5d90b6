// Starting and finishing the audio capture that feeds the fepping task, the capture writer's byte
// count, and the start of the loading display of a fep. The capture start sets RecordingActive and
// creates the fepping task; the capture writer adds to CapturedByteCount under WaveFileMutex and
// signals the fepping semaphore after each write. Main thread, except the writer.
#pragma once

#include <cstdint>

// Bytes of sample data the capture writer has written to the capture file so far. Written and read
// under WaveFileMutex.
extern uint64_t CapturedByteCount;

// Starts a capture's fep: sets RecordingActive, resets the feed's total to 0 and creates the fepping
// task (DLFeppingTaskMain on the fepping semaphore slot, weight 100). The capture file, the format in
// DLSourceWave, the read path and the current track's analysis must be set first. False when the task
// cannot be created.
// Interim: the capture device and its writer are not built; the caller writes the capture file.
bool DLStartCapture();

// Completes a capture: raises and then clears FeppingStopRequested, signals the fepping semaphore,
// waits for the block read in progress (InputMutex), clears RecordingActive, sets FeppingProgress to
// 0 and the input-layer recording to -1.
// Interim: no capture device to stop.
void DLFinishRecording();

// Starts the loading display of a fep: stores an undo step of the current track when storeUndo is
// set, and puts up the "MGS_DLescapetostoploading" message that Escape stops the load.
// Interim: the 1 s loading timer, the transient cursor and the window title are not built; only the
// undo step is stored.
void DLStartLoading(bool storeUndo);
