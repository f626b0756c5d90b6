// Syncopation smoothing (see syncopation_smoothing.h). Writes ticks of notes of the current track and
// re-sorts them by tick.
#include "notation/transcription/syncopation_smoothing.h"

#include <vector>

#include "document/notes/note_record.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_table.h"
#include "notation/transcription/note_orders.h"
#include "notation/transcription/notation_ticks.h"
#include "notation/transcription/transcription_internal.h"

namespace {

// Below this share of the span an off-beat note moves back, from it on.
constexpr double kBackShare = 0.3;

// A visible note of the staff and voice with a tick.
bool InVoice(const DLNote& note, uint8_t staff, uint8_t voice) {
    return DLNoteIsVisible(&note, -1, false, false) && note.staff == staff && note.voice == voice &&
           note.NotationTick != kNoNotationTick;
}

bool IsTupletNote(const DLNote& note) { return (note.levelFlags & kNoteTupletMarks) != 0; }

// Sorts the current track's notes by tick; endTicks and the two tracked indexes follow their notes.
void SortByTick(DLNoteList& list, uint32_t* endTicks, uint32_t* a, uint32_t* b) {
    std::vector<uint32_t> origin(list.count);
    for (uint32_t i = 0; i < list.count; ++i) origin[i] = i;
    SortNotesByKey(kSortByNotationTick, origin.data());
    const std::vector<uint32_t> ends(endTicks, endTicks + list.count);
    uint32_t newA = *a;
    uint32_t newB = *b;
    for (uint32_t k = 0; k < list.count; ++k) {
        endTicks[k] = ends[origin[k]];
        if (origin[k] == *a) newA = k;
        if (origin[k] == *b) newB = k;
    }
    *a = newA;
    *b = newB;
}

}  // namespace

void ShiftSyncopatedNote(int32_t track, uint8_t staff, uint8_t voice, uint32_t* noteIndex, int32_t shift,
                         uint32_t ticksPerBar, uint32_t unit, uint32_t* endTicks) {
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr || record != DLTrackRecord(-1) || ticksPerBar == 0) return;
    DLNoteList& list = record->noteLists[0];
    uint32_t n = *noteIndex;
    // Each pull moves on to another note of the bar; a voice cannot chain more often than it has notes.
    for (uint32_t round = 0; round <= list.count && n < list.count; ++round) {
        const uint32_t t0 = list.notes[n].NotationTick;
        const int64_t moved = static_cast<int64_t>(t0) + shift;
        const uint32_t target = moved > 0 ? static_cast<uint32_t>(moved) : 0;
        uint32_t last = n;
        for (uint32_t k = n; k < list.count; ++k) {
            DLNote& note = list.notes[k];
            if (!InVoice(note, staff, voice) || IsTupletNote(note) || note.NotationTick != t0) continue;
            note.NotationTick = target;
            last = k;
        }
        // The neighbour that now lies within a unit of the old tick in the same bar comes along.
        auto pullable = [&](const DLNote& note) {
            return InVoice(note, staff, voice) && !IsTupletNote(note) && note.NotationTick != target;
        };
        uint32_t pulled = list.count;
        if (shift < 1) {
            for (uint32_t k = n + 1; k < list.count; ++k) {
                const DLNote& note = list.notes[k];
                if (!pullable(note)) continue;
                if (note.NotationTick < t0 + unit && note.NotationTick / ticksPerBar == t0 / ticksPerBar) pulled = k;
                break;
            }
        } else {
            for (uint32_t k = n; k-- > 0;) {
                const DLNote& note = list.notes[k];
                if (!pullable(note)) continue;
                if (t0 < note.NotationTick + unit && note.NotationTick / ticksPerBar == t0 / ticksPerBar) pulled = k;
                break;
            }
        }
        uint32_t follow = pulled < list.count ? pulled : last;
        SortByTick(list, endTicks, &follow, &last);
        if (pulled == list.count) {
            *noteIndex = last;
            return;
        }
        n = follow;
    }
    *noteIndex = n;
}

void SmoothSyncopations(int32_t level, uint8_t staff, uint8_t voice, uint32_t* endTicks) {
    DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr) return;
    const TimeSig timeSig = transcription::EngineTimeSig();
    const uint32_t ticksPerBar = TicksPerBar(timeSig);
    const uint32_t beats = timeSig.BeatsPerBar();
    // A metre without ticks or beats (0/4, 1/64) has no off-beats: the notes stay as they are.
    if (ticksPerBar == 0 || beats == 0 || ticksPerBar / beats == 0) return;
    const uint32_t beat = ticksPerBar / beats;
    const int32_t maxLevel = static_cast<int32_t>(SubdivisionLevels(beat));
    if (level <= 0 || level > maxLevel) return;
    const uint32_t u = 1u << (level - 1);
    const bool compoundTop = timeSig.IsCompound() && level == maxLevel;
    const uint32_t unitsPerBeat = (ticksPerBar / u) / beats;
    if (!compoundTop && unitsPerBeat == 0) return;
    const uint32_t span = compoundTop ? beat : ((4 * ticksPerBar) / beats) / unitsPerBeat;
    if (span == 0) return;

    DLNoteList& list = record->noteLists[0];
    // Every shift lands on a stronger point; the bound only guards against notes passed back and forth.
    uint32_t shiftsLeft = 4 * list.count;
    for (uint32_t n = 0; n < list.count && shiftsLeft > 0; ++n) {
        const DLNote& note = list.notes[n];
        if (!InVoice(note, staff, voice) || IsTupletNote(note)) continue;
        const uint32_t t = note.NotationTick;
        if (t % (2 * u) != u) continue;
        // A later note within the unit keeps the note where it is.
        bool followedClosely = false;
        for (uint32_t k = n + 1; k < list.count; ++k) {
            const DLNote& later = list.notes[k];
            if (!InVoice(later, staff, voice) || later.NotationTick <= t) continue;
            followedClosely = later.NotationTick <= t + u;
            break;
        }
        if (followedClosely) continue;
        bool shift = false;
        bool previousDecides = false;
        if (compoundTop) {
            previousDecides = t % beat != beat * 5 / 6 || endTicks[n] <= t + beat / 3;
        } else {
            previousDecides = (t + u) % (4 * u) != 0 || endTicks[n] <= t + 2 * u;
        }
        if (!previousDecides) {
            shift = true;
        } else {
            shift = true;  // no earlier note: the note moves
            for (uint32_t k = n; k-- > 0;) {
                const DLNote& earlier = list.notes[k];
                if (!InVoice(earlier, staff, voice) || !(earlier.NotationTick < t)) continue;
                shift = earlier.NotationTick + 2 * u < t;
                break;
            }
        }
        if (!shift) continue;
        const double share = static_cast<double>(t % span) / span;
        const int32_t delta = share < kBackShare ? -static_cast<int32_t>(u) : static_cast<int32_t>(u);
        ShiftSyncopatedNote(-1, staff, voice, &n, delta, ticksPerBar, u, endTicks);
        --shiftsLeft;
    }
}
