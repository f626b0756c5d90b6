// The analysis mode table: DLApplyAnalysisMode derives the voices sought per frame, the selection pass
// budget, the mode flags and the fundamental range from a mode code into a run record
// (engine/fepping/run_settings.h). DLAnalysisStart makes the run's record and hands it to the workers;
// the analysis reads only the worker's copy (DLBlockState::run), the feed and the note passes the run's
// record. The globals below are read-only views of the last record published (DLPublishRunSettings)
// for what looks at the run from outside it (editing effects, the quiet-tail trim). Published on the
// starting thread, or by a worker applying a pending mode under WorkerMutex.
#pragma once

#include <atomic>
#include <cstdint>

struct DLRunSettings;

// Mode codes the fep options offer besides plain voice counts.
constexpr uint16_t kModeVoiceFew = 65280;
constexpr uint16_t kMode65281 = 65281;
constexpr uint16_t kModeLowPair = 65282;
constexpr uint16_t kMode65283 = 65283;
constexpr uint16_t kModeVoicePair = 65284;
constexpr uint16_t kModeDense = 65285;
constexpr uint16_t kModeWideFew = 65286;
constexpr uint16_t kMode65024 = 65024;
// No pending mode.
constexpr uint16_t kNoPendingMode = 65535;

// The voices sought per frame of the current (or last) run (0 selects the default block path, 1 the
// shortest minimum track length). The mode a fep asks for is FepAnalysisMode (fepping_options.h).
extern uint16_t polyphony;
extern uint16_t polyphonyCap;             // upper bound of polyphony; 12 at start
extern std::atomic<uint16_t> pendingMode; // a mode to apply at the next block; kNoPendingMode none
extern int32_t passBudget;                // selection passes per frame; 24 by default
extern uint8_t modeFewPeaks;
extern uint8_t modeVoice;    // modes 65280 and 65284
extern uint8_t modeWide;     // mode 65286
extern uint8_t modeLow;      // mode 65282
extern uint8_t modeDense;    // mode 65285
extern uint8_t modeGeneral;  // plain voice counts other than 12
extern uint8_t mode65281;
extern uint8_t mode65283;
extern uint8_t mode65024;
extern float DLFundamentalMin;     // lowest fundamental sought, Hz
extern float DLFundamentalMax;     // highest fundamental sought, Hz
extern float DLChoiceFrequencyMax; // highest fundamental the candidate choice accepts, Hz

// Applies the mode code's row to the record: clears every mode flag, sets the pass budget to 24, then
// the code's voices, pass budget, flags and fundamental range (the low end max(31, half the record's
// lowest analysed frequency), kept as the record held it by 65286); the voices are then held to polyphonyCap.
// Leaves the record's geometry alone. Any thread, on a record it owns.
void DLApplyAnalysisMode(DLRunSettings* run, uint16_t code);

// Makes the record the current run's view: DLCurrentRun and the mode views above. Starting thread, or a
// worker applying a pending mode under WorkerMutex.
void DLPublishRunSettings(const DLRunSettings& run);

// With pending set, only stores code as the pending mode (which the running workers apply to their run
// at their next block). Otherwise clears the pending mode, applies the code to a copy of DLCurrentRun
// (DLApplyAnalysisMode) and publishes it. Starting thread.
void DLSetAnalysisMode(uint16_t code, bool pending);

// Puts DLWorkerRun and DLCurrentRun back to their defaults (no mode flags, 0 voices, 24 passes,
// 31 .. 4300 Hz, no geometry), clears the pending mode and publishes the defaults to the views.
// Starting thread, while no worker runs.
void DLResetRunSettings();

// The mode code of a run record, from its mode flags: one of 65280 .. 65286, or 0 for the general mode
// (plain voice counts).
uint32_t DLRunModeCode(const DLRunSettings& run);

// The mode code of the last analysis, from the record its workers analysed by (DLWorkerRun,
// run_settings.h). What instrument recognition asks to put a single instrument's notes on its one
// layer, and which percussion kinds start on the Percussion layer.
uint32_t LastAnalysisModeCode();

// Analysis bins per frame for the current track's rate: the largest power of two not above
// trunc(rate / 15 + 0.5001), within 2 .. 32768 (2048 at 44100 Hz). 2 without a current track.
uint32_t DLBinCountForRate();
// The same for a given rate.
uint32_t DLBinCountFor(uint32_t sampleRate);
