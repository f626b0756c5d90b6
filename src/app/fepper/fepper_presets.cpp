// The Fep option presets and the disk-space check (see fepper_presets.h). Relies on the options
// (fepper_options.h, DLSettings), the fep options of the fepping task (time range, target layer), the
// guide frequencies, the vocal-synthesiser import's guide data and the alert box. Main thread.
#include "app/fepper/fepper_presets.h"

#include "engine/fepper/fepper_options.h"
#include "engine/fepping/fepping_state.h"
#include "engine/fepping/guide_frequencies.h"
#include "engine/fepping_options.h"
#include "media/svp_import.h"
#include "platform/editor_setting_values.h"
#include "platform/file_operations.h"
#include "platform/message_text.h"
#include "platform/task.h"
#include "scripting/host/alert_box.h"

namespace {

constexpr const char16_t* kFreeSpaceWarning =
    u"15 GB of free disk space is recommended for Fepping multiple instruments, to prevent your system becoming "
    u"unstable.\n\nPlease free up disk space and click OK if you would like to proceed, otherwise Cancel.";
constexpr const char16_t* kTraktorQuestion =
    u"Would you like to clean-up or edit the stems in Korvo before sending to Traktor?";
constexpr uint32_t kTitleUnits = 256;

// The choices the presets point the choice in use at.
uint32_t singleInstrumentChoice = kFepperChoiceSingle;
uint32_t traktorChoice = kFepperChoiceFourStems;
// The Traktor road's shown-once mark of the disk-space warning.
bool traktorSpaceWarningShown = false;

void ClearTimeRange() {
    FepRangeStart = -1.0f;
    FepRangeEnd = -1.0f;
}


// The speed/quality and engine version every preset makes usable.
void SettleQualityAndEngine() {
    if (DLSettings.speedQualityChoice < 0) DLSettings.speedQualityChoice = FepperDefaultSpeedQuality;
    if (DLSettings.mlEngineVersion == 0) DLSettings.mlEngineVersion = FepperDefaultEngineVersion;
}

// The common steps of the single-instrument presets.
void SingleInstrumentPreset() {
    singleInstrumentChoice = kFepperChoiceSingle;
    FepperChoice = &singleInstrumentChoice;
    FepperSingleInstrumentOnly = true;
    SettleQualityAndEngine();
    DLSettings.downmixToMono = false;
    ClearTimeRange();
}

}  // namespace

void FepperClearGuides() {
    DLLoadGuideFrequencies(nullptr);
    SvpClearGuideData();
    FepTargetLayer = -1;
}

bool FepperDiskSpaceCheck(uint64_t freeBytes, bool* shownMark) {
    if ((freeBytes >> 30) >= kFepperFreeSpaceWarningGB || *shownMark || !IsMainTask()) return true;
    char16_t title[kTitleUnits];
    LoadString(0, "MGS_QDerror", title, kTitleUnits);
    *shownMark = true;
    return MessageBox(kFreeSpaceWarning, title, kAlertOkCancelQuestion) == kAlertOk;
}

bool FepperPresetRenderedSamples() {
    SingleInstrumentPreset();
    FepperClearGuides();
    return true;
}

bool FepperPresetScript() {
    SingleInstrumentPreset();
    FepperClearGuides();
    return true;
}

bool FepperPresetSvp(const char16_t* pitchGuidePath) {
    SingleInstrumentPreset();
    DLSettings.reduceThreads = false;
    // A sung part gets neither detected nor default bar lines.
    // No other analysis value is defined for sung vocals: these two switches are the whole set.
    RhythmAfterFep = 0;
    DefaultBarsOption = 0;
    DLLoadGuideFrequencies(pitchGuidePath);
    return true;
}

bool FepperPresetTraktor(bool* sendDirect) {
    char16_t title[kTitleUnits];
    LoadString(0, "WT_QDM", title, kTitleUnits);
    const bool direct = MessageBox(kTraktorQuestion, title, kAlertYesNoQuestion) != kAlertYes;
    if (sendDirect != nullptr) *sendDirect = direct;
    traktorChoice = kFepperChoiceFourStems;
    FepperChoice = &traktorChoice;
    FepperSingleInstrumentOnly = false;
    SettleQualityAndEngine();
    if (FepperHasEnoughMemory()) {
        DLSettings.useGpu = true;
        DLSettings.speedQualityChoice = 0;
    }
    ClearTimeRange();
    DLSettings.downmixToMono = false;
    FepperClearGuides();
    return FepperDiskSpaceCheck(GetFreeDiskSpace(nullptr), &traktorSpaceWarningShown);
}
