// The Fep options: what the next files are separated into and how. The stored options live in the
// engine's settings record (DLSettings, platform/editor_setting_values.h, keys "QD Fepper ..."); this file
// adds the ones kept only for the run (the separation choice in use, the several-processes option, the
// single-instrument-only mark, the GPU memory found), the single-instrument table, and packs all of them
// into the 32-bit separation option word that every queued Fep carries in its FepList entry. The time
// range of the options is FepRangeStart / FepRangeEnd (engine/fepping_options.h).
// Main thread: the dialog, the presets, the queue and the pump set and read them.
#pragma once

#include <cstdint>

// Bits of the separation option word.
constexpr uint32_t kFepperWantSixStem = 0x2;           // six-stem model result wanted
constexpr uint32_t kFepperWantFourStem = 0x4;          // four-stem model result wanted
constexpr uint32_t kFepperStartSixStem = 0x10;         // six-stem pre-separation still to start
constexpr uint32_t kFepperStartFourStem = 0x20;        // four-stem pre-separation still to start
constexpr uint32_t kFepperSixStemRunning = 0x80;
constexpr uint32_t kFepperFourStemRunning = 0x100;
constexpr uint32_t kFepperWorkToCome = 0x1F8;          // pre-separation queued or running, or stems due
constexpr uint32_t kFepperSeparationRunning = 0x1C0;   // some pre-separation runs
constexpr uint32_t kFepperDrums = 0x200;
constexpr uint32_t kFepperBass = 0x400;
constexpr uint32_t kFepperVoice = 0x800;
constexpr uint32_t kFepperPiano = 0x1000;
constexpr uint32_t kFepperWideFew = 0x2000;            // single instrument of id 0xFF06
constexpr uint32_t kFepperOther = 0x4000;
constexpr uint32_t kFepperDownmix = 0x8000;
constexpr uint32_t kFepperReduceThreads = 0x10000;
constexpr uint32_t kFepperSeveralProcesses = 0x20000;
constexpr uint32_t kFepperStemsOnly = 0x80000;
constexpr uint32_t kFepperSpeedQualityShift = 20;
constexpr uint32_t kFepperSpeedQualityMask = 0x700000;
constexpr uint32_t kFepperUseGpu = 0x800000;
constexpr uint32_t kFepperSectionShift = 24;
constexpr uint32_t kFepperSectionMask = 0x1F000000;    // index of the section being pre-separated
constexpr uint32_t kFepperInSections = 0x20000000;     // the source is pre-separated in sections
constexpr uint32_t kFepperGuitar = 0x40000000;

// The separation choices: one instrument, four stems, the six-stem model only, or both models.
constexpr uint32_t kFepperChoiceSingle = 0;
constexpr uint32_t kFepperChoiceFourStems = 1;
constexpr uint32_t kFepperChoiceSixStems = 2;
constexpr uint32_t kFepperChoiceBoth = 3;

// Rows of the single-instrument table; a queue entry's kind is an index into it.
constexpr int32_t kFepperInstrumentRows = 8;
struct FepperInstrumentRow {
    uint16_t instrumentId;      // the analysis mode the kind runs in
    const char* nameKey;        // message key of its name
    const char* descriptionKey; // message key of its description
};
extern const FepperInstrumentRow FepperInstrumentTable[kFepperInstrumentRows];

// The instrument id of a kind; an index outside the table gives 0xFFFF (no row's id).
uint16_t FepperInstrumentIdOfKind(uint32_t kind);
// The index of the first row with the id; 0 when none has it.
uint32_t FepperKindFromInstrumentId(uint16_t id);

// The separation choice in use: each road points it at its own variable (the normal choice, the
// FepLink choice in DLSettings, or a preset's own). Never null.
extern uint32_t* FepperChoice;
// The analysis mode of the single instrument last chosen in the options dialog, which an audio file
// opened into Korvo itself is fepped in; 0xFFFF before the dialog was shown.
extern uint16_t FepperMaxNotesCode;
// Several Fepper processes share the work (set only when a queue is resumed).
extern bool FepperSeveralProcesses;
// While set, the options dialog offers only the single-instrument choice.
extern bool FepperSingleInstrumentOnly;
// Usable GPU memory in MB found by FepperProbeGpu (app/fepper/fepper_gpu_probe.h): 8192 with the GPU
// back end, else 0.
extern int32_t FepperGpuMemoryMB;

constexpr int32_t FepperDefaultSpeedQuality = 0;
constexpr uint16_t FepperDefaultEngineVersion = 4;

// Sets the choice in use to both models when the other and the guitar-and-piano options are on, else
// to four stems.
void FepperUpdateInstrumentChoice();

// True when FepperGpuMemoryMB / 512 exceeds 14, that is exactly when the probe found the GPU.
bool FepperHasEnoughMemory();
// True when the use-GPU option is on and FepperHasEnoughMemory.
bool FepperGpuInUse();

// The separation option word of the current options: downmix, reduce threads, several processes;
// with a multi-instrument choice the stems wanted, GPU, stems only, speed/quality and the model bits;
// with the single-instrument choice the one bit of the chosen instrument. A speed/quality outside
// 0..3 (the unset -1) adds nothing. Writes *word when word is not null and returns the word.
uint32_t FepperOptionWord(uint32_t* word);
// The fixed word of the Traktor road: other, voice, bass and drums; stems only with sendDirect; GPU;
// speed/quality; the four-stem model bits when the choice in use is four stems.
uint32_t FepperTraktorOptionWord(uint32_t* word, bool sendDirect);

// The name of speed/quality choice 0..3 ("Fast Separation", "Good Vocals", "Highest Quality",
// "Ultra (Takes time)") in one static buffer of 256 units, which is returned; any other choice
// returns the buffer as it was. Main thread.
const char16_t* FepperSpeedQualityText(int32_t choice);
