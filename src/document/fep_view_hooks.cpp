// The editing view's values a document's stored view uses (see fep_view_hooks.h): each call goes to
// the installed service, or answers its default. Main thread.
#include "document/fep_view_hooks.h"

#include <algorithm>
#include <limits>

namespace {

FepViewHooks installed = {};

}  // namespace

FepViewHooks SetFepViewHooks(FepViewHooks hooks) {
    const FepViewHooks previous = installed;
    installed = hooks;
    return previous;
}

float FepViewTimeZoom() {
    return installed.timeZoom != nullptr ? installed.timeZoom() : 4.0f;
}

float FepViewScrollOffset() {
    return installed.scrollOffset != nullptr ? installed.scrollOffset() : 0.0f;
}

void FepViewFindById(uint32_t id, int32_t* entry, int32_t* cut) {
    *entry = -1;
    *cut = -1;
    if (installed.findById != nullptr) installed.findById(id, entry, cut);
}

void FepViewSetTimeZoom(float zoom) {
    if (installed.setTimeZoom != nullptr) installed.setTimeZoom(zoom);
}

void FepViewSetScrollOffset(float pixels) {
    if (installed.setScrollOffset != nullptr) installed.setScrollOffset(pixels);
}

float FepViewScrollOffsetMax() {
    return installed.scrollOffsetMax != nullptr ? installed.scrollOffsetMax() : std::numeric_limits<float>::max();
}

float FepViewVisibleWidth() {
    return installed.visibleWidth != nullptr ? installed.visibleWidth() : 0.0f;
}

bool FepViewDocumentFileExists(int32_t fep) {
    return installed.documentFileExists == nullptr || installed.documentFileExists(fep);
}

void FepViewPruneMissingFeps() {
    if (installed.pruneMissingFeps != nullptr) installed.pruneMissingFeps();
}

bool FepViewIsPalette(int32_t fep) {
    return installed.isPalette != nullptr && installed.isPalette(fep);
}

bool FepViewEnsureLoaded(int32_t fep) {
    return installed.ensureLoaded == nullptr || installed.ensureLoaded(fep);
}

int32_t FepViewLoadedFormatVersion() {
    return installed.loadedFormatVersion != nullptr ? installed.loadedFormatVersion() : 0x7fffffff;
}

void FepViewClearLoadedFormatVersion() {
    if (installed.clearLoadedFormatVersion != nullptr) installed.clearLoadedFormatVersion();
}

void FepViewShowTimedStatus(const char* text) {
    if (installed.showTimedStatus != nullptr) installed.showTimedStatus(text);
}

bool FepViewFrequencyMode() {
    return installed.frequencyMode != nullptr && installed.frequencyMode();
}

void FepViewDefaultFrequencyRange(float* low, float* high) {
    *low = 20.0f;
    *high = 4434.0f;
    if (installed.defaultFrequencyRange != nullptr) installed.defaultFrequencyRange(low, high);
}

void FepViewSetFrequencyRange(float low, float high) {
    if (installed.setFrequencyRange != nullptr) installed.setFrequencyRange(low, high);
}

void FepViewFlushPitchColumns() {
    if (installed.flushPitchColumns != nullptr) installed.flushPitchColumns();
}

bool FepViewVideoFileExists(uint32_t fepId) {
    return installed.videoFileExists != nullptr && installed.videoFileExists(fepId);
}

void FepViewStopPlayback() {
    if (installed.stopPlayback != nullptr) installed.stopPlayback();
}

void FepViewStoredTimeRange(float* start, float* end) {
    *start = -1.0f;
    *end = -1.0f;
    if (installed.storedTimeRange != nullptr) installed.storedTimeRange(start, end);
}

void FepViewLoopVideo(float start, float duration) {
    if (installed.loopVideo != nullptr) installed.loopVideo(start, duration);
}

void FepViewSeekVideo(float seconds) {
    if (installed.seekVideo != nullptr) installed.seekVideo(seconds);
}

void FepViewCloseVideo() {
    if (installed.closeVideo != nullptr) installed.closeVideo();
}

void FepViewOpenVideo(uint32_t fepId, const char16_t* title) {
    if (installed.openVideo != nullptr) installed.openVideo(fepId, title);
}

void FepViewTitleVideo(const char16_t* title) {
    if (installed.titleVideo != nullptr) installed.titleVideo(title);
}

bool FepViewInputBusy() {
    return installed.inputBusy != nullptr && installed.inputBusy();
}

void FepViewStopLiveInputIfActive() {
    if (installed.stopLiveInputIfActive != nullptr) installed.stopLiveInputIfActive();
}

void FepViewStopLiveInput() {
    if (installed.stopLiveInput != nullptr) installed.stopLiveInput();
}

void FepViewSmoothScrollStep() {
    if (installed.smoothScrollStep != nullptr) installed.smoothScrollStep();
}

void FepViewSmoothScrollStop() {
    if (installed.smoothScrollStop != nullptr) installed.smoothScrollStop();
}

void FepViewResetTransientState() {
    if (installed.resetTransientState != nullptr) installed.resetTransientState();
}

void FepViewCancelPaletteDrag() {
    if (installed.cancelPaletteDrag != nullptr) installed.cancelPaletteDrag();
}

void FepViewSetInstrumentsMasterFlag() {
    if (installed.setInstrumentsMasterFlag != nullptr) installed.setInstrumentsMasterFlag();
}

void FepViewReloadBackground() {
    if (installed.reloadBackground != nullptr) installed.reloadBackground();
}

void FepViewClearUndoChangedFlag(int32_t track) {
    if (installed.clearUndoChangedFlag != nullptr) installed.clearUndoChangedFlag(track);
}

void FepViewSetTrackFrequencyRange(int32_t track) {
    if (installed.setTrackFrequencyRange != nullptr) installed.setTrackFrequencyRange(track);
}

void FepViewSyncInputDeviceLayers() {
    if (installed.syncInputDeviceLayers != nullptr) installed.syncInputDeviceLayers();
}

void FepViewRebuildSidePanels() {
    if (installed.rebuildSidePanels != nullptr) installed.rebuildSidePanels();
}

void FepViewUpdateLayerSolo() {
    if (installed.updateLayerSolo != nullptr) installed.updateLayerSolo();
}

void FepViewRefreshPointerStatus() {
    if (installed.refreshPointerStatus != nullptr) installed.refreshPointerStatus();
}

void FepViewRerunInstrumentRecognition() {
    if (installed.rerunInstrumentRecognition != nullptr) installed.rerunInstrumentRecognition();
}

void FepViewPreloadTrackSounds() {
    if (installed.preloadTrackSounds != nullptr) installed.preloadTrackSounds();
}

void FepViewSmoothScrollTo(float pixels) {
    if (installed.smoothScrollTo != nullptr) {
        installed.smoothScrollTo(pixels);
        return;
    }
    FepViewSetScrollOffset(std::min(FepViewScrollOffsetMax(), pixels));
}

void FepViewMarkLayoutChanged() {
    if (installed.markLayoutChanged != nullptr) installed.markLayoutChanged();
}

void FepViewRebuildInputAndSoundsPanels() {
    if (installed.rebuildInputAndSoundsPanels != nullptr) installed.rebuildInputAndSoundsPanels();
}

void FepViewMarkFirstLayer() {
    if (installed.markFirstLayer != nullptr) installed.markFirstLayer();
}
