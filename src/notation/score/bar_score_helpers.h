// Bar-line helpers of the notation code that nothing in the running program calls yet: finding a bar
// line inside a range, the last bar index the bar cache allows, matching the last note's times,
// collecting the notation entries of a bar, and stepping to the next bar whose score layout is
// complete. Relies on document/timing/bar_lines.h, document/tracks/track_table.h, document/notes/note_visibility.h and
// notation/score/score_layout.h. Main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/tolerance_float.h"

struct BarCache;

// Finds on the current track the first bar line more than start's epsilon after start and more than
// end's epsilon before end; writes its time to *time and returns 1. 0 (nothing written) when there is
// none, no bars or no current track. time may be null.
uint32_t DLBarLineInsideRange(ToleranceFloat start, ToleranceFloat end, float* time);

// -1 when the cache's covered flag is set (or there is no cache), else the current track's bar
// count - 1 (-1 without bars or current track).
int32_t BarCacheLastBarIndex(const BarCache* cache);

// 1 when the last note of the current track's list 0 has its sorted start equal to a or its sorted
// end equal to b (each within its value's epsilon); 0 otherwise and without notes.
uint32_t DLLastNoteMatchesTimes(ToleranceFloat a, ToleranceFloat b);

// A notation entry found in a bar: which note, which entry of which of its two lists.
struct BarNotationRef {
    uint32_t noteIndex;
    uint32_t entryIndex;
    uint8_t list;  // 0 = list A, 1 = list B
};

// Appends to *refs a reference to every notation entry, of both lists of every visible note of the
// track (-1 = current), whose bar index is `bar`. A list whose count is all ones is absent; counts
// past a list's size are read only up to its size. Nothing for an invalid track or null refs.
void CollectBarNotationEntries(uint32_t bar, int32_t track, std::vector<BarNotationRef>* refs);

// Whether bar `bar` of the current track is complete in the score layout: the last bar always is;
// another bar is complete when, for each note list (staff) of the track, a staff without voices has
// the bar below the bar count, and for each voice in use (voiceCounts[staff] voices) the bar's
// fragment holds an element of that staff and voice whose last one is a note, not a rest.
bool ScoreLayoutBarComplete(uint32_t bar, const uint32_t voiceCounts[2]);

// Advances *bar to the first bar, from *bar on, that ScoreLayoutBarComplete accepts, or to the last
// bar. The voices of each staff come from the current track's notes: a note whose voice is below 4
// makes its staff's voice count at least voice + 1. Nothing without a current track or null bar.
void ScoreLayoutNextCompleteBar(uint32_t* bar);
