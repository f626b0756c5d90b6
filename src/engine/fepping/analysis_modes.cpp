// The analysis mode settings and their table (see analysis_modes.h). Relies on the current track's
// sample rate.
#include "engine/fepping/analysis_modes.h"

#include <algorithm>
#include <initializer_list>

#include "document/tracks/track_table.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/fepping/run_settings.h"

// Turns a mode code into the voices, pass budget, flags and frequency limits of a run record, and
// copies a published record into the globals here. An immediate mode change works on a copy of
// DLCurrentRun and publishes it once complete, while a pending one only leaves its code in
// pendingMode. Apart from pendingMode and polyphonyCap, which are inputs, these globals are
// overwritten by each publish, so setting one does not change the run.
uint16_t polyphony = 0;
uint16_t polyphonyCap = 12;
std::atomic<uint16_t> pendingMode{kNoPendingMode};
int32_t passBudget = 24;
uint8_t modeFewPeaks = 0;
uint8_t modeVoice = 0;
uint8_t modeWide = 0;
uint8_t modeLow = 0;
uint8_t modeDense = 0;
uint8_t modeGeneral = 0;
uint8_t mode65281 = 0;
uint8_t mode65283 = 0;
uint8_t mode65024 = 0;
float DLFundamentalMin = 31.0f;
float DLFundamentalMax = 4300.0f;
float DLChoiceFrequencyMax = 4300.0f;

namespace {

// One row of the mode table. A negative fmin keeps the previous value; 0 takes the general low end.
struct ModeRow {
    uint16_t code;
    uint16_t voices;
    int32_t passes;
    uint8_t* flags[2];
    float fmin;
    float fmax;
    float fsel;
};

constexpr float kGeneralLow = 0.0f;
constexpr float kKeepLow = -1.0f;

// Publishes the run's mode settings to the process-wide views.
void PublishModeViews(const DLRunSettings& run) {
    polyphony = run.voices;
    passBudget = run.passBudget;
    modeFewPeaks = run.modeFewPeaks;
    modeVoice = run.modeVoice;
    modeWide = run.modeWide;
    modeLow = run.modeLow;
    modeDense = run.modeDense;
    modeGeneral = run.modeGeneral;
    mode65281 = run.mode65281;
    mode65283 = run.mode65283;
    mode65024 = run.mode65024;
    DLFundamentalMin = run.fundamentalMin;
    DLFundamentalMax = run.fundamentalMax;
    DLChoiceFrequencyMax = run.choiceFrequencyMax;
}

}  // namespace

// Works only on the given record and publishes nothing. The record's lowestFrequency must be set
// beforehand, because the general low end comes from it: 100 Hz gives 50 Hz, while 40 Hz gives 31
// Hz. A null target is ignored.
void DLApplyAnalysisMode(DLRunSettings* target, uint16_t code) {
    if (target == nullptr) return;
    DLRunSettings& run = *target;
    for (uint8_t* flag : {&run.modeFewPeaks, &run.modeVoice, &run.modeWide, &run.modeLow, &run.modeDense,
                          &run.modeGeneral, &run.mode65281, &run.mode65283, &run.mode65024}) {
        *flag = 0;
    }
    run.modeCode = code;
    run.passBudget = 24;
    // The table is built on each call because its flag pointers point into this particular record.
    const ModeRow kRows[] = {
        {kModeVoiceFew, 8, 16, {&run.modeFewPeaks, &run.modeVoice}, 80.0f, 1100.0f, 1100.0f},
        {kMode65281, 8, 16, {&run.modeFewPeaks, &run.mode65281}, 40.0f, 4300.0f, 1800.0f},
        {kModeLowPair, 2, 4, {&run.modeFewPeaks, &run.modeLow}, kGeneralLow, 550.0f, 550.0f},
        {kMode65283, 8, 16, {&run.modeFewPeaks, &run.mode65283}, kGeneralLow, 4300.0f, 4300.0f},
        {kModeVoicePair, 2, 6, {&run.modeVoice, nullptr}, 80.0f, 1100.0f, 1100.0f},
        {kModeDense, 12, 64, {&run.modeDense, nullptr}, kGeneralLow, 4300.0f, 4300.0f},
        {kModeWideFew, 8, 16, {&run.modeFewPeaks, &run.modeWide}, kKeepLow, 4300.0f, 4300.0f},
    };
    // Half the run's lowest analysed frequency, never below 31 Hz (31 Hz with the usual 21 Hz limit).
    const float generalLow = std::max(31.0f, run.lowestFrequency * 0.5f);
    const ModeRow* row = nullptr;
    for (const ModeRow& candidate : kRows) {
        if (candidate.code == code) row = &candidate;
    }
    if (row == nullptr) {
        // A code without a row is itself the voice count: 5 asks for 5 voices and sets
        // modeGeneral, while 12 leaves that flag clear.
        run.voices = code;
        run.modeGeneral = code != 12 ? 1 : 0;
        run.mode65024 = code == kMode65024 ? 1 : 0;
        run.fundamentalMin = generalLow;
        run.fundamentalMax = 4300.0f;
        run.choiceFrequencyMax = 4300.0f;
    } else {
        run.voices = row->voices;
        run.passBudget = row->passes;
        for (uint8_t* flag : row->flags) {
            if (flag != nullptr) *flag = 1;
        }
        // 65286 keeps the low end the run held before.
        if (row->fmin == kGeneralLow) run.fundamentalMin = generalLow;
        else if (row->fmin > 0.0f) run.fundamentalMin = row->fmin;
        run.fundamentalMax = row->fmax;
        run.choiceFrequencyMax = row->fsel;
    }
    // Capping last covers both branches; code 65024, taken as a voice count above, comes down to
    // 12 with the starting cap.
    run.voices = std::min(run.voices, polyphonyCap);
}

void DLPublishRunSettings(const DLRunSettings& run) {
    DLCurrentRun = run;
    PublishModeViews(run);
}

void DLSetAnalysisMode(uint16_t code, bool pending) {
    if (pending) {
        pendingMode.store(code);
        return;
    }
    // Cleared first, so that an older pending request cannot replace this mode at a later block.
    pendingMode.store(kNoPendingMode);
    DLRunSettings run = DLCurrentRun;
    DLApplyAnalysisMode(&run, code);
    DLPublishRunSettings(run);
}

void DLResetRunSettings() {
    pendingMode.store(kNoPendingMode);
    // The workers' record is reset as well, so LastAnalysisModeCode returns 0 afterwards.
    DLWorkerRun = DLRunSettings{};
    DLPublishRunSettings(DLRunSettings{});
}

uint32_t DLBinCountFor(uint32_t sampleRate) {
    // Adding 0.5001 before the cut rounds to the nearest whole number: 96000 Hz gives 6400, and
    // the doubling below then stops at 4096.
    const uint32_t v = static_cast<uint32_t>(static_cast<double>(sampleRate) / 15.0 + 0.5001);
    uint32_t p = 2;
    while (p * 2 <= v && p < 32768) p *= 2;
    return p;
}

uint32_t DLBinCountForRate() {
    const DLTrack* track = DLTrackRecord(-1);
    // Without a track the rate is 0, which never enters the doubling loop and so yields the
    // minimum of 2.
    return DLBinCountFor(track != nullptr ? track->sourceFormat.sampleRate : 0);
}

uint32_t DLRunModeCode(const DLRunSettings& run) {
    if (run.modeDense != 0) return kModeDense;
    if (run.modeWide != 0) return kModeWideFew;
    if (run.modeLow != 0) return kModeLowPair;
    if (run.mode65283 != 0) return kMode65283;
    if (run.mode65281 != 0) return kMode65281;
    // Several modes set modeFewPeaks, so it identifies none by itself and only separates the two
    // voice modes here.
    if (run.modeVoice != 0) return run.modeFewPeaks != 0 ? kModeVoiceFew : kModeVoicePair;
    return 0;
}

uint32_t LastAnalysisModeCode() { return DLRunModeCode(DLWorkerRun); }
