// The services of higher subsystems that the vocal-synthesiser project import calls: whether a layer records live
// input or a capture runs, the undo step of the current track, the side panels, the fepping task's target layer,
// continue flag, vocal presets and wave-file start. Media declares them here and calls them through SvpImport*; the
// shell installs the real services at start-up (SetSvpImportHooks); a call while none is installed stops the
// program. Main thread.
#pragma once

#include <cstdint>

// The installed services; the program's composition root installs every one.
struct SvpImportHooks {
    // True while a layer receives live input or an audio capture runs.
    bool (*recordingActive)();
    // Stores one undo step of the current track.
    void (*storeUndoStep)();
    // Rebuilds the side panels.
    void (*rebuildSidePanels)();
    // Sets the layer id the next fep gives its notes (-1: none, an ordinary fep).
    void (*setTargetLayer)(int32_t layerId);
    // Raises the flag on which the fepping idle pump runs the next import step.
    void (*raiseContinue)();
    // Sets the fepping options for one imported vocal track, with its pitch-guide file or null.
    void (*prepareVocalImport)(const char16_t* pitchGuidePath);
    // Starts the fep of the wave file into the current track from startTime; true when it started.
    bool (*openWaveFile)(const char16_t* path, float startTime);
};

// Installs the services and returns the ones they replace. Start-up, main thread.
SvpImportHooks SetSvpImportHooks(SvpImportHooks hooks);

// The calls through the installed services; a call while none is installed stops the program.
bool SvpImportRecordingActive();
void SvpImportStoreUndoStep();
void SvpImportRebuildSidePanels();
void SvpImportSetTargetLayer(int32_t layerId);
void SvpImportRaiseContinue();
void SvpImportPrepareVocalImport(const char16_t* pitchGuidePath);
bool SvpImportOpenWaveFile(const char16_t* path, float startTime);
