// The bar tracker (see bar_tracker.h).
#include "recognition/tempo/bar_tracker.h"

#include "document/timing/bar_count.h"
#include "document/timing/bar_lines.h"
#include "document/tracks/track_table.h"
#include "recognition/tempo/tempo_finder.h"

namespace {

// Steps through the current track bar by bar, turning each accepted span into a guess for the next
// and letting a TempoFinder correct its length. Start, StartAtBar and Continue all end in
// EstimateBarLength, which updates the beat and the shared tempo state. The periods and the span
// must be set before it runs, because it falls back on them when there are too few onsets.
double TrackStart() {
    const DLTrack* track = DLTrackRecord(-1);
    return track != nullptr ? track->startTime : 0.0;
}

// Bar n of the current track from its bar lines.
TimeSpan BarLineSpan(uint32_t n) { return TimeSpanFromTimes(DLBarStart(n, -1), DLBarLineTime(n, -1)); }

}  // namespace

TimeSpan BarTracker::AdvanceSpan(const TimeSpan& s) { return TimeSpanFromTimes(s.end, s.end + s.length); }

void BarTracker::EstimateFrom(const TimeSpan& s) {
    span = AdvanceSpan(s);
    // After a bar from 10 to 12 the guess is 12 to 14 and the window 6 long; a found length of 1.9
    // makes the span 12 to 13.9.
    const double length = EstimateBarLength(span.start, kBarTrackerWindowBars * span.length);
    span = TimeSpanFromTimes(span.start, span.start + length);
}

void BarTracker::Start(uint32_t& startBar, bool restart) {
    bar = startBar;
    DLTempoState& state = DLTempoStateInstance();
    const double beatsPerBar = timeSig.BeatsPerBar();
    // A restart at bar 0 is always a fresh one, and so is a restart at a later bar while nothing
    // has been estimated.
    if (!restart || (startBar > 0 && state.estimated != 0)) {
        const TimeSpan s = BarLineSpan(startBar);
        beat = beatsPerBar > 0.0 ? s.length / beatsPerBar : 0.0;
        state.periods.Set(beat, s.length, beatsPerBar);
        EstimateFrom(s);
        return;
    }
    if (startBar == 0) state.periods.ClearHistory();
    state.direct = 1;
    beat = BeatLengthAtTempo(timeSig, tempo);
    const double trackStart = TrackStart();
    span = TimeSpanFromTimes(trackStart, trackStart + BarLengthFromBeat(beat, timeSig));
    // The allowed beat lies 30 beats per minute either side of the tempo: at 90 that is 60 / 120 =
    // 0.5 to 60 / 60 = 1.0 seconds. The tempo must stay above 30.
    const double fastest = 60.0 / (tempo + 30.0);
    const double slowest = 60.0 / (tempo - 30.0);
    state.periods.Set(beat, span.length, beatsPerBar);
    state.periods.SetRanges(fastest, slowest, fastest * beatsPerBar, slowest * beatsPerBar, beatsPerBar);
    const double length = EstimateBarLength(span.start, kBarTrackerWindowBars * span.length);
    span = TimeSpanFromTimes(span.start, span.start + length);
    bar = 0;
    startBar = 0;
    if (DLCurrentTrack >= 0) DLSetBarCount(static_cast<uint32_t>(DLCurrentTrack), 1, 0.0f);
}

void BarTracker::StartAtBar(uint32_t n) {
    bar = n;
    const TimeSpan s = BarLineSpan(n);
    const double beatsPerBar = timeSig.BeatsPerBar();
    beat = beatsPerBar > 0.0 ? s.length / beatsPerBar : 0.0;
    DLTempoState& state = DLTempoStateInstance();
    state.periods.ClearHistory();
    state.periods.Set(beat, s.length, beatsPerBar);
    EstimateFrom(s);
}

void BarTracker::Continue(const TimeSpan& previous, uint32_t n) {
    bar = n;
    EstimateFrom(previous);
}

double BarTracker::EstimateBarLength(double start, double window) {
    TempoFinder finder(start, window);
    DLTempoState& state = DLTempoStateInstance();
    const double beatsPerBar = timeSig.BeatsPerBar();
    if (!finder.TooFew()) {
        const double length = finder.FindBarLength(beatsPerBar);
        // Read after FindBarLength, which works out the result.
        beat = finder.ResultBeat();
        state.direct = 0;
        state.periods.Set(beat, length, beatsPerBar);
        state.estimated = 1;
        return length;
    }
    // The beat and the tempo state stay as they were on both of these paths.
    if (!(TrackStart() > start)) return finder.FallbackBarLength(state.periods.MeanBar(), state.periods.MeanBeat());
    return span.length;
}
