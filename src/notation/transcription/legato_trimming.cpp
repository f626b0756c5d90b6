// Legato trimming and the chord-group order of the transcription engine (see legato_trimming.h). The
// sounding set and the bar index of TrimLegatoOverlaps live for one call.
#include "notation/transcription/legato_trimming.h"

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

#include "document/timing/bar_lines.h"
#include "document/notes/notation_note_sets.h"
#include "document/notes/note_record.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_table.h"
#include "notation/transcription/transcription_internal.h"

using transcription::RoundedPitch;

namespace {

enum LegatoIndex { kBeat = 0, kNearStart = 1, kFarStart = 2, kOverlapLimit = 3, kThirtySecond = 4 };

// The trimming walk over one track's notes.
struct LegatoWalk {
    DLNote* notes;
    uint32_t count;
    int32_t track;
    double halfFrame;

    bool TakesPart(uint32_t k) const {
        return static_cast<int32_t>(notes[k].notationCountA) != -1 && DLNoteIsVisible(&notes[k], track, false, false);
    }
    float Start(uint32_t k) const { return notes[k].sortedStart; }
    float End(uint32_t k) const { return notes[k].sortedEnd; }
    float Length(uint32_t k) const { return notes[k].sortedEnd - notes[k].sortedStart; }
};

// The length of the bar that note start `start` lies in, with the bar line index k moving forwards
// only: the first line at or after the start closes it; past the last line the last bar counts.
float LegatoBarLength(const DLTrack& record, int32_t track, float start, uint32_t* k) {
    while (*k < record.barCount && DLBarLineTime(*k, track) < start) ++*k;
    const uint32_t line = *k < record.barCount ? *k : record.barCount - 1;
    const float opens = line == 0 ? record.startTime : DLBarLineTime(line - 1, track);
    return DLBarLineTime(line, track) - opens;
}

// Whether note j's trim of note i is blocked by a note that ends inside i (from the sounding set or a
// visible note between them).
bool TrimBlocked(const LegatoWalk& w, const std::set<uint32_t>& sounding, uint32_t i, uint32_t j, const float t[5]) {
    const double from = w.Start(i) + t[kThirtySecond] - w.halfFrame;
    const double to = w.End(i) - w.Length(i) / 4.0 + w.halfFrame;
    auto endsInside = [&](uint32_t m) { return w.End(m) >= from && w.End(m) <= to; };
    for (const uint32_t m : sounding) {
        if (endsInside(m)) return true;
    }
    for (uint32_t m = i + 1; m < j; ++m) {
        if (DLNoteIsVisible(&w.notes[m], w.track, false, false) && endsInside(m)) return true;
    }
    return false;
}

// The follow note after j: a later turn of the line that starts inside j; count when there is none.
uint32_t FollowNote(const LegatoWalk& w, uint32_t i, uint32_t j, const float t[5]) {
    const int32_t pi = RoundedPitch(w.notes[i]);
    const int32_t pj = RoundedPitch(w.notes[j]);
    uint32_t follow = w.count;
    for (uint32_t m = j + 1; m < w.count; ++m) {
        if (!w.TakesPart(m)) continue;
        if (follow != w.count && w.Start(m) >= w.Start(follow) + t[kBeat] / 4.0f) break;
        const int32_t pm = RoundedPitch(w.notes[m]);
        const bool turn = (pj > pi && pj > pm) || (pj < pi && pj < pm);
        if (turn && w.End(m) >= w.End(i) + t[kBeat] / 4.0f && w.Start(m) > w.Start(j) + t[kBeat] / 6.0f &&
            (follow == w.count || w.End(m) < w.End(follow))) {
            follow = m;
        }
        if (w.Start(m) >= w.End(j) - w.Length(j) / 4.0f - w.halfFrame) break;
    }
    return follow;
}

// Trims note i to the first later note that qualifies; i's end changes at most once.
void TrimNote(const LegatoWalk& w, const std::set<uint32_t>& sounding, uint32_t i, const float t[5]) {
    for (uint32_t j = i + 1; j < w.count; ++j) {
        if (!w.TakesPart(j)) continue;
        const float sj = w.Start(j);
        const float ej = w.End(j);
        const float durJ = w.Length(j);
        const float ei = w.End(i);
        const float si = w.Start(i);
        const float durI = w.Length(i);
        const float overlap = ei - sj;
        if (sj >= ei) return;
        if (sj < si + t[kNearStart]) continue;
        if (!(ej > ei + std::min(t[kBeat], durJ) / 8.0f)) continue;
        if (!(overlap < t[kOverlapLimit])) continue;
        if (si <= sj - t[kFarStart] && !(overlap < 0.75f * durJ)) continue;
        if (sj - si < t[kBeat] / 4.0f && !(overlap <= t[kBeat] / 3.0f)) continue;
        if (overlap > 2.0f * durJ / 3.0f && TrimBlocked(w, sounding, i, j, t)) continue;
        const uint32_t c = FollowNote(w, i, j, t);
        if (c != w.count) {
            const float sc = w.Start(c);
            const float durC = w.Length(c);
            if (sc + 2.0f * durC / 3.0f < ej && sc <= ei + t[kBeat] / 4.0f && sc < ej - durJ / 4.0f &&
                (sc > sj + durJ / 3.0f || sj < ei - durI / 3.0f)) {
                continue;
            }
        }
        w.notes[i].sortedEnd = sj;
        return;
    }
}

// The item starts or ends of a group, ascending.
std::vector<float> SortedTimes(const ItemGroup& group, float (*time)(const TrackNoteIndexSet*)) {
    std::vector<float> times;
    times.reserve(group.size());
    for (const TrackNoteIndexSet* item : group) times.push_back(time(item));
    std::sort(times.begin(), times.end());
    return times;
}

}  // namespace

uint32_t LegatoTolerances(const TimeSig& timeSig, float out[5], float barLength) {
    const float beat = static_cast<float>(transcription::BeatLength(barLength, timeSig));
    out[kBeat] = beat;
    out[kNearStart] = timeSig.IsCompound() ? beat / 4.0f : beat / 6.0f;
    out[kFarStart] = out[kOverlapLimit] = beat * 7.0f / 8.0f;
    // A denominator of 0 (or one above 32) leaves no whole 32nds in a beat: the 32nd is 0, not a division by 0.
    const uint32_t denominator = timeSig.Denominator();
    const uint32_t perBeat = denominator != 0 ? 32 / denominator : 0;
    const uint32_t divisor = timeSig.Numerator() * perBeat;
    out[kThirtySecond] = divisor != 0 ? barLength / static_cast<float>(divisor) : 0.0f;
    return timeSig.Numerator();
}

void TrimLegatoOverlaps(int32_t track) {
    const int32_t resolved = DLResolveTrack(track);
    DLTrack* record = DLTrackRecord(resolved);
    if (record == nullptr || record->noteLists[0].count == 0 || record->barCount == 0) return;
    const LegatoWalk walk{record->noteLists[0].notes, record->noteLists[0].count, resolved, record->timeStep / 2.0};
    const TimeSig timeSig(record->timeSigNumerator, record->timeSigDenominator);
    std::set<uint32_t> sounding;
    uint32_t k = 0;
    for (uint32_t i = 0; i < walk.count; ++i) {
        if (!walk.TakesPart(i)) continue;
        const float start = walk.Start(i);
        std::erase_if(sounding, [&](uint32_t m) { return walk.End(m) <= start; });
        float tolerances[5];
        LegatoTolerances(timeSig, tolerances, LegatoBarLength(*record, resolved, start, &k));
        TrimNote(walk, sounding, i, tolerances);
        sounding.insert(i);
    }
}

bool ItemGroupLess(const ItemGroup& a, const ItemGroup& b) {
    if (a.size() != b.size()) return a.size() > b.size();
    for (auto time : {TrackNoteIndexSetStart, TrackNoteIndexSetEnd}) {
        const std::vector<float> ta = SortedTimes(a, time);
        const std::vector<float> tb = SortedTimes(b, time);
        for (size_t k = 0; k < ta.size(); ++k) {
            if (ta[k] != tb[k]) return ta[k] < tb[k];
        }
    }
    const std::less<const TrackNoteIndexSet*> lower;
    for (size_t k = 0; k < a.size(); ++k) {
        if (a[k] != b[k]) return lower(a[k], b[k]);
    }
    return false;
}
