// The Fep options (see fepper_options.h). Relies on DLSettings for the stored options. Main thread.
#include "engine/fepper/fepper_options.h"

#include "platform/editor_setting_values.h"
#include "platform/wide_string.h"

// Keeps the Fep options that last only for the run and packs them with the stored ones from
// DLSettings into one option word. The separation choice, read through FepperChoice, decides the
// path: a single instrument goes from table row to id to one bit, while the other choices gather
// stem flags and then model bits. The Traktor word fixes its stems but shares the GPU and
// speed/quality steps. Row order matters, because a kind is a row's index.
const FepperInstrumentRow FepperInstrumentTable[kFepperInstrumentRows] = {
    {0xFF06, "MGS_Fepper_MaxNotes_1", "MGS_Fepper_MaxNotes_Desc_1"},
    {0xFF00, "MGS_Fepper_MaxNotes_5", "MGS_Fepper_MaxNotes_Desc_5"},
    {0xFF01, "MGS_Fepper_MaxNotes_6", "MGS_Fepper_MaxNotes_Desc_6"},
    {0xFF02, "MGS_Fepper_MaxNotes_7", "MGS_Fepper_MaxNotes_Desc_7"},
    {0xFF03, "MGS_Fepper_MaxNotes_8", "MGS_Fepper_MaxNotes_Desc_8"},
    {0xFF05, "MGS_Fepper_MaxNotes_9", "MGS_Fepper_MaxNotes_Desc_9"},
    {1, "MGS_Fepper_MaxNotes_1", "MGS_Fepper_MaxNotes_Desc_1"},
    {0, "MGS_Fepper_MaxNotes_4", "MGS_Fepper_MaxNotes_Desc_4"},
};

// Read and written without a null check, so it has to point at a live variable at all times.
uint32_t* FepperChoice = &DLSettings.separationChoice;
bool FepperSeveralProcesses = false;
bool FepperSingleInstrumentOnly = false;
uint16_t FepperMaxNotesCode = 0xFFFF;
int32_t FepperGpuMemoryMB = 0;

namespace {

// Units of the speed/quality text buffer.
constexpr int32_t kSpeedQualityTextUnits = 256;
constexpr int32_t kHighestSpeedQuality = 3;

// The speed/quality bits of the word; a choice outside 0..3 (-1 stands for "not chosen yet") adds
// nothing rather than spilling into the neighbouring bits.
uint32_t SpeedQualityBits() {
    // Choice 2 gives 2 << 20 = 0x200000, inside kFepperSpeedQualityMask.
    const int32_t choice = DLSettings.speedQualityChoice;
    if (choice < 0 || choice > kHighestSpeedQuality) return 0;
    return static_cast<uint32_t>(choice) << kFepperSpeedQualityShift;
}

// The model bits of a multi-instrument choice.
uint32_t ModelBits(uint32_t choice) {
    // Both models give 0x20 + 0x4 + 0x10 + 0x2 = 0x36; the single-instrument choice falls to the
    // default and adds nothing.
    switch (choice) {
        case kFepperChoiceFourStems: return kFepperStartFourStem | kFepperWantFourStem;
        case kFepperChoiceSixStems: return kFepperStartSixStem | kFepperWantSixStem;
        case kFepperChoiceBoth:
            return kFepperStartFourStem | kFepperWantFourStem | kFepperStartSixStem | kFepperWantSixStem;
        default: return 0;
    }
}

// The single bit an instrument id stands for.
uint32_t SingleInstrumentBit(uint16_t id) {
    // Ids without a case of their own, including the 0xFFFF of a kind outside the table, end up as
    // voice.
    switch (id) {
        case 0: return kFepperDrums;
        case 0xFF02: return kFepperBass;
        case 0xFF05: return kFepperOther;
        case 0xFF06: return kFepperWideFew;
        default: return kFepperVoice;
    }
}

uint32_t Store(uint32_t* out, uint32_t word) {
    if (out != nullptr) *out = word;
    return word;
}

}  // namespace

uint16_t FepperInstrumentIdOfKind(uint32_t kind) {
    return kind < static_cast<uint32_t>(kFepperInstrumentRows) ? FepperInstrumentTable[kind].instrumentId : 0xFFFF;
}

uint32_t FepperKindFromInstrumentId(uint16_t id) {
    for (int32_t row = 0; row < kFepperInstrumentRows; ++row) {
        if (FepperInstrumentTable[row].instrumentId == id) return static_cast<uint32_t>(row);
    }
    // 0 is also the index of the first row, so a caller can't tell an unknown id from 0xFF06.
    return 0;
}

// Writes through FepperChoice, so it replaces whatever choice the pointed-to variable held, single
// instrument included.
void FepperUpdateInstrumentChoice() {
    *FepperChoice = DLSettings.separateOther && DLSettings.separateGuitarPiano ? kFepperChoiceBoth
                                                                               : kFepperChoiceFourStems;
}

// The division drops the remainder: 8192 / 512 = 16 passes, 7679 / 512 = 14 does not, and 7680 is
// the least that does.
bool FepperHasEnoughMemory() { return FepperGpuMemoryMB / 512 > 14; }

bool FepperGpuInUse() { return DLSettings.useGpu && FepperHasEnoughMemory(); }

// Adding works like OR here because no bit is added twice; a repeated bit would carry into its
// neighbour.
uint32_t FepperOptionWord(uint32_t* out) {
    uint32_t word = DLSettings.downmixToMono ? kFepperDownmix : 0;
    if (DLSettings.reduceThreads) word += kFepperReduceThreads;
    if (FepperSeveralProcesses) word += kFepperSeveralProcesses;
    const uint32_t choice = *FepperChoice;
    // This path returns early, so the GPU, stems-only, speed/quality and model bits stay clear for
    // a single instrument.
    if (choice == kFepperChoiceSingle) {
        return Store(out, word + SingleInstrumentBit(FepperInstrumentIdOfKind(DLSettings.singleInstrumentChoice)));
    }
    if (DLSettings.separateBass) word += kFepperBass;
    if (DLSettings.separateDrums) word += kFepperDrums;
    if (DLSettings.separateVoice) word += kFepperVoice;
    if (DLSettings.separateOther) {
        // Guitar and piano count only while the other stem is wanted; together the three add
        // 0x40005000.
        word += DLSettings.separateGuitarPiano ? kFepperOther | kFepperPiano | kFepperGuitar : kFepperOther;
    }
    if (FepperGpuInUse()) word += kFepperUseGpu;
    if (DLSettings.saveStemsOnly) word += kFepperStemsOnly;
    word += SpeedQualityBits();
    return Store(out, word + ModelBits(choice));
}

uint32_t FepperTraktorOptionWord(uint32_t* out, bool sendDirect) {
    uint32_t word = kFepperOther | kFepperVoice | kFepperBass | kFepperDrums;
    if (sendDirect) word += kFepperStemsOnly;
    if (FepperGpuInUse()) word += kFepperUseGpu;
    word += SpeedQualityBits();
    // The stems alone make 0x4E00, and the four-stem choice raises that to 0x4E24. With any other
    // choice, both models included, no model bits are set.
    if (*FepperChoice == kFepperChoiceFourStems) word += ModelBits(kFepperChoiceFourStems);
    return Store(out, word);
}

const char16_t* FepperSpeedQualityText(int32_t choice) {
    // The next valid call overwrites the text, so a caller that needs to keep it must copy it;
    // until the first valid choice it is empty.
    static char16_t text[kSpeedQualityTextUnits] = {};
    static const char16_t* const kNames[] = {u"Fast Separation", u"Good Vocals", u"Highest Quality",
                                             u"Ultra (Takes time)"};
    if (choice >= 0 && choice <= kHighestSpeedQuality) WideCopy(text, kSpeedQualityTextUnits, kNames[choice]);
    return text;
}
