// Dropping Sound Palette items (see palette_drops.h). Sections: 1. moving entries and steps; 2. adding
// an entry to a combo; 3. drops inside the palette; 4. a sound dropped on the editing view.
#include "gui/palette_drops.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "gui/toolkit/layer_prompt.h"
#include "document/selection/edit_lock.h"
#include "document/feps/fep_loading.h"
#include "document/notes/note_data.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_visibility.h"
#include "document/selection/selection.h"
#include "document/tracks/track_table.h"
#include "editor/view/view_pitch_span.h"
#include "editor/drag/drag_action.h"
#include "editor/drag/drag_by_kind.h"
#include "editor/drag/drag_callbacks.h"
#include "editor/layer_for_sound.h"
#include "editor/drag/note_drag_snapshots.h"
#include "editor/drag/press_state.h"
#include "editor/view/view_pointer_state.h"
#include "editor/view/view_scroll_state.h"
#include "render/effects/effect_class_tests.h"
#include "render/effects/note_time_effects.h"
#include "document/effects/effect_entry.h"
#include "editor/effects/palette_effect_commands.h"
#include "render/effects/track_effect_edits.h"
#include "document/effect_type_constants.h"
#include "editor/effects/palette_combos.h"
#include "sounds/palette_slider_values.h"
#include "document/effects/palette_steps.h"
#include "document/effects/palette_table.h"
#include "sounds/palette_targets.h"
#include "sounds/sound_lookup.h"
#include "sounds/sound_notes.h"
#include "sounds/sounds_panel.h"
#include "storage/fep_list.h"
#include "document/feps/fep_name_kinds.h"
#include "storage/undo_change_set.h"

namespace {

// The type numbers are compared with EffectKeyType of a key, the panel numbers with the source and
// target panels of a drop report. Panel numbers double as entry categories: moving a combo to
// another panel stores the panel number in its category.
constexpr uint32_t kSoundType = 224;
constexpr uint32_t kComboType = 240;
constexpr uint32_t kLoopsPanel = 8;
constexpr uint32_t kSoundsPanel = 7;
constexpr uint32_t kFitToBarsType = 32;
constexpr uint16_t kNoSoundLayer = 65535;

// The low 16 bits of a key hold its type, so only they are compared; whatever the rest of the key
// holds does not matter.
bool NoKey(EffectKey key) { return (key & 0xFFFF) == kPaletteKeyNone; }

int32_t IndexOf(EffectKey key) {
    // PaletteEntryFind points into PaletteTable, so subtracting the table's start gives the index.
    // An unknown key gives -1, which callers must test before converting to unsigned.
    const PaletteEntry* entry = PaletteEntryFind(key);
    return entry != nullptr ? static_cast<int32_t>(entry - PaletteTable) : -1;
}

// Drops edit table entries in place, while the lookup hands out const pointers. The result is null
// for an unknown key.
PaletteEntry* MutableEntry(EffectKey key) { return const_cast<PaletteEntry*>(PaletteEntryFind(key)); }

// ---- 1. Moving entries and steps ----

// Moves the entry at from to index to (after it was taken out), the others closing up.
void MoveEntry(uint32_t from, uint32_t to) {
    // With entries A B C D, moving 1 to 3 shifts C and D down one place and writes B at 3, giving
    // A C D B. Moving 3 to 1 shifts B and C up and gives A D B C. An index outside the table
    // leaves it untouched.
    if (from >= PaletteCount || to >= PaletteCount || from == to) return;
    // The entry is copied out first because the shift overwrites its place. The ranges overlap,
    // hence memmove and not memcpy.
    const PaletteEntry moved = PaletteTable[from];
    if (from < to) {
        std::memmove(&PaletteTable[from], &PaletteTable[from + 1], sizeof(PaletteEntry) * (to - from));
    } else {
        std::memmove(&PaletteTable[to + 1], &PaletteTable[to], sizeof(PaletteEntry) * (from - to));
    }
    PaletteTable[to] = moved;
}

// The sound groups' expanded states (kept in the first sound of each run of one category Fep), so that
// a move of sounds leaves each group open or closed as it was.
std::vector<std::pair<uint32_t, bool>> GroupStates() {
    std::vector<std::pair<uint32_t, bool>> states;
    for (uint32_t i = 0; i < PaletteCount; ++i) {
        const PaletteEntry& e = PaletteTable[i];
        // A sound leads a run when it is the first entry, or when the entry before it is no sound
        // or belongs to another Fep. RestoreGroupStates uses the same test, and the two must stay
        // alike.
        const bool first = i == 0 || PaletteTable[i - 1].sourceFepId != e.sourceFepId ||
                           EffectKeyType(PaletteTable[i - 1].key) != kSoundType;
        if (EffectKeyType(e.key) == kSoundType && first) states.emplace_back(e.sourceFepId, (e.flags & kPaletteExpanded) != 0);
    }
    return states;
}

void RestoreGroupStates(const std::vector<std::pair<uint32_t, bool>>& states) {
    for (uint32_t i = 0; i < PaletteCount; ++i) {
        PaletteEntry& e = PaletteTable[i];
        if (EffectKeyType(e.key) != kSoundType) continue;
        const bool first = i == 0 || PaletteTable[i - 1].sourceFepId != e.sourceFepId ||
                           EffectKeyType(PaletteTable[i - 1].key) != kSoundType;
        if (!first) continue;
        // A moved sound can become the new lead of its run, and its own flag says nothing about
        // the group. The state is therefore found by Fep and written to whichever sound leads now.
        // If a move splits a run in two, both parts get the same state; if a Fep was recorded
        // twice, the first record counts.
        for (const auto& [fep, expanded] : states) {
            if (fep != e.sourceFepId) continue;
            e.flags = static_cast<uint8_t>(expanded ? (e.flags | kPaletteExpanded) : (e.flags & ~kPaletteExpanded));
            break;
        }
    }
}

// The index the moved entry takes: before the target its index (less one moving down), after it its
// index (plus one moving up), onto it its index.
uint32_t MoveTarget(uint32_t from, uint32_t target, uint32_t mode) {
    // Taking the entry out shifts everything behind it down by one. Moving 1 relative to target 3
    // gives 2 for before and 3 for after; moving 3 relative to target 1 gives 1 for before and 2
    // for after.
    if (mode == kPaletteDropBefore) return from < target ? target - 1 : target;
    if (mode == kPaletteDropAfter) return from < target ? target : target + 1;
    return target;
}

// The counterpart of MoveEntry for the steps of one combo: the same shift, bounded by stepCount.
// Whole PaletteStep records move, so the slider settings and envelopes travel with their step.
void MoveStep(PaletteEntry* combo, uint32_t from, uint32_t target, uint32_t mode) {
    if (from >= combo->stepCount || target >= combo->stepCount) return;
    const uint32_t to = MoveTarget(from, target, mode);
    if (to >= combo->stepCount || to == from) return;
    const PaletteStep moved = combo->steps[from];
    if (from < to) {
        std::memmove(&combo->steps[from], &combo->steps[from + 1], sizeof(PaletteStep) * (to - from));
    } else {
        std::memmove(&combo->steps[to + 1], &combo->steps[to], sizeof(PaletteStep) * (from - to));
    }
    combo->steps[to] = moved;
}

// Whether the combo holds the key as a step at any depth.
bool ComboHolds(EffectKey comboKey, EffectKey key) {
    const PaletteEntry* combo = PaletteEntryFind(comboKey);
    if (combo == nullptr) return false;
    // The direct steps are compared by type and id only, so keys that differ in their other bits
    // still count as the same item.
    for (uint16_t s = 0; s < combo->stepCount; ++s) {
        if (EffectKeyType(combo->steps[s].key) == EffectKeyType(key) &&
            PaletteKeyId(combo->steps[s].key) == PaletteKeyId(key)) {
            return true;
        }
    }
    // Deeper nesting is tested from the other end: the combos that contain the key are collected,
    // and the answer is whether comboKey is among them. The array's address and capacity are both
    // passed on, so it is the variable's value after the call that gets freed.
    EffectKey* parents = static_cast<EffectKey*>(std::malloc(16 * sizeof(EffectKey)));
    if (parents == nullptr) return false;
    uint32_t count = 0;
    uint32_t capacity = 16;
    PaletteCollectParentCombos(key, &parents, &count, &capacity);
    bool held = false;
    for (uint32_t i = 0; i < count; ++i) held = held || parents[i] == comboKey;
    std::free(parents);
    return held;
}

void MarkPlaced(EffectKey key, bool collapse) {
    // The flag is consumed by the next panel build, which clears it and reports the row as the one
    // to scroll to. With collapse the steps are folded away as well. An unknown key is ignored.
    if (PaletteEntry* entry = MutableEntry(key)) {
        entry->flags = static_cast<uint8_t>(entry->flags | kPaletteNewlyPlaced);
        if (collapse) entry->flags = static_cast<uint8_t>(entry->flags & ~kPaletteExpanded);
    }
}

// ---- 2. Adding an entry to a combo ----

// The effect entry of the key the selection carries, in the order of PaletteComboAddEntry.
const EffectEntry* SelectionEffect(EffectKey key) {
    DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr) return nullptr;
    // The same comparison by type and id as in ComboHolds, applied to the range effects, the group
    // effects and the note effects alike.
    const auto matches = [key](const EffectEntry& e) {
        return EffectKeyType(e.key) == EffectKeyType(key) && PaletteKeyId(e.key) == PaletteKeyId(key);
    };
    // With no notes selected only the time-range effects count, and only one whose start and end
    // equal the edit range exactly. An empty range gives no effect.
    if (!PaletteHasSelectedNotes()) {
        float start = 0.0f;
        float end = 0.0f;
        DLEffectEditRange(&start, &end, nullptr);
        if (end > start) {
            for (uint16_t i = 0; i < record->effectCount; ++i) {
                const EffectEntry& e = record->effects[i];
                if (matches(e) && e.start == start && e.end == end) return &e;
            }
        }
        return nullptr;
    }
    for (NoteGroupNode* group = record->groupHead; group != nullptr; group = group->next) {
        // Groups that are not selected are passed over, and so are those for which the chain test
        // reports a selected chain.
        if ((group->flags & kGroupSelected) == 0 || NoteGroupNodeChainSelected(record, group, true)) continue;
        for (uint16_t i = 0; i < group->effectCount; ++i) {
            if (matches(group->effects[i])) return &group->effects[i];
        }
        // The first group that qualifies decides alone: if it lacks the effect, neither later
        // groups nor single notes are searched.
        return nullptr;
    }
    const NoteSet* set = NoteSelectionSet;
    const DLNoteList& list = record->noteLists[0];
    for (uint32_t i = 0; i < set->count; ++i) {
        // An index in the selection set may lie beyond the note list, so it is checked before the
        // list is read.
        if (set->indexes[i] >= list.count) continue;
        const DLNoteData* body = list.notes[set->indexes[i]].part.body;
        if (body == nullptr || body->effectCount == 0) continue;
        for (uint16_t e = 0; e < body->effectCount; ++e) {
            if (matches(body->effects[e])) return &body->effects[e];
        }
        // As with groups, the search ends at the first selected note that has effects, even when
        // the wanted one is not among them. Notes without effects do not end it.
        return nullptr;
    }
    return nullptr;
}

}  // namespace

bool PaletteComboAddEntry(EffectKey comboKey, EffectKey draggedKey, int32_t position) {
    // The step is first created from copies of the entry's name and icon, then its slider
    // positions are chosen. They come from the effect the selection carries, else from the entry's
    // click amounts if it rests at neutral, else from the entry's own current positions.
    PaletteEntry* combo = MutableEntry(comboKey);
    const PaletteEntry* dragged = PaletteEntryFind(draggedKey);
    if (combo == nullptr || dragged == nullptr) return false;
    // Name, icon and positions are copied before PaletteEntryAddStep, and the entry is looked up
    // again afterwards, so nothing read through the old pointer is needed once the table has been
    // edited.
    const std::u16string name = dragged->name;
    const uint32_t iconIndex = dragged->iconIndex;
    const uint16_t glyph = dragged->iconGlyph;
    float positions[3] = {0.0f, 0.0f, 0.0f};
    for (uint32_t k = 0; k < dragged->sliderCount && k < 3; ++k) positions[k] = dragged->sliders[k].position;
    PaletteStep* step = PaletteEntryAddStep(combo, name.c_str(), iconIndex, glyph, draggedKey, 0, position);
    // A refused step ends here before any position or envelope is written, and false tells the
    // caller that the combo did not take the item.
    if (step == nullptr) return false;
    dragged = PaletteEntryFind(draggedKey);
    const EffectEntry* carried = SelectionEffect(draggedKey);
    if (carried != nullptr && dragged != nullptr) {
        const uint32_t type = EffectKeyType(draggedKey);
        // The effect's values are converted to slider positions through the dragged entry,
        // replacing the positions copied above. At most three sliders are handled, the size of
        // positions.
        for (uint32_t k = 0; k < step->sliderCount && k < 3; ++k) {
            positions[k] = PaletteValueToPosition(carried, dragged, k, false, nullptr, true);
        }
        // Envelopes are copied slot by slot to the slider of the same index, which only makes
        // sense when the effect type has as many values as the step has sliders.
        if (DLEffectValueCount(type) == step->sliderCount) {
            for (uint32_t k = 0; k < step->sliderCount; ++k) {
                const EffectEnvelope* source = carried->currentSlots[k].envelope;
                if (source == nullptr || source->count == 0) continue;
                PaletteSlider& slider = step->sliders[k];
                // The points are copied, so the step has its own envelope and does not share the
                // selection's. When the room cannot be reserved, this slider goes without its
                // envelope and the others carry on.
                if (!EffectEnvelopeReserve(&slider.envelope, source->count)) continue;
                std::memcpy(slider.envelope->points, source->points, sizeof(EffectPoint) * source->count);
                slider.envelope->count = source->count;
            }
        }
    } else if (dragged != nullptr && !PaletteEntryDiffersFromNeutral(dragged, positions)) {
        float clicks[3] = {0.0f, 0.0f, 0.0f};
        for (uint32_t k = 0; k < dragged->sliderCount && k < 3; ++k) clicks[k] = dragged->sliders[k].clickAmount;
        for (uint32_t k = 0; k < dragged->sliderCount && k < 3; ++k) {
            positions[k] = PaletteValueToPosition(nullptr, dragged, k, false, clicks, true);
        }
    }
    PaletteStepSetPositions(step, positions[0], positions[1], positions[2]);
    return true;
}

// ---- 3. Drops inside the palette ----

namespace {

// Handles a drop whose target is a step of a combo. A step dragged within its list is reordered, a
// sound dropped onto a sound step replaces it, and anything else is inserted beside the target.
// Each successful case applies the combo.
bool DropOnStep(const PaletteDropReport& drop) {
    PaletteEntry* combo = MutableEntry(drop.targetComboKey);
    if (combo == nullptr) return false;
    const int32_t target = PaletteStepIndex(drop.targetComboKey, drop.targetKey);
    if (target < 0) return false;
    const bool draggedIsStep = !NoKey(drop.draggedComboKey);
    if (draggedIsStep && drop.sameList) {
        // Within one list a step can only go before or after another; dropping it onto one is
        // refused before anything changes.
        if (drop.mode == kPaletteDropOnto) return false;
        if (drop.draggedComboKey == drop.targetComboKey) {
            const int32_t from = PaletteStepIndex(drop.draggedComboKey, drop.draggedKey);
            if (from < 0) return false;
            MoveStep(combo, static_cast<uint32_t>(from), static_cast<uint32_t>(target), drop.mode);
        }
        DLApplyPaletteCombo(drop.targetComboKey);
        return true;
    }
    if (drop.mode == kPaletteDropOnto) {
        PaletteStep& step = combo->steps[target];
        // Replacement is limited to a sound landing on a sound step; other pairs are refused.
        if (EffectKeyType(drop.draggedKey) != kSoundType || EffectKeyType(step.key) != kSoundType) return false;
        const PaletteEntry* sound = PaletteEntryFind(drop.draggedKey);
        if (sound == nullptr) return false;
        // Only the key, name and icon are replaced. The step's sliders are not touched, so the new
        // sound takes over the settings made for the old one.
        step.key = drop.draggedKey;
        std::memcpy(step.name, sound->name, sizeof step.name);
        step.iconIndex = sound->iconIndex;
        step.iconGlyph = sound->iconGlyph;
        DLApplyPaletteCombo(drop.targetComboKey);
        return true;
    }
    // An item the combo already holds, directly or through a nested combo, is not added a second
    // time.
    if (ComboHolds(drop.targetComboKey, drop.draggedKey)) return false;
    // Inserting before uses the target's own index, which pushes the target back. For target step
    // 2, before inserts at 2 and after at 3.
    const int32_t at = drop.mode == kPaletteDropAfter ? target + 1 : target;
    if (!PaletteComboAddEntry(drop.targetComboKey, drop.draggedKey, at)) return false;
    DLApplyPaletteCombo(drop.targetComboKey);
    MarkPlaced(drop.targetComboKey, false);
    return true;
}

// A new combo or preset named name with the icons of iconsOf, in the target panel's category, placed
// before or after the anchor (none: at the front). Returns its key, or 0 when it could not be made.
EffectKey NewCombo(const std::u16string& name, EffectKey iconsOf, uint32_t category, EffectKey anchor, int32_t mode) {
    // The icon values are copied out before DLAddPaletteEntry edits the table, so the entry
    // pointer is not needed after it.
    const PaletteEntry* icons = PaletteEntryFind(iconsOf);
    if (icons == nullptr) return 0;
    const uint32_t iconIndex = icons->iconIndex;
    const uint16_t glyph = icons->iconGlyph;
    const EffectKey key = MakePaletteKey(kComboType, 0, PaletteNewComboId());
    if (DLAddPaletteEntry(name.c_str(), iconIndex, glyph, key, 0, 1, category, anchor, mode) == nullptr) return 0;
    return key;
}

// The cases are tested in order: reordering in the list, adding to a target combo, joining two
// entries into a new combo, making a preset from one entry, and finally moving a combo. Each later
// case relies on the earlier ones having returned.
bool DropOnEntry(const PaletteDropReport& drop) {
    const bool draggedIsCombo = EffectKeyType(drop.draggedKey) == kComboType;
    const int32_t from = IndexOf(drop.draggedKey);
    const int32_t target = drop.hasTarget ? IndexOf(drop.targetKey) : -1;
    // Both keys are proved to be in the table here. The later cases read
    // PaletteEntryFind(...)->name without a null test and depend on this check.
    if (from < 0 || (drop.hasTarget && target < 0)) return false;
    const bool targetIsCombo = drop.hasTarget && EffectKeyType(drop.targetKey) == kComboType;
    // Reordering within the list.
    if (drop.sameList && drop.hasTarget && drop.mode != kPaletteDropOnto && !drop.combine) {
        // The open or closed state sits on the lead sound of a run, so it is recorded before the
        // move and written back after it.
        const std::vector<std::pair<uint32_t, bool>> groups = GroupStates();
        MoveEntry(static_cast<uint32_t>(from),
                  MoveTarget(static_cast<uint32_t>(from), static_cast<uint32_t>(target), drop.mode));
        RestoreGroupStates(groups);
        return true;
    }
    if (targetIsCombo && drop.mode == kPaletteDropOnto) {
        // A combo that already holds the item refuses it, and a combo cannot be dropped onto
        // itself.
        if (ComboHolds(drop.targetKey, drop.draggedKey) || drop.targetKey == drop.draggedKey) return false;
        if (!PaletteComboAddEntry(drop.targetKey, drop.draggedKey, -1)) return false;
        MarkPlaced(drop.targetKey, true);
        DLApplyPaletteCombo(drop.targetKey);
        return true;
    }
    if (!draggedIsCombo && drop.hasTarget && drop.mode == kPaletteDropOnto) {
        if (drop.targetKey == drop.draggedKey) return false;
        // The name is put together before NewCombo edits the table. Dropping "Snare" onto "Kick"
        // gives "Kick, Snare Combo", target first, and the steps are added in the same order.
        const std::u16string name =
            std::u16string(PaletteEntryFind(drop.targetKey)->name) + u", " + PaletteEntryFind(drop.draggedKey)->name + u" Combo";
        const EffectKey combo = NewCombo(name, drop.targetKey, drop.targetPanel, drop.targetKey, kPaletteInsertAfter);
        if (combo == 0) return false;
        // The new combo is already in the table at this point, so the result is true even when a
        // step is refused: the table did change.
        if (!PaletteComboAddEntry(combo, drop.targetKey, -1)) return true;
        if (!PaletteComboAddEntry(combo, drop.draggedKey, -1)) return true;
        MarkPlaced(combo, true);
        return true;
    }
    if (!draggedIsCombo) {
        // Empty space offers nothing to go before, so that mode is refused; the other modes go on
        // and make a preset.
        if (!drop.hasTarget && drop.mode == kPaletteDropBefore) return false;
        const std::u16string name = std::u16string(PaletteEntryFind(drop.draggedKey)->name) + u" Preset";
        // Without a target the anchor is the none key, which makes NewCombo place the preset at
        // the front.
        const EffectKey anchor = drop.hasTarget ? drop.targetKey : MakePaletteKey(kPaletteKeyNone, 0, 0);
        const int32_t mode = drop.mode == kPaletteDropBefore ? kPaletteInsertBefore : kPaletteInsertAfter;
        const EffectKey preset = NewCombo(name, drop.draggedKey, drop.targetPanel, anchor, mode);
        if (preset == 0) return false;
        // The result is not tested, because the preset exists in the table whether or not the step
        // was accepted.
        PaletteComboAddEntry(preset, drop.draggedKey, -1);
        MarkPlaced(preset, true);
        return true;
    }
    // A combo that goes to no other combo moves (into empty space: to the front, whatever the mode).
    const uint32_t to = drop.hasTarget ? MoveTarget(static_cast<uint32_t>(from), static_cast<uint32_t>(target), drop.mode) : 0;
    // When the combo already stands at the wanted index, MoveEntry changes nothing, but the combo
    // is still marked so that the panel scrolls to it.
    MoveEntry(static_cast<uint32_t>(from), to);
    MarkPlaced(drop.draggedKey, false);
    return true;
}

}  // namespace

bool PaletteDrop(const PaletteDropReport& drop) {
    bool changed = false;
    // The loops panel takes no drops, the sounds panel takes only sounds, and panel 0 means there
    // is no target panel.
    const bool allowed = drop.targetPanel != 0 && drop.targetPanel != kLoopsPanel &&
                         (drop.targetPanel != kSoundsPanel || EffectKeyType(drop.draggedKey) == kSoundType);
    // The combo keys are compared too, because the same sound can be a step in several combos and
    // those are different places.
    const bool ontoItself = drop.hasTarget && drop.sameList && drop.targetKey == drop.draggedKey &&
                            drop.targetComboKey == drop.draggedComboKey;
    // For a step the entry that must exist is its combo, for an entry the item itself.
    if (allowed && !ontoItself && PaletteEntryFind(NoKey(drop.draggedComboKey) ? drop.draggedKey : drop.draggedComboKey)) {
        // A combo brought from another panel changes category first; the drop handling below then
        // only settles its position. The change counts even if that handling refuses. A combo
        // dropped onto an item keeps its category.
        if (EffectKeyType(drop.draggedKey) == kComboType && drop.targetPanel != drop.sourcePanel &&
            (!drop.hasTarget || drop.mode != kPaletteDropOnto)) {
            if (PaletteEntry* combo = MutableEntry(drop.draggedKey)) combo->category = drop.targetPanel;
            changed = true;
        }
        if (drop.hasTarget && !NoKey(drop.targetComboKey)) {
            // The handler stands to the left of ||, so it runs even when changed is already true.
            changed = DropOnStep(drop) || changed;
        } else {
            changed = DropOnEntry(drop) || changed;
        }
    }
    // Runs for refused drops as well, so the panels are rebuilt from the table after every drop.
    DLInvalidateSoundsPanel();
    return changed;
}

// ---- 4. A sound dropped on the editing view ----

bool PaletteDropOnEditor(EffectKey key, int32_t x, int32_t y) {
    // Finds the sound, loads its source, picks a layer, builds the note's effects, makes and
    // selects the note under the edit lock, then hands it to a note drag. Each failure before the
    // lock returns without a note having been made.
    const PaletteEntry* palette = PaletteEntryFind(key);
    if (palette == nullptr) return false;
    EffectKey soundKey = key;
    // For a combo the first step that is itself a sound supplies the source. A sound held only
    // inside a nested combo is not found by this loop, and the drop is refused.
    if (EffectKeyType(key) != kSoundType) {
        if (!DLEffectHasTypeValue(key, kSoundType, 100.0f)) return false;
        soundKey = 0;
        for (uint16_t s = 0; s < palette->stepCount && soundKey == 0; ++s) {
            if (EffectKeyType(palette->steps[s].key) == kSoundType) soundKey = palette->steps[s].key;
        }
        if (soundKey == 0) return false;
    }
    float time = 0.0f;
    float pitch = 0.0f;
    ViewPitchSpan(static_cast<float>(x), static_cast<float>(y), &time, &pitch);
    // The pointer's pitch is rounded to a whole number: 60.4 becomes 60 and 60.5 becomes 61.
    pitch = std::round(pitch);
    int32_t fep = -1;
    // The sound key is passed by address, so the lookups below use the key as it stands after this
    // call. A negative result ends the drop before a track is created.
    if (DLSoundSourceTrack(&soundKey, true, kSoundLoadWait, &fep) < 0) return false;
    // The fit-to-bars effect is added only when the sound's source is a palette Fep; otherwise the
    // note gets one effect.
    const PaletteEntry* fitToBars = fep >= 0 && FepListEntryIsPalette(fep) ? PaletteFindByType(kFitToBarsType) : nullptr;
    // Without a current track a new empty Fep is made to receive the note (as File > New makes one).
    if (DLResolveTrack(-1) < 0) FepCreate(nullptr, 1, 0, 0);
    // Resolved again because FepCreate may just have supplied the track; if there is still none,
    // the drop fails.
    const int32_t track = DLResolveTrack(-1);
    if (track < 0) return false;
    const PaletteEntry* sound = PaletteEntryFind(soundKey);
    const FepListEntry* category = fep >= 0 ? FepListEntryAt(fep) : nullptr;
    const uint16_t layer = LayerForSoundCategory(category != nullptr ? category->name : u"",
                                                 sound != nullptr ? sound->name : u"",
                                                 sound != nullptr && (sound->flags & kPaletteLoop) != 0);
    // No layer suits the sound, so the user is asked to choose one and no note is made.
    if (layer == kNoSoundLayer) {
        DLPromptSelectLayer(u"inserting a sample");
        return false;
    }
    EffectEntry effects[2] = {};
    uint16_t count = 0;
    if (EffectEntryAllocSlots(&effects[0], 1, 0)) {
        // The effect carries the dropped key, not soundKey, so a note made from a combo refers to
        // the whole combo.
        effects[0].key = key;
        effects[0].start = effects[0].end = -1.0f;
        effects[0].currentSlots[0].value = effects[0].baseSlots[0].value = 100.0f;
        // count rises only after an entry has its slots, so the note call and the freeing loop see
        // only entries that were fully set up.
        count = 1;
        if (fitToBars != nullptr && EffectEntryAllocSlots(&effects[1], 1, 0)) {
            effects[1].key = fitToBars->key;
            effects[1].start = effects[1].end = -1.0f;
            count = 2;
        }
    }
    int32_t note = -1;
    {
        // The lock covers the undo step, the cleared selection, the new note and its selection as
        // one edit. It is released at the end of this block, before the drag begins.
        EditLockGuard lock;
        UndoChangeSet changes{};
        // The undo step is stored first, so that it holds the track as it was before the note was
        // made.
        DLStoreUndoStep(&changes, 0, track, 0, 0);
        NoteSelectionClear(kClearKeepRange, kClearQuietly, kClearKeepEffectEdit);
        const float basic = 0.1f;
        uint8_t pitchTaken = 0;
        // The note starts 0.05 s ahead of the pointer but not before zero: a pointer at 2.00 s
        // gives 1.95 s, one at 0.03 s gives 0.
        note = DLMakeSoundNote(track, &basic, &pitchTaken, layer, effects, count, nullptr, 0, kSoundNoteNoLayerList,
                               true, nullptr, true, std::max(0.0f, time - 0.05f), 0.0f, pitch);
        if (note >= 0) NoteSelect(static_cast<uint32_t>(note), nullptr, nullptr, false, true, true, kSelectOptionsPlain);
    }
    // The local entries are freed whether or not a note was made, which is why the test for
    // failure comes after this loop.
    for (uint16_t i = 0; i < count; ++i) DLEffectEntryFree(&effects[i]);
    if (note < 0) return false;
    // The user keeps moving the new note with the pointer.
    BeginNoteDragAt(x, y);
    DLTrackMarkNotesForRerender(track);
    DLInvalidateSoundsPanel();
    return true;
}
