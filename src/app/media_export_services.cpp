// The shell's services of the media exports (see media_export_services.h). Relies on
// render/render_file.h, render/note_rendering.h, render/effects/note_time_effects.h,
// scripting/python_library_calls.h, gui/progress_overlay.h, recognition/layer_operations.h and
// recognition/track_stems.h, the FepList (storage/fep_list.h, fep_name_kinds.h), platform/locked_file.h,
// the transport and the Yes/No question. Main thread.
#include "app/media_export_services.h"

#include "app/shell/yes_no_question.h"
#include "document/note_record.h"
#include "audio_io/playback/transport.h"
#include "gui/progress_overlay.h"
#include "media/media_export_hooks.h"
#include "recognition/layer_operations.h"
#include "render/effects/note_time_effects.h"
#include "render/note_rendering.h"
#include "recognition/track_stems.h"
#include "render/render_file.h"
#include "scripting/python_library_calls.h"
#include "storage/fep_list.h"
#include "document/fep_name_kinds.h"
#include "platform/locked_file.h"

namespace {

void BeginExportProgress(const char16_t* text) { BeginProgress(text, 0, 0, 0, false, -1); }

bool ListedHandOverEntry(int32_t fep, HandOverEntry* entry) {
    if (fep < 0) return false;
    FepListEntry* listed = FepListEntryAt(fep);
    if (listed == nullptr) return false;
    entry->name = listed->name;
    entry->origin = OriginTagProTools(fep)  ? HandOverOrigin::ProTools
                    : OriginTagFepLink(fep) ? HandOverOrigin::FepLink
                    : OriginTagTraktor(fep) ? HandOverOrigin::Traktor
                                            : HandOverOrigin::None;
    entry->sourcePath = listed->sourcePath;
    entry->track = listed->track;
    entry->dawName = listed->dawName;
    entry->dawNameUnits = kFepDawNameCapacity;
    entry->dawBundleId = listed->dawBundleId;
    entry->dawBundleIdUnits = kFepDawBundleIdCapacity;
    entry->sampleRate = listed->sourceSampleRate;
    entry->channels = listed->sourceChannels;
    entry->bitsPerSample = listed->sourceBitsPerSample;
    return true;
}

void ApplyNoteTimeEffects(DLNote* note, int32_t track) { DLNoteApplyTimeEffects(note, track, nullptr, 0); }

int32_t RenderNotePreviewCopy(DLNote* note, int32_t track, DLNoteData** copy) {
    return FepRenderNote(note->part.body, copy, note, track, kRenderModePreview, 0.0f, nullptr, 0, 0.0f, -1.0f);
}

const char16_t* CurrentFepName() {
    const FepListEntry* entry = FepListEntryAt(-1);
    return entry != nullptr ? entry->name : nullptr;
}

void StopPlaybackForExport() { DLStopPlayback(false, false); }

bool AskYes(const char16_t* text) { return AskYesNo(text) == kAnswerYes; }

void CloseLocked(FILE* file) { CloseLockedFile(file); }

}  // namespace

void InstallMediaExportServices() {
    MediaExportHooks hooks{};
    hooks.renderToWave = FepRenderToWaveFile;
    hooks.saveStems = SaveStemContainer;
    hooks.beginProgress = BeginExportProgress;
    hooks.endProgress = EndProgress;
    hooks.anyLayerSolo = DLAnyLayerSolo;
    hooks.stemName = StemName;
    hooks.stemColour = StemDefaultColour;
    hooks.handOverEntry = ListedHandOverEntry;
    hooks.applyTimeEffects = ApplyNoteTimeEffects;
    hooks.renderNoteCopy = RenderNotePreviewCopy;
    hooks.currentFepName = CurrentFepName;
    hooks.stopPlayback = StopPlaybackForExport;
    hooks.askYesNo = AskYes;
    hooks.openLockedFile = OpenLockedFile;
    hooks.closeLockedFile = CloseLocked;
    SetMediaExportHooks(hooks);
}
