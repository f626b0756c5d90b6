// The chord track's layout (see chord_track_layout.h): bars in view, the rebuild-or-shift decision and
// the bar-by-bar choice of chords from the scorer's results. Reads the current track's bar lines and
// time signature and writes the chord database's score fields through the scorer. Main thread, inside
// the notes pass (the caller holds NoteImageCacheMutex and the edit lock).
#include "editor/view/chord_track_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "document/tracks/track_table.h"
#include "editor/notes/note_view_refresh.h"
#include "editor/view/view_pointer_state.h"
#include "editor/view/chord_voicing_scores.h"
#include "notation/chords/guitar_chord.h"
#include "notation/key_detection.h"
#include "platform/clocks.h"

ChordTrackCacheRecord ChordTrackCache = {{}, 0, 0.0f, -1.0f, -1.0f, false};

namespace {

constexpr int32_t kSlotWidth = 80;       // points one chord needs
constexpr int32_t kMaxSlots = 16;        // parts of a bar at most
constexpr uint32_t kRefreshDelay = 20;   // hundredths between rebuilds a refresh request may cause
constexpr float kSameRootHold = 1.5f;    // the previous chord stays when its score x this beats the best
constexpr float kOtherRootHold = 1.2f;

ChordScorer scorer = ScoreChordVoicings;

// Bar i ends at barLineTimes[i] and starts where bar i - 1 ends; bar 0 starts at the track's start.
float BarEnd(const DLTrack& track, int32_t bar) { return track.tables->barLineTimes[bar]; }
float BarStart(const DLTrack& track, int32_t bar) { return bar == 0 ? track.startTime : BarEnd(track, bar - 1); }

void ShiftEntry(ChordTrackEntry& entry, int32_t dx) {
    entry.xStart += dx;
    entry.xEnd += dx;
    entry.nameRect.left += dx;
    entry.nameRect.right += dx;
    entry.boxRect.left += dx;
    entry.boxRect.right += dx;
}

ChordTrackEntry MakeEntry(uint16_t chord, int32_t xs, int32_t xe, int32_t bar, int32_t top) {
    ChordTrackEntry entry{};
    entry.chord = chord;
    entry.xStart = xs;
    entry.xEnd = xe;
    entry.firstBar = entry.lastBar = bar;
    entry.nameRect = Rect32{top + 10, xs, top + 30, std::min(xs + kSlotWidth, xe)};
    entry.boxRect = Rect32{top + 30, xs + 7, top + 186, xs + 87};
    return entry;
}

// The database chord with the highest score (the lower index on equal scores).
uint16_t BestChord() {
    uint16_t best = 0;
    for (size_t i = 1; i < GuitarChordTable.size(); ++i) {
        if (GuitarChordTable[i].score > GuitarChordTable[best].score) best = static_cast<uint16_t>(i);
    }
    return best;
}

bool SameChordName(uint16_t a, uint16_t b) {
    const GuitarChord& x = GuitarChordTable[a];
    const GuitarChord& y = GuitarChordTable[b];
    return ChordRootsEqual(x, y) && std::strcmp(x.suffix, y.suffix) == 0;
}

// One tried split of a bar: the chord and score of each part.
struct Split {
    int32_t parts = 1;
    uint16_t chords[kMaxSlots] = {};
    float scores[kMaxSlots] = {};
};

float SplitFactor(int32_t parts) {
    if (parts == 1) return 1.0f;
    if (parts == 2) return 0.97f;
    return parts == 4 ? 0.9f : 0.85f;
}

// The split's total after the penalties for hand movement and for finer splits.
float SplitTotal(const Split& split) {
    float total = 0.0f;
    for (int32_t j = 0; j < split.parts; ++j) total += split.scores[j];
    if (split.parts >= 2) {
        int32_t h = 0;
        for (int32_t j = 0; j + 1 < split.parts; ++j) {
            h += std::abs(static_cast<int32_t>(GuitarChordTable[split.chords[j]].baseFret) -
                          static_cast<int32_t>(GuitarChordTable[split.chords[j + 1]].baseFret));
        }
        if (h >= 1) total *= std::max(0.1f, 1.0f - 0.1f * static_cast<float>(h));
    }
    return total * SplitFactor(split.parts);
}

// Scores the d parts of bar [s, s + length) into split; the cursor of the whole-bar call is kept.
void ScoreSplit(const ChordLayoutFrame& frame, int32_t key, double s, double length, int32_t barCursor,
                Split* split, int32_t* cursorAfterBar) {
    const int32_t d = split->parts;
    int32_t cursor = barCursor;
    for (int32_t j = 0; j < d; ++j) {
        const float t0 = static_cast<float>(s + j * length / d);
        const float t1 = static_cast<float>(s + (j + 1) * length / d);
        if (scorer(&cursor, frame.lastNote, frame.track, key, t0, t1) == 0 || GuitarChordTable.empty()) {
            split->chords[j] = 0;
            split->scores[j] = 0.0f;
        } else {
            const uint16_t best = BestChord();
            split->chords[j] = best;
            split->scores[j] = GuitarChordTable[best].score;
            // The chord before (the part before, or the last entry made so far) holds on when it scores
            // nearly as well here.
            int32_t previous = -1;
            if (j > 0) {
                if (split->scores[j - 1] > 0.0f) previous = split->chords[j - 1];
            } else if (!ChordTrackCache.entries.empty()) {
                previous = ChordTrackCache.entries.back().chord;
            }
            if (previous >= 0 && previous != best && static_cast<size_t>(previous) < GuitarChordTable.size()) {
                const GuitarChord& held = GuitarChordTable[previous];
                const float factor = ChordRootsEqual(held, GuitarChordTable[best]) ? kSameRootHold : kOtherRootHold;
                if (held.score * factor > split->scores[j]) {
                    split->chords[j] = static_cast<uint16_t>(previous);
                    split->scores[j] = held.score;
                }
            }
        }
        if (d == 1) *cursorAfterBar = cursor;
    }
}

// Appends the parts of the winning split of bar b as entries, extending the last entry where it names
// the same chord.
void PlaceSplit(const ChordLayoutFrame& frame, const Split& split, int32_t bar, int32_t first, double s,
                double length) {
    std::vector<ChordTrackEntry>& entries = ChordTrackCache.entries;
    const int32_t d = split.parts;
    for (int32_t j = 0; j < d; ++j) {
        if (split.scores[j] <= 0.0f) continue;
        const double t0 = std::max(0.0, s + j * length / d);
        const double t1 = s + (j + 1) * length / d;
        const int32_t xs = static_cast<int32_t>(t0 * frame.pixelsPerSecond + frame.originX);
        const int32_t xe = static_cast<int32_t>(t1 * frame.pixelsPerSecond + frame.originX);
        const uint16_t chord = split.chords[j];
        if (!entries.empty()) {
            ChordTrackEntry& last = entries.back();
            if (last.chord == chord || SameChordName(last.chord, chord)) {
                last.xEnd = xe;
                last.lastBar = bar;
                if (last.firstBar < first && last.xStart < frame.areaLeft + 4) {
                    ShiftEntry(last, frame.areaLeft + 4 - last.xStart);
                }
                if (last.chord != chord && last.firstBar >= first &&
                    GuitarChordTable[chord].score > GuitarChordTable[last.chord].score) {
                    last.chord = chord;
                }
                continue;
            }
        }
        const ChordTrackEntry entry = MakeEntry(chord, xs, xe, bar, frame.pitchTop);
        if (entry.xStart > frame.areaLeft && entry.nameRect.right < frame.areaRight) entries.push_back(entry);
    }
}

}  // namespace

bool ChordRootsEqual(const GuitarChord& a, const GuitarChord& b) {
    return a.root == b.root && a.accidental == b.accidental;
}

ChordScorer SetChordScorer(ChordScorer next) {
    const ChordScorer previous = scorer;
    scorer = next != nullptr ? next : ScoreChordVoicings;
    return previous;
}

int32_t ChordSlotLimit(int32_t numerator) {
    const int32_t beats = (numerator % 3 == 0 && numerator > 5) ? numerator / 3 : numerator;
    return std::min(kMaxSlots, beats);
}

int32_t ChordSlotCount(int32_t slotLimit, int32_t slots) {
    if (slotLimit <= slots || slotLimit <= 1) return slotLimit;
    int32_t value = slotLimit;
    for (;;) {
        if (value % 2 != 0) return 1;
        const int32_t half = value / 2;
        if (half <= slots || value <= 3) return half;
        value = half;
    }
}

bool ChordBarsInView(const ChordLayoutFrame& frame, int32_t* first, int32_t* lastPrime) {
    const DLTrack* track = DLTrackRecord(frame.track);
    if (track == nullptr || track->tables == nullptr || track->barCount == 0) return false;
    const int32_t count = static_cast<int32_t>(track->barCount);
    int32_t f = -1;
    for (int32_t i = 0; i < count; ++i) {
        if (BarEnd(*track, i) > frame.viewStart) {
            f = i;
            break;
        }
    }
    if (f < 0) return false;
    int32_t last = -1;
    for (int32_t i = count - 1; i >= 0; --i) {
        if (BarEnd(*track, i) < frame.viewEnd) {
            last = i;
            break;
        }
    }
    // Bars that begin left of the view are not analysed; the entry carried over names them.
    while (f >= 1 && f <= last && BarStart(*track, f) < frame.viewStart) ++f;
    *first = f;
    *lastPrime = std::min(count - 1, last + 1);
    return true;
}

bool UpdateChordTrackLayout(const ChordLayoutFrame& frame, int32_t first, int32_t lastPrime) {
    ChordTrackCacheRecord& cache = ChordTrackCache;
    const uint32_t now = GetTime100ths();
    const bool requested = ChordTrackDirty && now - cache.buildTime > kRefreshDelay;
    const bool viewChanged = static_cast<float>(frame.viewStart) != cache.viewStart ||
                             static_cast<float>(frame.viewEnd) != cache.viewEnd;
    const int32_t dx = static_cast<int32_t>(std::lround(cache.scrollX - ViewScrollX));
    if (!requested && !viewChanged) {
        if (ViewScrollX != cache.scrollX) {
            for (ChordTrackEntry& entry : cache.entries) ShiftEntry(entry, dx);
            cache.scrollX = ViewScrollX;
        }
        return false;
    }
    cache.buildTime = now;
    ChordTrackDirty = false;
    // The chord of the bar scrolling out on the left stays named.
    bool carried = false;
    ChordTrackEntry kept{};
    if (ViewScrollX > cache.scrollX) {
        for (size_t i = cache.entries.size(); i-- > 0;) {
            const ChordTrackEntry& entry = cache.entries[i];
            if (entry.firstBar < first && entry.lastBar >= first - 1) {
                kept = entry;
                ShiftEntry(kept, dx);
                carried = kept.xStart != 0 && kept.xEnd != 0;
                break;
            }
        }
    }
    const DLTrack* track = DLTrackRecord(frame.track);
    const int32_t slots = track != nullptr ? ChordSlotLimit(track->timeSigNumerator) : 1;
    cache.entries.clear();
    cache.entries.reserve(static_cast<size_t>(std::max(0, lastPrime - first + 1)) * std::max(1, slots) + 1);
    if (carried) cache.entries.push_back(kept);
    cache.scrollX = ViewScrollX;
    cache.viewStart = static_cast<float>(frame.viewStart);
    cache.viewEnd = static_cast<float>(frame.viewEnd);
    return true;
}

void AnalyseChordBars(const ChordLayoutFrame& frame, int32_t first, int32_t lastPrime) {
    const DLTrack* track = DLTrackRecord(frame.track);
    if (track == nullptr || track->tables == nullptr || GuitarChordTable.empty()) return;
    const int32_t slotLimit = ChordSlotLimit(track->timeSigNumerator);
    const int32_t key = DetectOpeningKey(frame.track);
    int32_t cursor = std::max(0, frame.firstNote);
    for (int32_t bar = std::max(0, first); bar <= lastPrime; ++bar) {
        const double s = BarStart(*track, bar);
        const double end = BarEnd(*track, bar);
        if (end >= frame.viewEnd) break;
        const double length = end - s;
        const int32_t slots = static_cast<int32_t>(length * frame.pixelsPerSecond / kSlotWidth);
        if (slots <= 0) continue;
        const int32_t n = ChordSlotCount(slotLimit, slots);
        Split best;
        float bestTotal = 0.0f;
        int32_t cursorAfterBar = cursor;
        for (int32_t d = 1; d <= n && d <= kMaxSlots; d *= 2) {
            Split split;
            split.parts = d;
            ScoreSplit(frame, key, s, length, cursor, &split, &cursorAfterBar);
            if (d >= 2 && std::all_of(split.chords + 1, split.chords + d,
                                      [&](uint16_t c) { return c == split.chords[0]; })) {
                continue;
            }
            const float total = SplitTotal(split);
            if (total > bestTotal) {
                bestTotal = total;
                best = split;
            }
        }
        cursor = cursorAfterBar;
        PlaceSplit(frame, best, bar, first, s, length);
    }
}
