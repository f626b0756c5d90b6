// The notation duration quantiser (see duration_quantiser.h). Writes notation ends of notes of the
// current track through SetChordNotationEnd.
#include "notation/transcription/duration_quantiser.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "document/notes/note_record.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_table.h"
#include "notation/bar_tempo.h"
#include "notation/transcription/note_orders.h"
#include "notation/transcription/notation_ticks.h"
#include "notation/transcription/transcription_internal.h"
#include "notation/transcription/voice_link_costs.h"

using transcription::CurrentNote;

namespace {

// Tempo (rounded) from which a note must end within 4 ticks of the next one to be joined to it; below
// it the join gap is 2 ticks.
constexpr int32_t kFastTempo = 120;

// The tick grid of the signature.
struct TickGrid {
    int64_t bar;       // ticks per bar
    int64_t beat;      // ticks per beat
    int64_t third;     // a third of a beat
    int64_t smallest;  // the shortest unit a duration is rounded to
    bool compound;

    // The unit below u: a third of a beat below the beat in compound metre, else half of u.
    int64_t Next(int64_t u) const { return (compound && u == beat) ? beat / 3 : u / 2; }
};

bool IsInnerTupletNote(const DLNote& note) { return (note.levelFlags & kNoteTupletInner) != 0; }

// The staff (0 or 1) and voice (0 to 3) cursor slot of a note; false for a note outside them.
bool VoiceSlot(const DLNote& note, uint32_t* staff, uint32_t* voice) {
    if (note.staff > 1 || note.voice > 3) return false;
    *staff = note.staff;
    *voice = note.voice;
    return true;
}

// The tick of a time in the cursor's bar, counted from bar `fromBar`.
int64_t TickFrom(const TickGrid& grid, const BarCursor& cursor, float time, uint32_t fromBar) {
    return TimeToTick(static_cast<uint32_t>(grid.bar), time, cursor.barStart, cursor.barLength) +
           grid.bar * (static_cast<int64_t>(cursor.bar) - fromBar);
}

// The time of a tick counted from bar `fromBar` (ticks before it count as its start).
float TimeOfTick(const TickGrid& grid, int64_t tick, uint32_t fromBar) {
    return TickToTime(static_cast<uint32_t>(std::max<int64_t>(tick, 0)), static_cast<uint32_t>(grid.bar), fromBar);
}

// The note's head: the note its chord link names, or the note itself.
uint32_t HeadOf(uint32_t index, const DLNote& note) {
    return note.notationLink >= 0.0f && note.notationLink != kNotationLinkNone
               ? static_cast<uint32_t>(note.notationLink)
               : index;
}

bool HeadsOrAlone(uint32_t index, const DLNote& note) {
    return note.notationLink < 0.0f || note.notationLink == kNotationLinkNone ||
           note.notationLink == static_cast<float>(index);
}

// The end candidate of a note that is not joined: rounded to the units of the grid its start lies on.
// False when no unit holds the start.
bool RoundedEnd(const TickGrid& grid, int64_t s, int64_t e, int64_t* candidate) {
    int64_t u = grid.beat;
    while (u >= 1 && s % u != 0) u = grid.Next(u);
    if (u < 1) return false;
    const int64_t d = e - s;
    if (d == u) {
        *candidate = e;
    } else if (d > u) {
        int64_t w = grid.beat;
        while (w > 1 && e <= (s / w + 1) * w) w = grid.Next(w);
        *candidate = w > 1 ? ((2 * e + w) / (2 * w)) * w : e;
    } else {
        int64_t best = s + u;
        for (int64_t v = grid.Next(u); v >= 1 && v >= grid.smallest; v = grid.Next(v)) {
            if (std::llabs(s + v - e) < std::llabs(best - e)) best = s + v;
            if (grid.compound && v == grid.third && std::llabs(s + 2 * grid.third - e) < std::llabs(best - e)) {
                best = s + 2 * grid.third;
            }
        }
        *candidate = best;
    }
    return true;
}

class Quantiser {
public:
    Quantiser(BarRange range, const TimeSig& timeSig, const TickGrid& grid)
        : range_(range), timeSig_(timeSig), grid_(grid) {}

    // Collects the notes that take part; false when none does.
    bool Collect() {
        const DLTrack* record = DLTrackRecord(-1);
        if (record == nullptr) return false;
        const DLNoteList& list = record->noteLists[0];
        for (uint32_t i = 0; i < list.count; ++i) {
            const DLNote& note = list.notes[i];
            if (DLNoteIsVisible(&note, -1, false, false) && note.voice < 4) set_.insert(i);
        }
        first_ = FirstNoteFromBarStart(range_.first, set_);
        last_ = FirstNoteFromBarLine(range_.last, set_);
        return first_ != last_ && std::distance(set_.cbegin(), first_) < std::distance(set_.cbegin(), last_);
    }

    void SnapEnds() {
        ResetVoiceCursors(starts_, ends_, range_.first);
        for (auto it = first_; it != last_; ++it) {
            const uint32_t n = *it;
            DLNote* note = CurrentNote(n);
            uint32_t staff = 0;
            uint32_t voice = 0;
            if (note == nullptr || IsInnerTupletNote(*note) || !VoiceSlot(*note, &staff, &voice)) continue;
            BarCursor& startCursor = starts_[staff][voice];
            BarCursor& endCursor = ends_[staff][voice];
            AdvanceBarCursor(n, &startCursor, &endCursor);
            const uint32_t startBar = startCursor.bar;
            const int64_t s = TickFrom(grid_, startCursor, note->sortedStart, startBar);
            int64_t endInBar = TickFrom(grid_, endCursor, note->sortedEnd, endCursor.bar);
            if (endInBar == s && endCursor.bar == startBar) endInBar = s + 1;
            SetChordNotationEnd(set_, it, TimeOfTick(grid_, endInBar, endCursor.bar));
            const int64_t e = endInBar + grid_.bar * (static_cast<int64_t>(endCursor.bar) - startBar);

            const auto next = NextInVoice(it, n, *note);
            int64_t nextStart = 0;
            if (next != last_) {
                BarCursor cursor = startCursor;
                AdvanceBarCursor(*next, &cursor, nullptr);
                nextStart = TickFrom(grid_, cursor, CurrentNote(*next)->sortedStart, startBar);
            }
            const int64_t gap = std::lround(BarTempo(endCursor.barLength, timeSig_)) < kFastTempo ? 2 : 4;
            if (next != last_ && nextStart - e < gap) {
                SetChordNotationEnd(set_, it, TimeOfTick(grid_, nextStart, startBar));
            } else {
                int64_t candidate = 0;
                if (RoundedEnd(grid_, s, e, &candidate)) {
                    if (next != last_ && std::llabs(candidate - e) > std::llabs(nextStart - e)) candidate = nextStart;
                    SetChordNotationEnd(set_, it, TimeOfTick(grid_, candidate, startBar));
                }
            }
            if (next != last_ && note->sortedEnd > CurrentNote(*next)->sortedStart) {
                SetChordNotationEnd(set_, it, CurrentNote(*next)->sortedStart);
            }
        }
    }

    void EvenRuns() {
        ResetVoiceCursors(starts_, ends_, range_.first);
        const DLTrack* record = DLTrackRecord(-1);
        const uint32_t staves = record != nullptr ? std::clamp<uint32_t>(record->staffCount, 1, 2) : 1;
        for (uint32_t staff = 0; staff < staves; ++staff) {
            for (uint32_t voice = 0; voice < 4; ++voice) EvenVoice(staff, voice);
        }
    }

private:
    // One chord of a voice on the grid: its place in the set, start and end tick in its own bar.
    struct VoiceChord {
        NotesByStart::const_iterator position;
        bool tuplet;
        BarCursor startCursor;
        int64_t start;
        int64_t end;
    };

    // The next note of n's staff and voice in the range that is not in n's chord.
    NotesByStart::const_iterator NextInVoice(NotesByStart::const_iterator it, uint32_t n, const DLNote& note) const {
        const uint32_t head = HeadOf(n, note);
        for (auto next = std::next(it); next != last_; ++next) {
            const DLNote* other = CurrentNote(*next);
            if (other == nullptr || other->staff != note.staff || other->voice != note.voice) continue;
            if (other->notationLink == static_cast<float>(n) || other->notationLink == static_cast<float>(head) ||
                head == *next) {
                continue;
            }
            return next;
        }
        return last_;
    }

    void EvenVoice(uint32_t staff, uint32_t voice) {
        BarCursor& startCursor = starts_[staff][voice];
        BarCursor& endCursor = ends_[staff][voice];
        std::vector<VoiceChord> chords;
        for (auto it = first_; it != last_; ++it) {
            const DLNote* note = CurrentNote(*it);
            if (note == nullptr || note->staff != staff || note->voice != voice || !HeadsOrAlone(*it, *note)) continue;
            AdvanceBarCursor(*it, &startCursor, &endCursor);
            VoiceChord chord{it, IsInnerTupletNote(*note), startCursor, 0, 0};
            chord.start = TickFrom(grid_, startCursor, note->sortedStart, startCursor.bar);
            chord.end = TickFrom(grid_, endCursor, note->sortedEnd, startCursor.bar);
            chords.push_back(chord);
        }
        size_t i = 0;
        while (i < chords.size()) {
            if (chords[i].tuplet) {
                ++i;
                continue;
            }
            // The run: following chords at one spacing of at most half a beat.
            size_t k = i + 1;
            int64_t spacing = -1;
            while (k < chords.size() && !chords[k].tuplet) {
                const int64_t distance = Absolute(chords[k]) - Absolute(chords[k - 1]);
                if (distance > grid_.beat / 2 || (spacing >= 0 && distance != spacing)) break;
                spacing = distance;
                ++k;
            }
            if (k - i >= 2) {
                int64_t longest = 0;
                for (size_t r = i; r + 1 < k; ++r) longest = std::max(longest, chords[r].end - chords[r].start);
                for (size_t r = i; r < k; ++r) {
                    float end = TimeOfTick(grid_, chords[r].start + longest, chords[r].startCursor.bar);
                    if (r + 1 < chords.size()) {
                        end = std::min(end, CurrentNote(*chords[r + 1].position)->sortedStart);
                    }
                    SetChordNotationEnd(set_, chords[r].position, end);
                }
            }
            i = k;
        }
    }

    // A chord's start tick counted from the first bar of the range.
    int64_t Absolute(const VoiceChord& chord) const {
        return chord.start + grid_.bar * (static_cast<int64_t>(chord.startCursor.bar) - range_.first);
    }

    BarRange range_;
    TimeSig timeSig_;
    TickGrid grid_;
    NotesByStart set_;
    NotesByStart::const_iterator first_;
    NotesByStart::const_iterator last_;
    BarCursor starts_[2][4] = {};
    BarCursor ends_[2][4] = {};
};

}  // namespace

void QuantiseNotationDurations(BarRange range, const TimeSig& timeSig) {
    TickGrid grid{};
    grid.bar = TicksPerBar(timeSig);
    const uint32_t beats = timeSig.BeatsPerBar();
    // A metre without ticks or beats (0/4, 1/64) has no grid: the notes stay as they are.
    if (grid.bar == 0 || beats == 0 || grid.bar / beats == 0) return;
    grid.beat = grid.bar / beats;
    grid.third = grid.beat / 3;
    grid.compound = timeSig.IsCompound();
    grid.smallest = timeSig.Denominator() != 0 ? 16 / timeSig.Denominator() : 0;
    if (grid.compound) grid.smallest *= 2;
    Quantiser quantiser(range, timeSig, grid);
    if (!quantiser.Collect()) return;
    quantiser.SnapEnds();
    quantiser.EvenRuns();
}
