// Overlap voicing of the transcription engine (see overlap_voicing.h). The item list, the eight voice
// slots and the two temporary items of a split live for one call; what stays is in the notes.
#include "notation/transcription/overlap_voicing.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "document/timing/bar_lines.h"
#include "document/notes/notation_note_sets.h"
#include "document/tracks/track_table.h"
#include "notation/transcription/transcription_internal.h"
#include "notation/transcription/voice_link_costs.h"

using transcription::RoundedPitchOf;

namespace {

// How much sooner than a 32nd after an item a later item must start to count as starting with it.
constexpr float kStartSlack = 0.005f;
// The distance of a candidate voice that has no last item.
constexpr float kNoDistance = 10000.0f;
// Below this pitch a note breaks a tie towards the lower voice (normal and wide code).
constexpr int32_t kSplitPitch = 53;
constexpr int32_t kSplitPitchWide = 60;

// Shortens the item to end at `time` when it still sounds then.
void EndAt(TrackNoteIndexSet* item, float time) {
    // An item that already ends earlier keeps its end, so calling this can shorten a note but not
    // lengthen it.
    if (TrackNoteIndexSetEnd(item) > time) TrackNoteIndexSetSetEnd(item, time);
}

// Item x takes voice v: its notes' voice bytes (staff cleared), the counters, the shortening of the
// voice's open last item and the slot.
void TakeVoice(TrackNoteIndexSet* x, uint8_t v, TrackNoteIndexSet* last[], uint32_t open[], uint32_t* recent,
               uint32_t* highest) {
    TrackNoteIndexSetSetState(x, v, 1);
    *recent = std::max<uint32_t>(*recent, v);
    *highest = std::max<uint32_t>(*highest, v);
    // An open value of 0 marks a slot holding a temporary item of SplitBetween, which keeps its
    // end. For an ordinary last item running from 1.0 to 2.0 s, an x starting at 1.5 s cuts the
    // end to 1.5 s, so one voice does not sound two items at once.
    if (open[v] != 0 && last[v] != nullptr && TrackNoteIndexSetStart(x) < TrackNoteIndexSetEnd(last[v])) {
        TrackNoteIndexSetSetEnd(last[v], TrackNoteIndexSetStart(x));
    }
    // The slot is a plain pointer without ownership, so x has to outlive its stay here or the slot
    // must be cleared first.
    last[v] = x;
}

// The voice a note of modes 0 and 1 picks: the candidate whose last item is nearest in pitch.
uint8_t PickVoice(uint32_t note, const VoiceCandidates& cands, TrackNoteIndexSet* const last[], int32_t splitPitch,
                  bool strict) {
    // Reads the first candidate unchecked, so the caller must pass a set that is not empty;
    // PlaceItem returns earlier for an empty one.
    uint8_t pick = *cands.begin();
    float pickDistance = 0.0f;
    bool first = true;
    for (const uint8_t c : cands) {
        const float d = last[c] != nullptr ? NoteItemPitchDistance(last[c], note) : kNoDistance;
        if (first || d < pickDistance) {
            pick = c;
            pickDistance = d;
        } else if (d == pickDistance && d < kNoDistance && !strict) {
            const uint8_t candidatePitch = TrackNoteIndexSetPitch(last[c]);
            const uint8_t pickPitch = TrackNoteIndexSetPitch(last[pick]);
            const bool lowNote = RoundedPitchOf(note) < splitPitch;
            // A low note goes to the voice whose last item is lower, any other note to the higher
            // one. With a split pitch of 53 and last items at 45 and 55 equally near, a note of 50
            // takes the voice at 45. pickDistance needs no update, as the two distances are equal.
            if (lowNote ? candidatePitch < pickPitch : candidatePitch > pickPitch) pick = c;
        }
        first = false;
    }
    return pick;
}

// The length of the bar item start `start` lies in, with the bar index k carried from item to item:
// before the first line the length of bar 0, between lines the bar they close, after the last line
// the last bar's (bar 0's with one line); 0 without bar lines.
float BarLengthAt(float start, uint32_t* k) {
    // The carried index moves forward and is not taken back, so successive calls need starts that
    // do not decrease.
    const DLTrack* record = DLTrackRecord(-1);
    const uint32_t count = record != nullptr ? record->barCount : 0;
    if (count == 0) return 0.0f;
    while (*k + 1 < count && DLBarLineTime(*k + 1, -1) <= start) ++*k;
    const float line0 = DLBarLineTime(0, -1);
    // With a track start of 0 and lines at 2, 4 and 7 s, a start of 1 gives 2 - 0 = 2 s. A start
    // of 5 has moved k to 1 and gives 7 - 4 = 3 s, and a start of 8 falls through to the last
    // difference, also 3 s.
    if (start < line0 || count == 1) return line0 - record->startTime;
    if (*k + 1 < count) return DLBarLineTime(*k + 1, -1) - DLBarLineTime(*k, -1);
    return DLBarLineTime(count - 1, -1) - DLBarLineTime(count - 2, -1);
}

// The state of one OverlapVoicing call.
struct OverlapPass {
    ItemList list;
    // The item last placed in each voice, null for a voice without one. The items belong to the
    // list or, during a split, to SplitBetween.
    TrackNoteIndexSet* last[kOverlapVoices] = {};
    // 1 lets TakeVoice shorten the voice's last item; 0 is set while a temporary item stands in
    // the slot.
    uint32_t open[kOverlapVoices] = {1, 1, 1, 1, 1, 1, 1, 1};
    // Highest voice index taken during the whole call; unlike recent it is not reset between
    // items, since the result is derived from it.
    uint32_t highest = 0;
    uint32_t recent = 0;
    const TranscribeOptions* options = nullptr;
    TimeSig timeSig;
};

// Splits the item at pos between voices upper (its highest note) and lower (its lowest): two temporary
// items of those notes stand in the two slots (not to be shortened) while PlaceItem runs in mode 1.
// A slot still holding its temporary item afterwards is cleared before the item is freed.
ItemList::iterator SplitBetween(OverlapPass& pass, ItemList::iterator pos, uint8_t upper, uint8_t lower,
                                uint32_t highNote, uint32_t lowNote, VoiceCandidates* cands, bool strict) {
    std::unique_ptr<TrackNoteIndexSet> upperStandIn = NewChordItem();
    TrackNoteIndexSetAdd(upperStandIn.get(), highNote);
    std::unique_ptr<TrackNoteIndexSet> lowerStandIn = NewChordItem();
    TrackNoteIndexSetAdd(lowerStandIn.get(), lowNote);
    // Whatever the two slots held is dropped here, so callers end those items beforehand. The
    // extremes then act as pitch anchors: each note of the item picks the candidate voice whose
    // last item is nearest. Other candidates that still have a last item compete too, which can
    // happen when PlaceFreeItem offers all eight voices.
    pass.last[upper] = upperStandIn.get();
    pass.last[lower] = lowerStandIn.get();
    pass.open[upper] = pass.open[lower] = 0;
    const ItemList::iterator next = PlaceItem(pos, cands, pass.last, pass.open, &pass.list, &pass.recent,
                                              &pass.highest, 1, *pass.options, strict);
    // A slot that received a real item during PlaceItem keeps it; both voices become open to
    // shortening again either way.
    for (const uint8_t v : {upper, lower}) {
        if (pass.last[v] == upperStandIn.get() || pass.last[v] == lowerStandIn.get()) pass.last[v] = nullptr;
        pass.open[v] = 1;
    }
    return next;
}

// Whether an item of several notes is split by default in overlap mode 0.
bool SplitByDefault(const TrackNoteIndexSet* x, int32_t hi, int32_t lo, float barLength, const OverlapPass& pass) {
    // The answer is a starting value for ConflictsWithLater, which replaces it when a later item
    // overlaps this one.
    if (pass.options->overlapMode != 0) return false;
    const int32_t d = hi - lo;
    const uint32_t n = TrackNoteIndexSetCount(x);
    const double beat = transcription::BeatLength(barLength, pass.timeSig);
    // Chords of three or four notes get the pitch tests only when longer than two thirds of a
    // beat, for example above 0.333 s with a beat of 0.5 s. Shorter ones fall through to the
    // default of true.
    if ((n == 3 || n == 4) && TrackNoteIndexSetDuration(x) > beat * 2.0 / 3.0) {
        // Pitches 64 down to 55 span 9 across 60 and split; 67 down to 60 span 7 but do not go
        // below 60, so they stay together. A span above 12 splits wherever it lies.
        const bool crossesMiddle = hi >= 60 && lo < 60 && d >= 7 && d <= 12;
        const bool narrowAroundMiddle = d <= 6 && hi >= 56 && lo < 60;
        return crossesMiddle || d > 12 || narrowAroundMiddle;
    }
    // A close pair away from the middle stays together: 50 and 53 do, while 58 and 62 are split.
    if (n == 2 && d < 5 && (hi < 56 || lo > 64)) return false;
    return true;
}

// An item that overlaps no voice's last item.
ItemList::iterator PlaceFreeItem(OverlapPass& pass, ItemList::iterator pos, float barLength) {
    TrackNoteIndexSet* x = *pos;
    // Kept in a local because a split in PlaceItem erases x from the list, and the start is still
    // needed after that.
    const float start = TrackNoteIndexSetStart(x);
    // A single note that overlaps nothing restarts the voicing: every voice is ended at its start
    // and forgotten, so the items after it are measured against this note in voice 0 alone.
    if (TrackNoteIndexSetCount(x) == 1) {
        for (TrackNoteIndexSet*& slot : pass.last) {
            if (slot != nullptr) EndAt(slot, start);
            slot = nullptr;
        }
        TakeVoice(x, 0, pass.last, pass.open, &pass.recent, &pass.highest);
        return std::next(pos);
    }
    VoiceCandidates cands = {0, 1, 2, 3, 4, 5, 6, 7};
    for (TrackNoteIndexSet* slot : pass.last) {
        if (slot != nullptr) EndAt(slot, start);
    }
    uint32_t highNote = 0;
    uint32_t lowNote = 0;
    TrackNoteIndexSetPitchExtremes(x, &highNote, &lowNote);
    const int32_t hi = RoundedPitchOf(highNote);
    const int32_t lo = RoundedPitchOf(lowNote);
    const bool byDefault = SplitByDefault(x, hi, lo, barLength, pass);
    ItemList::iterator next;
    if (!ConflictsWithLater(pos, pass.list, static_cast<uint32_t>(hi), static_cast<uint32_t>(lo), *pass.options,
                            byDefault, barLength)) {
        next = PlaceItem(pos, &cands, pass.last, pass.open, &pass.list, &pass.recent, &pass.highest, 2,
                         *pass.options, true);
    } else {
        // In overlap mode 0 strict is false, so a note equally far from both extremes is settled
        // by the split pitch. In the other modes the first candidate keeps it.
        next = SplitBetween(pass, pos, 0, 1, highNote, lowNote, &cands, pass.options->overlapMode != 0);
    }
    // PlaceItem has reduced cands to the voices it used. The other voices are forgotten, so their
    // old items no longer attract or block later ones.
    for (uint8_t v = 0; v < kOverlapVoices; ++v) {
        if (cands.count(v) != 0 || pass.last[v] == nullptr) continue;
        EndAt(pass.last[v], start);
        pass.last[v] = nullptr;
    }
    return next;
}

// An item that overlaps the last item of some voice.
ItemList::iterator PlaceOverlappingItem(OverlapPass& pass, ItemList::iterator pos, float barLength) {
    TrackNoteIndexSet* x = *pos;
    const TranscribeOptions& options = *pass.options;
    VoiceCandidates cands;
    // Counts candidate voices with a last item that x does not overlap. f1 and f2 become the first
    // two empty voices and g the last occupied candidate, with 255 meaning none.
    uint32_t occupied = 0;
    uint8_t f1 = 255;
    uint8_t f2 = 255;
    uint8_t g = 255;
    for (uint8_t v = 0; v < kOverlapVoices; ++v) {
        TrackNoteIndexSet* slot = pass.last[v];
        if (slot != nullptr && ItemsOverlap(slot, x, barLength)) continue;
        cands.insert(v);
        if (slot != nullptr) {
            ++occupied;
            g = v;
        } else if (f1 == 255) {
            f1 = v;
        } else if (f2 == 255) {
            f2 = v;
        }
    }
    uint32_t highNote = 0;
    uint32_t lowNote = 0;
    TrackNoteIndexSetPitchExtremes(x, &highNote, &lowNote);
    // Gives up on x: it takes no voice in this pass and the walk goes on with the next item.
    auto reset = [&] {
        TrackNoteIndexSetReset(x);
        return std::next(pos);
    };
    auto place = [&](uint32_t mode) {
        return PlaceItem(pos, &cands, pass.last, pass.open, &pass.list, &pass.recent, &pass.highest, mode, options,
                         true);
    };
    if (cands.empty()) return reset();
    // These two modes skip the crossing tests and keep the item whole in the nearest voice.
    if (options.overlapMode == 1 || options.overlapMode == 3) return place(2);

    bool cross = false;
    for (TrackNoteIndexSet* slot : pass.last) {
        if (slot != nullptr && ItemsInterleave(x, slot, barLength)) {
            cross = true;
            break;
        }
    }
    if (!cross) {
        cross = ConflictsWithLater(pos, pass.list, static_cast<uint32_t>(RoundedPitchOf(highNote)),
                                   static_cast<uint32_t>(RoundedPitchOf(lowNote)), options, false, barLength);
    }
    // Without a crossing the item stays whole, except in overlap mode 0 with two or more occupied
    // candidates, where mode 0 of PlaceItem spreads its notes over voices.
    if (!cross) return place(occupied < 2 || options.overlapMode != 0 ? 2 : 0);
    if (occupied >= 2) return place(0);
    if (cands.size() < 2) return reset();
    // The one occupied voice is closed first, so that its old item does not compete with the
    // temporary ones. If voices 0 to 5 overlap x, 6 is empty and 7 is occupied, then f1 is 6, f2
    // is still 255 and takes g, and the split uses 6 and 7.
    if (occupied == 1) {
        EndAt(pass.last[g], TrackNoteIndexSetStart(x));
        pass.last[g] = nullptr;
        if (f2 == 255) f2 = g;
    }
    return SplitBetween(pass, pos, f1, f2, highNote, lowNote, &cands, true);
}

}  // namespace

// A bar of n/d holds 32 n / d thirty-seconds, so one lasts d x barLength / (32 n). A 2 s bar of
// 4/4 gives 4 x 2 / 128 = 0.0625 s. A numerator of 0 gives 0 instead of dividing by it.
float ThirtySecondLength(float barLength) {
    const TimeSig timeSig = transcription::EngineTimeSig();
    if (timeSig.Numerator() == 0) return 0.0f;
    return static_cast<float>(timeSig.Denominator()) * barLength / static_cast<float>(timeSig.Numerator() * 32);
}

// Expects a to be the earlier item: a b that starts well before a gives a negative difference and
// counts as overlapping at once. In a 2 s bar of 4/4, starts less than 0.0575 s apart count as
// simultaneous, whatever the ends are.
bool ItemsOverlap(const TrackNoteIndexSet* a, const TrackNoteIndexSet* b, float barLength) {
    const float startB = TrackNoteIndexSetStart(b);
    if (startB - TrackNoteIndexSetStart(a) < ThirtySecondLength(barLength) - kStartSlack) return true;
    const float overlap = std::min(TrackNoteIndexSetEnd(a), TrackNoteIndexSetEnd(b)) - startB;
    if (overlap <= transcription::HalfFrame()) return false;
    const float halfShorter = std::min(TrackNoteIndexSetDuration(a), TrackNoteIndexSetDuration(b)) / 2.0f;
    const float quarterBeat = static_cast<float>(transcription::BeatLength(barLength, transcription::EngineTimeSig()) / 4.0);
    // The shared time must reach the smaller of the two limits. With a beat of 0.5 s and durations
    // of 0.2 and 1 s the limits are 0.1 and 0.125 s, so 0.11 s of overlap counts and 0.09 s does
    // not.
    return overlap >= std::min(halfShorter, quarterBeat);
}

// Not symmetric in pitch: true when some note of b lies strictly between two notes of a. With a
// holding 48 and 72 and b holding 60 it is true, with the two exchanged it is false. The items may
// come in either time order, as they are sorted for ItemsOverlap here.
bool ItemsInterleave(const TrackNoteIndexSet* a, const TrackNoteIndexSet* b, float barLength) {
    const bool bFirst = TrackNoteIndexSetStart(b) < TrackNoteIndexSetStart(a);
    if (!ItemsOverlap(bFirst ? b : a, bFirst ? a : b, barLength)) return false;
    for (const uint32_t inner : b->members) {
        const int32_t pitch = RoundedPitchOf(inner);
        bool above = false;
        bool below = false;
        for (const uint32_t outer : a->members) {
            above = above || RoundedPitchOf(outer) > pitch;
            below = below || RoundedPitchOf(outer) < pitch;
        }
        if (above && below) return true;
    }
    return false;
}

bool ConflictsWithLater(ItemList::iterator pos, const ItemList& list, uint32_t hi, uint32_t lo,
                        const TranscribeOptions& options, bool byDefault, float barLength) {
    if (options.overlapMode == 1) return byDefault;
    // A chord wider than the staff span limit counts as a conflict in mode 0 whatever follows it.
    if (options.overlapMode == 0 && static_cast<int32_t>(hi) - static_cast<int32_t>(lo) > StaffSpanLimit(options)) {
        return true;
    }
    const TrackNoteIndexSet* a = *pos;
    bool result = byDefault;
    for (auto it = std::next(pos); it != list.end(); ++it) {
        // Stopping here relies on the list being in start order.
        if (TrackNoteIndexSetStart(*it) > TrackNoteIndexSetEnd(a)) break;
        // byDefault survives when no later item overlaps; otherwise the last overlapping one
        // decides.
        if (ItemsOverlap(a, *it, barLength)) result = ItemsInterleave(a, *it, barLength);
    }
    return result;
}

// Mode 2 places the item whole; modes 0 and 1 let each note pick a voice and replace the item by
// one new item per voice. Afterwards cands holds just the voices taken, which PlaceFreeItem
// depends on, and the result is the item to go on with. After modes 0 and 1 the caller must not
// use the old item.
ItemList::iterator PlaceItem(ItemList::iterator pos, VoiceCandidates* cands, TrackNoteIndexSet* last[kOverlapVoices],
                             uint32_t open[kOverlapVoices], ItemList* list, uint32_t* recent, uint32_t* highest,
                             uint32_t mode, const TranscribeOptions& options, bool strict) {
    TrackNoteIndexSet* x = *pos;
    if (cands->empty()) return std::next(pos);
    if (cands->size() == 1) {
        TakeVoice(x, *cands->begin(), last, open, recent, highest);
        return std::next(pos);
    }
    if (mode == 2) {
        uint8_t voice = *cands->begin();
        float best = 0.0f;
        bool first = true;
        for (const uint8_t c : *cands) {
            const float d = last[c] != nullptr ? ItemPitchDistance(last[c], x) : kNoDistance;
            if (first || d < best) {
                voice = c;
                best = d;
            }
            first = false;
        }
        cands->clear();
        TakeVoice(x, voice, last, open, recent, highest);
        cands->insert(voice);
        return std::next(pos);
    }

    const int32_t splitPitch = options.code == kTranscribeWideCode ? kSplitPitchWide : kSplitPitch;
    std::vector<std::pair<uint32_t, uint8_t>> picks;
    for (const uint32_t note : x->members) picks.emplace_back(note, PickVoice(note, *cands, last, splitPitch, strict));
    const bool oneVoice = std::all_of(picks.begin(), picks.end(), [&](const auto& p) { return p.second == picks[0].second; });
    const bool onePitch = std::all_of(picks.begin(), picks.end(),
                                      [&](const auto& p) { return RoundedPitchOf(p.first) == RoundedPitchOf(picks[0].first); });
    // Every note chose the same voice, so the last one is moved to another candidate, which exists
    // because there are at least two. If 60 and 64 both pick voice 0 out of 0 and 2, mode 0 sends
    // 64 to voice 2, while mode 1 leaves them together unless their rounded pitches are equal.
    if (picks.size() > 1 && oneVoice && (mode == 0 || onePitch)) {
        for (const uint8_t c : *cands) {
            if (c == picks[0].second) continue;
            picks.back().second = c;
            break;
        }
    }
    std::map<uint8_t, std::vector<uint32_t>> byVoice;
    for (const auto& [note, voice] : picks) byVoice[voice].push_back(note);

    // The notes were copied into picks and byVoice above, so the old item can go before its
    // replacements are inserted.
    const ItemList::iterator next = list->Erase(pos);
    cands->clear();
    for (const auto& [voice, notes] : byVoice) {
        std::unique_ptr<TrackNoteIndexSet> item = NewChordItem();
        for (const uint32_t note : notes) TrackNoteIndexSetAdd(item.get(), note);
        // Has to precede the Insert, since the pointer is empty once it has been moved into the
        // list.
        TakeVoice(item.get(), voice, last, open, recent, highest);
        cands->insert(voice);
        list->Insert(std::move(item));
    }
    return next;
}

uint32_t OverlapVoicing(const NotesByStart& set, NotesByStart::const_iterator first,
                        NotesByStart::const_iterator last, const TranscribeOptions& options, const TimeSig& timeSig) {
    if (set.empty()) return 0;
    OverlapPass pass;
    pass.options = &options;
    pass.timeSig = timeSig;
    PrepareItemList(&pass.list, first, last, options);
    uint32_t bar = 0;
    for (auto it = pass.list.begin(); it != pass.list.end();) {
        TrackNoteIndexSet* x = *it;
        // Items that already have a voice are passed over, including those a split has put into
        // the list ahead of this position.
        if (TrackNoteIndexSetVoice(x) != kVoiceFree) {
            ++it;
            continue;
        }
        const float barLength = BarLengthAt(TrackNoteIndexSetStart(x), &bar);
        pass.recent = 0;
        bool overlapsSlot = false;
        for (TrackNoteIndexSet* slot : pass.last) {
            if (slot != nullptr && ItemsOverlap(slot, x, barLength)) overlapsSlot = true;
        }
        // Both functions return the position to continue from, because a split erases the current
        // item and would leave the old iterator invalid.
        it = overlapsSlot ? PlaceOverlappingItem(pass, it, barLength) : PlaceFreeItem(pass, it, barLength);
    }
    // Highest index plus one, not a count of voices in use: with voices 0 and 2 taken the result
    // is 3.
    return pass.highest + 1;
}
