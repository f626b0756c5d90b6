// Hovering the Sound Palette's rows and previewing their effects (see palette_preview.h).
#include "editor/effects/palette_preview.h"

#include <algorithm>

#include "audio_io/playback/transport.h"
#include "document/document_changes.h"
#include "document/selection/edit_lock.h"
#include "document/analysis/input_layer_recording.h"
#include "document/notes/note_sorting.h"
#include "document/tracks/track_table.h"
#include "editor/effects/palette_effect_commands.h"
#include "sounds/palette_selection.h"
#include "document/effects/palette_table.h"
#include "sounds/palette_targets.h"
#include "sounds/sounds_panel.h"

// Decides, as the pointer moves over the palette, between a plain highlight and a trial edit. A
// row whose effect the selection already carries just becomes the hover; otherwise the row's
// effect may be written into the selection in edit mode, to be taken out again by
// DLStopSoundPreview or applied for good by PalettePreviewCommit. PalettePreview is the shared
// record of that trial: its key tells whether one runs, and its row ids hold off an unforced stop,
// so leaving a row sets them to UINT64_MAX before asking for one.
PalettePreviewState PalettePreview = {kPaletteKeyNone, 0, 0.0f, false, true, UINT64_MAX, UINT64_MAX};
// No setting keeps it and no command switches it, so it stays on.
bool PaletteHoverPreviewOption = true;

namespace {

bool Previewing() { return (PalettePreview.key & 0xFFFF) != kPaletteKeyNone; }

// Forgets the record only. The effect stays on the notes, so a caller that wants it gone must save
// the key first and remove it itself.
void ClearPreview() {
    PalettePreview.key = kPaletteKeyNone;
    PalettePreview.slider = 0;
    PalettePreview.value = 0.0f;
    PalettePreview.rowId = UINT64_MAX;
    PalettePreview.childId = UINT64_MAX;
}

// The entry (or, for a step, the combo) of the target carries a mark: the selection holds its effect.
bool SelectionCarries(const PaletteRowTarget& target) {
    const PaletteEntry* entry = PaletteEntryFind(target.key);
    return entry != nullptr && PaletteHasSliderMark(entry);
}

bool AudioPlaying() { return DLIsPlayingOrRecording(0, nullptr, nullptr, nullptr); }

}  // namespace

void PaletteHoverRow(int32_t x, const PaletteRowTarget& target, const PaletteRowSpan& span) {
    // The previewed row is exempt from the mark test: its own trial effect is on the selection,
    // and without the exemption the next pointer move would turn the preview into a plain
    // highlight.
    const bool previewedRow = Previewing() && PalettePreview.rowId == span.rowId && PalettePreview.childId == span.childId;
    if (!previewedRow && SelectionCarries(target)) {
        EditLockGuard lock;
        PaletteHover.key = target.key;
        PaletteHover.stepKey = PaletteTargetIsStep(target) ? target.stepKey : kNoPaletteStep;
        PaletteHover.valueIndex = target.slider;
        // The editor reads PaletteHover each frame, which is all the highlight needs.
        return;
    }
    PaletteHoverPreview(x, target, span);
}

void PaletteHoverEnd() {
    if (!(PaletteSelectionHoldsItem(PaletteArmed) && PaletteAnyEffectPanelOpen())) {
        EditLockGuard lock;
        PaletteHover.key = kPaletteKeyNone;
        PaletteHover.stepKey = kPaletteKeyNone;
        PaletteHover.valueIndex = 0;
    }
    // Must come before the stop, which returns without doing anything while a row id is set.
    PalettePreview.rowId = UINT64_MAX;
    PalettePreview.childId = UINT64_MAX;
    DLStopSoundPreview(false);
}

void PaletteHoverPreview(int32_t x, const PaletteRowTarget& target, const PaletteRowSpan& span) {
    const bool sameRow = Previewing() && PalettePreview.rowId == span.rowId && PalettePreview.childId == span.childId;
    if (Previewing() && !sameRow) {
        PalettePreview.rowId = UINT64_MAX;
        PalettePreview.childId = UINT64_MAX;
        DLStopSoundPreview(false);
    }
    if (!Previewing() && span.disabled) return;
    const bool nothingSelected = !PaletteWholeTrackMode && !PaletteHasSelection();
    if (!PaletteHoverPreviewOption || !PalettePreview.enabled || !AudioPlaying() ||
        InputLayerRecordingActive(false, false) || nothingSelected) {
        DLStopSoundPreview(false);
        return;
    }
    if (span.disabled || PaletteTargetIsStep(target)) return;
    const PaletteEntry* entry = PaletteEntryFind(target.key);
    if (entry == nullptr || target.slider >= entry->sliderCount) return;
    // The value follows the centre of a knob at most 11 wide. With left 100, right 200 and x 150
    // the knob is 11 and the track 89, so the position is (150 - 5 - 100) / 89, about 0.51.
    const int32_t knob = std::min(11, (span.right - span.left) / 4);
    const int32_t track = std::max(1, span.right - span.left - knob);
    const float position = std::clamp(static_cast<float>(x - knob / 2 - span.left) / static_cast<float>(track), 0.0f, 1.0f);
    const float value = PaletteEntrySliderValue(target.key, target.slider, 1, position);
    PalettePreview.key = target.key;
    PalettePreview.slider = target.slider;
    PalettePreview.value = value;
    PalettePreview.rowId = span.rowId;
    PalettePreview.childId = span.childId;
    // The record is filled before this call, so DLIsSoundPreviewing already answers for the key
    // while the effect is applied. A 0 means nothing was applied, hence no removal.
    if (DLApplyPaletteEffect(target.key, target.slider, -1, true, kPaletteApplyForced | kPaletteApplyAbsolute, value) == 0) {
        ClearPreview();
        return;
    }
    DLInvalidateSoundsPanel();
}

void PalettePreviewCommit() {
    if (!Previewing()) return;
    const EffectKey key = PalettePreview.key;
    const uint32_t slider = PalettePreview.slider;
    // The engine takes the edit lock around the change itself.
    DLApplyPaletteEffect(key, slider, -1, false, kPaletteApplyForced | kPaletteApplyAbsolute, PalettePreview.value);
    // An effect that alters time moves notes, so their order may have changed.
    DLSortNotes(0, DLResolveTrack(-1), 0, 0, 0, true);
    if (PaletteSelectionHoldsItem(PaletteArmed)) {
        PaletteArmed.key = key;
        PaletteArmed.stepKey = kNoPaletteStep;
        PaletteArmed.valueIndex = slider;
        AnnounceDocumentChange({DocumentChange::TemporalEffectEditEnd});
    }
    PaletteHover.key = key;
    PaletteHover.stepKey = kNoPaletteStep;
    PaletteHover.valueIndex = slider;
    // Clearing the record rather than stopping the preview keeps the effect that was just applied.
    ClearPreview();
    DLInvalidateSoundsPanel();
    PalettePreview.committed = true;
}

void DLStopSoundPreview(bool force) {
    if (!Previewing()) return;
    if (!force && PalettePreview.rowId != UINT64_MAX) return;
    const EffectKey key = PalettePreview.key;
    // Cleared before the removal, so a stop asked for during it finds no preview; the key was
    // copied because this overwrites it.
    ClearPreview();
    DLRemovePaletteEffect(key);
    DLInvalidateSoundsPanel();
}

bool DLIsSoundPreviewing(EffectKey key) {
    if (!Previewing()) return false;
    return (key & 0xFFFF) == kPaletteKeyNone || PalettePreview.key == key;
}

bool PalettePreviewEnable(EffectKey key, bool testOnly) {
    const bool none = (key & 0xFFFF) == kPaletteKeyNone;
    // The test leaves the enabled state alone. With the none key testOnly has no effect: previews
    // are switched off and a running one is removed.
    if (!none && testOnly) {
        const PaletteEntry* entry = PaletteEntryFind(key);
        if (entry == nullptr) return false;
        for (uint32_t k = 0; k < entry->sliderCount; ++k) {
            if (entry->sliders[k].position != entry->sliders[k].neutral) return false;
        }
        return true;
    }
    PalettePreview.enabled = !none;
    if (none) DLStopSoundPreview(true);
    return true;
}
