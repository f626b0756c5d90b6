// Voice link costs, tolerances and note searches of the transcription engine (see voice_link_costs.h).
// Reads notes and bar lines of the current track (ShortNeighbourNear: of the given track); no state.
#include "notation/transcription/voice_link_costs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "document/timing/bar_lines.h"
#include "document/notes/notation_note_sets.h"
#include "document/notes/note_record.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_table.h"
#include "notation/transcription/transcription_internal.h"

using transcription::CurrentNote;
using transcription::HalfFrame;
using transcription::RoundedPitch;
using transcription::RoundedPitchOf;

namespace {

// How far the voice walks look for the previous or next note of a voice (seconds).
constexpr float kVoiceSearchHorizon = 5.0f;
// The widest step (semitones) a lower-staff voice or a strict forward link may take.
constexpr int32_t kLinkStepLimit = 7;

// One beat as a share of the bar: 1 / TimeSig::BeatsPerBar (0 without beats, so every gap is too long).
double BeatShare(const TimeSig& timeSig) {
    // With 4 beats the share is 0.25, so in a bar of 2 s the link costs work with a limit of 0.5
    // s.
    const uint32_t beats = timeSig.BeatsPerBar();
    return beats != 0 ? 1.0 / beats : 0.0;
}

// Whether the lower-staff refusals of a small two-staff group apply to the voice.
bool LowerStaffSmall(uint8_t voice, const TranscribeOptions& options, uint32_t small) {
    // The flag must be exactly 1; with another value the voice is costed by the ordinary rules.
    return IsLowerStaffVoice(voice) && options.staffCount == 2 && small == 1;
}

}  // namespace

// An octave still counts as the cheap side: 12 semitones cost 0.5, while 13 cost about 1.083. One
// semitone past the octave therefore more than doubles the cost, which steers voices away from
// wide leaps.
float IntervalCost(int32_t d) {
    float c = static_cast<float>(d) / 12.0f;
    if (c <= 1.0f) c = c / 2.0f;
    return c;
}

float NoteItemPitchDistance(const TrackNoteIndexSet* item, uint32_t noteIndex) {
    return static_cast<float>(std::abs(RoundedPitchOf(noteIndex) - static_cast<int32_t>(TrackNoteIndexSetPitch(item))));
}

float ItemPitchDistance(const TrackNoteIndexSet* a, const TrackNoteIndexSet* b) {
    return static_cast<float>(
        std::abs(static_cast<int32_t>(TrackNoteIndexSetPitch(a)) - static_cast<int32_t>(TrackNoteIndexSetPitch(b))));
}

// Both link costs measure time first and pitch second, so a perfect pitch match cannot rescue a
// link that is too far away in time.
float BackLinkCost(uint32_t noteIndex, const TrackNoteIndexSet* item, const TimeSig& timeSig, float barLength) {
    const DLNote* note = CurrentNote(noteIndex);
    // Written as a negated comparison so that a NaN bar length is refused along with 0 and
    // negative ones, before the division below.
    if (note == nullptr || !(barLength > 0.0f)) return kNoVoiceLink;
    // The absolute value treats an overlap like a rest of the same size. In a bar of 2 s with 4
    // beats, a note ending 0.3 s before the item gives about 0.15, which is under 0.25 and links.
    const double gap = std::fabs(HalfFrame() + TrackNoteIndexSetStart(item) - note->sortedEnd) / barLength;
    if (gap >= BeatShare(timeSig)) return kNoVoiceLink;
    return IntervalCost(std::abs(static_cast<int32_t>(TrackNoteIndexSetPitch(item)) - RoundedPitch(*note)));
}

float ForwardLinkCost(const TrackNoteIndexSet* item, uint32_t noteIndex, const TimeSig& timeSig, float barLength) {
    const DLNote* note = CurrentNote(noteIndex);
    if (note == nullptr || !(barLength > 0.0f)) return kNoVoiceLink;
    const double gap = std::fabs(HalfFrame() + note->sortedStart - TrackNoteIndexSetEnd(item)) / barLength;
    // A gap of exactly one beat still links here, whereas BackLinkCost refuses it.
    if (gap > BeatShare(timeSig)) return kNoVoiceLink;
    return IntervalCost(std::abs(RoundedPitch(*note) - static_cast<int32_t>(TrackNoteIndexSetPitch(item))));
}

float VoiceCostBefore(const NotesByEnd& before, const TrackNoteIndexSet* item, uint8_t voice,
                      ToleranceFloat barLength, const TimeSig& timeSig, const TranscribeOptions& options,
                      uint32_t small) {
    const bool lowerSmall = LowerStaffSmall(voice, options, small);
    // The extra 1 ranks a small group's lower-staff voice behind an upper-staff voice that has no
    // link either.
    const float noLink = lowerSmall ? kNoVoiceLink + 1.0f : kNoVoiceLink;
    const float start = TrackNoteIndexSetStart(item);
    const float reach = static_cast<float>(start + HalfFrame());
    // From just before the item's first note; from the last note when the set does not hold it.
    const auto from = before.find(TrackNoteIndexSetFirstNote(item));
    // This value marks that no note of the voice was found; in the walk for voice 255 it stays in
    // place, since that walk either returns 0 at once or runs out.
    uint32_t found = 0xFFFFFFFFu;
    // Dereferencing a reverse iterator gives the element before its base, so the item's own first
    // note is never taken as its predecessor.
    for (auto it = std::make_reverse_iterator(from); it != before.rend(); ++it) {
        const DLNote* note = CurrentNote(*it);
        if (note == nullptr) continue;
        // Stopping here relies on the set being ordered by end: the notes still to come end even
        // earlier. A note that ends too late is only skipped, because a usable one may follow.
        if (note->sortedEnd <= start - kVoiceSearchHorizon) break;
        if (note->sortedEnd > reach) continue;
        if (voice == kVoiceFree) {
            if (IsLowerStaffVoice(note->voice)) return 0.0f;
        } else if (note->voice == voice) {
            // Only the nearest note of the voice counts. If it turns out to be a bad link, no
            // older note is tried in its place.
            found = *it;
            break;
        }
    }
    if (found == 0xFFFFFFFFu) return noLink;
    // Only a rise from the earlier note up to the item is refused. For an item at pitch 60, a note
    // at 53 passes (60 is not below 60) and one at 52 does not.
    if (lowerSmall && RoundedPitchOf(found) + kLinkStepLimit < static_cast<int32_t>(TrackNoteIndexSetPitch(item))) {
        return noLink;
    }
    return BackLinkCost(found, item, timeSig, barLength);
}

float VoiceCostAfter(const NotesByStart& after, const TrackNoteIndexSet* item, uint8_t voice,
                     ToleranceFloat barLength, const TimeSig& timeSig, const TranscribeOptions& options,
                     uint32_t small, uint32_t strict) {
    const bool lowerSmall = LowerStaffSmall(voice, options, small);
    // A strict caller gets the plain kNoVoiceLink for a missing note, even for a lower-staff voice
    // of a small group.
    const float noLink = (strict == 0 && lowerSmall) ? kNoVoiceLink + 1.0f : kNoVoiceLink;
    const float end = TrackNoteIndexSetEnd(item);
    const float reach = static_cast<float>(end - HalfFrame());
    uint32_t found = 0xFFFFFFFFu;
    for (auto it = after.upper_bound(TrackNoteIndexSetFirstNote(item)); it != after.end(); ++it) {
        const DLNote* note = CurrentNote(*it);
        if (note == nullptr) continue;
        if (note->sortedStart >= end + kVoiceSearchHorizon) break;
        // Notes that start while the item still sounds cannot continue it, so the walk passes over
        // them; half a frame of overlap is tolerated.
        if (note->sortedStart < reach) continue;
        if (voice == kVoiceFree) {
            if (IsLowerStaffVoice(note->voice)) return 0.0f;
        } else if (note->voice == voice) {
            found = *it;
            break;
        }
    }
    if (found == 0xFFFFFFFFu) return noLink;
    const int32_t pitch = RoundedPitchOf(found);
    const int32_t mean = TrackNoteIndexSetPitch(item);
    // Unlike the lower-staff test below, this one works in both directions: from an item at 60,
    // notes at 53 to 67 pass, and 52 or 68 are refused.
    if (strict != 0 && std::abs(mean - pitch) > kLinkStepLimit) return noLink;
    if (lowerSmall && pitch + kLinkStepLimit < mean) return noLink + 1.0f;
    return ForwardLinkCost(item, found, timeSig, barLength);
}

void TranscribeTolerances(float out[4], float barLength) {
    const TimeSig timeSig = transcription::EngineTimeSig();
    const uint32_t n = timeSig.Numerator();
    // Returning early keeps the numerator out of the divisions below.
    if (n == 0) {
        out[0] = out[1] = out[2] = out[3] = 0.0f;
        return;
    }
    // For a bar of 2 s with numerator 4 in simple metre, out[1] is 0.125 halved to 0.0625, out[0]
    // is 0.03125, and out[3] is two thirds of 0.25, about 0.167.
    out[1] = barLength / static_cast<float>(4 * n);
    float a = barLength / static_cast<float>(n);
    if (!timeSig.IsCompound()) {
        out[1] /= 2.0f;
        a /= 2.0f;
    }
    // Must come after the halving above, so that out[0] follows the metre too.
    out[0] = out[1] / 2.0f;
    const float beat = static_cast<float>(transcription::BeatLength(barLength, timeSig));
    out[2] = timeSig.IsCompound() ? beat / 6.0f : beat / 4.0f;
    out[3] = a * 0.6666667f;
}

bool ShortNeighbourNear(uint32_t track, const float tol[4], const TrackNoteIndexSet* item, uint32_t k0) {
    DLTrack* record = DLTrackRecord(static_cast<int32_t>(track));
    if (record == nullptr) return false;
    const DLNoteList& list = record->noteLists[0];
    const uint32_t first = TrackNoteIndexSetFirstNote(item);
    // Both indices are used on the note array below, so both are checked against the count first.
    if (k0 >= list.count || first >= list.count) return false;
    const DLNote* notes = list.notes;
    const int32_t t = static_cast<int32_t>(track);
    auto visible = [&](uint32_t k) { return DLNoteIsVisible(&notes[k], t, false, false); };
    auto length = [&](uint32_t k) { return notes[k].sortedEnd - notes[k].sortedStart; };

    const float itemStart = TrackNoteIndexSetStart(item);
    const float d0 = std::fabs(itemStart - notes[k0].sortedStart);
    // The later of the two starts becomes the reference, and the search runs back from it; on a
    // tie it is k0.
    const uint32_t reference = itemStart > notes[k0].sortedStart ? first : k0;
    const float refStart = notes[reference].sortedStart;
    // The decrement inside the test lets the loop visit index 0 and then stop without the unsigned
    // index wrapping.
    for (uint32_t k = reference; k-- > 0;) {
        if (!visible(k)) continue;
        const float a = std::fabs(refStart - notes[k].sortedStart);
        if (a >= tol[0]) {
            // A lower index that does not start earlier says nothing about how far back the walk
            // has come, so only a note that really starts earlier ends it.
            if (notes[k].sortedStart >= refStart) continue;
            break;
        }
        // Short is relative to the distance between the two starts: if they lie 0.1 s apart, the
        // note must last under 0.15 s. It must also start at least as near to the reference as it
        // ends, and equal starts let no note match.
        if (length(k) < 1.5f * d0 && a <= std::fabs(refStart - notes[k].sortedEnd)) return true;
    }

    const float itemEnd = TrackNoteIndexSetEnd(item);
    const float d1 = std::fabs(itemEnd - notes[k0].sortedEnd);
    const bool endsFirst = itemEnd <= notes[k0].sortedEnd;
    // The second half mirrors the first for the ends: it walks forwards from whichever note
    // belongs to the earlier end and measures against the later end.
    const uint32_t from = endsFirst ? first : k0;
    const float refTime = endsFirst ? notes[k0].sortedEnd : itemEnd;
    for (uint32_t k = from + 1; k < list.count; ++k) {
        if (!visible(k)) continue;
        // Relies on the list being in start order: once a note starts after the reference time,
        // later ones cannot matter.
        if (notes[k].sortedStart > refTime) return false;
        const float b = std::fabs(refTime - notes[k].sortedEnd);
        if (b < tol[2] && length(k) < 1.5f * d1 && b <= std::fabs(refTime - notes[k].sortedStart)) return true;
    }
    return false;
}

NotesByStart::const_iterator NoteLowerBoundByStart(ToleranceFloat time, NotesByStart::const_iterator first,
                                                   NotesByStart::const_iterator last) {
    // A missing note counts as not below the time, so the search moves towards the front when it
    // meets one.
    return std::partition_point(first, last, [&](uint32_t index) {
        const DLNote* note = CurrentNote(index);
        return note != nullptr && ToleranceFloat(note->sortedStart) < time;
    });
}

NotesByStart::const_iterator FirstNoteFromBarStart(uint32_t bar, const NotesByStart& after) {
    return NoteLowerBoundByStart(DLBarStart(bar, -1), after.begin(), after.end());
}

// Together with FirstNoteFromBarStart for the same bar this bounds the bar's notes as a half-open
// range: a note on the closing line is already outside. When no note starts that late, the result
// is the end of the set.
NotesByStart::const_iterator FirstNoteFromBarLine(uint32_t bar, const NotesByStart& after) {
    return NoteLowerBoundByStart(DLBarLineTime(bar, -1), after.begin(), after.end());
}
