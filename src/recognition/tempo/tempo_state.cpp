// The tempo tracker's shared state and formulas (see tempo_state.h).
#include "recognition/tempo/tempo_state.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>

#include "document/tracks/track_table.h"
#include "document/tracks/track_tempo.h"

namespace {

// Turns successive beat and bar lengths into accepted ranges and a forecast of the next bar. One
// state object is created on first request, and Set and BarInRange consult its direct flag
// whichever BeatPeriods they are called on. Setup seeds the estimates; later calls to Set replace
// them or grow the histories, whose oldest entries PredictBarLength blends with new values.
// SetSpanDeviation measures a span against that forecast, so the prediction has to come first.
std::unique_ptr<DLTempoState> tempoState;

double MeanOf(const std::vector<double>& history, double fallback) {
    if (history.empty()) return fallback;
    return std::accumulate(history.begin(), history.end(), 0.0) / static_cast<double>(history.size());
}

// Weighs a new value against the mean m of n history entries.
double Weighed(double value, double mean, uint32_t n) {
    // With one entry of 0.50 s, a new 0.56 s gives (1.12 + 0.50) / 3 = 0.54 s.
    if (n == 1) return (2.0 * value + mean) / 3.0;
    // The mean counts n times, as if the value joined the entries: three averaging 0.50 s and a
    // new 0.54 s give 0.51 s.
    if (n == 2 || n == 3) return (mean * n + value) / (n + 1);
    // Reached with n = 0, where the mean is a meaningless 0 and must not pull the value down.
    return value;
}

}  // namespace

TempoTimeSig TempoTimeSigOf(uint32_t numerator, uint32_t denominator) {
    return TempoTimeSig{numerator, denominator, RhythmMetreGrouping(numerator, denominator)};
}

DLTempoState& DLTempoStateInstance() {
    if (tempoState) return *tempoState;
    tempoState = std::make_unique<DLTempoState>();
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr) track = DLTrackRecord(0);
    tempoState->timeSig = track != nullptr ? TempoTimeSigOf(track->timeSigNumerator, track->timeSigDenominator)
                                           : TempoTimeSigOf(4, 4);
    return *tempoState;
}

void BeatPeriods::Set(double newBeat, double newBar, double newBeatsPerBar) {
    if (DLTempoStateInstance().direct == 1) {
        beat = newBeat;
        bar = newBar;
        beatsPerBar = newBeatsPerBar;
        beatMin = newBeat * (1.0 - beatTolerance);
        beatMax = newBeat * (1.0 + beatTolerance);
        // A 0.5 s beat with 4 beats per bar accepts bars between 1.7 s and 2.3 s.
        barMin = newBeat * newBeatsPerBar * (1.0 - barTolerance);
        barMax = newBeat * newBeatsPerBar * (1.0 + barTolerance);
        return;
    }
    // Appended before the means are taken, so the new ranges already include this value.
    beatHistory.push_back(newBeat);
    barHistory.push_back(newBar);
    beatsPerBar = newBeatsPerBar;
    beatMin = MeanBeat() * (1.0 - beatTolerance);
    beatMax = MeanBeat() * (1.0 + beatTolerance);
    barMin = MeanBar() * (1.0 - barTolerance);
    barMax = MeanBar() * (1.0 + barTolerance);
}

void BeatPeriods::SetRanges(double newBeatMin, double newBeatMax, double newBarMin, double newBarMax,
                            double newBeatsPerBar) {
    beatMin = newBeatMin;
    beatMax = newBeatMax;
    barMin = newBarMin;
    barMax = newBarMax;
    beatsPerBar = newBeatsPerBar;
}

void BeatPeriods::ClearHistory() {
    // Until ranges are set again, BarInRange refuses every span when the state is not direct,
    // since no length lies strictly between 0 and 0.
    beatsPerBar = 0.0;
    beatMin = beatMax = barMin = barMax = 0.0;
    beatHistory.clear();
    barHistory.clear();
}

double BeatPeriods::MeanBeat() const { return MeanOf(beatHistory, beat); }

double BeatPeriods::MeanBar() const { return MeanOf(barHistory, bar); }

bool BeatPeriods::BarInRange(const TimeSpan& span) const {
    if (DLTempoStateInstance().direct == 1) return true;
    return barMin < span.length && span.length < barMax;
}

bool BeatPeriods::BarNearCentre(const TimeSpan& span) const {
    // A range of 1.7 s to 2.3 s has its centre at 2.0 s, so lengths between 1.8 s and 2.2 s pass.
    const double centre = barMin + (barMax - barMin) / 2.0;
    return centre * (1.0 - beatTolerance) < span.length && span.length < centre * (1.0 + beatTolerance);
}

double MeanOfFirst(const std::vector<double>& history, uint32_t& n) {
    // Capping n keeps begin() + n inside the history and tells the caller how many entries the
    // mean rests on.
    n = static_cast<uint32_t>(std::min<size_t>(n, history.size()));
    if (n == 0) return 0.0;
    return std::accumulate(history.begin(), history.begin() + n, 0.0) / n;
}

double BeatLengthAtTempo(const TempoTimeSig& timeSig, double tempo) {
    // In 6/8 at 120 this is 0.25 s, which the compound factor turns into 0.75 s.
    const double beat = 60.0 / tempo * 4.0 / timeSig.denominator;
    return timeSig.IsCompound() ? beat * 3.0 : beat;
}

double BarLengthFromBeat(double beat, const TempoTimeSig& timeSig) {
    const double beats = timeSig.IsCompound() ? std::trunc(timeSig.numerator / 3.0 + 0.5) : timeSig.numerator;
    return beat * beats;
}

void TempoSetupInit(TempoSetup& setup) {
    DLTempoState& state = DLTempoStateInstance();
    setup.state = &state;
    setup.tempo = static_cast<int32_t>(DefaultTempo);
    const int32_t tempo = setup.tempo;
    const uint32_t numerator = state.timeSig.numerator;
    const uint32_t beats = numerator % 3 == 0 && numerator >= 6 ? numerator / 3 : numerator;
    setup.barLength = static_cast<float>(beats * 60.0f / static_cast<float>(tempo));
    setup.beatLength = static_cast<float>(BeatLengthAtTempo(state.timeSig, tempo));
    // The faster tempo gives the lower bound: at 120 the beat range runs from 60 / 150 = 0.4 s to
    // 60 / 90 = 0.667 s.
    const float fastest = 60.0f / static_cast<float>(tempo + 30);
    // At 30 beats per minute or slower the slow side is open, rather than negative and refusing all.
    const float slowest = tempo > 30 ? 60.0f / static_cast<float>(tempo - 30) : std::numeric_limits<float>::infinity();
    const double beatsPerBar = state.timeSig.BeatsPerBar();
    state.periods.Set(setup.beatLength, setup.barLength, beatsPerBar);
    // Must follow Set, which derives narrower ranges from its tolerances and would overwrite
    // these.
    state.periods.SetRanges(fastest, slowest, fastest * beatsPerBar, slowest * beatsPerBar, beatsPerBar);
}

void PredictBarLength(DLTempoState& state, double expected, double beat) {
    if (state.direct == 1) {
        state.predicted = (state.periods.beatsPerBar * beat + expected) / 2.0;
        return;
    }
    uint32_t n = 3;
    const double beatMean = MeanOfFirst(state.periods.beatHistory, n);
    const double weighedBeat = Weighed(beat, beatMean, n);
    // n arrives already capped by the beat history; Set appends to both histories together, so the
    // two means cover the same entries.
    const double barMean = MeanOfFirst(state.periods.barHistory, n);
    const double weighedBar = Weighed(expected, barMean, n);
    state.predicted = (weighedBar + weighedBeat * state.periods.beatsPerBar) / 2.0;
}

void SetSpanDeviation(const DLTempoState& state, TimeSpan& span) { span.key = std::fabs(span.length - state.predicted); }
