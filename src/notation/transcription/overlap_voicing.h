// Overlap voicing of the transcription engine: the notes of a range are gathered into chord items,
// which are walked in time order; each takes the voice whose last item it continues best, items that
// overlap sounding items are pushed into other voices, and chords that must be split (too wide, or
// interleaving with what sounds) are split between an upper and a lower voice. Writes the notes'
// voice bytes (0 to 7; 254 for an item no voice could take) and may shorten the notation end of the
// item a voice's new item takes over from. Relies on chord_item_list.h and voice_link_costs.h. Runs on
// the engine's thread on the current track; the caller holds the document's edit protection.
#pragma once

#include <cstdint>
#include <set>

#include "notation/time_signature.h"
#include "notation/transcription/chord_item_list.h"
#include "notation/transcription/note_orders.h"
#include "notation/transcription/transcribe_options.h"

struct TrackNoteIndexSet;

constexpr uint32_t kOverlapVoices = 8;
// The candidate voices of one placement, in increasing order.
using VoiceCandidates = std::set<uint8_t>;

// A 32nd note of a bar of barLength seconds under the current track's time signature (track 0 when
// there is none): denominator x barLength / (numerator x 32); 0 for a numerator of 0.
float ThirtySecondLength(float barLength);

// Whether the later item b overlaps the earlier item a: b starts less than a 32nd less 0.005 s after a
// (or before it); else the overlap must pass half a frame and reach half the shorter item or a quarter
// of a beat, whichever is less.
bool ItemsOverlap(const TrackNoteIndexSet* a, const TrackNoteIndexSet* b, float barLength);

// Whether the two items overlap (taken in start order) and some note of b has notes of a both strictly
// above and strictly below it.
bool ItemsInterleave(const TrackNoteIndexSet* a, const TrackNoteIndexSet* b, float barLength);

// Whether the item at pos (rounded pitches hi and lo at its extremes) must be split: overlap mode 1
// answers byDefault; mode 0 answers true for a span over the staff limit; otherwise the last later item
// that overlaps it decides by interleaving (byDefault when none does).
bool ConflictsWithLater(ItemList::iterator pos, const ItemList& list, uint32_t hi, uint32_t lo,
                        const TranscribeOptions& options, bool byDefault, float barLength);

// Places the item at pos into one of the candidate voices. last and open are the eight voice slots
// (last item of each voice; whether it may be shortened); recent and highest are raised to every voice
// taken. mode 2: the candidate nearest in average pitch to its last item takes the whole item, and
// becomes the only candidate. Modes 0 and 1: each note picks the candidate nearest to its last item
// (ties: lower notes below the split pitch, 60 with the wide code else 53, prefer the lower voice when
// strict is false); an item whose notes all picked one voice sends its last note elsewhere (mode 0, or
// when all notes share one pitch); the item is replaced by one item per voice and the candidates
// become those voices. A single candidate takes the item whatever the mode. Returns the position after
// the item (after its place when it was replaced).
ItemList::iterator PlaceItem(ItemList::iterator pos, VoiceCandidates* cands, TrackNoteIndexSet* last[kOverlapVoices],
                             uint32_t open[kOverlapVoices], ItemList* list, uint32_t* recent, uint32_t* highest,
                             uint32_t mode, const TranscribeOptions& options, bool strict);

// Voices the notes of [first, last) of the set (in notation-start order) by overlap, as above.
// Returns the number of voices used (highest voice + 1), 0 for an empty set. Afterwards the notes hold
// their voices (255 for notes never reached), staff 0, their bar indexes, and the chord links, rest
// item counts and shortened ends the voicing wrote.
uint32_t OverlapVoicing(const NotesByStart& set, NotesByStart::const_iterator first,
                        NotesByStart::const_iterator last, const TranscribeOptions& options, const TimeSig& timeSig);
