// Voice assignment of the item list (see voice_assignment.h). Writes voice and staff bytes of notes of
// the current track and the track's staff count.
#include "notation/transcription/voice_assignment.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "document/timing/bar_lines.h"
#include "document/notes/note_visibility.h"
#include "document/notes/notation_note_sets.h"
#include "document/tracks/track_table.h"
#include "notation/transcription/chord_voicing.h"
#include "notation/transcription/legato_trimming.h"
#include "notation/transcription/level_voicing.h"
#include "notation/transcription/transcription_internal.h"
#include "notation/transcription/voice_link_costs.h"

using transcription::CurrentNote;
using transcription::RoundedPitchOf;

namespace {

// Lone items from this mean pitch on go to the upper staff, below the lower bound to the lower one.
constexpr uint8_t kUpperStaffPitch = 70;
constexpr uint8_t kLowerStaffPitch = 52;
// Doubles as "no pitch yet" and as the starting value of a lowest pitch, since std::min lets any
// lower pitch replace it.
constexpr uint8_t kNoPitch = 255;

uint8_t Voice(const TrackNoteIndexSet* item) { return TrackNoteIndexSetVoice(item); }

void GiveVoice(TrackNoteIndexSet* item, uint8_t voice) { TrackNoteIndexSetSetState(item, voice, 1); }

// Voices 0, 1, 4 and 5 unused.
VoiceMemory SeededMemory() {
    // An end of -1 marks a voice as unused, and StartingVoice passes over it. Voices 2, 3, 6 and 7
    // get no slot, so VoiceGroup never records them and no running voice starts from them.
    VoiceMemory memory;
    for (const uint8_t voice : {0, 1, 4, 5}) memory[voice] = VoiceMemoryEntry{kNoPitch, -1.0f};
    return memory;
}

// The highest and lowest rounded pitch of the item's notes.
void ItemPitchRange(const TrackNoteIndexSet* item, uint8_t* highest, uint8_t* lowest) {
    // Widens the range the caller passes in, so a fresh range must start at highest 0 and lowest
    // 255.
    for (const uint32_t note : item->members) {
        const int32_t pitch = RoundedPitchOf(note);
        // Clamped before the cast, as a negative pitch would otherwise wrap to a high byte.
        const uint8_t byte = static_cast<uint8_t>(std::clamp(pitch, 0, 255));
        *highest = std::max(*highest, byte);
        *lowest = std::min(*lowest, byte);
    }
}

uint32_t TrackStaffCount() {
    // At least 1, so the limit of four voices per staff never drops to zero items.
    const DLTrack* record = DLTrackRecord(-1);
    return record != nullptr ? std::max<uint32_t>(record->staffCount, 1) : 1;
}

// Voices the group from the tables (one group of the one-pass voicing, step 3).
void VoiceGroup(ItemGroup group, const NotesByStart& after, const NotesByEnd& before, const TimeSig& timeSig,
                const TranscribeOptions& options, uint32_t firstPass, VoiceMemory* memory) {
    // Takes only the items still free out of the voicing; items that already carry a voice keep
    // it.
    auto resetFree = [](const ItemGroup& items) {
        for (TrackNoteIndexSet* item : items) {
            if (Voice(item) == kVoiceFree) TrackNoteIndexSetReset(item);
        }
    };
    if (group.size() > 4 * TrackStaffCount()) {
        resetFree(group);
        return;
    }
    ItemGroup copy;
    // A result other than 0 means that no item left in the group is free, so there is nothing to
    // voice.
    if (TrimGroupToVoices(&group, 0, options, &copy) != 0) return;
    // The copy holds the group as it was before the first removal, so the difference is the number
    // of items trimmed: 5 in the copy and 3 left gives 2.
    const uint32_t extra = copy.empty() ? 0 : static_cast<uint32_t>(copy.size() - group.size());
    uint32_t maxItems = 0;
    const VoiceOrderTable* family = SelectVoiceTable(options, group, 0, &maxItems);
    // The first limit counts the staves of the track, this one the chosen family. Six items on a
    // two-staff track pass the first but fail here when the options select the one-staff family.
    if (group.empty() || group.size() > maxItems) {
        resetFree(group);
        return;
    }
    const ToleranceFloat barLength = ItemGroupBarLength(group, ItemBar(group.front()));
    // The family goes in by address and may come back changed, so the table for the group's size
    // is looked up only after this call.
    const int32_t chosen =
        ChooseVoiceOrder(group, barLength, after, before, &family, timeSig, options, extra, firstPass);
    const VoiceOrderTable* table = VoiceOrderTableFor(family, static_cast<uint32_t>(group.size()));
    if (chosen < 0 || table == nullptr) {
        resetFree(group);
        return;
    }
    // A local copy of the chosen row, because PreferPrimaryVoices rewrites its entries and the
    // table must stay as it is.
    uint32_t entry[kMaxGroupVoices] = {};
    std::copy(std::begin(table->order[chosen]), std::end(table->order[chosen]), entry);
    if ((options.skipOrderRules == 0 || options.skipOrderRules == 2) && firstPass == 1) {
        PreferPrimaryVoices(group, entry);
    }
    // Entry i belongs to item i. This relies on the order from the highest pitch down that
    // GatherItemGroups sets up and that trimming keeps.
    for (size_t i = 0; i < group.size(); ++i) {
        const uint8_t voice = static_cast<uint8_t>(entry[i]);
        GiveVoice(group[i], voice);
        auto slot = memory->find(voice);
        // Each remembered voice keeps the item that ends last, as that is the one a following lone
        // item would have to continue.
        if (slot != memory->end() && TrackNoteIndexSetEnd(group[i]) > slot->second.end) {
            slot->second = VoiceMemoryEntry{TrackNoteIndexSetPitch(group[i]), TrackNoteIndexSetEnd(group[i])};
        }
    }
}

// The running values of a walk that carries a voice from item to item.
struct RunningVoice {
    uint8_t voice = kVoiceFree;
    uint8_t highest = 0;
    uint8_t lowest = kNoPitch;
    uint8_t pitch = kNoPitch;
    float lastEnd = -1.0f;
    // Moved on by ItemBreaksVoice, not by Take, so that a bar change is still seen when the next
    // item is tested.
    uint32_t previousBar = 0;

    // Starts the range afresh, so that the next leap is measured from this item alone and not from
    // all items the voice has carried.
    void Take(const TrackNoteIndexSet* item, uint8_t newVoice) {
        voice = newVoice;
        highest = 0;
        lowest = kNoPitch;
        ItemPitchRange(item, &highest, &lowest);
        pitch = TrackNoteIndexSetPitch(item);
        lastEnd = TrackNoteIndexSetEnd(item);
    }
};

// The one-item group serves only to measure the item's bar. The call can move
// running->previousBar, so testing the same item twice may give two different answers.
uint32_t BreaksRunning(const ItemSequence& sequence, size_t position, const TimeSig& timeSig,
                       const TranscribeOptions& options, RunningVoice* running) {
    const TrackNoteIndexSet* item = sequence[position];
    return ItemBreaksVoice(ItemGroupBarLength(ItemGroup{const_cast<TrackNoteIndexSet*>(item)}, ItemBar(item)),
                           sequence, position, timeSig, running->lastEnd, options, running->highest,
                           running->lowest, &running->previousBar, running->voice);
}

// The memory voice that continues the item: in use, ending close to its start, nearest in pitch.
uint8_t StartingVoice(const TrackNoteIndexSet* item, const VoiceMemory& memory, const TimeSig& timeSig) {
    // Returns kVoiceFree when no remembered voice ends close enough; ItemBreaksVoice then breaks
    // at once and the caller goes back to gathering groups. On equal distance the voice met first
    // stays, because the comparison is strict.
    const ToleranceFloat barLength = ItemGroupBarLength(ItemGroup{const_cast<TrackNoteIndexSet*>(item)}, ItemBar(item));
    uint8_t best = kVoiceFree;
    int32_t bestDistance = 0;
    for (const auto& [voice, entry] : memory) {
        if (entry.end < 0.0f) continue;
        if (!ItemStartCloseTo(TrackNoteIndexSetStart(item), entry.end, barLength, timeSig)) continue;
        const int32_t distance = std::abs(static_cast<int32_t>(TrackNoteIndexSetPitch(item)) - entry.pitch);
        if (best == kVoiceFree || distance < bestDistance) {
            best = voice;
            bestDistance = distance;
        }
    }
    return best;
}

// Step 6: items still free take the cheapest of voices 0, 1, 4 and 5 towards what follows them.
void VoiceByFollowingNotes(const ItemSequence& sequence, const NotesByStart& after, const TimeSig& timeSig,
                           const TranscribeOptions& options) {
    for (TrackNoteIndexSet* item : sequence) {
        if (Voice(item) != kVoiceFree) continue;
        if (options.voicingMode == 1) {
            GiveVoice(item, 0);
            continue;
        }
        const ToleranceFloat barLength = ItemGroupBarLength(ItemGroup{item}, ItemBar(item));
        // A cost must be strictly below kNoVoiceLink to count, so an item without any usable link
        // stays free and is left to step 7.
        float bestCost = kNoVoiceLink;
        uint8_t best = kVoiceFree;
        for (const uint8_t voice : {0, 1, 4, 5}) {
            const float cost = VoiceCostAfter(after, item, voice, barLength, timeSig, options, 1, 0);
            if (cost < bestCost) {
                bestCost = cost;
                best = voice;
            }
        }
        if (best == kVoiceFree) continue;
        // The secondary voices take part in the comparison, but a single item is written in the
        // primary voice of the same staff: a cheapest voice of 5 becomes 4.
        if (best == 1) best = 0;
        if (best == 5) best = 4;
        GiveVoice(item, best);
    }
}

// Step 7: every item still free gets a voice by pitch, carrying a running voice where it continues.
void VoiceLeftOverItems(const ItemSequence& sequence, const TimeSig& timeSig, const TranscribeOptions& options) {
    RunningVoice running;
    for (size_t i = 0; i < sequence.size(); ++i) {
        TrackNoteIndexSet* item = sequence[i];
        if (Voice(item) != kVoiceFree) {
            // An item that is already voiced or reset interrupts the carried voice. The running
            // pitch stays, so AdjustLoneItemStaff can still compare with the last item voiced
            // here.
            running.voice = kVoiceFree;
            continue;
        }
        uint8_t voice = 0;
        const uint8_t pitch = TrackNoteIndexSetPitch(item);
        if (options.voicingMode == 1) {
            voice = 0;
        } else if (pitch >= kUpperStaffPitch) {
            voice = 0;
        } else if (pitch < kLowerStaffPitch) {
            voice = 4;
        } else if (running.voice != kVoiceFree && BreaksRunning(sequence, i, timeSig, options, &running) == 0) {
            voice = running.voice;
        } else {
            // Only pitches from 52 to 69 get here. Pitch 60 starts in voice 0; if the last item
            // voiced here had pitch 72, the drop of more than 9 moves it to voice 4.
            voice = pitch < 55 ? 4 : 0;
            AdjustLoneItemStaff(sequence, i, &voice, options, running.pitch);
        }
        GiveVoice(item, voice);
        running.Take(item, voice);
    }
}

}  // namespace

// Close means less than one beat apart, measured as a fraction of the bar with half a frame added.
// In a 2 second bar of 4 beats the limit is 0.25, so a distance of 0.6 seconds (0.3) is too far.
// An overlap counts like a gap of the same size.
bool ItemStartCloseTo(float start, float end, ToleranceFloat barLength, const TimeSig& timeSig) {
    const uint32_t beats = timeSig.BeatsPerBar();
    if (beats == 0 || !(barLength.Value() > 0.0f)) return false;
    const double gap = (transcription::HalfFrame() + std::fabs(static_cast<double>(start) - end)) / barLength.Value();
    return gap < 1.0 / beats;
}

ItemSequence ItemSequenceOf(const ItemList& list) { return ItemSequence(list.begin(), list.end()); }

// Orders from the highest pitch down. It has to stay a strict comparison, since std::stable_sort
// requires one.
bool ItemHigherPitch(const TrackNoteIndexSet* a, const TrackNoteIndexSet* b) {
    return TrackNoteIndexSetPitch(a) > TrackNoteIndexSetPitch(b);
}

uint32_t ItemBar(const TrackNoteIndexSet* item) {
    // The first note stands for the whole item; without a record for it the item counts as lying
    // in bar 0.
    const DLNote* note = CurrentNote(TrackNoteIndexSetFirstNote(item));
    return note != nullptr ? note->barIndex : 0;
}

// Resets the staff of every note, then makes the voicing candidates free and puts their indices
// into the set. The set is added to, not cleared. Without bar lines no note is a candidate.
void MarkVoicingCandidates(NotesByStart* set) {
    DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr) return;
    DLNoteList& list = record->noteLists[0];
    const bool hasLines = record->barCount > 0;
    const float lastLine = hasLines ? DLBarLineTime(record->barCount - 1, -1) : 0.0f;
    for (uint32_t i = 0; i < list.count; ++i) {
        DLNote& note = list.notes[i];
        note.staff = 0;
        // A note may end exactly on the last bar line but must start before it.
        const bool inside = hasLines && DLNoteIsVisible(&note, -1, false, false) && note.sortedStart < lastLine &&
                            note.sortedEnd <= lastLine;
        note.voice = inside ? kVoiceFree : kStaffMustBeLower;
        if (inside) set->insert(i);
    }
}

// Hands out the span from the start of the first bar to the line of the last one through the two
// pointers; the return value is merely the beginning of the set.
NotesByStart::const_iterator BarRangeNoteBounds(BarRange range, const NotesByStart& set,
                                                NotesByStart::const_iterator* first,
                                                NotesByStart::const_iterator* second) {
    *first = FirstNoteFromBarStart(range.first, set);
    *second = FirstNoteFromBarLine(range.last, set);
    return set.begin();
}

// Walks on from *position until one collection of overlapping items has at least minItems, appends
// it and stops, so a call adds at most one group. Smaller collections are passed over with their
// voices unchanged. As the first usable item is always taken, the position moves on with every
// call that starts before the end.
ToleranceFloat GatherItemGroups(uint32_t minItems, const ItemSequence& sequence, size_t* position,
                                const TranscribeOptions& options, uint32_t direction,
                                std::vector<ItemGroup>* groups, uint8_t* highest, uint8_t* lowest) {
    (void)options;
    const double halfFrame = transcription::HalfFrame();
    const size_t limit = 4 * TrackStaffCount();
    float latestEnd = -1.0f;
    size_t& pos = *position;
    while (pos < sequence.size()) {
        ItemGroup collection;
        float earliestEnd = 0.0f;
        float latestStart = 0.0f;
        while (pos < sequence.size()) {
            TrackNoteIndexSet* item = sequence[pos];
            // Reset items are stepped over without closing the collection around them.
            if (Voice(item) == kVoiceReset) {
                ++pos;
                continue;
            }
            const float start = TrackNoteIndexSetStart(item);
            const float end = TrackNoteIndexSetEnd(item);
            if (!collection.empty()) {
                // An item joins only if it starts before the first of the collected items ends.
                // With items at 0 to 1, 0.5 to 3 and 1 to 2 seconds, the third is left out
                // although the second still sounds.
                if (direction == 0 && !(start < earliestEnd - halfFrame)) break;
                if (direction != 0 && !(end > latestStart)) break;
            }
            if (collection.empty() || end < earliestEnd) earliestEnd = end;
            if (collection.empty() || start > latestStart) latestStart = start;
            collection.push_back(item);
            // The latest end and the pitch range cover all items passed in this call, including
            // those of collections that are too small or too large.
            latestEnd = std::max(latestEnd, end);
            ItemPitchRange(item, highest, lowest);
            ++pos;
        }
        // More items than the staves have voices cannot be written, so they are reset and the
        // search goes on behind them.
        if (collection.size() > limit) {
            for (TrackNoteIndexSet* item : collection) TrackNoteIndexSetReset(item);
        } else if (!collection.empty() && collection.size() >= minItems) {
            // The voice orders are applied by index, so the highest item must come first; items of
            // equal pitch keep their sequence order.
            std::stable_sort(collection.begin(), collection.end(), ItemHigherPitch);
            groups->push_back(std::move(collection));
            break;
        }
    }
    return direction == 0 ? ToleranceFloat(latestEnd) : ToleranceFloat(-1.0f);
}

// Removes items whose given voice is too high for a group of this size. The limit is worked out
// again after each removal: in mode 0, four items with voices 2, 3, free and free allow 2, so
// voice 3 goes; the three left allow only 1, so voice 2 goes as well.
uint32_t TrimGroupToVoices(ItemGroup* group, uint32_t mode, const TranscribeOptions& options, ItemGroup* copy) {
    static constexpr uint32_t kModeOneLimits[kMaxGroupVoices] = {1, 1, 1, 2, 3, 3, 3, 3};
    bool restart = true;
    while (restart) {
        restart = false;
        const size_t n = group->size();
        uint32_t allowed = 3;
        if (mode == 0) {
            allowed = n <= 3 ? 1 : (n == 4 ? 2 : 3);
        } else if (n >= 1) {
            allowed = kModeOneLimits[std::min<size_t>(n, kMaxGroupVoices) - 1];
        }
        for (size_t i = 0; i < n; ++i) {
            const uint8_t voice = Voice((*group)[i]);
            if (voice == kVoiceFree) continue;
            // The low two bits are the voice's place within its staff, so voices 1 and 5 are
            // treated alike.
            const bool tooHigh = static_cast<uint32_t>(voice & 3) > allowed;
            const bool lowerInSmall = mode == 1 && options.staffCount == 2 && IsLowerStaffVoice(voice) && n < 3;
            if (!tooHigh && !lowerInSmall) continue;
            // Taken before the first removal only, so it keeps the full group and stays empty when
            // nothing is removed. The caller has to pass it in empty.
            if (copy->empty()) *copy = *group;
            group->erase(group->begin() + static_cast<std::ptrdiff_t>(i));
            restart = true;
            break;
        }
    }
    // 0 while a free item remains, 1 when there is none, which includes a group that has become
    // empty.
    for (const TrackNoteIndexSet* item : *group) {
        if (Voice(item) == kVoiceFree) return 0;
    }
    return 1;
}

const VoiceOrderTable* SelectVoiceTable(const TranscribeOptions& options, const ItemGroup& group, uint32_t flag,
                                        uint32_t* maxItems) {
    // The track itself must have two staves. With the option at 2 and a nonzero flag, two items
    // still use the one-staff family and three use the two-staff one.
    const bool twoStaves =
        TrackStaffCount() == 2 &&
        (options.staffCount == 0 || (options.staffCount == 2 && (group.size() > 2 || flag == 0)));
    if (twoStaves) {
        *maxItems = 8;
        return TwoStaffPrimaryFamily();
    }
    *maxItems = 4;
    return OneStaffPrimaryFamily();
}

// Turns secondary voices into primary ones unless the item already carries the secondary voice.
// The rules run in order on the same entries: {1, 5} first becomes {0, 5} and then {0, 4}. If item
// 0 already carries 1, it ends as {1, 4}, which is why the second rule also accepts {1, 5}.
void PreferPrimaryVoices(const ItemGroup& group, uint32_t entry[kMaxGroupVoices]) {
    // Whether item i already carries voice v (the secondary voice a rule would take from it).
    auto carries = [&](size_t i, uint8_t v) { return i < group.size() && Voice(group[i]) == v; };
    const size_t n = group.size();
    if (n == 1) {
        if (MatchVoiceOrder(entry, {1}) && !carries(0, 1)) entry[0] = 0;
        if (MatchVoiceOrder(entry, {5}) && !carries(0, 5)) entry[0] = 4;
    }
    if (n == 1 || n == 2) {
        if ((MatchVoiceOrder(entry, {1, 4}) || MatchVoiceOrder(entry, {1, 5})) && !carries(0, 1)) entry[0] = 0;
        if ((MatchVoiceOrder(entry, {0, 5}) || MatchVoiceOrder(entry, {1, 5})) && !carries(1, 5)) entry[1] = 4;
    } else if (n == 3) {
        if (MatchVoiceOrder(entry, {0, 1, 5}) && !carries(2, 5)) entry[2] = 4;
        if (MatchVoiceOrder(entry, {1, 4, 5}) && !carries(0, 1)) entry[0] = 0;
    } else if (n == 4) {
        if (MatchVoiceOrder(entry, {0, 2, 1, 5}) && !carries(3, 5)) entry[3] = 4;
        if (MatchVoiceOrder(entry, {1, 4, 6, 5}) && !carries(0, 1)) entry[0] = 0;
    }
}

// Returns 1 when the running voice must stop before this item and 0 when it may go on. Only
// results reached through the bar test update *previousBar; the early returns leave it alone.
uint32_t ItemBreaksVoice(ToleranceFloat barLength, const ItemSequence& sequence, size_t position,
                         const TimeSig& timeSig, float lastEnd, const TranscribeOptions& options,
                         uint8_t previousHighest, uint8_t previousLowest, uint32_t* previousBar,
                         uint8_t runningVoice) {
    if (runningVoice == kVoiceFree || position >= sequence.size()) return 1;
    const TrackNoteIndexSet* item = sequence[position];
    if (!ItemStartCloseTo(TrackNoteIndexSetStart(item), lastEnd, barLength, timeSig)) return 1;
    // The next item starts while this one sounds, so the two belong to a group and not to a single
    // line.
    if (position + 1 < sequence.size() &&
        TrackNoteIndexSetStart(sequence[position + 1]) < TrackNoteIndexSetEnd(item)) {
        return 1;
    }
    // With the order rules on, a primary voice goes on across any leap and bar change.
    if (options.skipOrderRules == 0 && (runningVoice == 0 || runningVoice == 4)) return 0;
    const int32_t pitch = TrackNoteIndexSetPitch(item);
    // After an item spanning 60 to 64, pitches 53 to 71 can continue the voice, while 52 and 72
    // break it.
    if (pitch > previousHighest + 7) return 1;
    if (previousLowest >= 7 && pitch < previousLowest - 7) return 1;
    const uint32_t bar = ItemBar(item);
    if (!(bar > *previousBar)) {
        *previousBar = bar;
        return 0;
    }
    // The items that follow in the item's bar, each after the one before, decide.
    float end = TrackNoteIndexSetEnd(item);
    // On entering a later bar, the voice breaks if the rest of that bar is a plain line, each item
    // starting at or after the end of the one before, up to the next bar or the end of the
    // sequence. An overlap within the bar lets it go on.
    for (size_t k = position + 1; k < sequence.size(); ++k) {
        const TrackNoteIndexSet* next = sequence[k];
        const uint32_t nextBar = ItemBar(next);
        if (nextBar == bar && !(TrackNoteIndexSetStart(next) < end)) {
            end = TrackNoteIndexSetEnd(next);
            continue;
        }
        if (nextBar > bar) return 1;
        *previousBar = bar;
        return 0;
    }
    return 1;
}

void AdjustLoneItemStaff(const ItemSequence& sequence, size_t position, uint8_t* voice,
                         const TranscribeOptions& options, uint8_t previousPitch) {
    // Returns before the folding at the end as well, so voices 1 and 5 pass through unchanged
    // here.
    if (options.skipOrderRules != 0 || position >= sequence.size()) return;
    const TrackNoteIndexSet* item = sequence[position];
    const TrackNoteIndexSet* next = position + 1 < sequence.size() ? sequence[position + 1] : nullptr;
    // A next item that another item overlaps counts as none.
    if (next != nullptr && position + 2 < sequence.size() &&
        TrackNoteIndexSetStart(sequence[position + 2]) < TrackNoteIndexSetEnd(next)) {
        next = nullptr;
    }
    const int32_t pitch = TrackNoteIndexSetPitch(item);
    const int32_t nextPitch = next != nullptr ? TrackNoteIndexSetPitch(next) : -1;
    const bool hasPrevious = previousPitch != kNoPitch;
    if (*voice == 4 || *voice == 5) {
        // Moves up when this item and the next both lie above 65, or when the item is more than 9
        // above the previous one: after 50, pitch 60 moves and 59 stays.
        if ((next != nullptr && nextPitch > 65 && pitch > 65) || (hasPrevious && pitch > previousPitch + 9)) {
            *voice = 0;
        }
    } else if (*voice == 0 || *voice == 1) {
        // The mirror case: 54 followed by 50 moves down, as does 60 after 70.
        if ((next != nullptr && nextPitch < 55 && pitch < 55) || (hasPrevious && pitch < previousPitch - 9)) {
            *voice = 4;
        }
    }
    if (*voice == 5) *voice = 4;
    if (*voice == 1) *voice = 0;
}

uint32_t ChooseStaffCount(uint32_t count, TranscribeOptions* options) {
    DLTrack* record = DLTrackRecord(-1);
    uint32_t staves = 2;
    if (options->staffCount == 3) {
        staves = 1;
    } else if (options->staffCount == 1) {
        staves = count < 3 ? 1 : 2;
        // The undecided value 1 is replaced by the decision, because SelectVoiceTable uses the
        // two-staff family only for an option of 0 or 2.
        options->staffCount = count < 3 ? 3 : 2;
    } else if (count < 2) {
        // Leaves the track's staff count and the notes as they are.
        return 1;
    }
    if (record == nullptr) return staves;
    record->staffCount = static_cast<uint8_t>(staves);
    if (staves == 1) {
        DLNoteList& list = record->noteLists[0];
        for (uint32_t i = 0; i < list.count; ++i) list.notes[i].staff = 0;
    }
    return staves;
}

void VoiceItemList(BarRange range, ItemList* list, NotesByStart* notesAfter, NotesByEnd* notesBefore,
                   const TranscribeOptions& options, uint32_t firstPass) {
    (void)range;
    const TimeSig timeSig = transcription::EngineTimeSig();
    const ItemSequence sequence = ItemSequenceOf(*list);
    // Voicing mode 1 looks up neighbours among the notes of the groups only.
    NotesByStart groupAfter;
    // These sets live outside the loop because the two pointers below may refer to them until the
    // end of the function.
    NotesByEnd groupBefore;
    const NotesByStart* after = notesAfter;
    const NotesByEnd* before = notesBefore;
    size_t position = 0;
    // Each round gathers and voices one group, then carries a voice through the single items
    // behind it. When that walk breaks, the next round gathers from the very item that broke it,
    // and gathering always consumes at least one, so the loop ends.
    while (position < sequence.size()) {
        // New for every round, so a running voice can continue only from the group just voiced.
        VoiceMemory memory = SeededMemory();
        RunningVoice running;
        running.previousBar = ItemBar(sequence[position]);
        std::vector<ItemGroup> groups;
        running.lastEnd = GatherItemGroups(2, sequence, &position, options, 0, &groups, &running.highest,
                                           &running.lowest);
        std::sort(groups.begin(), groups.end(), ItemGroupLess);
        if (options.voicingMode == 1) {
            groupAfter.clear();
            groupBefore.clear();
            for (const ItemGroup& group : groups) CollectGroupNotes(group, &groupAfter, &groupBefore);
            after = &groupAfter;
            before = &groupBefore;
        }
        for (const ItemGroup& group : groups) VoiceGroup(group, *after, *before, timeSig, options, firstPass, &memory);
        if (position >= sequence.size()) break;
        running.voice = options.voicingMode == 1 ? 0 : StartingVoice(sequence[position], memory, timeSig);
        for (; position < sequence.size(); ++position) {
            TrackNoteIndexSet* item = sequence[position];
            if (Voice(item) == kVoiceReset) continue;
            // Must come before Take, since it compares the item with the values of the one before.
            if (BreaksRunning(sequence, position, timeSig, options, &running) == 1) break;
            uint8_t voice = running.voice;
            // In this mode clearly high or low items go by pitch alone, whatever the running voice
            // is; only those from 52 to 69 inherit it, subject to the staff adjustment.
            if (options.voicingMode == 0) {
                const uint8_t pitch = TrackNoteIndexSetPitch(item);
                if (pitch >= kUpperStaffPitch) {
                    voice = 0;
                } else if (pitch < kLowerStaffPitch) {
                    voice = 4;
                } else {
                    AdjustLoneItemStaff(sequence, position, &voice, options, running.pitch);
                }
            }
            GiveVoice(item, voice);
            running.Take(item, voice);
        }
    }
    // The order matters: the cost search goes first and the pitch rule then takes whatever it
    // left, so that no item stays free.
    VoiceByFollowingNotes(sequence, *after, timeSig, options);
    VoiceLeftOverItems(sequence, timeSig, options);
}

void TranscribeVoices(BarRange range, NotesByStart* notesAfter, NotesByStart::const_iterator first,
                      NotesByStart::const_iterator last, ItemList* list, const TranscribeOptions& options,
                      uint32_t firstPass) {
    DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr || record->noteLists[0].count == 0 || notesAfter->empty()) return;
    NotesByEnd notesBefore;
    const DLNoteList& notes = record->noteLists[0];
    // Takes in all visible notes, also those outside the bar lines that MarkVoicingCandidates
    // leaves out.
    for (uint32_t i = 0; i < notes.count; ++i) {
        if (DLNoteIsVisible(&notes.notes[i], -1, false, false)) notesBefore.insert(i);
    }
    if (options.voicingMode == 2) {
        VoiceItemListByLevels(range, list, notesAfter, &notesBefore, options, firstPass);
    } else {
        VoiceItemList(range, list, notesAfter, &notesBefore, options, firstPass);
    }
    // Runs last because it works on the voices given above; the early return skips it too.
    SplitVoicesIntoStaves(first, last);
}
