// The prepared analysis run the engine benchmarks measure: one 44100 Hz track of 512-sample frames,
// 32-frame blocks, the full frequency range (the run's record takes it from the rate) and one channel
// group.
#pragma once

#include "document/notes/note_record.h"
#include "document/harmonics/sine_table.h"
#include "document/tracks/track_table.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/analysis/block_state.h"
#include "engine/fepping/analysis_modes.h"
#include "engine/fepping/analysis_workers.h"
#include "engine/fepping_options.h"

// Sets up the run (prepareOnly: start no workers) in the mode FepAnalysisMode asks for. The caller then
// readies its block state.
inline void PrepareBenchAnalysisRun(bool prepareOnly) {
    DLNumTracks = 1;
    DLCurrentTrack = 0;
    DLTracks[0].flags = kTrackSlotInUse;
    DLTracks[0].frameSize = 512;
    DLTracks[0].timeStep = 512.0 / 44100.0;
    DLTracks[0].sourceFormat.sampleRate = 44100;
    DLBlockFrames = 32;
    DLOverlapFrames = 32;
    AnalysisChannelSlots = 1;
    SineTableInit();
    DLAnalysisStart(false, prepareOnly);
}

// Readies a worker's block state on the prepared run for the peak and group stages: the run's spectra,
// the worker's tables and the fundamental range the mode of its run record seeks.
inline void PrepareBenchWorker(DLBlockState* state) {
    DLAnalysisSetupRunSpectra();
    DLWorkerContextInit(state);
    state->fundamentalMin = state->run.fundamentalMin;
    state->fundamentalMax = state->run.fundamentalMax;
    state->choiceFrequencyMax = state->run.choiceFrequencyMax;
}
