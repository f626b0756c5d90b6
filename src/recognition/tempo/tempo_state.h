// What every part of the tempo tracker shares: the process-wide DLTempoState with its time signature
// and beat and bar period estimates (BeatPeriods), the beat and bar length formulas, the seeding of the
// estimates from the default tempo, and the prediction of the next bar length. The tracker estimates bar
// lengths bar by bar from the onsets in TempoNoteIndexList (tempo_note_list.h); no command starts it.
// Times are seconds in doubles. Main thread (the state is not guarded).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/time_span.h"
#include "recognition/rhythm_hooks.h"

// A time signature with the metre rules notation gives it (through the rhythm hooks, since notation
// sits beside this folder): beat groups, beats per group and parts of a beat.
struct TempoTimeSig {
    uint32_t numerator = 4;
    uint32_t denominator = 4;
    MetreGrouping metre{0, 0, 0};

    uint32_t GroupCount() const { return metre.groupCount; }
    uint32_t BeatsPerGroup() const { return metre.beatsPerGroup; }
    uint32_t Subdivision() const { return metre.subdivision; }
    // A beat that splits in three: the dotted unit is the beat (6, 9 and 12 beats).
    bool IsCompound() const { return metre.subdivision == 3; }
    // The numerator, or numerator / 3 in compound metre.
    uint32_t BeatsPerBar() const { return IsCompound() ? numerator / 3 : numerator; }
};

// The time signature numerator / denominator with notation's metre rules (RhythmMetreGrouping).
TempoTimeSig TempoTimeSigOf(uint32_t numerator, uint32_t denominator);

// Beat and bar period estimates. Values are seconds; 0 (and empty histories) at creation.
struct BeatPeriods {
    double beat = 0.0;         // beat length as last set directly
    double bar = 0.0;          // bar length as last set directly
    double beatsPerBar = 0.0;  // as last set
    double beatMin = 0.0;      // accepted range of beat lengths
    double beatMax = 0.0;
    double barMin = 0.0;       // accepted range of bar lengths
    double barMax = 0.0;
    std::vector<double> beatHistory;  // beat lengths set while the state is not direct, oldest first
    std::vector<double> barHistory;   // bar lengths likewise
    double beatTolerance = 0.1;
    double barTolerance = 0.15;

    // While the state is direct: stores the three values; the beat range is beat x (1 -+ 0.1) and the bar
    // range beat x beatsPerBar x (1 -+ 0.15) (it follows the beat, not the bar argument). Otherwise appends
    // beat and bar to the histories, stores beatsPerBar, and centres the ranges on the histories' means.
    void Set(double newBeat, double newBar, double newBeatsPerBar);
    // Stores the two ranges and beatsPerBar as given.
    void SetRanges(double newBeatMin, double newBeatMax, double newBarMin, double newBarMax, double newBeatsPerBar);
    // Zeroes beatsPerBar and the four range bounds and empties both histories; beat and bar stay.
    void ClearHistory();
    // The mean of the history, or the stored value when the history is empty.
    double MeanBeat() const;
    double MeanBar() const;
    // Always true while the state is direct; otherwise barMin < length < barMax.
    bool BarInRange(const TimeSpan& span) const;
    // Within the beat tolerance (not the bar tolerance) of the bar range's centre, both ends open.
    bool BarNearCentre(const TimeSpan& span) const;
};

// The mean of the oldest min(n, size) entries; n becomes the number used. With none used n is 0 and the
// answer 0.
double MeanOfFirst(const std::vector<double>& history, uint32_t& n);

// The tracker's state, one per process, made on first use and never freed.
struct DLTempoState {
    TempoTimeSig timeSig;             // the current track's (track 0's without one) when made; never updated
    BeatPeriods periods;
    uint32_t direct = 1;              // 1: periods are stored directly, without history
    uint32_t estimated = 0;           // 1 once the finder has produced a bar length
    double predicted = 0.0;           // the last predicted bar length, seconds
    double subdivisionDivisor = 5.0;  // a span is subdivided only above beats per bar x beat / this
};

// The state, made on first use from the current track's time signature.
DLTempoState& DLTempoStateInstance();

// Seconds per beat: 60 / tempo x 4 / denominator, times 3 in compound metre (the dotted beat).
double BeatLengthAtTempo(const TempoTimeSig& timeSig, double tempo);
// beat x the numerator, or in compound metre x trunc(numerator / 3 + 0.5).
double BarLengthFromBeat(double beat, const TempoTimeSig& timeSig);

// The estimates seeded from the default tempo (beats per minute, truncated).
struct TempoSetup {
    DLTempoState* state = nullptr;
    int32_t tempo = 0;         // beats per minute
    float beatLength = 0.0f;   // seconds
    float barLength = 0.0f;    // seconds
};

// Seeds the state's periods from DefaultTempo: the beat and bar lengths at that tempo, with beat
// ranges of 30 beats per minute either side (a default tempo of 30 or less leaves the slow side open)
// and bar ranges of those times the beats per bar.
void TempoSetupInit(TempoSetup& setup);

// Sets state.predicted from the expected bar length and the beat: while direct, the mean of
// beatsPerBar x beat and expected; otherwise each is first weighed against the mean of the oldest (up
// to three) history entries: 2/3 for the new value against one entry, 1 / (n + 1) against n = 2 or 3.
void PredictBarLength(DLTempoState& state, double expected, double beat);

// Sets the span's key to |length - state.predicted|.
void SetSpanDeviation(const DLTempoState& state, TimeSpan& span);
