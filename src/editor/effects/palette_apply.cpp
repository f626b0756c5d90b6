// Applying Sound Palette effects from the palette rows (see palette_apply.h). Sections: 1. arming;
// 2. applying a slider; 3. the click handler; 4. slider drags.
#include "editor/effects/palette_apply.h"

#include <algorithm>
#include <cmath>

#include "audio_io/playback/transport.h"
#include "document/analysis/input_layer_recording.h"
#include "document/document_changes.h"
#include "document/notes/note_set.h"
#include "document/notes/note_sorting.h"
#include "document/tracks/track_table.h"
#include "gui/toolkit/layer_prompt.h"
#include "platform/clocks.h"
#include "render/effects/effect_class_tests.h"
#include "render/effects/note_time_effects.h"
#include "editor/effects/palette_effect_commands.h"
#include "render/effects/track_effect_edits.h"
#include "editor/effects/palette_combos.h"
#include "editor/effects/palette_notices.h"
#include "editor/effects/palette_preview.h"
#include "sounds/palette_selection.h"
#include "sounds/palette_slider_values.h"
#include "document/effects/palette_steps.h"
#include "document/effects/palette_table.h"
#include "sounds/palette_targets.h"
#include "sounds/sounds_panel.h"
#include "storage/undo_change_set.h"
#include "storage/undo_change_set_builders.h"

// Turns clicks and slider drags on palette rows into effect edits of the selection, and keeps
// PaletteArmed, the record of the armed row, in step with them. A click goes through
// PalettePanelClick, which arms a row, removes its effect or applies a value; a drag runs from
// PaletteSliderDragStart through PaletteSliderDrag to PaletteSliderDragEnd, which makes one final
// pass. Combo steps take their own path: the step's slider is changed in the palette table and the
// whole combo is applied again. Clicks and drags store their undo step before they change a value.
std::unique_ptr<PaletteSliderDragState> PaletteSliderDragging;
PaletteTickClock PaletteClock = GetTickCount;

namespace {

constexpr uint32_t kSoundType = 224;
constexpr uint32_t kComboType = 240;
constexpr uint32_t kLoopsPanel = 8;
// Slider rows and the other rows a click is handled on.
constexpr uint32_t kFirstClickControl = 56;
constexpr uint32_t kLastClickControl = 64;
// Drags change large selections only when the pointer rests or the drag ends.
constexpr uint32_t kLargeSelection = 2048;
// Least time between two applied moves of one drag; the final pass ignores it.
constexpr uint32_t kDragSpacingMs = 100;

// The row was just armed or disarmed by the second click of a double click.
bool JustToggled = false;

// Only the low 16 bits decide, so a key whose upper bits differ from kPaletteKeyNone can still
// count as no step.
bool NoStep(EffectKey stepKey) { return (stepKey & 0xFFFF) == kPaletteKeyNone; }

// Gives the combo step's slider when the target names a step, else the entry's own. Null covers an
// unknown entry, an unknown step and an index past the slider count, so callers need only this one
// test.
const PaletteSlider* TargetSlider(const PaletteRowTarget& target, uint32_t k) {
    const PaletteEntry* entry = PaletteEntryFind(target.key);
    if (entry == nullptr) return nullptr;
    if (!PaletteTargetIsStep(target)) return k < entry->sliderCount ? &entry->sliders[k] : nullptr;
    const PaletteStep* step = PaletteEntryFindStep(entry, target.stepKey);
    return step != nullptr && k < step->sliderCount ? &step->sliders[k] : nullptr;
}

// Also yields the entry's own slider when the target has no step, which PaletteSliderSyncEntry
// relies on. Writes through the pointer land directly in the palette's stored sliders.
PaletteSlider* MutableStepSlider(const PaletteRowTarget& target, uint32_t k) {
    return const_cast<PaletteSlider*>(TargetSlider(target, k));
}

// Sets the three fields together, because a value index means something only for the key and step
// it was stored with.
void Arm(EffectKey key, EffectKey stepKey, uint32_t slider) {
    PaletteArmed.key = key;
    PaletteArmed.stepKey = stepKey;
    PaletteArmed.valueIndex = slider;
    AnnounceDocumentChange({DocumentChange::TemporalEffectEditEnd});
}

// Picks the time-range effect the arming refers to and lists its box for the editing view's temporal
// effect editing.
void ShowPickedRangeEffect() {
    // This call can change the arming just made: it moves to another effect found on the range, or
    // is cleared when none is found.
    const int32_t k = PaletteSelectTrackEffect();
    if (k < 0 || DLTrackRecord(-1) == nullptr) return;
    AnnounceDocumentChange({DocumentChange::PaletteRangeEffectPicked, -1, -1, k});
}

// Arms the target's row as applying or dragging it does, when something can be acted on.
void ArmAfterApply(const PaletteRowTarget& target, uint32_t k) {
    if (PaletteLearnMode() || !PaletteToolsFree() || !PaletteHasSelection()) return;
    Arm(target.key, PaletteTargetIsStep(target) ? target.stepKey : kNoPaletteStep, k);
    if (!PaletteHasSelectedNotes()) ShowPickedRangeEffect();
    DLInvalidateSoundsPanel();
}

bool IsPreviewed(EffectKey key) { return DLIsSoundPreviewing(key); }

// Plays the selection when nothing but a preview plays.
void PlaySelectionIfQuiet() {
    // Stays false unless the query sets it, so playback not reported as a preview is left running
    // undisturbed.
    bool isPreview = false;
    const bool playing = DLIsPlayingOrRecording(0, nullptr, &isPreview, nullptr);
    if (playing && !isPreview) return;
    if (PalettePlaySelection != nullptr) PalettePlaySelection();
}

// The selection of the current track played from its own range, with no fixed start or end.
void StartSelectionPlayback() {
    DLStartPlayback(false, PaletteSelectionPlaySource(), false, true, false, false, false, true, -1, -1.0f, -1.0f,
                    0.0f);
}

}  // namespace

// Playback goes through this pointer, so it can be replaced; PlaySelectionIfQuiet accepts null and
// then plays nothing.
PaletteSelectionPlayer PalettePlaySelection = StartSelectionPlayback;

const NoteSet* PaletteSelectionPlaySource() {
    const NoteSet* selection = NoteSelectionSet;
    return selection != nullptr && selection->count > 0 ? selection : nullptr;
}

bool PaletteTargetIsStep(const PaletteRowTarget& target) { return !NoStep(target.stepKey); }

// ---- 1. Arming ----

bool DLCancelPaletteDrag(int32_t clearHover) {
    if (clearHover != 0) {
        PaletteHover.key = kPaletteKeyNone;
        PaletteHover.stepKey = kPaletteKeyNone;
        PaletteHover.valueIndex = 0;
    }
    // Announced whether or not a row was armed; the return value alone tells whether an arming was
    // cleared.
    AnnounceDocumentChange({DocumentChange::TemporalEffectEditEnd});
    if (!PaletteSelectionHoldsItem(PaletteArmed)) return false;
    PaletteArmed.key = kPaletteKeyNone;
    PaletteArmed.stepKey = kPaletteKeyNone;
    PaletteArmed.valueIndex = 0;
    DLInvalidateSoundsPanel();
    return true;
}

// Looks through the current track's effects for one that has exactly the edit range, or spans the
// whole track, and whose layers match. The armed key wins wherever it stands; otherwise the first
// match is taken. With matches at 2 and 5 and the armed key at 5, found is first 2 and then 5. The
// arming follows the result, so calling this is not a mere query.
int32_t PaletteSelectTrackEffect() {
    const DLTrack* record = DLTrackRecord(-1);
    float start = 0.0f;
    float end = 0.0f;
    DLEffectEditRange(&start, &end, nullptr);
    int32_t found = -1;
    // Without a track the loop body never runs, found stays -1, and the early return below keeps
    // record from being dereferenced.
    for (uint16_t i = 0; record != nullptr && i < record->effectCount; ++i) {
        const EffectEntry& effect = record->effects[i];
        // Compared without tolerance: an effect whose bounds differ even slightly from the edit
        // range counts only if it spans the whole track.
        const bool same = effect.start == start && effect.end == end;
        const bool whole = effect.start <= 0.0f && effect.end >= 999999.0f;
        if (!same && !whole) continue;
        const LayerIdList* layers = record->effectCompanions != nullptr ? &record->effectCompanions[i] : nullptr;
        if (!DLEffectListMatchesLayers(layers != nullptr ? layers->layerIds : nullptr, layers != nullptr ? layers->count : 0)) {
            continue;
        }
        if (effect.key == PaletteArmed.key) {
            found = i;
            break;
        }
        if (found < 0) found = i;
    }
    if (found < 0) {
        DLCancelPaletteDrag(1);
        return -1;
    }
    if (record->effects[found].key != PaletteArmed.key) {
        // The old step and value index belonged to the previous key, so they are reset along with
        // it.
        PaletteArmed.key = record->effects[found].key;
        PaletteArmed.stepKey = kNoPaletteStep;
        PaletteArmed.valueIndex = 0;
    }
    AnnounceDocumentChange({DocumentChange::TemporalEffectEditEnd});
    return found;
}

// Toggles the arming of a row. Pressing a highlighted step falls back to its combo, pressing a
// highlighted plain row disarms it, and pressing a highlighted combo row while one of its steps is
// armed arms the combo itself. False means the press was not used, and PalettePanelClick then goes
// on to apply the effect.
bool PaletteRowPress(const PaletteRowTarget& target) {
    if (PaletteLearnMode() || !PaletteToolsFree() || !PaletteHasSelection()) return false;
    const bool isStep = PaletteTargetIsStep(target);
    if (target.highlighted) {
        const bool comboStepArmed = PaletteArmed.key == target.key && !NoStep(PaletteArmed.stepKey);
        if (isStep) {
            PaletteArmed.stepKey = kNoPaletteStep;
            PaletteArmed.valueIndex = 0;
            DLInvalidateSoundsPanel();
            return true;
        }
        if (!comboStepArmed) {
            PaletteArmed.key = kPaletteKeyNone;
            PaletteArmed.stepKey = kPaletteKeyNone;
            PaletteArmed.valueIndex = 0;
            DLInvalidateSoundsPanel();
            return true;
        }
    }
    if (PaletteEntryFind(target.key) == nullptr) return false;
    Arm(target.key, isStep ? target.stepKey : kNoPaletteStep, target.slider);
    if (!PaletteHasSelectedNotes()) ShowPickedRangeEffect();
    DLInvalidateSoundsPanel();
    return true;
}

// ---- 2. Applying a slider ----

int64_t PaletteApplySlider(const PaletteRowTarget& target, uint32_t k, uint32_t mode, bool a, bool applyZero, bool c,
                           float value) {
    const EffectKey key = PaletteTargetIsStep(target) ? target.stepKey : target.key;
    const PaletteEntry* entry = PaletteEntryFind(target.key);
    if (entry == nullptr) return 0;
    // Zero asks for the slider's default amount unless applyZero makes it a literal zero. A plain
    // click takes clickAmount, other modes take stepAmount. The index test guards the sliders[k]
    // reads; past the count the value stays 0.
    if (value == 0.0f && !applyZero && k < entry->sliderCount) {
        if (mode == kPaletteClickPlain) {
            value = PaletteLearnMode() ? PaletteEntrySliderValue(target.key, 0, 1, 1.0f) : entry->sliders[k].clickAmount;
        } else {
            value = entry->sliders[k].stepAmount;
        }
    }
    // Read before the effect is applied, so the test below reflects the arming as the edit found
    // it.
    const bool armedBefore = PaletteSelectionHoldsItem(PaletteArmed);
    const int64_t result = DLApplyPaletteEffect(key, k, -1, a, c ? kPaletteApplyForced : 0, value);
    // With notes selected, the row is armed only if something was armed already, so applying an
    // effect to notes does not by itself start an arming.
    if (result != 0 && (!PaletteHasSelectedNotes() || armedBefore)) ArmAfterApply(target, k);
    return result;
}

// A plain row turns the movement into an effect amount and can report false, for instance when
// that amount is zero and applyAnyway is off. A step row edits the stored slider position, held
// within 0 to 1, and re-applies its combo; it reports true whenever the slider exists.
bool PaletteApplySliderDelta(const PaletteRowTarget& target, bool relative, bool a, bool applyAnyway, float value) {
    bool applied = false;
    if (!PaletteTargetIsStep(target)) {
        const float amount = PaletteEntrySliderValue(target.key, target.slider, relative ? 1 : 0, value);
        if (amount != 0.0f || applyAnyway) {
            applied = PaletteApplySlider(target, target.slider, kPaletteClickRelative, a, applyAnyway, relative, amount) != 0;
        }
    } else if (PaletteSlider* slider = MutableStepSlider(target, target.slider)) {
        slider->position = std::clamp((relative ? 0.0f : slider->position) + value, 0.0f, 1.0f);
        DLApplyPaletteCombo(target.key);
        applied = true;
    }
    DLInvalidateSoundsPanel();
    return applied;
}

// Captures the note selection as it stands, so it has to run before the values change. Nothing is
// stored while an input layer records. The change set is local and is freed here once the step is
// stored.
void PaletteStoreUndo(EffectKey /*key*/) {
    if (InputLayerRecordingActive(false, false)) return;
    UndoChangeSet changes{};
    UndoChangeSetFromSelection(&changes, false, NoteSelectionSet, 0);
    DLStoreUndoStep(&changes, 0, -1, 0, 0);
    UndoChangeSetFree(&changes);
}

void PaletteSliderSyncEntry(const PaletteRowTarget& target, float position) {
    if (PaletteSlider* slider = MutableStepSlider(target, 0)) slider->position = std::clamp(position, 0.0f, 1.0f);
}

// Runs before a newly clicked sound is applied, so that the new one replaces the others; run
// afterwards, it would take the new sound away too.
void PaletteRemoveSounds() {
    for (uint32_t i = 0; i < PaletteCount; ++i) {
        const PaletteEntry& entry = PaletteTable[i];
        if (entry.sliderCount == 0) continue;
        const EffectKey key = entry.key;
        const float position = entry.sliders[0].position;
        // The second test catches entries of another type that carry a sound at their present
        // position, which is passed on a scale of 100: position 0.4 becomes 40.
        const bool sound = EffectKeyType(key) == kSoundType || DLEffectHasTypeValue(key, kSoundType, position * 100.0f);
        if (sound) DLRemovePaletteEffect(key);
    }
}

// Prepares an edit once, before its first value change: marks the track's notes for rendering
// again, stores the undo step and makes a running preview permanent. A click passes a null drag,
// since only drags use the large flag.
void PaletteSliderEditBegin(const PaletteRowTarget& target, PaletteSliderDragState* drag) {
    DLTrackMarkNotesForRerender(-1);
    PalettePreview.committed = false;
    const bool previewed = IsPreviewed(target.key);
    if (!PaletteLearnMode() && PaletteToolsFree()) {
        if (!PaletteTargetIsStep(target)) {
            if (drag != nullptr) drag->large = NoteSelectionSet != nullptr && NoteSelectionSet->count > kLargeSelection;
            PaletteStoreUndo(target.key);
        } else if (!InputLayerRecordingActive(false, false)) {
            UndoChangeSet changes{};
            DLStoreUndoStep(&changes, 0, -1, 0, 0);
        }
    }
    // Comes last so that the undo step is already stored when the preview becomes permanent.
    if (previewed) PalettePreviewCommit();
}

// ---- 3. The click handler ----

bool PalettePanelClick(int32_t /*x*/, int32_t /*y*/, bool first, bool second, const PaletteRowTarget& target,
                       uint32_t hitPart) {
    const PaletteEntry* entry = PaletteEntryFind(target.key);
    const bool isStep = PaletteTargetIsStep(target);
    // Kept in a local because the flag may be cleared just below, while later branches still need
    // to know that a preview had been committed.
    const bool afterCommit = PalettePreview.committed;
    if (afterCommit) {
        if (second) {
            JustToggled = true;
        } else {
            PalettePreview.committed = false;
            // Only a sound row still counts as first-clicked after a commit. For another row first
            // turns false, so a hit outside the knob ends at the drag return below and the
            // committed value is not applied again.
            first = first && EffectKeyType(target.key) == kSoundType;
        }
    } else if (second) {
        JustToggled = true;
    }
    // Both ends are included, so controls 56 and 64 are handled and 55 and 65 are not. The flags
    // above have been updated even when the click is turned away here.
    if (target.controlId < kFirstClickControl || target.controlId > kLastClickControl) return false;
    if (target.panelId == kLoopsPanel) return false;
    if (!first && !second && hitPart != kPaletteHitKnob) {
        // The press drags the row instead; the side panels run that drag.
        return true;
    }
    if (IsPreviewed(target.key) && !isStep) {
        // The click keeps the previewed value (made permanent) and arms the row.
        PaletteSliderEditBegin(target, nullptr);
        if (!PaletteLearnMode() && PaletteToolsFree()) Arm(target.key, kNoPaletteStep, target.slider);
        DLInvalidateSoundsPanel();
        return false;
    }
    const bool selection = PaletteHasSelection();
    // The preview has already put the value in place, so this second click changes nothing and at
    // most starts playback.
    if (second && afterCommit) {
        if (PaletteToolsFree() && !PaletteLearnMode() && selection) PlaySelectionIfQuiet();
        return false;
    }
    // JustToggled was set above for this second click, so a highlighted row leaves here untouched.
    // Another row goes to PaletteRowPress, and only if that declines does the click continue to
    // the apply code.
    if (second && !first && !PaletteLearnMode()) {
        const bool toggled = JustToggled;
        JustToggled = false;
        if (toggled && target.highlighted) return false;
        if (PaletteRowPress(target)) return false;
    }
    JustToggled = false;
    // A plain row needs a selection to act on; a step row may pass, because its slider lives in
    // the palette itself.
    if (!PaletteLearnMode() && !isStep && PaletteToolsFree() && !selection) return false;
    if ((hitPart == kPaletteHitLeft || hitPart == kPaletteHitRight) && !first) return false;
    if (entry == nullptr) return false;
    if (!isStep) {
        // Stored ahead of the branch below, so one undo step serves both removing and applying.
        PaletteStoreUndo(target.key);
        const uint32_t k = target.slider;
        // A click on the first slider of an active effect removes it. The afterCommit test exempts
        // a sound whose preview was just made permanent, which would otherwise be removed by the
        // very click that kept it.
        if (k == 0 && !(first && afterCommit) && (first || hitPart == kPaletteHitNone)) {
            const bool active = entry->sliderCount != 0 && PaletteHasSliderMark(entry) &&
                                PaletteValueIsActive(target.key, PaletteEntrySliderValue(target.key, 0, 1, entry->sliders[0].position));
            if (active) {
                DLRemovePaletteEffect(target.key);
                DLCancelPaletteDrag(0);
                AnnounceDocumentChange({DocumentChange::EditorDragEnd});
                DLInvalidateSoundsPanel();
                return false;
            }
        }
        // The 0.0f passed below makes PaletteApplySlider pick the default for this mode:
        // stepAmount for a knob hit that is not a first click, clickAmount otherwise.
        const uint32_t mode = first ? kPaletteClickPlain : (hitPart == kPaletteHitKnob ? kPaletteClickRelative : kPaletteClickPlain);
        if (first && EffectKeyType(target.key) == kSoundType) PaletteRemoveSounds();
        PaletteApplySlider(target, k, mode, true, false, true, 0.0f);
    } else {
        if (!InputLayerRecordingActive(false, false)) {
            UndoChangeSet changes{};
            DLStoreUndoStep(&changes, 0, -1, 0, 0);
        }
        if (PaletteSlider* slider = MutableStepSlider(target, target.slider)) {
            if (first) {
                slider->position = slider->neutral;
                PaletteSliderClearEnvelope(slider);
            } else {
                // Raises the step by a tenth and stops at the top: 0.5 becomes 0.6, and 0.95
                // becomes 1 instead of 1.05.
                slider->position = std::min(1.0f, slider->position + 0.1f);
            }
            DLApplyPaletteCombo(target.key);
        }
    }
    DLInvalidateSoundsPanel();
    if (first && !PaletteLearnMode() && selection) PlaySelectionIfQuiet();
    return false;
}

// ---- 4. Slider drags ----

void PaletteSliderDragStart(const PaletteRowTarget& target, int32_t x, int32_t y, float startValue, int32_t left,
                            int32_t right) {
    // Replaces any drag still held, without giving that one its final pass.
    PaletteSliderDragging = std::make_unique<PaletteSliderDragState>();
    PaletteSliderDragState& drag = *PaletteSliderDragging;
    drag.target = target;
    drag.startX = drag.lastAppliedX = drag.previousX = x;
    drag.startY = drag.previousY = y;
    drag.startValue = startValue;
    drag.left = left;
    drag.right = right;
    // Eleven wide at most, and a quarter of a narrow slider: a width of 40 gives 10, a width of
    // 100 gives 11.
    drag.knobWidth = std::min(11, (right - left) / 4);
    // Backdated by one full interval, so the first sideways move is applied without waiting.
    drag.lastApplyTime = PaletteClock() - kDragSpacingMs;
}

// Each move passes a fixed series of gates: choose between item drag and value drag, keep the time
// spacing, require a layer for plain rows, hold back large selections, then apply. previousX is
// updated on the way out of most gates because the final pass uses it as the release position.
void PaletteSliderDrag(int32_t x, int32_t y, bool final) {
    if (PaletteSliderDragging == nullptr) return;
    PaletteSliderDragState& drag = *PaletteSliderDragging;
    drag.previousY = y;
    if (drag.becameItemDrag) {
        drag.previousX = x;
        return;
    }
    if (!drag.decided) {
        // Equal distances count as sideways. The final pass hands in the starting y, so a release
        // cannot turn an undecided drag into an item drag.
        if (std::abs(y - drag.startY) > std::abs(x - drag.startX)) {
            // A vertical drag drags the item (dropped where the pointer is released) and changes no value.
            drag.becameItemDrag = true;
            drag.decided = true;
            drag.previousX = x;
            return;
        }
        if (x == drag.startX && !final) return;
        drag.decided = true;
        // Reached once per drag, because decided is already set; repeating it would store another
        // undo step for each move.
        PaletteSliderEditBegin(drag.target, &drag);
    }
    const uint32_t now = PaletteClock();
    // Skipped moves are not lost, as the delta is measured from lastAppliedX: after an apply at
    // 100, skipped moves to 104 and 109 and an accepted one at 115 give 15. The unsigned
    // subtraction also survives a wrap of the tick counter.
    if (!final && now - drag.lastApplyTime < kDragSpacingMs) {
        drag.previousX = x;
        return;
    }
    const bool isStep = PaletteTargetIsStep(drag.target);
    const DLTrack* record = DLTrackRecord(-1);
    if (!PaletteLearnMode() && !isStep && (record == nullptr || record->layerCount == 0)) {
        DLPromptSelectLayer(kApplyingEditsAction);
        drag.previousX = x;
        return;
    }
    const int32_t width = std::max(1, drag.right - drag.left);
    if (!final && drag.large) {
        // While the pointer moves, only the stored knob position follows it; a call with an
        // unchanged x means the pointer rests, and the costly change to the notes goes ahead.
        if (x != drag.previousX) {
            // Measured from the start of the drag over the full width: a start value of 0.2 and 50
            // points to the right on a width of 200 give 0.45.
            const float position = std::clamp(drag.startValue + static_cast<float>(x - drag.startX) / static_cast<float>(width), 0.0f, 1.0f);
            PaletteSliderSyncEntry(drag.target, position);
            drag.previousX = x;
            DLInvalidateSoundsPanel();
            return;
        }
        if (x == drag.lastAppliedX) return;
        // Each rest that gets this far stores an undo step of its own, besides the one from the
        // start of the drag.
        PaletteStoreUndo(drag.target.key);
    }
    // The knob's own width is taken off its travel: a slider 211 wide with a knob of 11 leaves
    // 200, so 30 points make a delta of 0.15.
    const int32_t track = std::max(1, width - drag.knobWidth);
    const float delta = std::min(1.0f, static_cast<float>(x - drag.lastAppliedX) / static_cast<float>(track));
    if (PaletteApplySliderDelta(drag.target, false, final, final, delta)) {
        // Advances only after a successful apply, so a distance that had no effect is carried into
        // the next attempt.
        drag.lastAppliedX = x;
        drag.applied = true;
        drag.lastApplyTime = now;
        if (PaletteSelectionHoldsItem(PaletteArmed)) ArmAfterApply(drag.target, drag.target.slider);
    }
    drag.previousX = x;
}

void PaletteSliderDragEnd() {
    if (PaletteSliderDragging == nullptr) return;
    // Uses the last x seen, which picks up movement held back by the spacing or by a large
    // selection. The state must outlive this call, so it is released only afterwards.
    PaletteSliderDrag(PaletteSliderDragging->previousX, PaletteSliderDragging->startY, true);
    PaletteSliderDragging.reset();
    // Sorting waits for the end of the drag and is not repeated for each applied move.
    DLSortNotes(0, DLResolveTrack(-1), 0, 0, 0, true);
    if (!PaletteLearnMode() && PaletteToolsFree()) PlaySelectionIfQuiet();
    DLInvalidateSoundsPanel();
}
