// Effect tails of notes (see note_effect_tail.h).
#include "render/note_effect_tail.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_track.h"
#include "document/tracks/track_table.h"
#include "render/bar_tables.h"
#include "render/effects/effect_gathering.h"
#include "render/effects/render_time_hooks.h"

// Works out how long a note rings on past its placement end, and how far a set of notes reaches in
// time once that ringing counts. The bar length at the middle of the note goes into DLEffectTails
// with each effect entry, which raises a reverb and a delay maximum kept by the caller.
// SelectionTimeBounds adds the resulting tail only to notes that end at the set's range end.
float DLNoteBarDuration(const DLNote* note, int32_t track) {
    if (note == nullptr) return 0.0f;
    return DLTrackBarDurationAt(track, (note->placementStart + note->placementEnd) / 2.0f);
}

float DLNoteEffectTail(const DLNote* note, int32_t track) {
    if (note == nullptr || note->part.body == nullptr) return 0.0f;
    const DLNoteData* body = note->part.body;
    const float bar = DLNoteBarDuration(note, track);
    float reverbTail = 0.0f;
    float delayTail = 0.0f;
    EffectEntry* gathered = nullptr;
    // The gathered array belongs to this function and is freed once its entries have been read.
    const uint16_t gatheredCount = DLGatherTrackEffects(body, note, track, &gathered, true, true);
    for (uint16_t i = 0; i < gatheredCount; ++i) {
        DLEffectTails(&gathered[i], track, bar, &reverbTail, &delayTail, false);
    }
    std::free(gathered);
    for (uint16_t i = 0; i < body->effectCount; ++i) {
        DLEffectTails(&body->effects[i], track, bar, &reverbTail, &delayTail, false);
    }
    // Entries of one kind overlap, but the two kinds add up: reverb tails of 1 s and 2 s with a
    // delay tail of 0.5 s give 2.5 s.
    return reverbTail + delayTail;
}

float EffectVoiceTail(const DLNote* note, const EffectEntry* entry, uint32_t /*voices*/, int32_t track) {
    if (note == nullptr || entry == nullptr) return 0.0f;
    float reverbTail = 0.0f;
    float delayTail = 0.0f;
    DLEffectTails(entry, track, DLNoteBarDuration(note, track), &reverbTail, &delayTail, false);
    return reverbTail + delayTail;
}

namespace {

// A note ending this close to the set's range end counts as ending it.
constexpr float kEndSlack = 0.001f;

}  // namespace

void SelectionTimeBounds(float* start, float* end, bool tails, const NoteSet* set) {
    if (set == nullptr) set = NoteSelectionSet;
    float low = 1e8f;
    float high = -1e8f;
    float tailEnd = -1e8f;
    const int32_t trackIndex = set != nullptr ? DLTargetTrack(set) : -1;
    const DLTrack* track = DLTrackRecord(trackIndex);
    uint32_t counted = 0;
    for (uint32_t k = 0; set != nullptr && track != nullptr && k < set->count; ++k) {
        // An index past the list's end is skipped uncounted, so a set holding only such indexes
        // reports -1 and -1.
        if (set->indexes[k] >= track->noteLists[0].count) continue;
        const DLNote& note = track->noteLists[0].notes[set->indexes[k]];
        low = std::min(low, note.placementStart);
        high = std::max(high, note.placementEnd);
        if (tails && std::abs(note.placementEnd - set->end) <= kEndSlack) {
            tailEnd = std::max(tailEnd, note.placementEnd + DLNoteEffectTail(&note, trackIndex));
        }
        ++counted;
    }
    if (counted == 0) {
        if (start != nullptr) *start = -1.0f;
        if (end != nullptr) *end = -1.0f;
        return;
    }
    // A negative range end means no clipping, and tails are then ignored. With range 2 to 8, a
    // note from 1 to 8 with a 1.5 s tail gives 2 to 9.5.
    if (set->end >= 0.0f) {
        low = std::max(low, set->start);
        high = std::max(tailEnd, std::min(high, set->end));
    }
    if (start != nullptr) *start = low;
    if (end != nullptr) *end = high;
}
