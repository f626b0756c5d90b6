// The tempo finder: the length of one bar that starts at a given time. It collects the onsets in a
// window after that time, clusters the intervals between them, scores the clusters by how simply they
// relate to each other, and derives beat-length hypotheses from them within the beat periods' ranges
// (up to four in direct mode, the one agreeing best with the history otherwise). For each hypothesis
// it walks the notes counting beats until a bar's worth is reached, lets the note cursor place the bar
// end there, and keeps the bar whose pulse grid fits best. The bar tracker is its only client. Main
// thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/time_span.h"
#include "platform/tolerance_float.h"
#include "recognition/tempo/tempo_ratios.h"

class TempoFinder;

// The onsets of one analysis, in the order collected.
class CTempoFinderDoc {
public:
    CTempoFinderDoc() = default;
    virtual ~CTempoFinderDoc() = default;
    CTempoFinderDoc(const CTempoFinderDoc&) = delete;
    CTempoFinderDoc& operator=(const CTempoFinderDoc&) = delete;

    // Collects the starts of the listed notes after from (beyond 0.0001 s), up to the first one that is
    // not before to by more than 0.0001 s. Returns how many it holds.
    uint32_t CollectOnsets(ToleranceFloat from, ToleranceFloat to);
    // Offers every interval below 2 s between two onsets, ascending, to the finder's clusters.
    void FeedIntervals(TempoFinder& finder);

    std::vector<double> onsets;
};

// Whether two intervals are one: their ratio, folded to at least 1, is below 1.15 (a ratio of 0, when
// b has no length, agrees too).
bool IntervalsAgree(const TempoInterval& a, const TempoInterval& b);

// Interval clusters and the beat hypotheses chosen from them.
struct IntervalClusters {
    std::vector<TempoInterval> clusters;
    std::vector<TempoInterval> chosen;  // the beat hypotheses
    size_t cursor = 0;                  // into chosen
    uint32_t maxChosen = 4;

    // The first cluster that agrees absorbs the interval (its length the count-weighted mean); else the
    // interval becomes a cluster of its own.
    void Add(const TempoInterval& interval);
};

// The beat multipliers tried: 1.0, 0.5 and 2.0; in compound metre 1.0 and two entries of 0.0 that
// accept nothing. Each with its beat range (m x the periods' beat range) and beats per bar
// ((1 / m) x the periods' beats per bar).
struct MetreCandidates {
    std::vector<double> multipliers;
    std::vector<double> beatMin;
    std::vector<double> beatMax;
    std::vector<double> beatsPerBar;
    size_t cursor = 0;
};
MetreCandidates MetreCandidatesOf(const DLTempoState& state);

// A hypothesis's agreement with the periods' histories: the means of its length against the mean beat
// and of length x beats per bar against the mean bar, each folded to at least 1 (0 without a mean).
double TempoAgreement(const TempoInterval& candidate);

class TempoFinder {
public:
    // Collects the onsets of [start, start + window] seconds and, with more than 7 of them, builds the
    // clusters and hypotheses; tooFew otherwise, or when no cluster gives a hypothesis.
    TempoFinder(double barStart, double window);

    bool TooFew() const { return tooFew != 0; }
    double ResultBeat() const { return result.beat; }
    // Walks every hypothesis and keeps the best bar; a bar outside the periods' range gives way to the
    // fallback. Returns the bar length in seconds.
    double FindBarLength(double beatsPerBarValue);
    // The mean bar, or, when a note sounds across the mean bar's end, the bar end the cursor finds there.
    double FallbackBarLength(double meanBar, double meanBeat);
    // The bar of beatsPerBarValue beats of length hypothesis, counted along the notes from the start:
    // backtracked when the count overshoots, extended in proportion when the notes run out before it,
    // a zero span when no beat was counted.
    TimeSpan WalkBar(double beatsPerBarValue, double hypothesis);
    // Keeps the bar when nothing is kept yet or the kept bar has its length; else when its pulse grid is
    // better than the kept bar's.
    void KeepBest(const TimeSpan& bar, double hypothesis);
    // An interval in beats of the hypothesis (QuantisedRatio), 0 for 0.0001 s or less.
    static double BeatsInInterval(double seconds, double hypothesis);

    IntervalClusters clusters;
    uint32_t beatsPerBar = 0;  // the tempo state's time signature's
    uint32_t done = 0;         // 1 once every hypothesis was walked
    double start = 0.0;        // the bar's start, seconds
    struct Result {
        double beat = 0.0;
        TimeSpan span;
        uint32_t empty = 1;    // 1 until a bar is stored
    } result;
    uint32_t tooFew = 0;
    uint32_t minOnsets = 7;

private:
    void ScoreClusters();
    void ChooseHypotheses();
};
