// The services of the document's stored view and activation (see fep_view_services.h). Relies on the
// editing view (editor/view_pointer_state.h, view_scroll_state.h, view_ranges.h), the FepList's
// lookups, paths, name kinds, time range and loading and the project reader's version (storage/), the
// timed status and transport (audio_io/), the video window (app/dialogs/video_window.h), and
// the services an activation refreshes (audio_io/, editor/, sounds/, recognition/, engine/analysis/).
// Main thread.
#include "app/fep_view_services.h"

#include <cmath>

#include "app/dialogs/video_window.h"

#include "audio_io/capture_counters.h"
#include "audio_io/input_device_layers.h"
#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/input_layer_commands.h"
#include "audio_io/playback/transport.h"
#include "audio_io/timed_status.h"

#include "document/fep_view_hooks.h"
#include "editor/edit_modes.h"
#include "editor/editor_state_routines.h"
#include "editor/layer_new_mark.h"
#include "editor/layers_panel_add_list.h"
#include "editor/side_panels.h"
#include "editor/view_after_restore.h"
#include "editor/view_pointer_state.h"
#include "editor/view_ranges.h"
#include "editor/pitch_column_cache.h"
#include "editor/view_scroll_state.h"
#include "editor/view_time_axis.h"
#include "engine/analysis/analysis_parameters.h"
#include "gui/frame_drawing.h"
#include "platform/file_operations.h"
#include "recognition/instrument_training.h"
#include "recognition/layer_operations.h"
#include "sounds/palette_notices.h"
#include "storage/fep_list.h"
#include "storage/fep_list_entries.h"
#include "storage/fep_list_lookup.h"
#include "storage/fep_list_paths.h"
#include "document/fep_name_kinds.h"
#include "storage/fep_time_range.h"
#include "storage/project_open.h"
#include "sounds/layer_sounds.h"
#include "sounds/sounds_panel.h"

namespace {

float ViewZoom() {
    return ViewZoomX;
}

float ViewScroll() {
    return ViewScrollX;
}

void SetViewZoom(float zoom) {
    ViewZoomX = zoom;
}

void SetViewScroll(float pixels) {
    ViewScrollX = pixels;
}

bool DocumentFileExists(int32_t fep) {
    const FepListEntry* entry = FepListEntryAt(fep);
    if (entry == nullptr) return false;
    const char16_t* file = FepFilePathById(entry->fepId);
    return file != nullptr && FileExists(file) == 1;
}

int32_t LoadedFormatVersion() {
    return DLLastOpenedVersion;
}

void ClearLoadedFormatVersion() {
    DLLastOpenedVersion = 0;
}

// The text goes in as the format, each '%' doubled so that it shows as written.
void ShowTimedStatus(const char* text) {
    char16_t format[kTimedStatusCapacity * 2] = {};
    size_t length = 0;
    for (const char* c = text; *c != 0 && length + 2 < sizeof(format) / sizeof(format[0]); ++c) {
        if (*c == '%') format[length++] = u'%';
        format[length++] = static_cast<char16_t>(static_cast<unsigned char>(*c));
    }
    DLShowTimedStatus(format);
}

// The view shows low..high Hz; its pitch bounds are 12 x log2(32 x f / 440) + 9 of each, unrounded.
void SetViewFrequencyRange(float low, float high) {
    ViewFreqRange[0] = low;
    ViewFreqRange[1] = high;
    ViewPitchRange[0] = 12.0f * std::log2(32.0f * low / 440.0f) + 9.0f;
    ViewPitchRange[1] = 12.0f * std::log2(32.0f * high / 440.0f) + 9.0f;
}

bool VideoFileExists(uint32_t fepId) {
    const char16_t* path = FepListSourcePath(fepId);
    return path != nullptr && path[0] != 0 && FileExists(path) == 1;
}

// Opens the video window on the Fep's video file, titled.
void OpenVideo(uint32_t fepId, const char16_t* title) {
    VideoWindowOpen(FepListSourcePath(fepId));
    VideoWindowSetTitle(title);
}

void StopPlayback() {
    if (DLIsPlayingOrRecording(1, nullptr, nullptr, nullptr)) DLStopPlayback(false, false);
}

bool EnsureLoaded(int32_t fep) {
    return FepListEnsureLoaded(fep, nullptr, 0);
}

bool InputBusy() {
    return DLCheckInputBusy(1, -1);
}

void ResetTransientState() {
    ResetEditorTransientState(false);
}

void CancelPaletteDrag() {
    DLCancelPaletteDrag(1);
}

void SetInstrumentsMasterFlag() {
    LayersPanelSetAddListCollapsed(true);
}

void ClearUndoChangedFlag(int32_t track) {
    if (HasUndoState(track)) *UndoDirtyFlagOf(track) = 0;
}

void SetTrackFrequencyRange(int32_t track) {
    DLTrackSetFrequencyRange(track, 0);
}

void RerunInstrumentRecognition() {
    DLRerunInstrumentRecognition(false);
}

// Loads the sounds the newly current track uses (the result says only whether there is a track).
void PreloadTrackSounds() { DLPreloadTrackSounds(); }

// A forced approach to the offset; the activation's next scroll step lands it.
void GlideTo(float pixels) { SmoothScrollTo(true, false, false, pixels); }

void RebuildInputAndSoundsPanels() {
    DLInvalidateInputLayerPanel();
    DLInvalidateSoundsPanel();
}

}  // namespace

void InstallFepViewServices() {
    FepViewHooks hooks{};
    hooks.timeZoom = ViewZoom;
    hooks.scrollOffset = ViewScroll;
    hooks.findById = FepListFindById;
    hooks.setTimeZoom = SetViewZoom;
    hooks.setScrollOffset = SetViewScroll;
    hooks.scrollOffsetMax = [] { return static_cast<float>(ViewScrollMaxX); };
    hooks.visibleWidth = [] { return static_cast<float>(NoteAreaWidth); };
    hooks.documentFileExists = DocumentFileExists;
    hooks.pruneMissingFeps = FepListPruneFinished;
    hooks.isPalette = FepListEntryIsPalette;
    hooks.ensureLoaded = EnsureLoaded;
    hooks.loadedFormatVersion = LoadedFormatVersion;
    hooks.clearLoadedFormatVersion = ClearLoadedFormatVersion;
    hooks.showTimedStatus = ShowTimedStatus;
    hooks.setFrequencyRange = SetViewFrequencyRange;
    hooks.videoFileExists = VideoFileExists;
    hooks.stopPlayback = StopPlayback;
    hooks.storedTimeRange = CurrentFepTimeRange;
    hooks.loopVideo = VideoWindowLoop;
    hooks.seekVideo = VideoWindowSeek;
    hooks.closeVideo = VideoWindowClose;
    hooks.openVideo = OpenVideo;
    hooks.titleVideo = VideoWindowSetTitle;
    hooks.inputBusy = InputBusy;
    hooks.stopLiveInputIfActive = DLStopInputLayersIfActive;
    hooks.stopLiveInput = [] { DLStopInputLayers(1, 1, 0); };
    hooks.smoothScrollStep = [] { SmoothScrollStep(true); };
    hooks.smoothScrollStop = SmoothScrollCancel;
    hooks.resetTransientState = ResetTransientState;
    hooks.cancelPaletteDrag = CancelPaletteDrag;
    hooks.setInstrumentsMasterFlag = SetInstrumentsMasterFlag;
    hooks.reloadBackground = ReloadBackgroundTexture;
    hooks.clearUndoChangedFlag = ClearUndoChangedFlag;
    hooks.setTrackFrequencyRange = SetTrackFrequencyRange;
    hooks.syncInputDeviceLayers = DLSyncInputDeviceLayers;
    hooks.rebuildSidePanels = SidePanelsRebuild;
    hooks.updateLayerSolo = DLUpdateLayerSoloState;
    hooks.refreshPointerStatus = RefreshPointerStatus;
    hooks.rerunInstrumentRecognition = RerunInstrumentRecognition;
    hooks.preloadTrackSounds = PreloadTrackSounds;
    hooks.frequencyMode = [] { return EditMode == kEditModeUnpitched; };
    hooks.defaultFrequencyRange = ViewStartFrequencyRange;
    hooks.flushPitchColumns = FlushPitchColumnCache;
    hooks.smoothScrollTo = GlideTo;
    hooks.markLayoutChanged = [] { PitchLayoutChanged = 1; };
    hooks.rebuildInputAndSoundsPanels = RebuildInputAndSoundsPanels;
    hooks.markFirstLayer = [] { LayerRequestReveal(0); };
    SetFepViewHooks(hooks);
}
