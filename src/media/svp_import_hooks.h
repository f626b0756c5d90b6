// The services of higher subsystems that the vocal-synthesiser project import calls: whether a layer
// records live input or a capture runs, the undo step of the current track, the side panels, the
// fepping task's target layer, continue flag, vocal presets and wave-file start. Media declares them
// here and calls them through SvpImport*; the shell installs the real services at start-up
// (SetSvpImportHooks); a missing one has the harmless default its member names. Main thread.
#pragma once

#include <cstdint>

// The installed services; a null member falls back to the default written beside it.
struct SvpImportHooks {
    // True while a layer receives live input or an audio capture runs. Default: false.
    bool (*recordingActive)();
    // Stores one undo step of the current track. Default: nothing.
    void (*storeUndoStep)();
    // Rebuilds the side panels. Default: nothing.
    void (*rebuildSidePanels)();
    // Sets the layer id the next fep gives its notes (-1: none, an ordinary fep). Default: nothing.
    void (*setTargetLayer)(int32_t layerId);
    // Raises the flag on which the fepping idle pump runs the next import step. Default: nothing.
    void (*raiseContinue)();
    // Sets the fepping options for one imported vocal track, with its pitch-guide file or null.
    // Default: nothing.
    void (*prepareVocalImport)(const char16_t* pitchGuidePath);
    // Starts the fep of the wave file into the current track from startTime; true when it started.
    // Default: false.
    bool (*openWaveFile)(const char16_t* path, float startTime);
};

// Installs the services and returns the ones they replace. Start-up, main thread.
SvpImportHooks SetSvpImportHooks(SvpImportHooks hooks);

// The calls through the installed services, with the defaults above.
bool SvpImportRecordingActive();
void SvpImportStoreUndoStep();
void SvpImportRebuildSidePanels();
void SvpImportSetTargetLayer(int32_t layerId);
void SvpImportRaiseContinue();
void SvpImportPrepareVocalImport(const char16_t* pitchGuidePath);
bool SvpImportOpenWaveFile(const char16_t* path, float startTime);
