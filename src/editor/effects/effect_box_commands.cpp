// The commands on listed temporal effect boxes (see effect_box_commands.h): copy, paste, delete and the
// source layers of a loudness envelope. Resolves each listed box to its owner's effect list (a note's
// body, a group, or the track's list with its layer lists), edits inside the editor's edit brackets
// (which take the edit lock) and refreshes the note images and the Sounds panel. Main thread.
#include "editor/effects/effect_box_commands.h"

#include <algorithm>
#include <cstdlib>

#include "document/effect_type_constants.h"
#include "document/harmonics/frequency_pitch.h"
#include "document/notes/note_body_measurements.h"
#include "document/notes/note_data.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_pitch_estimation.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "editor/effects/derived_envelopes.h"
#include "editor/edit_brackets.h"
#include "editor/effects/effect_step_proxy.h"
#include "document/analysis/midi_learn_state.h"
#include "editor/notes/note_image_cache.h"
#include "editor/effects/temporal_effect_edit.h"
#include "editor/effects/temporal_effect_mouse.h"
#include "platform/key_state.h"
#include "render/effects/effect_class_tests.h"
#include "document/effects/effect_list.h"
#include "render/effects/note_time_effects.h"
#include "render/effects/track_effect_edits.h"
#include "render/note_rendering.h"
#include "editor/effects/palette_combos.h"
#include "document/effects/palette_entry.h"
#include "sounds/palette_selection.h"
#include "document/effects/palette_steps.h"
#include "sounds/sounds_panel.h"
#include "storage/fep_list_lookup.h"
#include "storage/note_clipboard.h"
#include "storage/undo_change_set.h"
#include "storage/undo_change_set_builders.h"

EffectSlot EffectClipboardSlot = {0.0f, nullptr};

namespace {

constexpr int32_t kKeyCommand = 55;
constexpr uint16_t kNoSourceList = 65535;

// The value slot of a listed box and the entry it belongs to (a combo step's proxy, the real entry
// kept in the point); a note's start and end are copied into its entry's times. False when the box is
// another Fep's or its owner or entry is gone.
struct ResolvedBox {
    EffectEntry* entry;
    EffectSlot* slot;
};

bool ResolveBox(TemporalEffectPoint& point, ResolvedBox* out) {
    if (DLTrackRecord(-1) == nullptr || point.fepId != CurrentFepId()) return false;
    ResolvedBox box{};
    box.slot = ResolveEffectSlot(&point, &box.entry, nullptr, nullptr, nullptr, nullptr);
    if (box.slot == nullptr) return false;
    *out = box;
    return true;
}

// A combo step's edit reaches the notes through its combo.
void ApplyComboOf(const TemporalEffectPoint& point) {
    if (point.realEntry != nullptr) DLApplyPaletteCombo(point.realEntry->key);
}

// A combo step's value slot back at its default setting.
void ResetStepValue(const PaletteSelection& selection) {
    const PaletteEntry* combo = PaletteEntryFind(selection.key);
    PaletteStep* step = combo != nullptr ? PaletteEntryFindStep(combo, selection.stepKey) : nullptr;
    if (step == nullptr || step->sliders == nullptr || selection.valueIndex >= step->sliderCount) return;
    PaletteSlider& slider = step->sliders[selection.valueIndex];
    slider.position = slider.neutral;
}

// The time-selection bracket without its cut of the notes at the selection's edges: an effect edit
// changes no note's extent.
uint32_t OpenEffectEdit(bool storeUndo) {
    SplitAtTimeSelection = 0;
    const uint32_t opened = BeginTimeSelectionEdit(storeUndo);
    if (opened == 0) SplitAtTimeSelection = 1;
    return opened;
}

void StoreSelectionUndoStep() {
    UndoChangeSet changes = {};
    UndoChangeSetFromSelection(&changes, false, nullptr, 0);
    DLStoreUndoStep(&changes, 0, -1, 0, 0);
    UndoChangeSetFree(&changes);
}

// Brings a box's owner up to date after its entry changed: a note is re-timed when the effect alters
// time and marked for re-rendering; a group's members are brought up to date (re-timed when the effect
// alters time, then the group's extent is measured again); the track's notes of the edit range are
// re-timed. Returns whether the track's notes must be marked for re-rendering once the bracket is closed.
bool UpdateOwner(const TemporalEffectPoint& point, EffectKey key) {
    const bool altersTime = DLEffectAltersTime(key, false);
    if (point.noteIndex >= 0) {
        DLTrack* track = DLTrackRecord(-1);
        if (track == nullptr || static_cast<uint32_t>(point.noteIndex) >= track->noteLists[0].count) return false;
        DLNote* note = &track->noteLists[0].notes[point.noteIndex];
        if (altersTime) DLNoteApplyTimeEffects(note, -1, nullptr, 0);
        NoteLayerMarkDirty(note);
        return false;
    }
    if (point.groupId != 0) {
        DLTrack* track = DLTrackRecord(-1);
        NoteGroupNode* group = track != nullptr ? NoteGroupFind(track, point.groupId) : nullptr;
        if (group == nullptr) return false;
        DLGroupApplyTimeEffects(group, DLCurrentTrack, altersTime);
        if (altersTime) {
            float earliest = 1e8f;
            float latest = 0.0f;
            NoteGroupExtent(track, group, &earliest, &latest);
            group->placementStart = earliest;
            group->placementEnd = latest;
        }
        return false;
    }
    if (altersTime) {
        float s = 0.0f;
        float e = 0.0f;
        DLEffectEditRange(&s, &e, nullptr);
        DLTrackApplyTimeEffectsInRange(DLCurrentTrack, s, e);
    }
    return true;
}

// How a pasted note's body turns into values: offsets in semitones, levels in dB, or the mean pan.
enum class NoteValueMode { kPitch, kLevel, kPan };

// The per-frame value of the scratch body at frame position f.
float NoteFrameValue(const DLNoteData* body, int32_t f, NoteValueMode mode, float base) {
    const int32_t frames = NoteDataFrameCount(body);
    f = std::clamp(f, 0, frames - 1);
    if (mode == NoteValueMode::kPitch) {
        if (NoteDataIsPercussion(body)) return 0.0f;
        const int32_t p = std::min(f, NoteDataPitchFrameCount(body) - 1);
        return FreqToPitch(body->pitch[p], 440.0f) - base;
    }
    if (mode == NoteValueMode::kLevel) {
        return AmplitudeToDecibels(NoteDataHarmonicEnergy(body, body->firstFrame + f, kEveryLayer, 0, 0, nullptr));
    }
    double weighted = 0.0;
    double total = 0.0;
    for (uint32_t h = 0; h < body->harmonicCount; ++h) {
        const DLHarmonicData* harmonic = body->harmonics[h];
        if (harmonic == nullptr || harmonic->amplitude == nullptr || harmonic->pan == nullptr) continue;
        for (uint32_t l = 0; l < body->layerCounts[h]; ++l) {
            const double a = harmonic->amplitude[static_cast<size_t>(l) * frames + f];
            weighted += a * harmonic->pan[static_cast<size_t>(l) * frames + f];
            total += a;
        }
    }
    return static_cast<float>(total > 0.0 ? weighted / total : weighted);
}

// The pitch a pasted note's offsets are measured from: its pitch statistics for a centred slider, else
// the pitch of its lowest frequency (its first frame's for percussion).
float PitchBase(const DLNoteData* body, float neutral) {
    if (neutral == 0.5f) return NoteDataPitchStatistics(body, 1, -1, -1, false, -1);
    const int32_t frames = NoteDataPitchFrameCount(body);
    float lowest = frames > 0 ? body->pitch[0] : 0.0f;
    if (!NoteDataIsPercussion(body)) {
        for (int32_t f = 1; f < frames; ++f) {
            if (body->pitch[f] > 0.0f && (lowest <= 0.0f || body->pitch[f] < lowest)) lowest = body->pitch[f];
        }
    }
    return FreqToPitch(lowest, 440.0f);
}

// Fills the slot's envelope with one point a frame of the one copied note, rendered with its effects.
void DeriveFromCopiedNote(EffectEntry* entry, EffectSlot* slot, uint32_t valueIndex) {
    DLNote& copied = NoteClipboard.notes[0];
    DLNoteData* body = copied.part.body;
    if (body == nullptr) return;
    const int32_t n = body->endFrame - body->firstFrame;
    if (n <= 0 || !EffectEnvelopeGrow(slot, static_cast<uint32_t>(n))) return;
    const uint32_t type = EffectKeyType(entry->key);
    const float neutral = DLEffectDefaultPosition(type, valueIndex);
    float factor = 1.0f;
    NoteValueMode mode = NoteValueMode::kPitch;
    if (type == 6) {
        mode = NoteValueMode::kLevel;
    } else if (type == 7 || type == 33) {
        mode = NoteValueMode::kPan;
    } else if (type != 1 && type != 15) {
        factor = DLEffectParamMaximum(type, valueIndex) / DLEffectParamMaximum(15, 0);
    }
    for (uint16_t i = 0; i < body->effectCount; ++i) {
        body->effects[i].start = copied.start;
        body->effects[i].end = copied.end;
    }
    DLNoteData* scratch = nullptr;
    if (FepRenderNote(body, &scratch, &copied, -1, kRenderModeClipboard, 0.0f, nullptr, 0, 0.0f, -1.0f) == 1 &&
        scratch != nullptr && NoteDataFrameCount(scratch) > 0) {
        const float base = mode == NoteValueMode::kPitch ? PitchBase(scratch, neutral) : 0.0f;
        EffectEnvelope* envelope = slot->envelope;
        double t = 0.0;
        for (int32_t f = 0; f < n; ++f) {
            envelope->points[f] = EffectPoint{static_cast<float>(t), factor * NoteFrameValue(scratch, f, mode, base)};
            t += NoteDataFrameTimeStep(scratch, std::min(f, NoteDataFrameCount(scratch) - 1));
        }
        envelope->count = static_cast<uint32_t>(n);
    }
    if (scratch != nullptr) {
        DLNoteDataDestroy(scratch);
        delete scratch;
    }
}

}  // namespace

bool CopyTemporalEffect() {
    if (TemporalEffectPointList.count != 1) return false;
    ResolvedBox box{};
    if (!ResolveBox(TemporalEffectPointList.points[0], &box)) return false;
    if (EffectClipboardSlot.envelope != nullptr) EffectEnvelopeClear(&EffectClipboardSlot, false);
    if (!EffectSlotsCopy(box.slot, &EffectClipboardSlot, 1, false)) {
        NoteClipboardKind = kClipboardNothing;
        return false;
    }
    return true;
}

bool PasteIntoTemporalEffects() {
    if (TemporalEffectPointList.count == 0) return false;
    const bool oneNote = NoteClipboardKind == kClipboardNotes && NoteClipboard.count == 1;
    if (NoteClipboardKind != kClipboardTemporalEffect && !oneNote) return true;
    if (OpenEffectEdit(false) == 0) return true;
    bool trackRerender = false;
    for (uint32_t i = 0; i < TemporalEffectPointList.count; ++i) {
        TemporalEffectPoint& point = TemporalEffectPointList.points[i];
        ResolvedBox box{};
        if (!ResolveBox(point, &box)) break;
        EffectEnvelopeClear(box.slot, !SelectionNamesStep(point.selection));
        if (oneNote) {
            DeriveFromCopiedNote(box.entry, box.slot, point.selection != nullptr ? point.selection->valueIndex : 0);
        } else if (!EffectSlotsCopy(&EffectClipboardSlot, box.slot, 1, false)) {
            break;
        }
        if (box.slot->envelope != nullptr) {
            std::free(box.slot->envelope->noteIds);
            box.slot->envelope->noteIds = nullptr;
            box.slot->envelope->noteIdCount = kNoSourceList;
        }
        trackRerender = UpdateOwner(point, box.entry->key) || trackRerender;
        ApplyComboOf(point);
    }
    EndTimeSelectionEdit(false);
    if (trackRerender) DLTrackMarkNotesForRerender(-1);
    NoteImageCacheClear(-1, false);
    return true;
}

bool DeleteTemporalEffects() {
    if (DLTrackRecord(-1) == nullptr || IsMidiLearnActive() || TemporalEffectPointList.count == 0) return false;
    StoreSelectionUndoStep();
    if (OpenEffectEdit(false) == 0) return true;
    bool removed = false;
    bool trackRerender = false;
    for (uint32_t i = 0; i < TemporalEffectPointList.count; ++i) {
        TemporalEffectPoint& point = TemporalEffectPointList.points[i];
        ResolvedBox box{};
        if (!ResolveBox(point, &box)) continue;
        if (box.slot->envelope != nullptr && box.slot->envelope->count > 0) {
            EffectEnvelopeClear(box.slot, !SelectionNamesStep(point.selection));
            removed = true;
            trackRerender = UpdateOwner(point, box.entry->key) || trackRerender;
            ApplyComboOf(point);
        }
    }
    if (removed) {
        DLInvalidateSoundsPanel();
        EndTimeSelectionEdit(false);
        if (trackRerender) DLTrackMarkNotesForRerender(-1);
        return true;
    }
    // Nothing had points: the effects themselves go.
    TemporalEffectPointArray& list = TemporalEffectPointList;
    for (uint32_t i = 0; i < list.count; ++i) {
        TemporalEffectPoint point = list.points[i];
        ResolvedBox box{};
        if (!ResolveBox(point, &box)) continue;
        if (SelectionNamesStep(point.selection)) {
            ResetStepValue(*point.selection);
            DLApplyPaletteCombo(point.selection->key);
            continue;
        }
        const EffectKey key = box.entry->key;
        RemoveEffectOfPoint(point, nullptr);
        trackRerender = UpdateOwner(point, key) || trackRerender;
        for (uint32_t j = i + 1; j < list.count; ++j) {
            TemporalEffectPoint& later = list.points[j];
            if (later.fepId == point.fepId && later.groupId == point.groupId && later.noteIndex == point.noteIndex &&
                later.effectIndex > point.effectIndex) {
                --later.effectIndex;
            }
        }
    }
    EndTemporalEffectEdit(true);
    DLInvalidateSoundsPanel();
    EndTimeSelectionEdit(false);
    if (trackRerender) DLTrackMarkNotesForRerender(-1);
    return true;
}

bool AddEffectSourceLayer(uint16_t id) {
    if (id == 0 || TemporalEffectAnchor.fepId == kNoEffectFep) return false;
    NoteGroupNode* group = nullptr;
    if (!SelectEffectOwner(&TemporalEffectAnchor, &group, false)) return true;
    const TemporalEffectPoint owner = TemporalEffectAnchor;
    if (!BeginEffectOwnerEdit(owner, true)) return true;
    TemporalEffectPoint* listed = TemporalEffectListAppend(TemporalEffectAnchor, true, true);
    ResolvedBox box{};
    if (listed == nullptr || !ResolveBox(*listed, &box)) {
        TemporalEffectAnchor = NoTemporalEffectPoint();
        EndEffectOwnerEdit(owner, false);
        return true;
    }
    if (EffectEnvelopeGrow(box.slot, 0)) {
        EffectEnvelope* envelope = box.slot->envelope;
        const bool append = IsKeyDown(kKeyCommand, false) != 0 && envelope->noteIdCount != kNoSourceList;
        const uint16_t kept = append ? envelope->noteIdCount : 0;
        auto* ids = static_cast<uint16_t*>(std::realloc(append ? envelope->noteIds : nullptr,
                                                         sizeof(uint16_t) * (kept + 1u)));
        if (ids == nullptr) {
            // No memory for the list: it is left empty and the envelope is not rebuilt.
            std::free(envelope->noteIds);
            envelope->noteIds = nullptr;
            envelope->noteIdCount = 0;
        } else {
            if (!append) std::free(envelope->noteIds);
            ids[kept] = id;
            envelope->noteIds = ids;
            envelope->noteIdCount = static_cast<uint16_t>(kept + 1u);
            BuildLoudnessEnvelope(box.entry, listed->selection != nullptr ? listed->selection->valueIndex : 0);
        }
    }
    const bool trackRerender = UpdateOwner(*listed, box.entry->key);
    ApplyComboOf(*listed);
    EndEffectOwnerEdit(owner, DLEffectAltersTime(box.entry->key, false));
    if (trackRerender) DLTrackMarkNotesForRerender(-1);
    NoteImageCacheClear(-1, false);
    return true;
}
