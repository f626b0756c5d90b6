// The services of higher subsystems that the vocal-synthesiser project import calls: whether a layer records live
// input or a capture runs, the undo step of the current track, making a track's layer (the layer commands), the
// fepping task's target layer, continue flag, vocal presets and wave-file start. Media declares them here and
// calls them through SvpImport*; the shell installs the real services at start-up (SetSvpImportHooks); a call
// while none is installed stops the program. Main thread.
#pragma once

#include <cstdint>

#include "platform/rgb_color.h"

// The installed services; the program's composition root installs every one.
struct SvpImportHooks {
    // True while a layer receives live input or an audio capture runs.
    bool (*recordingActive)();
    // Stores one undo step of the current track.
    void (*storeUndoStep)();
    // Makes a layer of the current track named name, as the new-layer command does without asking, and
    // gives it colour when not null (no undo step of its own). Returns its id, or -1 when none was made.
    int32_t (*createLayer)(const char16_t* name, const RGBColor* colour);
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
int32_t SvpImportCreateLayer(const char16_t* name, const RGBColor* colour);
void SvpImportSetTargetLayer(int32_t layerId);
void SvpImportRaiseContinue();
void SvpImportPrepareVocalImport(const char16_t* pitchGuidePath);
bool SvpImportOpenWaveFile(const char16_t* path, float startTime);
