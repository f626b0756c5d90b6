// Chord voicing of the transcription engine (see chord_voicing.h). Reads the voice order tables and
// the notes of the current track; writes only the family pointer it is given and, in the staff fold,
// the staff and voice bytes and the track's staff count.
#include "notation/transcription/chord_voicing.h"

#include <cstdlib>

#include "document/notes/notation_note_sets.h"
#include "document/notes/note_record.h"
#include "document/notes/note_visibility.h"
#include "notation/transcription/transcription_internal.h"
#include "notation/transcription/voice_link_costs.h"

using transcription::CurrentNote;
using transcription::RoundedPitchOf;

namespace {

// The rounded pitch of a note as the byte the gap rule compares.
uint8_t PitchByte(uint32_t index) { return static_cast<uint8_t>(RoundedPitchOf(index)); }

// The alternative family of a primary one; null for any other family.
const VoiceOrderTable* AlternativeOf(const VoiceOrderTable* family) {
    // Families are told apart by address, so a table with equal contents at another address gets
    // null. ChooseVoiceOrder then has nowhere to switch to.
    if (family == OneStaffPrimaryFamily()) return OneStaffAlternativeFamily();
    if (family == TwoStaffPrimaryFamily()) return TwoStaffAlternativeFamily();
    return nullptr;
}

// The primary family of an alternative one; null for any other family.
const VoiceOrderTable* PrimaryOf(const VoiceOrderTable* family) {
    if (family == OneStaffAlternativeFamily()) return OneStaffPrimaryFamily();
    if (family == TwoStaffAlternativeFamily()) return TwoStaffPrimaryFamily();
    return nullptr;
}

// Whether the items' fixed voices and staff constraints admit the entry.
bool EntryFitsItems(const ItemGroup& group, const uint32_t* entry) {
    // entry[i] is the voice given to item i, with 0 to 3 on the upper staff. A free voice passes
    // the first test but still has to meet the item's staff constraint, so an item can be open in
    // voice and bound in staff.
    for (size_t i = 0; i < group.size(); ++i) {
        const uint8_t voice = TrackNoteIndexSetVoice(group[i]);
        if (voice != kVoiceFree && voice != entry[i]) return false;
        const uint8_t staff = TrackNoteIndexSetStaff(group[i]);
        if (staff == kStaffMustBeLower && entry[i] < 4) return false;
        if (staff == kStaffMustBeUpper && entry[i] >= 4) return false;
    }
    return true;
}

// The entry's summed link cost: each item's share is the mean of its back and forward costs when
// both link, else the one that links, else the forward cost as it is.
float EntryCost(const ItemGroup& group, const uint32_t* entry, ToleranceFloat barLength,
                const NotesByStart& notesAfter, const NotesByEnd& notesBefore, const TimeSig& timeSig,
                const TranscribeOptions& options, uint32_t small) {
    // With back cost 2 and forward cost 4 an item adds 3; with only the back link it adds 2. When
    // neither links, the forward cost added is at least kNoVoiceLink, which makes the entry dear
    // without ruling it out, so a group with no neighbours still gets an order.
    float cost = 0.0f;
    for (size_t i = 0; i < group.size(); ++i) {
        const uint8_t voice = static_cast<uint8_t>(entry[i]);
        const float back = VoiceCostBefore(notesBefore, group[i], voice, barLength, timeSig, options, small);
        const float fwd = VoiceCostAfter(notesAfter, group[i], voice, barLength, timeSig, options, small, 0);
        if (back < kNoVoiceLink && fwd < kNoVoiceLink) {
            cost += (back + fwd) / 2.0f;
        } else if (back < kNoVoiceLink) {
            cost += back;
        } else {
            cost += fwd;
        }
    }
    return cost;
}

// The gap rule on an exact tie: whether entry e replaces best (the middle item goes with the staff of
// the item it is closer to).
bool TieReplacesBest(const ItemGroup& group, const uint32_t* e, const uint32_t* best) {
    // n / 2 is the middle item of the odd sizes handled below: for n = 5, g1 spans items 0 to 2
    // and g2 items 2 to 4.
    const uint32_t n = static_cast<uint32_t>(group.size());
    const int32_t g1 = ItemPitchGap(group, 0, n / 2);
    const int32_t g2 = ItemPitchGap(group, n / 2, n - 1);
    switch (n) {
        case 3:
            // The first order keeps the middle item on the upper staff, the second puts it on the
            // lower. Single notes 72, 67 and 60 give g1 = 5 and g2 = 7, so the upper staff wins.
            // Equal gaps also go to the upper staff; the reverse case uses the strict opposite
            // test, so the result does not depend on which entry the table lists first.
            if (MatchVoiceOrder(e, {0, 1, 4}) && MatchVoiceOrder(best, {0, 4, 5})) return g1 <= g2;
            if (MatchVoiceOrder(e, {0, 4, 5}) && MatchVoiceOrder(best, {0, 1, 4})) return g1 > g2;
            return false;
        case 5:
            if (MatchVoiceOrder(e, {0, 2, 1, 4, 5}) && MatchVoiceOrder(best, {0, 1, 4, 6, 5})) return g1 <= g2;
            if (MatchVoiceOrder(e, {0, 1, 4, 6, 5}) && MatchVoiceOrder(best, {0, 2, 1, 4, 5})) return g1 > g2;
            return false;
        case 7:
            if (MatchVoiceOrder(e, {0, 2, 3, 1, 4, 6, 5}) && MatchVoiceOrder(best, {0, 2, 1, 4, 6, 7, 5})) {
                return g1 <= g2;
            }
            if (MatchVoiceOrder(e, {0, 2, 1, 4, 6, 7, 5}) && MatchVoiceOrder(best, {0, 2, 3, 1, 4, 6, 5})) {
                return g1 > g2;
            }
            return false;
        // Any other size or pair of orders keeps the entry found first.
        default:
            return false;
    }
}

}  // namespace

int32_t ItemPitchGap(const ItemGroup& group, uint32_t i, uint32_t j) {
    if (i >= group.size() || j >= group.size()) return 0;
    const TrackNoteIndexSet* upper = group[i];
    const TrackNoteIndexSet* lower = group[j];
    if (upper->members.empty() || lower->members.empty()) return 0;
    // Both searches start at the far end of the byte range so that a real pitch replaces the start
    // value; the empty test above keeps those start values from being returned as a gap. Items
    // {64, 60} and {59, 55} give 64 - 55 = 9, and the result is negative when the second item lies
    // wholly above the first.
    uint8_t highest = 0;
    for (const uint32_t index : upper->members) {
        const uint8_t pitch = PitchByte(index);
        if (pitch > highest) highest = pitch;
    }
    uint8_t lowest = 255;
    for (const uint32_t index : lower->members) {
        const uint8_t pitch = PitchByte(index);
        if (pitch < lowest) lowest = pitch;
    }
    return static_cast<int32_t>(highest) - static_cast<int32_t>(lowest);
}

bool StaffSpanExceeded(const ItemGroup& group, const uint32_t* entry, const TranscribeOptions& options) {
    if (options.voicingMode != 0) return false;
    const int32_t limit = StaffSpanLimit(options);
    // Only notes of two different items are compared; the width of a single item does not count.
    auto pairExceeds = [&](size_t i, size_t j) {
        for (const uint32_t a : group[i]->members) {
            for (const uint32_t b : group[j]->members) {
                // The limit itself is still allowed: with 12, pitches 72 and 60 pass while 73 and
                // 60 exceed it.
                if (std::abs(RoundedPitchOf(a) - RoundedPitchOf(b)) > limit) return true;
            }
        }
        return false;
    };
    // The upper staff's pairs first, then the lower staff's.
    auto onStaff = [&](size_t i, bool lower) { return lower ? IsLowerStaffVoice(entry[i]) : entry[i] < 4; };
    for (const bool lower : {false, true}) {
        for (size_t i = 0; i < group.size(); ++i) {
            for (size_t j = i + 1; j < group.size(); ++j) {
                if (onStaff(i, lower) && onStaff(j, lower) && pairExceeds(i, j)) return true;
            }
        }
    }
    return false;
}

int32_t ChooseVoiceOrder(const ItemGroup& group, ToleranceFloat barLength, const NotesByStart& notesAfter,
                         const NotesByEnd& notesBefore, const VoiceOrderTable** family, const TimeSig& timeSig,
                         const TranscribeOptions& options, uint32_t extraItems, uint32_t firstPass) {
    const uint32_t n = static_cast<uint32_t>(group.size());
    if (family == nullptr) return -1;
    // Two items with nothing else sounding give 1; two items plus one extra give 0.
    const uint32_t small = (n + extraItems < 3) ? 1 : 0;
    // The fallback outlives the switch of family. Its index means nothing without its table, so
    // fallbackFromPrimary records which one it belongs to.
    int32_t fallback = -1;
    float fallbackCost = 0.0f;
    bool fallbackFromPrimary = false;
    bool inAlternative = false;
    // At most two rounds run, the given family and then its alternative, because every path of the
    // second round returns.
    for (;;) {
        const VoiceOrderTable* table = VoiceOrderTableFor(*family, n);
        if (table == nullptr) return inAlternative ? fallback : -1;
        int32_t best = -1;
        float bestCost = 0.0f;
        for (uint32_t k = 0; k < table->count && k < kMaxVoiceOrders; ++k) {
            const uint32_t* e = table->order[k];
            if (options.skipOrderRules == 0 && !VoiceOrderAllowed(group, e)) continue;
            if (!EntryFitsItems(group, e)) continue;
            // With no later notes to link to, this mode takes the first entry that passes the
            // tests, so table order decides.
            if (options.voicingMode == 2 && notesAfter.empty()) return static_cast<int32_t>(k);
            const float cost = EntryCost(group, e, barLength, notesAfter, notesBefore, timeSig, options, small);
            if (StaffSpanExceeded(group, e, options)) {
                // A fallback from the first family is not displaced by one from the alternative,
                // whatever the costs.
                if (inAlternative && fallbackFromPrimary) continue;
                if (fallback == -1 || cost < fallbackCost) {
                    fallback = static_cast<int32_t>(k);
                    fallbackCost = cost;
                    fallbackFromPrimary = !inAlternative;
                }
                continue;
            }
            // This order puts one item on each staff and is taken as soon as it is reached, even
            // if an earlier entry was cheaper.
            if (firstPass == 1 && options.voicingMode == 0 && extraItems == 0 && n == 2 && MatchVoiceOrder(e, {0, 4})) {
                return static_cast<int32_t>(k);
            }
            // The strict comparison lets the earlier entry win a tie unless the gap rule below
            // decides otherwise.
            if (best == -1 || cost < bestCost) {
                best = static_cast<int32_t>(k);
                bestCost = cost;
            } else if (cost == bestCost && options.voicingMode == 0 && TieReplacesBest(group, e, table->order[best])) {
                best = static_cast<int32_t>(k);
            }
        }
        // An entry within the staff span beats the fallback even when the fallback costs less.
        if (best != -1) return best;
        if (inAlternative) {
            // Here the fallback is either an index into the alternative table, which *family
            // already points to, or -1.
            if (!fallbackFromPrimary) return fallback;
            // The index belongs to the first table, so *family must go back to it before the
            // return; otherwise the caller would look the index up in the wrong table.
            const VoiceOrderTable* primary = PrimaryOf(*family);
            if (primary == nullptr) return -1;
            *family = primary;
            return fallback;
        }
        // A single item has no pair that could break the span, so the fallback is still -1 here
        // and *family stays as given.
        if (n == 1) return fallback;
        const VoiceOrderTable* alternative = AlternativeOf(*family);
        if (alternative == nullptr) return -1;
        *family = alternative;
        inAlternative = true;
    }
}

bool GroupNearLowerStaff(const ItemGroup& group, ToleranceFloat barLength, const NotesByStart& notesAfter,
                         const NotesByEnd& notesBefore, const TimeSig& timeSig) {
    // Default options are used, not the caller's, so the transcription settings do not affect this
    // test.
    const TranscribeOptions options;
    for (const TrackNoteIndexSet* item : group) {
        if (IsLowerStaffVoice(TrackNoteIndexSetVoice(item))) return true;
        // Only the existence of a link counts, not its cost, and one linked item settles it for
        // the whole group.
        if (VoiceCostBefore(notesBefore, item, kVoiceFree, barLength, timeSig, options, 0) != kNoVoiceLink) return true;
        if (VoiceCostAfter(notesAfter, item, kVoiceFree, barLength, timeSig, options, 0, 0) != kNoVoiceLink) {
            return true;
        }
    }
    return false;
}

bool SplitNoteVoiceIntoStaff(uint32_t noteIndex) {
    DLNote* note = CurrentNote(noteIndex);
    if (note == nullptr || !DLNoteIsVisible(note, -1, false, false)) return false;
    // The staff is reset before the voice test, so a note with voice 0 to 3, 254 or 255 ends on
    // staff 0 whatever it held before.
    note->staff = 0;
    if (note->voice < 4 || note->voice > 253) return false;
    note->staff = 1;
    // Voice 6 becomes voice 2 on staff 1. The fold is not repeatable: a second call would see
    // voice 2 and put the note back on staff 0, so run it once after voicing.
    note->voice = static_cast<uint8_t>(note->voice - 4);
    return true;
}
