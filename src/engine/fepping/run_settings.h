// The settings of one analysis run in one record: the mode code asked for and what it fixes (voices,
// selection pass budget, mode flags, fundamental range), the frame and block sizes, sample rate,
// analysed channels and the fepped range. DLAnalysisStart makes the run's record from the fep options
// before any worker exists and hands it to the workers (DLWorkerRun); a pending mode is applied to it
// under WorkerMutex. Each worker sets its block state up for the record and copies it into the state
// (DLBlockState::run) when it takes a block, reading only its copy; the feed sizes and hands over the
// blocks and the note passes finish the notes by the run's record, so analysis parameters and views
// changed while the run goes on do not reach it. DLCurrentRun and the mode globals of
// analysis_modes.h are read-only views of the record last published.
#pragma once

#include <cstdint>

struct DLRunSettings {
    uint16_t modeCode = 0;  // the mode code or plain voice count the run was asked for
    uint16_t voices = 0;    // voices sought per frame (0 = the default block path)
    int32_t passBudget = 24;  // selection passes per frame
    uint8_t modeFewPeaks = 0;
    uint8_t modeVoice = 0;    // modes 65280 and 65284
    uint8_t modeWide = 0;     // mode 65286
    uint8_t modeLow = 0;      // mode 65282
    uint8_t modeDense = 0;    // mode 65285
    uint8_t modeGeneral = 0;  // plain voice counts other than 12
    uint8_t mode65281 = 0;
    uint8_t mode65283 = 0;
    uint8_t mode65024 = 0;
    float fundamentalMin = 31.0f;        // lowest fundamental sought, Hz
    float fundamentalMax = 4300.0f;      // highest fundamental sought, Hz
    float choiceFrequencyMax = 4300.0f;  // highest fundamental the candidate choice accepts, Hz
    float lowestFrequency = 21.0f;       // lowest analysed frequency, Hz
    float highestFrequency = 22050.0f;   // highest analysed frequency, Hz
    uint32_t sampleRate = 0;      // the current track's rate when the run started
    uint32_t frameSize = 0;       // samples of one frame step
    uint32_t blockFrames = 0;     // DLBlockFrames when the run started
    uint32_t overlapFrames = 0;   // DLOverlapFrames when the run started
    uint32_t channelGroups = 1;   // 1 mono, 3 mix/left/right
    float rangeStart = -1.0f;     // FepRangeStart when the run started
    float rangeEnd = -1.0f;       // FepRangeEnd when the run started
};

// The record the workers of the current (or last) run analyse by. Written by DLAnalysisStart before
// the workers exist and by a worker applying a pending mode while it holds WorkerMutex; the workers
// copy it under WorkerMutex. Its geometry, never changed while the run goes on, is read by the feed
// without a lock; the whole record is read without one once the run's workers have stopped (the
// fepping task's finish and note passes, and instrument recognition asking which mode the notes were
// made in).
extern DLRunSettings DLWorkerRun;

// The view of the run settings last published (DLPublishRunSettings, analysis_modes.h): the worker
// run's record, or what a run set up without workers (the unpitched-buffer set-up) made. For what
// reads the mode from outside a run (editing effects).
extern DLRunSettings DLCurrentRun;

// Fills the run record's geometry from the current track, the analysis parameters and the fep options:
// rate, frame size, block and overlap frames, channel groups, the analysed frequency range (the current
// track's, by its rate: DLAnalysedFrequencyRange) and the fepped range. Starting thread, before any
// worker runs.
void DLRunSettingsTakeGeometry(DLRunSettings* run);
