// Baking effects into notes (see effect_baking.h). Main thread.
#include "editor/effects/effect_baking.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "document/notes/note_access.h"
#include "document/notes/note_body_measurements.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_sorting.h"
#include "document/notes/note_splitting.h"
#include "document/selection/selection.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"
#include "editor/edit_brackets.h"
#include "render/effects/baked_effects.h"
#include "render/effects/effect_class_tests.h"
#include "document/effects/effect_list.h"
#include "document/effects/effect_neutrality.h"
#include "render/effects/track_effect_edits.h"
#include "render/effects/voice_collection.h"
#include "render/note_rendering.h"

namespace {

// Replaces notes with rendered versions of themselves, so that their effects become part of the
// note data. Targets come from the selection or from a temporary set built over a time range, and
// all changes happen between BeginApplyingEdits and EndApplyingEdits. For each note that needs it,
// the main voice and any extra voices are rendered from the original body; extra voices become new
// notes and the main voice replaces the body last. Sorting and the track extent follow once, after
// the loop.
constexpr char kBakeProgressKey[] = "MGS_renderingadjustments";
// Body flags note rendering sets on render bodies (bits 9 and 11); a baked body drops them.
constexpr uint16_t kBakedBodyFlagMask = 0xF5FF;
constexpr double kPitchReference = 440.0;

void DestroyBody(DLNoteData* body) {
    if (body == nullptr) return;
    DLNoteDataDestroy(body);
    delete body;
}

void ClearRenderFlags(DLNoteData* body) {
    // Clears bits 9 and 11 and keeps the rest, so 0x0A01 becomes 0x0001.
    body->flags = static_cast<int16_t>(static_cast<uint16_t>(body->flags) & kBakedBodyFlagMask);
}

// The note's frequency and pitch measured from its body over the whole note.
void MeasurePitch(DLNote* note, int32_t track) {
    // Reads the note's current body, so callers install the rendered body first.
    const float frequency = NoteFormantAtFrame(note, -1, -1, false, track);
    note->part.frequency = frequency;
    note->part.pitch = static_cast<float>(DLFrequencyToPitch(frequency, kPitchReference));
}

// Renders one voice of note `index` (null voice effect: the main voice) with all its effects over the
// whole note; null when the render fails.
DLNoteData* RenderVoice(uint32_t index, int32_t track, float parameter, const EffectEntry* voiceEffect,
                        uint8_t voiceIndex) {
    DLNote& note = DLTracks[track].noteLists[0].notes[index];
    DLNoteData* rendered = nullptr;
    if (FepRenderNote(note.part.body, &rendered, &note, track, kRenderModeWindow, parameter, voiceEffect, voiceIndex,
                      0.0f, -1.0f) == 0) {
        // A failed render may still have handed back a body, which is released here.
        DestroyBody(rendered);
        return nullptr;
    }
    return rendered;
}

// Makes a later copy of note `index` that sounds the voice body; the body is destroyed when the copy
// cannot be made.
void AddVoiceNote(uint32_t index, int32_t track, DLNoteData* voice) {
    DLNote* copy = DLDuplicateNote(index, track, true, false);
    if (copy == nullptr) {
        DestroyBody(voice);
        return;
    }
    // A voice can sound later than its source, so every time of the copy moves by the same amount:
    // with an offset of 0.25, a note from 1.0 to 2.0 becomes 1.25 to 2.25. The sorted times move
    // too, keeping them in step with the placement.
    const float offset = voice->renderTimeOffset;
    copy->start += offset;
    copy->end += offset;
    copy->placementStart += offset;
    copy->placementEnd += offset;
    copy->sortedStart += offset;
    copy->sortedEnd += offset;
    DLDropBakedEffects(voice);
    ClearRenderFlags(voice);
    copy->part.body = voice;
    MeasurePitch(copy, track);
}

// Bakes note `index`; false when its main voice could not be rendered (the note is left alone).
bool BakeNote(uint32_t index, int32_t track) {
    // Rendered before anything is changed, so a failure can return with the note and the list
    // untouched.
    DLNoteData* rendered = RenderVoice(index, track, 0.0f, nullptr, 0);
    if (rendered == nullptr) return false;

    EffectVoiceRecord records[kEffectVoiceRecordLimit] = {};
    uint16_t recordCount = 0;
    {
        DLNote& note = DLTracks[track].noteLists[0].notes[index];
        DLCollectVoices(note.part.body, &note, kEffectHarmony, kEffectChord, kEffectReverb, kEffectDelay, records,
                        &recordCount, track);
    }
    for (uint16_t r = 0; r < recordCount; ++r) {
        for (uint16_t v = 0; v < records[r].voiceCount && records[r].entry != nullptr; ++v) {
            // Each voice is rendered from the note's original body, which is why that body must
            // stay in place until this loop ends. A voice that fails is left out and the others
            // continue.
            DLNoteData* voice =
                RenderVoice(index, track, records[r].voiceParameters[v], records[r].entry, static_cast<uint8_t>(v));
            if (voice != nullptr) AddVoiceNote(index, track, voice);
        }
    }
    EffectVoiceListFree(records, &recordCount);

    // Looked up again by index, so no reference to the note is held across the duplications above.
    DLNote& note = DLTracks[track].noteLists[0].notes[index];
    DLDropBakedEffects(rendered);
    DestroyBody(note.part.body);
    note.part.body = rendered;
    ClearRenderFlags(rendered);
    // The main voice stays at the note's own time, so no offset is carried over.
    rendered->renderTimeOffset = 0.0f;
    MeasurePitch(&note, track);
    return true;
}

// The notes of the track overlapping [start, end) in a new temporary set; null when it cannot be made.
NoteSet* NotesInRange(int32_t track, float start, float end) {
    NoteSet* set = NoteSetAppendNew(static_cast<int16_t>(track), 16, false);
    if (set == nullptr) return nullptr;
    const DLNoteList& list = DLTracks[track].noteLists[0];
    for (uint32_t n = 0; n < list.count; ++n) {
        // Strict comparisons leave out notes that merely touch the range: one from 0 to 1 is not
        // in 1 to 2.
        if (list.notes[n].placementStart < end && list.notes[n].placementEnd > start) {
            NoteSetAddNote(set, static_cast<uint32_t>(track), n, false, nullptr);
        }
    }
    set->start = start;
    set->end = end;
    return set;
}

}  // namespace

// Answers true for an active effect that changes note data, or else for a pitch curve that differs
// from the formant curve in at least one frame. A body without frames or without either curve has
// nothing to compare.
bool DLNoteNeedsBaking(const DLNoteData* body, int32_t track) {
    if (body == nullptr || DLTrackRecord(DLResolveTrack(track)) == nullptr) return false;
    for (uint16_t i = 0; body->effects != nullptr && i < body->effectCount; ++i) {
        const EffectEntry& entry = body->effects[i];
        if (EffectEntryIsActive(&entry) && DLEffectChangesNoteData(entry.key)) return true;
    }
    if (NoteDataFrameCount(body) <= 0 || body->pitch == nullptr || body->formant == nullptr) return false;
    // Percussion is judged by its first frame alone.
    const int32_t frames = NoteDataIsPercussion(body) ? 1 : NoteDataPitchFrameCount(body);
    for (int32_t t = 0; t < frames; ++t) {
        if (body->pitch[t] != body->formant[t]) return true;
    }
    return false;
}

void DLBakeEffects() {
    const int32_t track = DLResolveTrack(-1);
    if (DLTrackRecord(track) == nullptr) return;
    NoteSet* targets = NoteSelectionSet;
    NoteSet* temporary = nullptr;
    // A selection made by time range, or one holding no notes, is replaced by the notes
    // overlapping the effect edit range.
    if (SelectionByTimeRange || targets == nullptr || targets->count == 0) {
        float start = -1.0f;
        float end = -1.0f;
        DLEffectEditRange(&start, &end, nullptr);
        // Both ends start at -1, so a range that was never filled in stops here, as does an empty
        // one.
        if (end < 0.0f || end <= start) return;
        temporary = NotesInRange(track, start, end);
        if (temporary == nullptr) return;
        targets = temporary;
    }
    if (BeginApplyingEdits(kBakeProgressKey, false, false, true, targets) == 0) {
        if (temporary != nullptr) NoteSetRemove(temporary->id);
        return;
    }
    uint32_t lowest = UINT32_MAX;
    for (uint32_t i = 0; i < targets->count; ++i) {
        const uint32_t index = targets->indexes[i];
        const DLNoteList& list = DLTracks[track].noteLists[0];
        // Notes that baking would not alter are passed over and keep their bodies.
        if (index >= list.count || !DLNoteNeedsBaking(list.notes[index].part.body, track)) continue;
        if (BakeNote(index, track)) lowest = std::min(lowest, index);
    }
    if (lowest != UINT32_MAX) {
        // Sorting waits until every target is done, because the set holds list indexes that a sort
        // midway would make point at other notes. It starts at the lowest baked index: after
        // baking 7 and 3, from 3.
        DLSortNotes(0, track, 0, lowest, 0, true);
        DLTrackUpdateExtent(static_cast<uint16_t>(track), -1.0f);
    }
    EndApplyingEdits(false, targets, false);
    // Removed only now, since targets may be this set and EndApplyingEdits still takes it.
    if (temporary != nullptr) NoteSetRemove(temporary->id);
}
