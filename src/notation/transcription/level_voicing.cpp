// Level-by-level voicing (see level_voicing.h). Writes voice and staff bytes of notes of the current
// track.
#include "notation/transcription/level_voicing.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "document/notes/notation_note_sets.h"
#include "notation/transcription/chord_voicing.h"
#include "notation/transcription/per_bar_voice_cleanups.h"
#include "notation/transcription/transcription_internal.h"
#include "notation/transcription/voice_order_tables.h"

namespace {

// The level of the last pass, which voices single items.
constexpr uint32_t kSingleItemLevel = 1;

}  // namespace

// The gap is measured from the end of the item that starts first (a on a tie) to the start of the
// other, as a fraction of the bar, so overlapping items usually give a negative gap and pass. With
// 4 beats and a bar of 2.0 s the gap must stay below 0.25, or 0.5 s. The pitch test keeps the
// caller's order instead: b may lie any distance below a but at most 7 above it.
uint32_t ItemsLinkable(const TrackNoteIndexSet* a, const TrackNoteIndexSet* b, ToleranceFloat barLength,
                       const TimeSig& timeSig) {
    const uint32_t beats = timeSig.BeatsPerBar();
    // Both values are divisors below, so a signature without beats or a bar without length links
    // nothing.
    if (beats == 0 || !(barLength.Value() > 0.0f)) return 0;
    const bool aFirst = !(TrackNoteIndexSetStart(b) < TrackNoteIndexSetStart(a));
    const TrackNoteIndexSet* earlier = aFirst ? a : b;
    const TrackNoteIndexSet* later = aFirst ? b : a;
    const double gap = (transcription::HalfFrame() + TrackNoteIndexSetStart(later) - TrackNoteIndexSetEnd(earlier)) /
                       barLength.Value();
    if (gap >= 1.0 / beats) return 0;
    return static_cast<int32_t>(TrackNoteIndexSetPitch(b)) <= static_cast<int32_t>(TrackNoteIndexSetPitch(a)) + 7 ? 1
                                                                                                                 : 0;
}

// Neither set is cleared first, so calls add up; VoiceGroups relies on this to put the previous
// group and the current one into the same pair of sets.
void CollectGroupNotes(const ItemGroup& group, NotesByStart* byStart, NotesByEnd* byEnd) {
    for (const TrackNoteIndexSet* item : group) {
        for (const uint32_t note : item->members) {
            byStart->insert(note);
            byEnd->insert(note);
        }
    }
}

void VoiceGroups(BarRange range, const ItemSequence& sequence, const NotesByStart& notesAfter,
                 const NotesByEnd& notesBefore, size_t position, uint32_t level, const TimeSig& timeSig,
                 const TranscribeOptions& options, uint32_t direction, bool noLink, uint32_t firstPass) {
    (void)range;
    ItemGroup previous;  // empty: no previous group
    while (position < sequence.size()) {
        std::vector<ItemGroup> groups;
        uint8_t highest = 0;
        uint8_t lowest = 255;
        // GatherItemGroups moves position on, which is what ends the loop. While a previous group
        // is held, groups of any size are asked for, because a smaller one may still link to it.
        GatherItemGroups(previous.empty() ? level : 1, sequence, &position, options, direction, &groups, &highest,
                         &lowest);
        for (ItemGroup group : groups) {
            // A group larger than the one before it starts afresh: three items after a pair are
            // never linked to that pair.
            if (noLink || group.size() > previous.size()) previous.clear();
            const ToleranceFloat barLength = ItemGroupBarLength(group, ItemBar(group.front()));
            uint8_t linkFlags[kMaxGroupVoices] = {};
            bool links = false;
            if (!previous.empty()) {
                for (size_t i = 0; i < group.size() && i < kMaxGroupVoices; ++i) {
                    for (const TrackNoteIndexSet* before : previous) {
                        if (ItemsLinkable(before, group[i], barLength, timeSig) != 0) {
                            linkFlags[i] = 1;
                            links = true;
                            break;
                        }
                    }
                }
                if (!links) previous.clear();
            }
            // Drops the small groups that were gathered only for linking: at level 3 an unlinked
            // pair is left for the level 2 passes.
            if (!links && group.size() < level) continue;
            const bool near = GroupNearLowerStaff(group, barLength, notesAfter, notesBefore, timeSig);
            ItemGroup copy;
            // A non-zero result ends the work on this group here, yet the next group can still
            // link to it.
            if (TrimGroupToVoices(&group, near ? 0 : 1, options, &copy) != 0) {
                previous = group;
                continue;
            }
            const uint32_t extra = copy.empty() ? 0 : static_cast<uint32_t>(copy.size() - group.size());
            uint32_t maxItems = 0;
            const VoiceOrderTable* family = SelectVoiceTable(options, group, near ? 0 : 1, &maxItems);
            NotesByStart linkedAfter;
            NotesByEnd linkedBefore;
            if (links) {
                CollectGroupNotes(previous, &linkedAfter, &linkedBefore);
                CollectGroupNotes(group, &linkedAfter, &linkedBefore);
            }
            int32_t chosen = -1;
            // An empty group or one above maxItems keeps chosen at -1 and so takes the reset path
            // below.
            if (!group.empty() && group.size() <= maxItems) {
                chosen = ChooseVoiceOrder(group, barLength, linkedAfter, linkedBefore, &family, timeSig, options,
                                          extra, firstPass);
            }
            // Looked up only after ChooseVoiceOrder, which receives the address of family and can
            // therefore replace it.
            const VoiceOrderTable* table = VoiceOrderTableFor(family, static_cast<uint32_t>(group.size()));
            if (chosen < 0 || table == nullptr) {
                for (TrackNoteIndexSet* item : group) {
                    // Only items whose voice is still free are reset; voices given by earlier
                    // passes stay.
                    if (TrackNoteIndexSetVoice(item) == kVoiceFree) TrackNoteIndexSetReset(item);
                }
                previous.clear();
                continue;
            }
            uint32_t entry[kMaxGroupVoices] = {};
            // Works on a copy because PreferPrimaryVoices takes entry as a plain array, while the
            // table is shared.
            std::copy(std::begin(table->order[chosen]), std::end(table->order[chosen]), entry);
            if ((options.skipOrderRules == 0 || options.skipOrderRules == 2) && firstPass == 1) {
                PreferPrimaryVoices(group, entry);
            }
            // A linked group of two voiced as 0,1 takes both voices once its lower item links.
            const bool pairFollows = links && group.size() == 2 && linkFlags[1] != 0 && MatchVoiceOrder(entry, {0, 1});
            for (size_t i = 0; i < group.size(); ++i) {
                // In a linked group, items without a link of their own are passed over. With flags
                // 0 and 1, the order 0,1 sets both items, but any other order sets only the
                // second.
                if (links && linkFlags[i] == 0 && !(i == 0 && pairFollows)) continue;
                TrackNoteIndexSetSetState(group[i], static_cast<uint8_t>(entry[i]), 1);
            }
            // When a copy was made it is kept whole, so the next group can also link to items that
            // trimming took out.
            previous = copy.empty() ? group : copy;
        }
    }
}

void VoiceItemListByLevels(BarRange range, ItemList* list, NotesByStart* notesAfter, NotesByEnd* notesBefore,
                           const TranscribeOptions& options, uint32_t firstPass) {
    if (notesAfter->empty()) return;
    const ItemSequence forwards = ItemSequenceOf(*list);
    const ItemSequence backwards(forwards.rbegin(), forwards.rend());
    const TimeSig timeSig = transcription::EngineTimeSig();
    // Larger groups go first, so their voices are already set when smaller groups are voiced.
    // Position is passed by value, so every pass starts again at 0.
    for (const uint32_t level : {4u, 3u, 2u}) {
        VoiceGroups(range, forwards, *notesAfter, *notesBefore, 0, level, timeSig, options, 0, false, firstPass);
        VoiceGroups(range, backwards, *notesAfter, *notesBefore, 0, level, timeSig, options, 1, false, firstPass);
    }
    DemoteSecondaryVoices(*list);
    // With noLink set, previous is cleared before each group, so no link flags arise and every
    // item of a group that gets an order is written.
    VoiceGroups(range, forwards, *notesAfter, *notesBefore, 0, kSingleItemLevel, timeSig, options, 0, true,
                firstPass);
}
