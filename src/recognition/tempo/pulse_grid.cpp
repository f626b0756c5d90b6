// The tempo tracker's pulse grids (see pulse_grid.h). A pulse's window is a quarter of the spacing
// either side, so windows never overlap and an onset can fall into one point at most, over all levels.
#include "recognition/tempo/pulse_grid.h"

#include <cmath>

#include "platform/tolerance_float.h"
#include "recognition/tempo/tempo_note_list.h"

namespace {

// Two grids' levels are the same for the comparison: both without matches, or equal matches with
// deviations (each scaled to the other's window) equal or within 15 % of each other.
bool SameLevel(const PulseLevel& a, double aWindow, const PulseLevel& b, double bWindow, double* da, double* db) {
    *da = bWindow > 0.0 && aWindow > 0.0 ? a.deviation * (bWindow / aWindow) : a.deviation;
    *db = bWindow > 0.0 && aWindow > 0.0 ? b.deviation * (aWindow / bWindow) : b.deviation;
    if (a.matched == 0 && b.matched == 0) return true;
    if (a.matched != b.matched) return false;
    // The equality covers two deviations of 0, which the strict bounds alone would call different.
    // The band is measured from a's value: with da = 0.100, a db between 0.085 and 0.115 counts as
    // the same.
    return *da == *db || (*da * 0.85 < *db && *db < *da * 1.15);
}

}  // namespace

// The grid stores the pointer, not a copy, so the caller's span must stay alive as long as the
// grid uses it. The order matters: Match needs both the onsets and the points, and
// JudgeConsistency reads the onset states and level counts that Match leaves behind.
PulseGrid::PulseGrid(const TimeSpan* barSpan) : timeSig(&DLTempoStateInstance().timeSig), span(barSpan) {
    CollectOnsets();
    BuildLevels();
    Match();
    JudgeConsistency();
}

void PulseGrid::CollectOnsets() {
    const float spanStart = static_cast<float>(span->start);
    const float spanEnd = static_cast<float>(span->end);
    for (uint32_t k = 0; k < TempoNoteIndexList.size(); ++k) {
        float start = 0.0f;
        float end = 0.0f;
        if (!TempoListedNoteTimes(k, &start, &end)) continue;
        const ToleranceFloat onset(start);
        // Stopping at the first onset that is too late relies on the list being in order of start
        // time. An onset on the bar's end is left to the next bar, while one on its start counts.
        if (!(onset < spanEnd)) break;
        if (onset >= spanStart) onsets.push_back(PulseOnset{start, kOnsetUnmatched});
    }
}

void PulseGrid::BuildLevels() {
    const uint32_t groups = timeSig->GroupCount() == 0 ? 1 : timeSig->GroupCount();
    const uint32_t beats = timeSig->BeatsPerGroup();
    const uint32_t parts = timeSig->Subdivision();
    const uint32_t n = parts * beats * groups;
    // One group of 4 beats with 2 subdivisions over a 2 s bar gives n = 8, a spacing of 0.25 s and
    // a window of 0.0625 s. The steps below are then 8, 2 and 1: level 0 claims pulse 1, level 1
    // claims 3, 5 and 7, and level 2 the even pulses.
    window = n > 0 ? span->length / n / quarter : 0.0;
    // Each pulse keeps the first level that claims it: group starts, then beats, then subdivisions.
    std::vector<int32_t> levelOf(n + 1, -1);
    const uint32_t steps[3] = {n > 0 ? n / groups : 0, n > 0 ? n / (beats * groups) : 0, 1};
    for (uint32_t level = 0; level < 3; ++level) {
        levels[level] = std::make_unique<PulseLevel>();
        PulseLevel& pulseLevel = *levels[level];
        pulseLevel.pulseCount = n;
        pulseLevel.window = window;
        pulseLevel.span = *span;
        // With a group count of 0 this level stays empty and pulse 1 goes to the beats. The level
        // object must exist by now all the same, since Match and IsBetterThan dereference all
        // three.
        if (level == 0 && timeSig->GroupCount() < 1) continue;
        if (steps[level] == 0) continue;
        for (uint32_t pulse = 1; pulse <= n; pulse += steps[level]) {
            if (levelOf[pulse] < 0) levelOf[pulse] = static_cast<int32_t>(level);
        }
    }
    for (uint32_t pulse = 1; pulse <= n; ++pulse) {
        if (levelOf[pulse] < 0) continue;
        PulseLevel& pulseLevel = *levels[levelOf[pulse]];
        pulseLevel.pulses.push_back(pulse);
        GridPoint point;
        // Pulse 1 sits on the bar's start and no pulse on its end. With 8 pulses from 0 to 2 s the
        // last point is at 1.75 s, so an onset from 1.8125 s on stays unmatched.
        point.time = span->start + (span->length / n) * (pulse - 1);
        point.lo = point.time - window;
        point.hi = point.time + window;
        pulseLevel.points.push_back(point);
    }
}

void PulseGrid::Match() {
    for (const std::unique_ptr<PulseLevel>& level : levels) {
        for (PulseOnset& onset : onsets) {
            for (GridPoint& point : level->points) {
                if (!(point.lo <= onset.time && onset.time < point.hi)) continue;
                const float apart = std::fabs(static_cast<float>(point.time) - static_cast<float>(onset.time));
                const double distance = ToleranceFloat(static_cast<float>(point.time)) ==
                                                static_cast<float>(onset.time)
                                            ? 0.0
                                            : apart;
                if (point.free == 1) {
                    point.matchedTime = onset.time;
                    point.deviation = distance;
                    point.free = 0;
                    onset.state = kOnsetMatched;
                } else if (distance < point.deviation) {
                    // Only a strictly closer onset takes a held point, so of two onsets at the
                    // same time one stays unmatched. The old holder is found by exact time, which
                    // works because matchedTime was copied from it; the search must therefore come
                    // before matchedTime is overwritten.
                    for (PulseOnset& holder : onsets) {
                        if (holder.time == point.matchedTime) {
                            holder.state = kOnsetUnmatched;
                            break;
                        }
                    }
                    point.matchedTime = onset.time;
                    point.deviation = distance;
                    onset.state = kOnsetDisplaced;
                }
                break;
            }
        }
        level->matched = 0;
        level->deviation = 0.0;
        for (const GridPoint& point : level->points) {
            if (point.free != 0) continue;
            ++level->matched;
            level->deviation += point.deviation;
        }
    }
}

void PulseGrid::JudgeConsistency() {
    unmatched = 0;
    for (const PulseOnset& onset : onsets) unmatched += onset.state == kOnsetUnmatched ? 1 : 0;
    const uint32_t count = static_cast<uint32_t>(onsets.size());
    if (DLTempoStateInstance().direct != 0) {
        // The strict comparison makes a bar without onsets inconsistent in direct mode, whereas
        // the test further down accepts one.
        consistent = 2 * unmatched < count ? 1 : 0;
        return;
    }
    const uint32_t weighed = levels[2]->matched + 2 * (levels[0]->matched + levels[1]->matched);
    // A match on a group start or beat counts twice. With 6 onsets of which 3 match, the bar
    // passes only if none of the three is a mere subdivision: 2 x 3 = 6 is enough, 1 + 2 x 2 = 5
    // is not.
    consistent = weighed >= count && 2 * unmatched <= count ? 1 : 0;
}

bool PulseGrid::IsBetterThan(const PulseGrid& other) const {
    if (consistent == 0) return false;
    if (other.consistent == 0) return true;
    for (int level = 0; level < 3; ++level) {
        const PulseLevel& a = *levels[level];
        const PulseLevel& b = *other.levels[level];
        double da = 0.0;
        double db = 0.0;
        // SameLevel fills da and db even when it returns false; the deviation comparison below
        // uses them.
        if (SameLevel(a, window, b, other.window, &da, &db)) continue;
        if (a.matched == b.matched) return da < db;
        return a.matched > b.matched;
    }
    return false;
}
