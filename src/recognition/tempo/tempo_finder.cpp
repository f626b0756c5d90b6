// The tempo finder (see tempo_finder.h).
#include "recognition/tempo/tempo_finder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "recognition/tempo/note_cursor.h"
#include "recognition/tempo/pulse_grid.h"
#include "recognition/tempo/tempo_note_list.h"

namespace {

// Intervals this long or longer are not beats of one bar's analysis.
constexpr double kLongestInterval = 2.0;

// r folded to at least 1 (0 stays 0).
double Folded(double r) { return r > 0.0 && r < 1.0 ? 1.0 / r : r; }

// A missing divisor gives 0, which Folded leaves alone, so the result falls below the 1 that a
// folded ratio of two real lengths has at least.
double RatioOf(double a, double b) { return b > 0.0 ? a / b : 0.0; }

bool Within(double value, double low, double high) { return low <= value && value <= high; }

}  // namespace

// New onsets are appended to those already held, and the count returned covers them all. A note on
// from itself is left out, so the note that opens the bar is not among them. The early break needs
// the list in order of start time.
uint32_t CTempoFinderDoc::CollectOnsets(ToleranceFloat from, ToleranceFloat to) {
    for (uint32_t k = 0; k < TempoNoteIndexList.size(); ++k) {
        float noteStart = 0.0f;
        float noteEnd = 0.0f;
        if (!TempoListedNoteTimes(k, &noteStart, &noteEnd)) continue;
        const ToleranceFloat onset(noteStart);
        if (!(onset < static_cast<float>(to))) break;
        if (onset > static_cast<float>(from)) onsets.push_back(noteStart);
    }
    return static_cast<uint32_t>(onsets.size());
}

void CTempoFinderDoc::FeedIntervals(TempoFinder& finder) {
    std::vector<double> intervals;
    // Every pair is taken, not just neighbours, so a beat still shows up as an interval when
    // shorter notes fall between its two ends.
    for (size_t i = 0; i < onsets.size(); ++i) {
        for (size_t j = i + 1; j < onsets.size(); ++j) {
            const double d = onsets[j] - onsets[i];
            if (d < kLongestInterval) intervals.push_back(d);
        }
    }
    // The order affects the outcome, because Add moves a cluster's length with each interval it
    // absorbs.
    std::sort(intervals.begin(), intervals.end());
    for (double d : intervals) {
        // Simultaneous onsets give 0. Sorted first, such an interval would found a cluster of
        // length 0, and the next interval would join it whatever its own length, since a ratio
        // against 0 counts as agreement.
        if (!(d > 0.0)) continue;
        TempoInterval interval;
        interval.length = d;
        interval.count = 1;
        finder.clusters.Add(interval);
    }
}

bool IntervalsAgree(const TempoInterval& a, const TempoInterval& b) {
    // 0.50 s and 0.56 s agree, as 0.893 folds to 1.12; 0.50 s and 0.60 s do not, at 1.2.
    return Folded(RatioOf(a.length, b.length)) < 1.15;
}

void IntervalClusters::Add(const TempoInterval& interval) {
    for (TempoInterval& cluster : clusters) {
        if (!IntervalsAgree(interval, cluster)) continue;
        // A cluster of 0.50 s with count 3 that absorbs one interval of 0.56 s moves to (1.5 +
        // 0.56) / 4 = 0.515 s. The first agreeing cluster wins even if a later one is closer, and
        // clusters that drift together are not merged.
        cluster.length = (cluster.length * cluster.count + interval.length * interval.count) /
                         (cluster.count + interval.count);
        cluster.count += interval.count;
        return;
    }
    clusters.push_back(interval);
}

MetreCandidates MetreCandidatesOf(const DLTempoState& state) {
    MetreCandidates candidates;
    candidates.multipliers = state.timeSig.IsCompound() ? std::vector<double>{1.0, 0.0, 0.0}
                                                        : std::vector<double>{1.0, 0.5, 2.0};
    for (double m : candidates.multipliers) {
        candidates.beatMin.push_back(m * state.periods.beatMin);
        candidates.beatMax.push_back(m * state.periods.beatMax);
        // Infinity stands in for the division by a multiplier of 0.
        candidates.beatsPerBar.push_back(m > 0.0 ? state.periods.beatsPerBar / m
                                                 : std::numeric_limits<double>::infinity());
    }
    return candidates;
}

double TempoAgreement(const TempoInterval& candidate) {
    const BeatPeriods& periods = DLTempoStateInstance().periods;
    const double r1 = Folded(RatioOf(candidate.length, periods.MeanBeat()));
    const double r2 = Folded(RatioOf(candidate.length * periods.beatsPerBar, periods.MeanBar()));
    // 1 is perfect agreement and larger is worse. With a mean beat of 0.5 s, 4 beats per bar and a
    // mean bar of 2 s, a candidate of 0.55 s gives 1.1 for both ratios and so 1.1 overall.
    return (r1 + r2) / 2.0;
}

TempoFinder::TempoFinder(double barStart, double window)
    : beatsPerBar(DLTempoStateInstance().timeSig.BeatsPerBar()), start(barStart) {
    CTempoFinderDoc doc;
    const uint32_t count = doc.CollectOnsets(ToleranceFloat(static_cast<float>(barStart)),
                                             ToleranceFloat(static_cast<float>(barStart + window)));
    // Leaving here keeps chosen empty, so FindBarLength has no hypothesis to walk.
    if (count <= minOnsets) {
        tooFew = 1;
        return;
    }
    doc.FeedIntervals(*this);
    ScoreClusters();
    ChooseHypotheses();
}

void TempoFinder::ScoreClusters() {
    const std::vector<double> ratios = BeatRatioSet(DLTempoStateInstance().timeSig);
    std::vector<TempoInterval>& all = clusters.clusters;
    for (size_t i = 0; i < all.size(); ++i) {
        for (size_t j = 0; j < all.size(); ++j) {
            if (i == j) continue;
            // Scores add up distances, so a lower score means simpler relations. Each cluster is
            // compared with all the others, so the sums can be ranked without dividing by their
            // count.
            all[i].score += NearestRatioDistance(ratios, Folded(RatioOf(all[j].length, all[i].length)));
            all[i].scoreCount += 1;
        }
    }
    std::stable_sort(all.begin(), all.end(),
                     [](const TempoInterval& a, const TempoInterval& b) { return a.score < b.score; });
    for (size_t k = 0; k < all.size(); ++k) {
        // Of four clusters the best gets 0.25 and the last 1. ChooseHypotheses adds this weight to
        // its distances, so the sort has to come first.
        all[k].orderWeight = static_cast<double>(k + 1) / static_cast<double>(all.size());
    }
}

void TempoFinder::ChooseHypotheses() {
    const DLTempoState& state = DLTempoStateInstance();
    const std::vector<double> ratios = BeatRatioSet(state.timeSig);
    const MetreCandidates metre = MetreCandidatesOf(state);
    std::vector<TempoInterval> candidates;
    for (size_t m = 0; m < metre.multipliers.size(); ++m) {
        const double multiplier = metre.multipliers[m];
        // A multiplier of 0 has an empty beat range and endless bars: it accepts nothing.
        if (!(multiplier > 0.0)) continue;
        for (const TempoInterval& cluster : clusters.clusters) {
            const bool beatFits = Within(cluster.length, metre.beatMin[m], metre.beatMax[m]);
            const bool barFits =
                Within(cluster.length * metre.beatsPerBar[m], state.periods.barMin, state.periods.barMax);
            // Either fit is enough, and one cluster may yield a candidate under more than one
            // multiplier.
            if (!beatFits && !barFits) continue;
            TempoInterval candidate;
            // This turns the cluster into a beat length. With a beat range of 0.4 to 0.6 s,
            // multiplier 0.5 accepts clusters of 0.2 to 0.3 s, and one of 0.25 s becomes a beat of
            // 0.5 s.
            candidate.length = cluster.length / multiplier;
            candidate.count = 1;
            candidates.push_back(candidate);
        }
    }
    if (candidates.empty()) {
        tooFew = 1;
        return;
    }
    // Each candidate against all clusters: how simply they relate, and how early the cluster ranks.
    for (TempoInterval& candidate : candidates) {
        candidate.score = 0.0;
        candidate.scoreCount = 0;
        for (const TempoInterval& cluster : clusters.clusters) {
            const double r = Folded(RatioOf(cluster.length, candidate.length));
            candidate.score += (NearestRatioDistance(ratios, r) + cluster.orderWeight) / 2.0;
            candidate.scoreCount += 1;
        }
    }
    clusters.chosen.clear();
    if (state.direct != 0) {
        if (candidates.size() == 1) {
            clusters.chosen.push_back(candidates[0]);
        } else {
            std::stable_sort(candidates.begin(), candidates.end(),
                             [](const TempoInterval& a, const TempoInterval& b) { return a.score < b.score; });
            for (const TempoInterval& candidate : candidates) {
                if (clusters.chosen.size() >= clusters.maxChosen) break;
                // Candidates come best score first, so each group of similar lengths is
                // represented by its best. After 0.50 s is held, 0.55 s is skipped (ratio 1.1) and
                // 1.0 s is kept (ratio 2).
                const bool known = std::any_of(clusters.chosen.begin(), clusters.chosen.end(),
                                               [&](const TempoInterval& held) { return IntervalsAgree(candidate, held); });
                if (!known) clusters.chosen.push_back(candidate);
            }
        }
    } else {
        size_t best = 0;
        for (size_t i = 0; i < candidates.size(); ++i) {
            const double mean = candidates[i].scoreCount > 0 ? candidates[i].score / candidates[i].scoreCount : 0.0;
            candidates[i].candidateScore = (TempoAgreement(candidates[i]) + mean) / 2.0;
            // The strict comparison leaves a tie with the earlier candidate.
            if (candidates[i].candidateScore < candidates[best].candidateScore) best = i;
        }
        clusters.chosen.push_back(candidates[best]);
    }
    clusters.cursor = 0;
    done = 0;
}

double TempoFinder::BeatsInInterval(double seconds, double hypothesis) {
    if (!(seconds > 0.0001)) return 0.0;
    TempoInterval interval;
    interval.length = seconds;
    TempoInterval beat;
    beat.length = hypothesis;
    return QuantisedRatio(interval, beat);
}

// Adds up the beats from note to note; the first step runs from the bar's start, which is the
// cursor's initial prevTime. The loop ends either with the bar's beats reached or with the notes
// used up and the sum still short.
TimeSpan TempoFinder::WalkBar(double beatsPerBarValue, double hypothesis) {
    NoteCursor cursor(start);
    double sum = 0.0;
    double previous = 0.0;
    while (cursor.atEnd == 0) {
        previous = sum;
        sum += BeatsInInterval(cursor.time - cursor.prevTime, hypothesis);
        if (sum >= beatsPerBarValue) break;
        cursor.Next();
    }
    // Leaving here also keeps the division by sum below from meeting 0.
    if (sum == 0.0) return TimeSpan{};
    if (sum > beatsPerBarValue) {
        // If the sum goes from 3 to 5 in a bar of 4 beats, the fraction is (5 - 4) / (5 - 3) =
        // 0.5, and the target lies halfway between the last two notes. The divisor is above 0, as
        // previous was still short of the bar.
        cursor.BacktrackBarEnd((sum - beatsPerBarValue) / (sum - previous), hypothesis);
        return cursor.span;
    }
    if (sum == beatsPerBarValue) return TimeSpanFromTimes(start, cursor.time);
    // With 3 of 4 beats counted and the cursor 1.5 s after the start, the factor 4/3 puts the
    // target at 2.0 s.
    cursor.ExtendBarEnd(beatsPerBarValue / sum, hypothesis);
    return cursor.span;
}

void TempoFinder::KeepBest(const TimeSpan& bar, double hypothesis) {
    // A bar of the same length skips the grids and replaces the kept one, so the later hypothesis
    // supplies the beat. The grids point at bar and result.span, and are gone before result is
    // overwritten.
    if (result.empty == 0 && result.span.length != bar.length) {
        const PulseGrid candidate(&bar);
        const PulseGrid kept(&result.span);
        if (!candidate.IsBetterThan(kept)) return;
    }
    result.beat = hypothesis;
    result.span = bar;
    result.empty = 0;
}

double TempoFinder::FindBarLength(double beatsPerBarValue) {
    // Once done is set, a further call walks nothing and works from the stored result, whatever
    // beatsPerBarValue it is given.
    while (done == 0) {
        if (clusters.cursor >= clusters.chosen.size()) {
            done = 1;
            break;
        }
        const double hypothesis = clusters.chosen[clusters.cursor].length;
        const TimeSpan bar = WalkBar(beatsPerBarValue, hypothesis);
        KeepBest(bar, hypothesis);
        ++clusters.cursor;
        if (clusters.cursor >= clusters.chosen.size()) done = 1;
    }
    const BeatPeriods& periods = DLTempoStateInstance().periods;
    if (!periods.BarInRange(result.span)) {
        const double length = FallbackBarLength(periods.MeanBar(), periods.MeanBeat());
        // The beat is replaced together with the span, so ResultBeat does not return that of a
        // rejected hypothesis.
        result.beat = periods.MeanBeat();
        result.span = TimeSpanFromTimes(start, start + length);
        result.empty = 0;
    }
    return result.span.length;
}

double TempoFinder::FallbackBarLength(double meanBar, double meanBeat) {
    NoteCursor cursor(start);
    cursor.SeekBefore(start + meanBar);
    // EndsAfter tests the previous note, which SeekBefore has just set, so the seek must come
    // first. The cursor's origin is still start, so the span's length below is measured from the
    // bar's start.
    if (!cursor.EndsAfter(start + meanBar)) return meanBar;
    cursor.FindBarEnd(start + meanBar, meanBeat);
    return cursor.span.length;
}
