// The fepping task: the entry that starts a fep of a wave file into the current track.
// Interim: the task itself (input stage, analysis workers, finishing) is not here yet; the entry only
// records each call so that the import roads can be followed. Main thread.
#pragma once

#include <string>
#include <vector>

// Starts a fep of the wave file at path into the current track from startTime (seconds). storeUndo
// is true for the open and import commands. Always true; failures are reported by message boxes.
// Interim: records the call and starts nothing.
bool DLOpenWaveFile(const char16_t* path, bool storeUndo, float startTime);

// One recorded call of DLOpenWaveFile.
struct OpenWaveFileCall {
    std::u16string path;
    bool storeUndo;
    float startTime;
};
// Interim: the calls recorded so far, oldest first, and a way to forget them (for tests).
const std::vector<OpenWaveFileCall>& RecordedOpenWaveFileCalls();
void ClearRecordedOpenWaveFileCalls();
