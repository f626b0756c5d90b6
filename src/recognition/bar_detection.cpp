// Bar-line detection (see bar_detection.h).
#include "recognition/bar_detection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "document/timing/bar_lines.h"
#include "document/document_changes.h"
#include "document/notes/note_access.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/note_sorting.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_table.h"
#include "document/tracks/track_tempo.h"
#include "document/harmonics/weighted_line_fit.h"
#include "platform/task.h"
#include "recognition/onset_curve.h"
#include "recognition/recognition_hooks.h"

namespace {

// BarLookAhead divides by a literal 4 for the average score, so that divisor has to change
// together with this depth.
constexpr uint32_t kLookAheadDepth = 4;
constexpr size_t kMaxCandidates = 128;
constexpr uint32_t kHistoryLength = 3;
constexpr uint32_t kLastNotes = 32;
// Seconds added to the first note's start for the provisional start of the music, and added to the
// kick time for the reference in ShiftToDownbeat.
constexpr float kFirstNoteLead = 0.15f;
constexpr float kKickPairSeconds = 1.5f;
constexpr float kKickScanSeconds = 120.0f;
constexpr uint32_t kKickLayer = 31;
// The shortest bar the search adds: a shorter one ends it, so no loop runs for ever.
constexpr float kShortestBar = 0.1f;

// State shared by one whole detection: DLDetectRhythm fills it anew on each call, and the
// look-ahead leaves its result in score, next and path. Two detections must therefore not overlap.
RhythmHypothesis Hypothesis;

// Bar lengths in frames of the search.
struct BarFrames {
    // The first bar of a search is held between min180 and max50, later bars between min400 and
    // max30.
    int64_t min180, max50, min400, max30;
    float bar90Seconds;
};
BarFrames Limits;

// Converts a duration, not a position, to the nearest frame count. Zero stays 0, while anything
// else gives at least 1, so a very short bar never becomes an empty one. With a step of 0.01 s,
// 1.333 s gives 133 frames.
int64_t FramesOf(const RhythmHypothesis& h, double seconds) {
    if (seconds == 0.0) return 0;
    return std::max<int64_t>(1, static_cast<int64_t>(std::trunc(seconds / h.timeStep + 0.5)));
}

int64_t TimeToFrame(const RhythmHypothesis& h, double seconds) { return DLTimeToFrame(h.track, seconds); }

// Frames outside the curve read as 0, so a beat pattern may reach past either end without a check
// by the caller.
double CurveAt(const RhythmHypothesis& h, int64_t x) {
    return x >= 0 && x < static_cast<int64_t>(h.curveLength) ? h.curve[x] : 0.0;
}

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3. A position of -0.4 gives frame 0
// and still counts as inside the curve.
int64_t NearestFrame(double p) { return p >= 0.0 ? static_cast<int64_t>(std::floor(p + 0.5)) : -static_cast<int64_t>(std::floor(-p + 0.5)); }

// The value at a child position: at most halfway above its parent's; the parent's below frame 0.
double ChildValue(const RhythmHypothesis& h, double position, double parent, bool* counted) {
    const int64_t frame = NearestFrame(position);
    *counted = frame >= 0;
    if (frame < 0) return parent;
    const double v = CurveAt(h, frame);
    // A strong value under a weak parent is held back: 4 under a parent of 2 counts as 3. A weaker
    // value stays as it is: 1 under 2 counts as 1.
    return std::min(v, (v + parent) / 2.0);
}

// Scores a bar of f frames that starts at frame s. Bars longer than one at 90 beats per minute
// keep only 60% of their score, which favours the shorter of two similar readings.
double LengthValue(const RhythmHypothesis& h, int64_t f, int64_t s) {
    double v = BeatPatternScore(h, f, s + f);
    if (static_cast<double>(f) * h.timeStep > Limits.bar90Seconds) v *= 0.6;
    return v;
}

// The four-bar look-ahead: chooses the next bar by the best total of four bars to come.
void BarLookAhead(RhythmHypothesis& h, int64_t s, int64_t L, int64_t delta, uint32_t barIndex, uint32_t depth,
                  const BarStep* pathIn, const BarStep* history, uint32_t historyCount) {
    // Each call works on its own copy of the path, so sibling candidates at one depth can't
    // overwrite each other's bars.
    BarStep path[kLookAheadDepth];
    std::copy(pathIn, pathIn + kLookAheadDepth, path);
    int64_t lo = L;
    int64_t hi = L;
    // A delta of -1 fixes this bar at exactly L. Any other value at bar index 0 is the least
    // length allowed, and later bars ignore it.
    if (delta != -1) {
        L = std::clamp(L, Limits.min400, std::max(Limits.min400, Limits.max30));
        if (barIndex == 0) {
            lo = std::max(delta, Limits.min180);
            hi = std::max(lo, Limits.max50);
        } else {
            // Later bars may differ from the one before by about 2%: L = 210 gives 205 to 214
            // frames. The outer max on hi keeps the range from being empty, which the size of the
            // values table below relies on.
            lo = std::max(Limits.min400, static_cast<int64_t>(0.98 * L));
            hi = std::max(lo, std::min(Limits.max30, static_cast<int64_t>(1.02 * L + 0.5)));
        }
    }
    std::vector<double> values(static_cast<size_t>(hi - lo + 1));
    double best = 0.0;
    int64_t bestLength = lo;
    for (int64_t f = lo; f <= hi; ++f) {
        const double v = LengthValue(h, f, s);
        values[f - lo] = v;
        if (v > best) {
            best = v;
            bestLength = f;
        }
    }
    if (depth + 1 < kLookAheadDepth) {
        std::vector<std::pair<double, int64_t>> candidates;
        for (int64_t f = lo; f <= hi; ++f) {
            const double v = values[f - lo];
            const double previous = f > lo ? values[f - lo - 1] : 0.0;
            const double next = f < hi ? values[f - lo + 1] : 0.0;
            // Only local peaks above 60% of the best are followed. Neighbours outside the range
            // count as 0, so an end can be a peak. Of the scores 5, 8, 8, 3 both 8s stay; the
            // inside of a longer flat stretch is dropped.
            if (v > 0.6 * best && ((v >= previous && v > next) || (v > previous && v >= next))) candidates.push_back({v, f});
        }
        // Sorting comes before the cut so that the strongest candidates survive it; the stable
        // sort keeps the shorter length first among equal scores.
        std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        if (candidates.size() > kMaxCandidates) candidates.resize(kMaxCandidates);
        // A fixed length applies to one bar only: -1 becomes 0 here, and the following bars are
        // searched freely within their range.
        const int64_t nextDelta = std::max<int64_t>(0, delta);
        // No length in the range scored above 0. The path goes on with the length L unchanged and
        // a score of 0, so it still reaches the fourth bar and gets a total.
        if (candidates.empty()) {
            path[depth] = {static_cast<float>((s + L) * h.timeStep), static_cast<float>(L * h.timeStep), 0.0f};
            BarLookAhead(h, s + L, L, nextDelta, barIndex + 1, depth + 1, path, history, historyCount);
            return;
        }
        for (const auto& [v, f] : candidates) {
            path[depth] = {static_cast<float>((s + f) * h.timeStep), static_cast<float>(f * h.timeStep), static_cast<float>(v)};
            BarLookAhead(h, s + f, f, nextDelta, barIndex + 1, depth + 1, path, history, historyCount);
        }
        return;
    }
    // The deepest level does not branch: it takes the best length directly and then rates the
    // finished four-bar path.
    path[depth] = {static_cast<float>((s + bestLength) * h.timeStep), static_cast<float>(bestLength * h.timeStep),
                   static_cast<float>(best)};
    float total = 0.0f;
    for (const BarStep& step : path) total += step.score;
    // Tempo consistency: a weighted straight line through the history and the path's bar lengths.
    float x[kHistoryLength + kLookAheadDepth];
    float y[kHistoryLength + kLookAheadDepth];
    float w[kHistoryLength + kLookAheadDepth];
    uint32_t points = 0;
    // History bars take x from 0 and the path's bars follow on from historyCount, so the line runs
    // through both in time order. Scores serve as weights, so weakly supported bars pull the line
    // less.
    for (uint32_t i = 0; i < historyCount; ++i, ++points) {
        x[points] = static_cast<float>(i);
        y[points] = history[i].length;
        w[points] = history[i].score;
    }
    for (uint32_t u = 0; u < kLookAheadDepth; ++u, ++points) {
        x[points] = static_cast<float>(historyCount + u);
        y[points] = path[u].length;
        w[points] = path[u].score;
    }
    float slope = 0.0f;
    float intercept = 0.0f;
    DLWeightedLineFit(x, y, w, points, &slope, &intercept);
    const float average = total / 4.0f;
    for (uint32_t u = 0; u < kLookAheadDepth; ++u) {
        const float predicted = slope * static_cast<float>(historyCount + u) + intercept;
        const float deviation = predicted == 0.0f ? 1.0f : std::min(1.0f, std::fabs(predicted - path[u].length) / predicted);
        // Each bar that strays from the fitted line costs up to 15 times the larger of the average
        // and its own score. With a predicted 2.0 s, a length of 2.02 s and both scores at 2, the
        // deviation is 0.01 and the cost 0.3. The total never falls below 0.
        total = std::max(0.0f, total - 15.0f * deviation * std::max(average, path[u].score));
    }
    // Totals are at least 0 and RunLookAhead starts the score at -1, so the first finished path is
    // always taken. Among equal totals the later path wins.
    if (total >= h.score) {
        h.score = total;
        h.next = path[0].time;
        std::copy(path, path + kLookAheadDepth, h.path);
    }
}

// Starts a fresh look-ahead from frame s. The reset is needed because BarLookAhead only replaces a
// result it equals or beats, and a score left from an earlier run would block the new one.
void RunLookAhead(RhythmHypothesis& h, int64_t s, int64_t L, int64_t delta, uint32_t barIndex, const BarStep* history,
                  uint32_t historyCount) {
    h.score = -1.0f;
    h.next = 0.0f;
    const BarStep empty[kLookAheadDepth] = {};
    BarLookAhead(h, s, L, delta, barIndex, 0, empty, history, historyCount);
}

// Whether one of the track's last 32 notes ends more than 0.0001 s after the last bar line found.
bool NotesBeyondLastBar(const RhythmHypothesis& h) {
    // Without any bar line the answer is true whatever the notes are, which lets the main loop of
    // BarSearch place the first bar.
    if (h.barCount == 0) return true;
    const DLTrack* track = DLTrackRecord(h.track);
    if (track == nullptr) return false;
    const DLNoteList& list = track->noteLists[0];
    const float last = h.bars[h.barCount - 1];
    for (uint32_t i = list.count > kLastNotes ? list.count - kLastNotes : 0; i < list.count; ++i) {
        if (list.notes[i].placementEnd > last + 0.0001f) return true;
    }
    return false;
}

// The first note that is visible, pitched, starts in time and is louder than 128; 0 without one.
float FirstQualifyingNote(const DLTrack& track, int32_t index) {
    const DLNoteList& list = track.noteLists[0];
    for (uint32_t i = 0; i < list.count; ++i) {
        const DLNote& note = list.notes[i];
        if (note.part.body == nullptr || NoteDataIsPercussion(note.part.body)) continue;
        if (!DLNoteIsVisible(&note, index, false, false)) continue;
        if (note.placementStart < 999999.0f && note.part.volume > 128) return note.placementStart;
    }
    return 0.0f;
}

// The start of the first of two kick notes within 1.5 s in the first 120 s; fallback when none.
float KickTime(const DLTrack& track, int32_t index, float fallback) {
    const DLNoteList& list = track.noteLists[0];
    bool remembered = false;
    float rememberedStart = 0.0f;
    for (uint32_t i = 0; i < list.count; ++i) {
        const DLNote& note = list.notes[i];
        // Ending the scan here relies on the notes being in order of their start.
        if (note.placementStart > kKickScanSeconds) break;
        const DLNoteData* body = note.part.body;
        if (body == nullptr || !NoteDataIsPercussion(body) || !DLNoteIsVisible(&note, index, false, false)) continue;
        if (note.part.volume <= 8192 || !(note.part.frequency < 100.0f) || body->layerBlock[0].layerId != kKickLayer) continue;
        if (remembered && note.placementStart - rememberedStart <= kKickPairSeconds) return rememberedStart;
        // A kick more than 1.5 s after the remembered one clears it and is not remembered itself.
        // Kicks at 1.0, 3.0, 4.0 and 4.5 s thus return 4.0: the first two cancel out and the last
        // two form the pair.
        if (remembered) {
            remembered = false;
            continue;
        }
        remembered = true;
        rememberedStart = note.placementStart;
    }
    return fallback;
}

// Adds a bar line and keeps the latest three steps as history for the tempo fit. The caller must
// have checked that the table has room.
void AppendBar(RhythmHypothesis& h, float line, const BarStep& step, BarStep* history, uint32_t* historyCount) {
    h.bars[h.barCount++] = line;
    if (*historyCount == kHistoryLength) {
        std::copy(history + 1, history + kHistoryLength, history);
        --*historyCount;
    }
    history[(*historyCount)++] = step;
}

// bars[i] is the end of bar i, so the line before bars[0] is the start of the music.
float PreviousLine(const RhythmHypothesis& h, uint32_t i) { return i == 0 ? h.start : h.bars[i - 1]; }

// Tries moving all lines by k beats and keeps the offset whose lines fit the curve best. Four
// beats try -1 to 2, three beats 0 and 1. The range always holds 0 and runs upwards, so the
// unshifted first-bar score is known before any forward shift needs it.
void ShiftToDownbeat(RhythmHypothesis& h, uint32_t numerator, float kick) {
    if (numerator < 2 || h.barCount < 2) return;
    const float reference = kick + kFirstNoteLead;
    const int32_t num = static_cast<int32_t>(numerator);
    double smallest = std::numeric_limits<double>::infinity();
    int32_t bestOffset = 0;
    double bestTotal = 0.0;
    double firstZero = 0.0;
    for (int32_t k = 1 - num / 2; k <= num / 2; ++k) {
        double total = 0.0;
        double first = 0.0;
        bool closer = false;
        bool abandoned = false;
        // The last quarter of the bars is left out, and the first quarter is visited but not added
        // to the total. With 20 bars, indices 0 to 14 are visited and 5 to 14 counted.
        for (uint32_t i = 0; i < 3 * h.barCount / 4; ++i) {
            const double L = h.bars[i] - PreviousLine(h, i);
            const double t = h.bars[i] + L * k / num;
            const int64_t E = TimeToFrame(h, t);
            if (E < 1) continue;
            // A forward shift is given up when the first bar would then start after the reference
            // time; its total becomes 0 below and can't win.
            if (i == 0 && k >= 1 && E - FramesOf(h, L) > TimeToFrame(h, reference)) {
                abandoned = true;
                break;
            }
            double R = 0.0;
            // Looks up to 4 frames to either side, so a line slightly off its onset still gets the
            // full score.
            for (int64_t e = std::max<int64_t>(1, E - 4); e <= E + 4; ++e) R = std::max(R, BeatPatternScore(h, FramesOf(h, L), e));
            if (i == 0) first = R;
            if (i >= h.barCount / 4) total += R;
            // Since smallest is kept across offsets, closer means that some bar start comes nearer
            // to the kick than under every smaller offset from 0 up.
            if (k >= 0) {
                const double distance = std::fabs((t - L) - kick);
                if (distance < smallest) {
                    smallest = distance;
                    closer = true;
                }
            }
        }
        if (abandoned) total = 0.0;
        if (k == 0) firstZero = first;
        if (!abandoned && k >= 1 && closer && bestOffset >= 0 &&
            h.start < reference - (h.bars[0] - h.start) * k / num) {
            const double cap = k == 1 ? 1.24 : 1.29;
            const double ratio = firstZero == 0.0 ? 1.0 : first / firstZero;
            // A forward shift towards the kick may gain from a better first bar, but is never
            // reduced. For k = 1, first-bar scores of 3 against 2 give a ratio of 1.5, capped at
            // 1.24; 1 against 2 gives 0.5, raised to 1.
            total *= std::max(1.0, std::min(cap, ratio));
        }
        if (total > bestTotal) {
            bestTotal = total;
            bestOffset = k;
        }
    }
    if (bestOffset == 0) return;
    // All lengths are taken before any line moves, because each one depends on the line before it.
    // With a start of 1, lines at 3 and 5, and one beat of four, the result is 1.5, 3.5 and 5.5.
    std::vector<double> lengths(h.barCount);
    for (uint32_t i = 0; i < h.barCount; ++i) lengths[i] = h.bars[i] - PreviousLine(h, i);
    h.start += static_cast<float>(lengths[0] * bestOffset / num);
    for (uint32_t i = 0; i < h.barCount; ++i) h.bars[i] += static_cast<float>(lengths[i] * bestOffset / num);
}

// Needs an existing track record and a time step above 0, both checked by DLDetectRhythm. The
// document lock is held for the whole search, so every way out has to pass the unlock at the end.
void BarSearch(RhythmHypothesis& h) {
    RhythmLockDocuments();
    const DLTrack* track = DLTrackRecord(h.track);
    float maxEnd = 0.0f;
    const DLNoteList& list = track->noteLists[0];
    for (uint32_t i = list.count > kLastNotes ? list.count - kLastNotes : 0; i < list.count; ++i) {
        maxEnd = std::max(maxEnd, list.notes[i].placementEnd);
    }
    const uint32_t kept = h.barCount;
    float firstNote = 0.0f;
    float kick = 0.0f;
    int64_t current = 0;
    int64_t barLength = 0;
    int64_t scan = 0;
    // With two or more kept bars the search goes on from the last line at the last bar's length,
    // and the start stays as it is.
    if (kept >= 2) {
        current = TimeToFrame(h, h.bars[kept - 1]);
        barLength = FramesOf(h, h.bars[kept - 1] - h.bars[kept - 2]);
    } else {
        firstNote = FirstQualifyingNote(*track, h.track);
        h.start = firstNote + kFirstNoteLead;
        kick = KickTime(*track, h.track, firstNote + kFirstNoteLead);
        if (kept == 1) {
            const int64_t sF = TimeToFrame(h, h.start);
            const int64_t b0 = TimeToFrame(h, h.bars[0]);
            float best = -1.0f;
            bool found = false;
            int64_t startFrame = TimeToFrame(h, std::max(0.0f, firstNote));
            // The one kept line stays fixed while the start is searched backwards from it. Each
            // start gives an exact first bar, judged together with the three bars that follow.
            // Among equal scores the shortest first bar stays.
            for (int64_t c = std::min(b0 - Limits.min180, sF); c >= std::max<int64_t>(0, b0 - Limits.max50); --c) {
                RunLookAhead(h, c, b0 - c, -1, 0, nullptr, 0);
                if (!found || h.score > best) {
                    best = h.score;
                    startFrame = c;
                    found = true;
                }
            }
            h.start = static_cast<float>(startFrame * h.timeStep);
            current = b0;
            barLength = FramesOf(h, h.bars[0] - h.start);
        } else {
            scan = TimeToFrame(h, std::max(0.0f, firstNote));
            barLength = FramesOf(h, Limits.bar90Seconds);
        }
    }

    // Empty even when bars were kept, so the tempo fit rests on the look-ahead path alone until
    // new bars are added.
    BarStep history[kHistoryLength] = {};
    uint32_t historyCount = 0;
    const uint32_t t0 = GetTickCountLow32();
    uint32_t added = 0;
    while (NotesBeyondLastBar(h) && h.barCount < kMaxDetectedBars) {
        // A time-limited search adds at least 4 new bars whatever the clock says, then stops at 16
        // or once 100 ms have passed.
        if (h.limited != 0 && added >= 4 && (added >= 16 || TickDifferenceMs(t0, GetTickCountLow32()) >= 100)) break;
        float line = 0.0f;
        BarStep step{};
        if (h.barCount > 0) {
            // Only the first bar of the best four is used; the next round looks ahead again from
            // the new line.
            RunLookAhead(h, current, barLength, 0, h.barCount, history, historyCount);
            if (h.score < 0.0f) break;
            line = h.next;
            step = h.path[0];
        } else {
            const int64_t n = h.curveLength;
            const int64_t hi = std::max(n - Limits.max50, n / 2);
            double best = -1.0;
            int64_t bestStart = scan;
            bool scored = false;
            while (scan < hi) {
                for (int64_t c = scan; c > scan - Limits.max50 && c >= 0; --c) {
                    // Passing scan - c as the least length makes the first bar line fall at or
                    // after the scan frame, even though the bar starts before it.
                    RunLookAhead(h, c, barLength, scan - c, 0, history, historyCount);
                    // Later places in the curve count for less: at frame 1000 of 4000 a score
                    // keeps 75% of its value.
                    const double value = h.score * (1.0 - static_cast<double>(scan) / static_cast<double>(n));
                    if (value > best) {
                        best = value;
                        bestStart = c;
                        line = h.next;
                        step = h.path[0];
                        scored = true;
                    }
                }
                // Moves by a quarter of the curve or four of the longest first bars, whichever is
                // less. The minimum of 1 keeps the loop moving when the curve has fewer than 4
                // frames.
                scan += std::max<int64_t>(1, std::min(n / 4, 4 * Limits.max50));
            }
            h.start = static_cast<float>((scored ? bestStart : scan) * h.timeStep);
            // Nothing was tried because the scan already began at or past its limit, so there is
            // no line to add.
            if (!scored) break;
        }
        const float previous = h.barCount > 0 ? h.bars[h.barCount - 1] : h.start;
        // Also ends the search when the new line falls before the previous one.
        if (line - previous < kShortestBar) break;
        AppendBar(h, line, step, history, &historyCount);
        ++added;
        barLength = FramesOf(h, line - previous);
        current = TimeToFrame(h, line);
        RecognitionSetProgress(maxEnd <= 0.0f || line >= maxEnd ? 100 : static_cast<int32_t>(line / maxEnd * 100.0f));
    }

    if (kept == 0 && h.barCount > 0) {
        while (h.bars[0] - h.start > 0.01f) {
            const double firstBar = h.bars[0] - h.start;
            // Adding 0.999 rounds part of a bar up to a whole one. A start 4.5 s past the
            // reference with bars of 2 s gives 3.249, so 3 bars are still wanted. Each pass adds
            // one bar and counts again; a full table gives 0 and ends the loop.
            const double wanted = (h.start - (firstNote + kFirstNoteLead)) / firstBar + 0.999;
            const uint32_t count = std::min<uint32_t>(kMaxDetectedBars - h.barCount, wanted > 0.0 ? static_cast<uint32_t>(wanted) : 0);
            if (count < 1) break;
            const int64_t F = FramesOf(h, firstBar);
            double best = 0.0;
            int64_t length = F;
            const int64_t startFrames = FramesOf(h, h.start);
            for (int64_t f = std::max(Limits.min400, static_cast<int64_t>(0.98 * F));
                 f <= std::min(Limits.max30, static_cast<int64_t>(1.02 * F + 0.5)); ++f) {
                // The new bar ends at the present start. If no length scores above 0, the first
                // bar's own length is used.
                const double v = BeatPatternScore(h, f, startFrames);
                if (v > best) {
                    best = v;
                    length = f;
                }
            }
            // Makes room at the front: the old start becomes the first bar line, and the start
            // then moves back by the new bar.
            std::copy_backward(h.bars, h.bars + h.barCount, h.bars + h.barCount + 1);
            h.bars[0] = h.start;
            ++h.barCount;
            h.start -= static_cast<float>(length * h.timeStep);
        }
        ShiftToDownbeat(h, track->timeSigNumerator, kick);
    }
    // Unless two or more bars were kept, the music never starts after its first qualifying note.
    if (kept <= 1 && h.start > firstNote) h.start = firstNote;
    RhythmUnlockDocuments();
}

// Sets the start from the first line and the second bar's length, varied by about 2%; both kept
// lines stay where they are. Needs at least two bars.
void RefineStartFromSecondBar(RhythmHypothesis& h) {
    const int64_t F = FramesOf(h, h.bars[1] - h.bars[0]);
    const int64_t line = TimeToFrame(h, h.bars[0]);
    double best = -1.0;
    for (int64_t f = std::max(Limits.min400, static_cast<int64_t>(0.98 * F));
         f <= std::min(Limits.max30, static_cast<int64_t>(1.02 * F + 0.5)); ++f) {
        const double v = BeatPatternScore(h, f, line);
        if (v > best) {
            best = v;
            h.start = static_cast<float>((line - f) * h.timeStep);
        }
    }
}

}  // namespace

// The length in seconds of one bar. When BeatsPerBar gives 4, 120 beats per minute make 2 s.
float BarLengthAtTempo(uint32_t numerator, float bpm) { return 60.0f / bpm * static_cast<float>(BeatsPerBar(numerator)); }

// Sums the curve at both bar lines and at the beats between, counted back from the end frame E
// over L frames. With 4 beats split in 2, L = 200 and E = 1000, beats fall at 950, 900 and 850 and
// halves at 975, 925, 875 and 825. A curve of 1 throughout then scores 2 + 1.5 + 2 = 5.5.
double BeatPatternScore(const RhythmHypothesis& h, int64_t L, int64_t E) {
    const double atStart = E - L >= 0 ? CurveAt(h, E - L) : 0.0;
    const double atEnd = CurveAt(h, E);
    double score = atStart + atEnd;
    const double M = std::max(atStart, atEnd);
    const bool grouped = h.metre.groupCount != 0;
    const uint32_t D = grouped ? h.metre.groupCount : h.metre.beatsPerGroup;
    if (D < 1) return std::max(0.0, score);
    // Without groups the pattern has two levels, beats and subdivisions. With groups it has three:
    // groups, beats and subdivisions.
    const uint32_t S = grouped ? h.metre.beatsPerGroup : h.metre.subdivision;
    const uint32_t T = grouped ? h.metre.subdivision : 0;
    const double bar = static_cast<double>(L);
    for (uint32_t i = 0; i < D; ++i) {
        const double p = static_cast<double>(E) - i * bar / D;
        bool counted = false;
        // Position 0 is the bar's end, already counted in full, so it only passes its value down
        // as the parent.
        const double a = i == 0 ? M : ChildValue(h, p, M, &counted);
        if (i > 0 && counted) score += 0.5 * a;
        for (uint32_t j = 0; j < S; ++j) {
            const double q = p - j * bar / (S * D);
            const double b = j == 0 ? a : ChildValue(h, q, a, &counted);
            if (j > 0 && counted) score += 0.5 * b;
            if (T < 2) continue;
            for (uint32_t k = 1; k < T; ++k) {
                const double c = ChildValue(h, q - k * bar / (S * D * T), b, &counted);
                if (counted) score += 0.25 * c;
            }
        }
    }
    return std::max(0.0, score);
}

// Keeps the first keepBars lines, finds the rest from the onset curve and writes the result back
// to the track. Returns 0 when there is no track or no curve, otherwise 1.
uint32_t DLDetectRhythm(uint32_t keepBars, uint32_t flags, uint32_t useCachedCurve, int32_t track) {
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return 0;
    const int32_t index = track < 0 ? DLCurrentTrack : track;
    if ((flags & kRhythmLeaveUnsorted) == 0) DLSortNotes(0, index, 0, 0, 0, true);
    float* curve = nullptr;
    uint32_t length = 0;
    if (useCachedCurve != 0) {
        if (OnsetCurveCache.curve == nullptr) BuildOnsetCurveCache(index);
        curve = OnsetCurveCache.curve;
        length = OnsetCurveCache.length;
    } else {
        curve = OnsetCurve(&length, index, -1.0f, -1.0f);
    }
    if (curve == nullptr) return 0;

    keepBars = std::min(keepBars, record->barCount);
    record->barCount = keepBars;
    if (index == DLCurrentTrack) AnnounceDocumentChange({DocumentChange::ScoreBarsStale});

    RhythmHypothesis& h = Hypothesis;
    h.curve = curve;
    h.curveLength = length;
    h.numerator = record->timeSigNumerator != 0 ? record->timeSigNumerator : 4;
    h.denominator = record->timeSigDenominator != 0 ? record->timeSigDenominator : 4;
    h.metre = RhythmMetreGrouping(h.numerator, h.denominator);
    const DLTrackTables* tables = keepBars > 0 ? DLTrackTablesOf(record) : nullptr;
    h.barCount = tables != nullptr ? keepBars : 0;
    for (uint32_t i = 0; i < h.barCount; ++i) h.bars[i] = tables->barLineTimes[i];
    h.start = record->startTime;
    h.score = -1.0f;
    h.track = index;
    h.limited = (flags & kRhythmTimeLimited) != 0;
    h.timeStep = record->timeStep;
    // With 4 beats to the bar the first bar lies between 1.333 and 4.8 s, and later bars between
    // 0.6 and 8 s.
    Limits.min180 = FramesOf(h, BarLengthAtTempo(h.numerator, 180.0f));
    Limits.max50 = FramesOf(h, BarLengthAtTempo(h.numerator, 50.0f));
    Limits.min400 = FramesOf(h, BarLengthAtTempo(h.numerator, 400.0f));
    Limits.max30 = FramesOf(h, BarLengthAtTempo(h.numerator, 30.0f));
    Limits.bar90Seconds = BarLengthAtTempo(h.numerator, 90.0f);

    if (h.timeStep > 0.0) BarSearch(h);
    if (keepBars == 2 && (flags & kRhythmNoStartRefine) == 0 && h.barCount >= 2) RefineStartFromSecondBar(h);

    record->timeSigNumerator = static_cast<uint16_t>(h.numerator);
    record->timeSigDenominator = static_cast<uint16_t>(h.denominator);
    record->startTime = h.start;
    // Only a curve made for this call is freed; the cached one belongs to the cache and stays for
    // later calls.
    if (curve != OnsetCurveCache.curve) FreeOnsetCurve(&curve, &length);
    // The table is emptied and then filled again from index 0, kept lines included, since the
    // search may have moved or inserted lines.
    record->barCount = 0;
    for (uint32_t i = 0; i < h.barCount; ++i) {
        DLSetBarLine(i, index, h.bars[i]);
        DLBarLinesValid(BarCacheInstance(), index);
    }
    if ((flags & kRhythmLeaveUnsorted) == 0) DLSortNotes(0, index, 0, 0, 0, true);
    if (index == DLCurrentTrack) AnnounceDocumentChange({DocumentChange::ScoreBarsStale});
    return 1;
}

uint32_t DLDefaultBarLines(uint32_t fromIndex, uint32_t flags) {
    if ((flags & kRhythmLeaveUnsorted) == 0) DLSortNotes(0, -1, 0, 0, 0, true);
    const DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr) record = DLTrackRecord(0);
    if (record == nullptr) return 1;
    const float bar = BarLengthAtTempo(record->timeSigNumerator, DefaultTempo);
    // A bar too short to advance adds nothing, and the table's end stops the loop.
    if (!(bar >= kShortestBar)) return 1;
    // Times are counted from 0 by index, not from the last existing line: with bars of 2 s, index
    // 3 is set to 8 s. The loop ends when the lines are reported valid or one can't be set.
    for (uint32_t i = fromIndex; DLBarLinesValid(BarCacheInstance(), -1) == 0; ++i) {
        if (DLSetBarLine(i, -1, static_cast<float>(i + 1) * bar) == 0) break;
    }
    if ((flags & kRhythmLeaveUnsorted) == 0) DLSortNotes(0, -1, 0, 0, 0, true);
    return 1;
}

// Continues the bar lines at the last bar's length, or every 2 s from the track's start when it
// has none. A last bar from 10 to 12.5 s gives lines at 15 and 17.5 s. fromIndex sets only where
// lines are stored, not their times. The result is the last validity answer, 0 if the lines still
// fall short.
uint32_t DLExtendBarsAtLastLength(uint32_t fromIndex) {
    const DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr) return 0;
    float length = 2.0f;
    float line = record->startTime;
    if (record->barCount > 0) {
        const float last = DLBarLineTime(record->barCount - 1, -1);
        length = last - DLBarStart(record->barCount - 1, -1);
        line = last;
    }
    uint32_t valid = DLBarLinesValid(BarCacheInstance(), -1);
    // Written as a negated comparison so that a length that is not a number stops here too.
    if (!(length >= kShortestBar)) return valid;
    for (uint32_t i = fromIndex; valid == 0; ++i) {
        line += length;
        if (DLSetBarLine(i, -1, line) == 0) break;
        valid = DLBarLinesValid(BarCacheInstance(), -1);
    }
    return valid;
}
