// The side panels' hover preview (see panel_hover_preview.h). Main task.
#include "gui/panel_hover_preview.h"

#include "audio_io/playback/transport.h"
#include "editor/side_panels.h"
#include "gui/fep_list_panel.h"
#include "gui/fep_play_preview.h"
#include "gui/side_panel_pointer.h"
#include "platform/mutex.h"
#include "document/effects/palette_entry.h"
#include "gui/palette_panels.h"
#include "gui/preview_sound.h"

// Turns the pointer resting on a side-panel row into a delayed sound preview.
// PanelHoverPreviewCandidate notes the row and two deadlines, and PanelHoverPreviewStep, called on
// a timer, compares them with the clock, first asking whether the row can play and then starting
// it. Both work on the one shared state below, which ReleasePanelPress clears to cancel.
PanelHoverPreviewState PanelHoverPreview;

namespace {

constexpr float kLongItemSeconds = 30.0f;

bool SameRow(const PanelReference& a, const PanelReference& b) {
    return a.panelSerial == b.panelSerial && a.rowId == b.rowId && a.childId == b.childId;
}

bool Previewed(uint32_t type) {
    return type == kFepRowType || type == kFepCutRowType || type == kFepLayerRowType || type == kPaletteItemRow;
}

// Playback is stopped only while the flag says hovering started something and a preview still
// runs; one that ended by itself just has its record cleared.
void StopHoverPreview() {
    if (PanelHoverPreview.playing && DLIsPreviewing()) DLStopPlayback(false, false);
    PanelHoverPreview.playing = false;
    PanelHoverPreview.previewed = PanelReference{};
}

// The document id and layer a Feps panel row previews.
bool PreviewTarget(const PanelReference& row, uint32_t type, uint32_t* fepId, int32_t* layer) {
    *layer = -1;
    if (type == kFepRowType) {
        *fepId = static_cast<uint32_t>(row.rowId);
        return true;
    }
    // A cut row carries the id to play in childId, whereas a layer row carries it in rowId and
    // uses childId for the layer.
    if (type == kFepCutRowType) {
        *fepId = static_cast<uint32_t>(row.childId);
        return true;
    }
    if (type == kFepLayerRowType) {
        *fepId = static_cast<uint32_t>(row.rowId);
        *layer = static_cast<int32_t>(row.childId);
        return true;
    }
    return false;
}

// The sound a palette row names: its own key at the top level, the child's key inside a sound group.
EffectKey RowSoundKey(const PanelReference& row) {
    // A childId of UINT64_MAX marks a row without a parent group.
    return row.childId != UINT64_MAX ? static_cast<EffectKey>(row.childId) : static_cast<EffectKey>(row.rowId);
}

// Checks (check) or starts the hover preview of the candidate; true when it can play or started.
bool PreviewCandidate(const PanelReference& row, uint32_t type, bool check) {
    if (type == kPaletteItemRow) return DLPreviewSound(RowSoundKey(row), check ? 1 : 0);
    uint32_t fepId = 0;
    int32_t layer = -1;
    if (!PreviewTarget(row, type, &fepId, &layer)) return false;
    return FepPlayPreview(fepId, layer, check ? 1 : 0, 0) != 0;
}

}  // namespace

void PanelHoverPreviewCandidate(const PanelReference& row, uint32_t rowType, float lengthSeconds, uint32_t now) {
    PanelHoverPreviewState& state = PanelHoverPreview;
    const bool preview = Previewed(rowType) && !DLIsPlayingMain();
    // Further moves over the same row return here, so they don't push its deadlines back.
    if (preview && state.candidate.panelSerial != 0 && SameRow(state.candidate, row)) return;
    // This comes before the test for rows without a preview, so moving onto such a row also
    // silences the old one.
    if (state.playing && !SameRow(state.previewed, row)) StopHoverPreview();
    if (!preview) {
        state.candidate = PanelReference{};
        state.candidateType = 0;
        return;
    }
    const bool playing = state.playing;
    const bool fepRow = rowType == kFepRowType || rowType == kFepCutRowType;
    const bool longItem = lengthSeconds > kLongItemSeconds;
    state.candidate = row;
    state.candidateType = rowType;
    // With nothing playing, a 10 s Fep row hovered at 1000 is checked at 1100 and played at 1150;
    // a 40 s one is played at 1200.
    state.checkTime = now + (playing ? 0u : (fepRow ? 100u : 50u));
    state.playTime = state.checkTime + (longItem ? (playing ? 50u : 100u) : (playing ? 10u : 50u));
    state.possible = false;
    state.started = false;
}

void PanelHoverPreviewStep(uint32_t now) {
    PanelHoverPreviewState& state = PanelHoverPreview;
    // The signed difference keeps the comparison right when the counter wraps.
    if (state.candidate.panelSerial == 0 || state.started || static_cast<int32_t>(now - state.checkTime) < 0) return;
    if (!MutexOrderAllows(&SidePanelsMutex)) return;
    SidePanelsLock();
    const bool dragging = PanelDrag != nullptr;
    // Copied under the mutex, because the preview calls below run after it is released.
    const PanelReference row = state.candidate;
    const uint32_t type = state.candidateType;
    const bool found = PanelEntryFromRef(row, nullptr) != nullptr;
    ReleaseMutex(&SidePanelsMutex);
    if (dragging || !found) return;
    if (static_cast<int32_t>(now - state.playTime) < 0) {
        // A check that fails is repeated on later steps until the play time; one that succeeds is
        // not.
        if (!state.possible) state.possible = PreviewCandidate(row, type, true);
        return;
    }
    // Set before the attempt, so a refused preview is not tried again on each tick.
    state.started = true;
    state.starting = true;
    const bool started = PreviewCandidate(row, type, false);
    state.starting = false;
    if (started) {
        state.playing = true;
        state.previewed = row;
    }
}

void ReleasePanelPress() {
    PanelHoverPreview.candidate = PanelReference{};
    PanelHoverPreview.candidateType = 0;
    StopHoverPreview();
}

bool PanelPreviewStillWanted(int32_t /*mode*/) {
    const PanelHoverPreviewState& state = PanelHoverPreview;
    // If ReleasePanelPress runs while PreviewCandidate is still starting the sound, the candidate
    // is empty and the answer turns false.
    if (!state.starting) return true;
    return state.candidate.panelSerial != 0;
}
