// Pulse grids of the tempo tracker: how well one candidate bar fits the onsets inside it. The grid lays
// the metrical pulses of the tracker's time signature over the span in three levels (beat-group starts,
// beats, subdivisions), matches each onset to a pulse within a quarter of the pulse spacing, and counts
// matches and summed deviations per level; two grids are compared level by level. Onsets are the starts
// of the listed notes (tempo_note_list.h). Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/time_span.h"
#include "recognition/tempo/tempo_state.h"

// One pulse's place in a level.
struct GridPoint {
    double time = 0.0;         // seconds
    double lo = 0.0;           // time - window
    double hi = 0.0;           // time + window
    double matchedTime = 0.0;  // the onset it holds
    double deviation = 0.0;    // |time - matchedTime| (0 within 0.0001 s)
    uint32_t free = 1;         // 1 until an onset is matched
};

// The pulses of one metrical level over the bar.
struct PulseLevel {
    std::vector<uint32_t> pulses;   // 1-based pulse numbers of this level, ascending
    uint32_t pulseCount = 0;        // pulses per bar
    double window = 0.0;            // the grid's window
    TimeSpan span;                  // the bar
    std::vector<GridPoint> points;  // one per pulse, in pulse order
    uint32_t matched = 0;           // points holding an onset
    double deviation = 0.0;         // summed deviations of the matched points
};

// Onset states.
constexpr uint32_t kOnsetUnmatched = 0;
constexpr uint32_t kOnsetMatched = 1;
constexpr uint32_t kOnsetDisplaced = 2;  // matched by taking a point from another onset

struct PulseOnset {
    double time = 0.0;
    uint32_t state = kOnsetUnmatched;
};

class PulseGrid {
public:
    // Builds and evaluates the grid of the span with the tracker's time signature.
    explicit PulseGrid(const TimeSpan* span);
    PulseGrid(const PulseGrid&) = delete;
    PulseGrid& operator=(const PulseGrid&) = delete;

    // False when this grid is not consistent; true when it is and the other is not; else decided at the
    // first level (0, 1, 2) where the two differ: equal matches compare the deviations scaled to each
    // other's window (the smaller is better), else more matches are better. Levels with no matches, or
    // with equal matches and deviations within 15 % of each other, do not differ; no difference: false.
    bool IsBetterThan(const PulseGrid& other) const;
    bool HasNoOnsets() const { return onsets.empty(); }

    const TempoTimeSig* timeSig;
    const TimeSpan* span;
    double quarter = 4.0;   // the window is the pulse spacing divided by this
    double window = 0.0;    // half-width of a pulse's window, seconds
    std::vector<PulseOnset> onsets;
    uint32_t levelIds[3] = {0, 1, 2};
    std::unique_ptr<PulseLevel> levels[3];
    uint32_t unmatched = 0;
    uint32_t consistent = 0;

private:
    void CollectOnsets();
    void BuildLevels();
    void Match();
    void JudgeConsistency();
};
