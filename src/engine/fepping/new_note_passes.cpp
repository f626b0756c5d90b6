// Post-processing of notes that analysis has just added (see new_note_passes.h).
// Note pointers are taken again after every split or deletion, since the note list may move.
#include "engine/fepping/new_note_passes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "document/document_changes.h"
#include "document/selection/edit_lock.h"
#include "document/analysis/frame_ranges.h"
#include "document/harmonics/harmonic_access.h"
#include "document/harmonics/harmonic_layout.h"
#include "document/live_input_values.h"
#include "document/notes/note_access.h"
#include "document/notes/note_body_measurements.h"
#include "document/notes/note_data.h"
#include "document/notes/note_deletion.h"
#include "document/notes/note_front_growth.h"
#include "document/notes/note_record.h"
#include "document/notes/note_sorting.h"
#include "document/notes/note_splitting.h"
#include "document/tracks/level_pan_conversions.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"
#include "document/notes/vocal_note_end_times.h"
#include "document/notes/note_image_cache_lock.h"
#include "document/analysis/analysis_onsets.h"
#include "engine/analysis/analysis_support.h"
#include "engine/fepping_options.h"
#include "platform/mutex.h"

namespace {

constexpr uint32_t kFepOfTrack = 0x7FFFFFFF;
// flags & kNewPitchedMask == kNewFromAnalysis: a new, pitched body not left out of the passes.
constexpr uint16_t kNewPitchedMask = 0x8820;
constexpr uint16_t kNewFromAnalysis = 0x20;
// Amplitude sums closer than this count as no change of level (the quantisation of stored amplitudes).
constexpr float kLevelFloor = 64.0f;

DLNoteList& ListOf(int32_t track) { return DLTracks[track].noteLists[0]; }

bool IsNewBody(const DLNoteData* body) {
    return body != nullptr && (body->flags & kNoteDataNewFromAnalysis) != 0 && (body->flags & kNoteDataNoJoin) == 0;
}

bool IsNewPitched(const DLNoteData* body) {
    return body != nullptr && (static_cast<uint16_t>(body->flags) & kNewPitchedMask) == kNewFromAnalysis;
}

int32_t RoundToFrames(double seconds, double step) {
    return std::max(1, static_cast<int32_t>(std::trunc(seconds / step + 0.5)));
}

// A value blended linearly between lowValue (fundamentals up to 65 Hz) and highValue (from 115 Hz).
double BlendByFundamental(double f, double lowValue, double highValue) {
    if (f <= 65.0) return lowValue;
    if (f >= 115.0) return highValue;
    return lowValue + (highValue - lowValue) * (f - 65.0) / 50.0;
}

// The level and pitch of a window of frames [from, from + length) of a body.
struct WindowMeasure {
    bool counts;   // level not 0 and a steady stretch long enough
    double pitch;  // fractional MIDI pitch of the level-weighted mean fundamental
};

// The level (NoteDataHarmonicEnergy of one layer or every layer, harmonics from firstHarmonic on) at each
// frame of a body, taken once for a scan that reads each frame many times. A split changes the body, so
// each scan takes its own.
class FrameLevels {
public:
    explicit FrameLevels(const DLNoteData* body, uint32_t layer = kEveryLayer, uint32_t firstHarmonic = 0)
        : first_(body->firstFrame), levels_(Positions(body)) {
        for (size_t p = 0; p < levels_.size(); ++p) {
            levels_[p] =
                NoteDataHarmonicEnergy(body, first_ + static_cast<int32_t>(p), layer, firstHarmonic, 0, nullptr);
        }
    }

    // The level at absolute frame t, inside the body.
    float operator[](int32_t t) const { return levels_[static_cast<size_t>(t - first_)]; }

private:
    static size_t Positions(const DLNoteData* body) {
        return static_cast<size_t>(std::max(0, NoteDataFrameCount(body)));
    }

    int32_t first_;
    std::vector<float> levels_;
};

WindowMeasure MeasureWindow(const DLNoteData* body, const FrameLevels& levels, int32_t from, int32_t length,
                            int32_t steadyNeeded) {
    WindowMeasure result{false, 0.0};
    double level = 0.0;
    double weighted = 0.0;
    int32_t run = 1;
    int32_t longest = 0;
    for (int32_t t = from; t < from + length; ++t) {
        const double e = levels[t];
        const double f = body->pitch[t - body->firstFrame];
        level += e;
        weighted += e * f;
        if (t > from) {
            const double previous = body->pitch[t - 1 - body->firstFrame];
            run = (previous > 0.0 && std::fabs(f - previous) <= previous / 277.07446) ? run + 1 : 1;
        }
        longest = std::max(longest, run);
    }
    if (level == 0.0 || longest < steadyNeeded) return result;
    const double mean = weighted / level;
    if (!(mean > 0.0)) return result;
    result.counts = true;
    result.pitch = DLFrequencyToPitch(mean, 440.0);
    return result;
}

// The frame (absolute) of a pitch change in the note's body, or -1.
int32_t FindPitchChange(const DLRunSettings& run, const DLNoteData* body, int32_t track, double step) {
    const int32_t first = body->firstFrame;
    const int32_t end = body->endFrame;
    const int32_t steadyNeeded = RoundToFrames(0.035, step);
    const FrameLevels levels(body);
    for (int32_t t = first; t < end; ++t) {
        const double f = body->pitch[t - first];
        const int32_t m =
            static_cast<int32_t>(std::max<uint32_t>(1, DLMinTrackFrames(run, 1, track, static_cast<float>(f))));
        const int32_t left = end - t;
        const int32_t wide = std::max(m, std::min(static_cast<int32_t>(left / 3.0 + 0.5001), RoundToFrames(0.25, step)));
        const int32_t lengths[2] = {m, wide};
        for (int32_t which = 0; which < 2; ++which) {
            const int32_t w = lengths[which];
            if (which == 1 && w <= m) break;
            if (2 * w > left) break;
            const double g = BlendByFundamental(f, 0.2, 0.15);
            const int32_t n = std::min({static_cast<int32_t>(std::min(t + w - first, left) / 3.0 + 0.5001),
                                        left - 2 * w, RoundToFrames(g, step)});
            const WindowMeasure a = MeasureWindow(body, levels, t, w, steadyNeeded);
            if (!a.counts) continue;
            const double threshold = BlendByFundamental(f, 0.95, 0.8);
            double bestRise = -std::numeric_limits<double>::infinity();
            int32_t bestU = -1;
            for (int32_t u = t + w; u < t + w + n && u + w <= end; ++u) {
                const WindowMeasure b = MeasureWindow(body, levels, u, w, steadyNeeded);
                if (!b.counts || std::fabs(b.pitch - a.pitch) <= threshold) continue;
                const double rise = levels[u] - levels[u - 1];  // a float difference, as the levels are
                if (rise > bestRise) {
                    bestRise = rise;
                    bestU = u;
                }
            }
            if (bestU >= 0) return bestU;
        }
    }
    return -1;
}

// The mean over frames [from, to) of the level a re-attack pass follows (layer 0 of every harmonic from
// its first harmonic on).
double MeanOver(const FrameLevels& attack, int32_t from, int32_t to) {
    if (to <= from) return 0.0;
    double sum = 0.0;
    for (int32_t t = from; t < to; ++t) sum += attack[t];
    return sum / (to - from);
}

double FundamentalMean(const DLNoteData* body, int32_t from, int32_t to) {
    if (to <= from) return 0.0;
    double sum = 0.0;
    for (int32_t t = from; t < to; ++t) sum += NoteDataHarmonicAmplitude(body, 0, t, kAllLayers);
    return sum / (to - from);
}

// The frame of the strongest re-attack of window w in the body, with its score in *score; -1 when none.
int32_t FindReattack(const DLNoteData* body, int32_t w, bool firstPass, double* score) {
    const int32_t first = body->firstFrame;
    const int32_t end = body->endFrame;
    const uint32_t firstHarmonic = firstPass ? 0 : 3;
    const int32_t half = w / 2;
    double best = 0.0;
    int32_t bestU = -1;
    if (first + w > end - w - 1) {
        *score = best;
        return bestU;
    }
    const FrameLevels attack(body, 0, firstHarmonic);
    std::optional<FrameLevels> every;  // every layer: only the second pass reads it
    if (!firstPass) every.emplace(body);
    for (int32_t u = first + w; u <= end - w - 1; ++u) {
        const double previous = attack[u - 1];
        const double level = attack[u];
        if (!(level > previous + kLevelFloor && level > 1.2589254 * previous)) continue;
        const double q1 = MeanOver(attack, u - w, u - half);
        const double q2 = MeanOver(attack, u - half, u);
        const double q3 = MeanOver(attack, u, u + half);
        const double q4 = MeanOver(attack, u + half, u + w);
        const double before = q1 + q2;
        const double after = q3 + q4;
        if (firstPass) {
            const double f1 = FundamentalMean(body, u - w, u - half);
            const double f2 = FundamentalMean(body, u - half, u);
            const double f3 = FundamentalMean(body, u, u + half);
            const double f4 = FundamentalMean(body, u + half, u + w);
            double loudest = 0.0;
            for (uint32_t k = 0; k < body->harmonicCount; ++k) {
                double sum = 0.0;
                for (int32_t t = u - w; t < u + w; ++t) sum += NoteDataHarmonicAmplitude(body, k, t, kAllLayers);
                loudest = std::max(loudest, sum / (2 * w));
            }
            // A fundamental that carries the note must take part in the re-attack.
            if (f1 + f2 + f3 + f4 >= 0.31622776 * loudest && !(f3 + f4 >= f1 + f2 + kLevelFloor)) continue;
        }
        if (!(after >= before + kLevelFloor)) continue;
        const bool riseBefore = q2 > q1 + kLevelFloor && q2 > 1.1220185 * q1;
        const bool riseAfter = q4 > q3 + kLevelFloor && q4 > 1.1220185 * q3;
        if (riseBefore || riseAfter) continue;
        if (!firstPass) {
            double total = 0.0;
            for (int32_t t = u - w; t < u + w; ++t) total += (*every)[t];
            const double floorDb = AmplitudeToDecibels(static_cast<float>(total / (2 * w))) - 50.0;
            if (AmplitudeToDecibels(static_cast<float>(before)) < floorDb &&
                AmplitudeToDecibels(static_cast<float>(after)) < floorDb) {
                continue;
            }
        }
        const double s = AmplitudeToDecibels(static_cast<float>(after)) - AmplitudeToDecibels(static_cast<float>(before));
        if (s > best) {
            best = s;
            bestU = u;
        }
    }
    *score = best;
    return bestU;
}

// Splits note i at body frame `frame`; true when it was split.
bool SplitAtFrame(int32_t track, uint32_t i, int32_t frame, double step) {
    const DLNote& note = ListOf(track).notes[i];
    const double time = note.placementStart + (frame - note.part.body->firstFrame) * step;
    if (time < 0.0) return false;
    return DLSplitNote(2, static_cast<int32_t>(i), kSplitNoLock, track, kSplitInPlace, kSplitSnap,
                       kSplitRoundNearest, static_cast<float>(time)) != 0;
}

void ReattackPasses(const DLRunSettings& run, int32_t track, uint32_t i, double step) {
    static const double kWindows[] = {0.6, 0.3, 0.15, 0.075, 0.05};
    for (int32_t pass = 0; pass < 2; ++pass) {
        const bool firstPass = pass == 0;
        const int32_t windowCount = firstPass ? 5 : 3;
        const double threshold = firstPass ? 7.0 : 14.0;
        for (int32_t k = 0; k < windowCount; ++k) {
            int32_t w = RoundToFrames(kWindows[k], step);
            w += w & 1;
            for (;;) {
                const DLNoteData* body = ListOf(track).notes[i].part.body;
                const int32_t frames = NoteDataFrameCount(body);
                const int32_t minimum = static_cast<int32_t>(
                    DLMinTrackFrames(run, 1, track, NoteDataPitchFrameCount(body) > 0 ? body->pitch[0] : 0.0f));
                if (2 * w > frames || w < minimum) break;
                double score = 0.0;
                const int32_t u = FindReattack(body, w, firstPass, &score);
                if (u < 0 || !(score > threshold) || !SplitAtFrame(track, i, u, step)) break;
            }
        }
    }
}

}  // namespace

void NotesJoinAtBlockBoundary(int32_t cutFrame, uint32_t* firstIndex, bool joinPercussion, bool joinPitched) {
    const int32_t track = DLResolveTrack(-1);
    if (track < 0 || firstIndex == nullptr) return;
    const double step = DLTracks[track].timeStep;
    uint32_t lowest = *firstIndex;
    uint32_t i = *firstIndex;
    while (i < ListOf(track).count) {
        DLNote* note = &ListOf(track).notes[i];
        const int32_t startFrame = DLTimeToFrame(track, note->start);
        if (startFrame >= cutFrame) {
            lowest = std::min(lowest, i);
            break;
        }
        DLNoteData* body = note->part.body;
        const int32_t endFrame = DLTimeToFrame(track, note->end);
        const bool percussion = body != nullptr && NoteDataIsPercussion(body);
        if (body == nullptr || endFrame <= cutFrame || NoteDataFrameCount(body) <= 0 ||
            (percussion ? !joinPercussion : !joinPitched)) {
            ++i;
            continue;
        }
        const double pitchEnd = DLFrequencyToPitch(body->pitch[NoteDataPitchFrameCount(body) - 1], 440.0);
        int32_t continuation = -1;
        double closest = 1.0 / 3.0;
        for (uint32_t j = i + 1; j < ListOf(track).count; ++j) {
            const DLNote& later = ListOf(track).notes[j];
            const DLNoteData* laterBody = later.part.body;
            if (laterBody == nullptr || NoteDataFrameCount(laterBody) <= 0) continue;
            if (DLTimeToFrame(track, later.start) != cutFrame) continue;
            if (NoteDataIsPercussion(laterBody) != percussion) continue;
            if (percussion && laterBody->layerBlock[0].layerId != body->layerBlock[0].layerId) continue;
            const double difference = std::fabs(DLFrequencyToPitch(laterBody->pitch[0], 440.0) - pitchEnd);
            if (difference < closest) {
                closest = difference;
                continuation = static_cast<int32_t>(j);
            }
        }
        if (continuation >= 0) {
            DLNote* next = &ListOf(track).notes[continuation];
            const uint16_t layer = body->layerBlock[0].layerId;
            if (percussion && layer != 0 && layer != 33) {
                // Percussion hits that the analysis told apart as continuing this one take its value.
                const uint32_t from = next->part.body->analysisValue;
                float runningEnd = next->end;
                for (uint32_t j = static_cast<uint32_t>(continuation) + 1; j < ListOf(track).count; ++j) {
                    DLNote& later = ListOf(track).notes[j];
                    if (later.start > runningEnd + 1.0f) break;
                    if (later.part.body == nullptr || !NoteDataIsPercussion(later.part.body)) continue;
                    if (later.part.body->analysisValue != from) continue;
                    later.part.body->analysisValue = body->analysisValue;
                    runningEnd = std::max(runningEnd, later.end);
                }
            }
            DLNoteData* joined = next->part.body;
            const int32_t frames = NoteDataFrameCount(joined);
            joined->firstFrame = body->endFrame - 1;
            joined->endFrame = joined->firstFrame + frames;
            NoteDataJoin(body, joined);
            DLNoteDataDestroy(joined);
            delete joined;
            next->part.body = nullptr;
            DLDeleteNote(static_cast<uint32_t>(continuation), track, kFepOfTrack, 0, true);
        } else if (NoteDataFrameCount(body) == 1) {
            DLDeleteNote(i, track, kFepOfTrack, 0, true);
            lowest = std::min(lowest, i);
            continue;
        } else {
            NoteDataRestrideFrames(body, NoteDataFrameCount(body) - 1);
            body->endFrame -= 1;
        }
        note = &ListOf(track).notes[i];
        const float end = static_cast<float>(note->start + note->part.body->endFrame * step);
        note->sourceEnd = end;
        note->end = end;
        note->placementEnd = end;
        note->sortedEnd = end;
        NoteRefreshPartSummary(note, 0, track);
        lowest = std::min(lowest, i);
        ++i;
    }
    *firstIndex = lowest;
}

namespace {

// An onset heard in the mix splits only the notes that are struck there themselves: the note's level
// (every layer of every harmonic) over kRiseSeconds after the onset must exceed the level over as long
// before it by kRiseFactor and by kRiseFloor. A note held through another instrument's attack keeps
// sounding as one note. Where the note already sounded for two such windows before the onset, the
// level after it must also exceed the level of the earlier window by kComeBackFactor and kRiseFloor:
// a held note whose level dips for a moment and comes back no higher (a bow change, tremolo, or its
// harmonics lent to another note's attack) did not rise at the onset and is not struck there. And the
// rise must be the note's own: the harmonics that rose by kOwnHarmonicRise against the window before
// must carry at least kOwnRiseShare of the level after the onset, and the fundamental must rise. Struck
// again, a note's harmonics rise together; another instrument's attack lifts only those of a held note's
// harmonics its partials land on, which can lift the note's level as a whole well past kRiseFactor where
// they were weak before. A voice above the held note lands on its upper harmonics only, never on its
// fundamental, which goes on fading under the attack.
constexpr double kRiseSeconds = 0.05;
constexpr double kRiseFactor = 1.6788040;     // 4.5 dB
// The analysis hears a note through windows that reach well past its frame, so the level of a note
// struck at an onset builds over the frames after it: the window after the onset is the loudest of
// those starting from the onset up to this much later (the window before it stays where it is).
constexpr double kRiseLagSeconds = 0.05;
constexpr double kComeBackFactor = 1.1220185;  // 1 dB
constexpr double kRiseFloor = 64.0;
constexpr double kOwnHarmonicRise = 1.4125375;  // 3 dB
constexpr double kOwnRiseShare = 0.6;
// A piano's attack above a held low note lands on the low note's upper harmonics, and the thump of its
// hammer lifts the low ones a little: the low note's level as a whole rises well past kRiseFactor,
// carried by harmonics far above its first few. Struck again, a note's first kLowHarmonics harmonics
// rise by kRiseFactor with the rest, or at least its fundamental rises by kOwnHarmonicRise (a low note
// struck again whose harmonics above the fundamental rise less).
constexpr uint32_t kLowHarmonics = 8;
// A note held at a steady level into the onset and struck again stays above that level past its attack;
// another instrument's attack lends a held note's harmonics its transient only while the analysis
// windows reach it, and the held note falls back. So the level over the windows kLastingFrom to
// kLastingTo rise windows after the onset must also exceed the level before it by kComeBackFactor and
// kRiseFloor. A held note that ends before those windows start is not split at all: its tail, lifted by
// the attack of the voices that take over from it, would be cut off as a note of its own, while a stroke
// sounds on. A note decaying into the onset (its level there more than kDecayingFactor under the earlier
// window's: a plucked or struck one) is asked less: its new stroke decays too, and struck again soon after
// its last stroke it falls back as far by kLastingFrom windows. It need only stay above its level before
// the onset by kComeBackFactor and kRiseFloor over the window after the rise window: a new stroke is still
// that loud there, while a release tail lifted by another instrument's attack falls back under its level
// before as the analysis windows leave the attack. A note too young for the earlier window is asked.
constexpr int32_t kLastingFrom = 2;
constexpr int32_t kLastingTo = 4;
constexpr double kDecayingFactor = 1.2589254;  // 2 dB
// A note released just before the onset and struck again there: its level falls, in a frame from a rise
// window before the onset up to the onset's frame, under kReleasedShare of its level over the window
// before those, and the analysis carries the note across the few silent frames as one. Such a note is
// split where its level after the onset rises from that frame by kRiseFactor and kRiseFloor, carried by
// its own harmonics, whatever it was before the release: a held note does not fall silent under another
// instrument's attack, so the tests against the level before the release are not asked.
constexpr double kReleasedShare = 0.1;  // 20 dB

// The mean level of the body over frames [from, to) clipped to the body; NaN when nothing is left.
double MeanLevel(const DLNoteData* body, int32_t from, int32_t to) {
    const int32_t end = body->firstFrame + NoteDataFrameCount(body);
    from = std::max(body->firstFrame, from);
    to = std::min(end, to);
    if (to <= from) return std::numeric_limits<double>::quiet_NaN();
    double sum = 0.0;
    for (int32_t f = from; f < to; ++f) sum += NoteDataHarmonicEnergy(body, f, kEveryLayer, 0, 0, nullptr);
    return sum / (to - from);
}

// The frame of the lowest level of the body over frames [from, to) clipped to the body, with that level
// in *level; -1 when nothing is left.
int32_t LowestLevelFrame(const DLNoteData* body, int32_t from, int32_t to, double* level) {
    const int32_t end = body->firstFrame + NoteDataFrameCount(body);
    int32_t lowest = -1;
    for (int32_t f = std::max(body->firstFrame, from); f < std::min(end, to); ++f) {
        const double here = NoteDataHarmonicEnergy(body, f, kEveryLayer, 0, 0, nullptr);
        if (lowest < 0 || here < *level) {
            lowest = f;
            *level = here;
        }
    }
    return lowest;
}

bool RisesAbove(double level, double reference, double factor) {
    return level > reference * factor && level > reference + kRiseFloor;
}

// The mean level of each harmonic of the body (every layer) over frames [from, to) clipped to the body;
// zeros when nothing is left.
void MeanHarmonicLevels(const DLNoteData* body, int32_t from, int32_t to, float* levels) {
    std::fill(levels, levels + kMaxHarmonics, 0.0f);
    const int32_t end = body->firstFrame + NoteDataFrameCount(body);
    from = std::max(body->firstFrame, from);
    to = std::min(end, to);
    if (to <= from) return;
    for (int32_t f = from; f < to; ++f) NoteDataHarmonicEnergy(body, f, kEveryLayer, 0, 0, levels);
    for (uint32_t k = 0; k < kMaxHarmonics; ++k) levels[k] /= static_cast<float>(to - from);
}

// Whether the body's rise over [after, after + w) against [before, before + beforeLength) is its own:
// the harmonics which rose by kOwnHarmonicRise carry at least kOwnRiseShare of the level after, the
// fundamental, where it had a level before, rose, and the first kLowHarmonics harmonics rose by
// kRiseFactor or the fundamental by kOwnHarmonicRise.
bool RiseIsOwn(const DLNoteData* body, int32_t before, int32_t beforeLength, int32_t after, int32_t w) {
    float then[kMaxHarmonics];
    float now[kMaxHarmonics];
    MeanHarmonicLevels(body, before, before + beforeLength, then);
    MeanHarmonicLevels(body, after, after + w, now);
    if (then[0] > 0.0f && !(now[0] > then[0])) return false;
    double lowThen = 0.0;
    double lowNow = 0.0;
    for (uint32_t k = 0; k < kLowHarmonics; ++k) {
        lowThen += then[k];
        lowNow += now[k];
    }
    if (!(lowNow > lowThen * kRiseFactor) && !(now[0] > then[0] * kOwnHarmonicRise)) return false;
    double total = 0.0;
    double rising = 0.0;
    for (uint32_t k = 0; k < kMaxHarmonics; ++k) {
        total += now[k];
        if (now[k] > then[k] * kOwnHarmonicRise) rising += now[k];
    }
    return total > 0.0 && rising >= kOwnRiseShare * total;
}

bool LevelRisesAt(const DLNote& note, float onset, int32_t t) {
    const DLNoteData* body = note.part.body;
    const double step = DLNoteTimeStep(&note, t);
    if (!(step > 0.0)) return false;
    const int32_t u = body->firstFrame + static_cast<int32_t>(std::lround((onset - note.placementStart) / step));
    const int32_t w = std::max(1, RoundToFrames(kRiseSeconds, step));
    const double before = MeanLevel(body, u - w, u);
    double after = MeanLevel(body, u, u + w);
    int32_t afterFrom = u;
    const int32_t lag = RoundToFrames(kRiseLagSeconds, step);
    for (int32_t s = 1; s <= lag; ++s) {
        const double later = MeanLevel(body, u + s, u + s + w);
        if (!std::isnan(later) && (std::isnan(after) || later > after)) {
            after = later;
            afterFrom = u + s;
        }
    }
    if (std::isnan(before) || std::isnan(after)) return false;
    const bool sounded = u - 2 * w >= body->firstFrame;  // over the window before the rise window too
    const double earlier = sounded ? MeanLevel(body, u - 2 * w, u - w) : 0.0;
    if (sounded) {
        double released = 0.0;
        const int32_t releasedAt = LowestLevelFrame(body, u - w, u + 1, &released);
        if (releasedAt >= 0 && released < earlier * kReleasedShare) {
            return RisesAbove(after, released, kRiseFactor) && RiseIsOwn(body, releasedAt, 1, afterFrom, w);
        }
    }
    if (!RisesAbove(after, before, kRiseFactor) || !RiseIsOwn(body, u - w, w, afterFrom, w)) return false;
    if (sounded) {
        if (!RisesAbove(after, earlier, kComeBackFactor)) return false;
        if (!(earlier < before * kDecayingFactor)) {  // decaying into the onset
            const double next = MeanLevel(body, u + w, u + 2 * w);
            return std::isnan(next) || RisesAbove(next, before, kComeBackFactor);
        }
    }
    const double lasting = MeanLevel(body, u + kLastingFrom * w, u + kLastingTo * w);
    return !std::isnan(lasting) && RisesAbove(lasting, before, kComeBackFactor);
}

// Splits the new pitched notes of the track t from the current pass's first note on at each of the
// times (ascending) that lies more than 0.035 s inside one; with ownRiseOnly only where the note's own
// level rises (LevelRisesAt).
void SplitNewNotesAtTimes(const std::vector<float>& times, int32_t t, bool ownRiseOnly) {
    EditLockGuard edit;
    NoteImageCacheLock images;
    uint32_t from = LivePassFirstNote >= 0 ? static_cast<uint32_t>(LivePassFirstNote) : 0;
    for (const float onset : times) {
        int32_t touched = -1;
        for (uint32_t i = from; i < ListOf(t).count; ++i) {
            const DLNote& note = ListOf(t).notes[i];
            if (!(note.placementStart <= onset + 0.001f && note.placementEnd >= onset - 0.001f)) continue;
            if (!IsNewPitched(note.part.body)) continue;
            if (touched < 0) touched = static_cast<int32_t>(i);
            if (note.placementStart + 0.035f < onset && onset < note.placementEnd - 0.035f &&
                (!ownRiseOnly || LevelRisesAt(note, onset, t))) {
                DLSplitNote(2, static_cast<int32_t>(i), kSplitNoLock, t, kSplitInPlace, kSplitSnap, kSplitRoundNearest,
                            onset);
            }
        }
        if (touched >= 0) from = static_cast<uint32_t>(touched);
    }
}

}  // namespace

void NewNotesSplitAtOnsets(int32_t track) {
    const int32_t t = DLResolveTrack(track);
    if (t < 0) return;
    SplitNewNotesAtTimes(AnalysisOnsetList, t, true);
}

namespace {

// A start this far after the latest onset before it or more was found late; one further than
// kLateTo belongs to no onset. A note found 40 to 50 ms after its attack is already late: the onset heard
// there marks the attack better than the start the analysis gave it.
constexpr double kLateFrom = 0.04;
constexpr double kLateTo = 0.15;
// An onset up to this far after a start still counts as the start's own (the onset split's margin).
constexpr double kStartSlack = 0.035;
// Notes closer in pitch than this (semitones) are one pitch.
constexpr double kSamePitch = 0.5;
// A note of the same pitch that started this long before an onset is no longer looked for.
constexpr double kOwnerLookBack = 10.0;

// The pitch number of the body's first frame with a fundamental; NaN without one.
double FirstPitch(const DLNoteData* body) {
    const int32_t frames = NoteDataPitchFrameCount(body);
    for (int32_t j = 0; j < frames; ++j) {
        if (body->pitch[j] > 0.0f) return DLFrequencyToPitch(body->pitch[j], 440.0);
    }
    return std::numeric_limits<double>::quiet_NaN();
}

// The latest onset at or before `time`; NaN when there is none.
double LatestOnsetUpTo(const std::vector<float>& onsets, double time) {
    const auto after =
        std::upper_bound(onsets.begin(), onsets.end(), time, [](double t, float onset) { return t < onset; });
    return after == onsets.begin() ? std::numeric_limits<double>::quiet_NaN() : static_cast<double>(*(after - 1));
}

struct StartCandidate {
    uint32_t index;
    double start;
    double pitch;
};

}  // namespace

void NewNotesStartAtOnsets(int32_t track) {
    const int32_t t = DLResolveTrack(track);
    if (t < 0 || AnalysisOnsetList.empty()) return;
    EditLockGuard edit;
    NoteImageCacheLock images;
    const uint32_t from = LivePassFirstNote >= 0 ? static_cast<uint32_t>(LivePassFirstNote) : 0;

    // The new pitched notes in order of their starts, each with its first pitch.
    std::vector<StartCandidate> notes;
    for (uint32_t i = from; i < ListOf(t).count; ++i) {
        const DLNote& note = ListOf(t).notes[i];
        if (!IsNewPitched(note.part.body) || NoteDataFrameCount(note.part.body) <= 0) continue;
        const double pitch = FirstPitch(note.part.body);
        if (!std::isnan(pitch)) notes.push_back({i, static_cast<double>(note.placementStart), pitch});
    }
    std::sort(notes.begin(), notes.end(), [](const StartCandidate& a, const StartCandidate& b) {
        return a.start < b.start || (a.start == b.start && a.index < b.index);
    });

    // Every decision is taken on the notes as the analysis left them; the moves follow.
    std::vector<std::pair<uint32_t, double>> moves;
    for (size_t c = 0; c < notes.size(); ++c) {
        const StartCandidate& late = notes[c];
        const double onset = LatestOnsetUpTo(AnalysisOnsetList, late.start + kStartSlack);
        if (std::isnan(onset)) continue;
        const double lag = late.start - onset;
        if (lag < kLateFrom || lag > kLateTo) continue;
        // A note of the same pitch that sounds after the onset and starts before this one owns the onset.
        bool owned = false;
        for (size_t d = c; d-- > 0 && !owned && notes[d].start >= onset - kOwnerLookBack;) {
            if (std::fabs(notes[d].pitch - late.pitch) >= kSamePitch || !(notes[d].start < late.start)) continue;
            owned = static_cast<double>(ListOf(t).notes[notes[d].index].placementEnd) > onset;
        }
        if (!owned) moves.emplace_back(late.index, lag);
    }
    for (const auto& [index, lag] : moves) {
        DLNote* note = &ListOf(t).notes[index];
        const double step = DLNoteTimeStep(note, t);
        if (!(step > 0.0)) continue;
        NoteGrowFrontRising(note, t, static_cast<int32_t>(std::lround(lag / step)));
    }
}

void NewNotesSplitAtVocalNoteEnds(int32_t track) {
    const int32_t t = DLResolveTrack(track);
    if (t < 0 || VocalNoteEndTimes.empty()) return;
    std::vector<float> times = VocalNoteEndTimes;
    std::sort(times.begin(), times.end());
    SplitNewNotesAtTimes(times, t, false);
}

namespace {

// The pitch-change split, with the re-attack passes after it when reattacks is set; the full pass
// then sorts the notes. The note images are dropped.
void SplitNewNotesAtPitchChanges(const DLRunSettings& run, uint32_t firstIndex, int32_t t, bool reattacks) {
    EditLockGuard edit;
    {
        NoteImageCacheLock images;
        const bool pitchChanges = FeppingSplitsAtPitchChanges();
        for (uint32_t i = firstIndex; i < ListOf(t).count; ++i) {
            if (!IsNewPitched(ListOf(t).notes[i].part.body)) continue;
            const double step = DLNoteTimeStep(&ListOf(t).notes[i], t);
            if (!(step > 0.0)) continue;
            if (pitchChanges) {
                for (;;) {
                    const DLNoteData* body = ListOf(t).notes[i].part.body;
                    const int32_t change = FindPitchChange(run, body, t, step);
                    if (change < 0 || !SplitAtFrame(t, i, change, step)) break;
                }
            }
            if (reattacks) ReattackPasses(run, t, i, step);
        }
    }
    if (reattacks) DLSortNotes(0, t, 0, 0, 0, false);
    AnnounceDocumentChange({DocumentChange::NoteImagesStale, -1, -1, kNoteImagesDropAtNextPass});
}

}  // namespace

void NewNotesSplitAtPitchChanges(uint32_t firstIndex, int32_t track, const DLRunSettings& run) {
    const int32_t t = DLResolveTrack(track);
    if (t < 0) return;
    SplitNewNotesAtPitchChanges(run, firstIndex, t, true);
}

void NewNotesSplitAtPitchSteps(uint32_t firstIndex, int32_t track, const DLRunSettings& run) {
    const int32_t t = DLResolveTrack(track);
    if (t < 0) return;
    SplitNewNotesAtPitchChanges(run, firstIndex, t, false);
}

void NewNotesTrimSilence(uint32_t firstIndex, int32_t track) {
    const int32_t t = DLResolveTrack(track);
    if (t < 0) return;
    for (uint32_t i = firstIndex; i < ListOf(t).count; ++i) {
        DLNote* note = &ListOf(t).notes[i];
        DLNoteData* body = note->part.body;
        if (!IsNewBody(body) || NoteDataFrameCount(body) <= 0) continue;
        const bool percussion = NoteDataIsPercussion(body);
        const float threshold = percussion ? 0.5f : 1.0f;
        const uint32_t minimum = percussion ? 1 : 0;
        const int32_t frames = NoteDataFrameCount(body);
        auto layerAbove = [&](uint32_t k, uint32_t l, int32_t position) {
            return body->harmonics[k]->amplitude[size_t{l} * frames + position] > threshold;
        };
        auto layerSounds = [&](uint32_t k, uint32_t l) {
            for (int32_t p = 0; p < frames; ++p) {
                if (layerAbove(k, l, p)) return true;
            }
            return false;
        };
        while (body->harmonicCount > minimum && !layerSounds(body->harmonicCount - 1u, 0)) --body->harmonicCount;

        int32_t lastEnd = 1;
        for (int32_t p = frames - 1; p >= 0 && lastEnd == 1; --p) {
            for (uint32_t k = 0; k < body->harmonicCount; ++k) {
                if (body->layerCounts[k] > 0 && layerAbove(k, 0, p)) {
                    lastEnd = std::max(1, p + 1);
                    break;
                }
            }
        }
        if (lastEnd < frames) {
            const float r = static_cast<float>(lastEnd) / static_cast<float>(frames);
            const float newEnd = note->start + (note->end - note->start) * r;
            note->end = newEnd;
            note->placementEnd = newEnd;
            note->sortedEnd = note->sortedStart + (note->sortedEnd - note->sortedStart) * r;
            note->sourceEnd = note->sourceStart + (note->sourceEnd - note->sourceStart) * r;
            NoteDataRestrideFrames(body, lastEnd);
            body->endFrame = body->firstFrame + lastEnd;
        }

        const int32_t kept = NoteDataFrameCount(body);
        uint8_t counts[kMaxHarmonics];
        std::copy(body->layerCounts, body->layerCounts + kMaxHarmonics, counts);
        bool fewer = false;
        for (uint32_t k = 0; k < body->harmonicCount; ++k) {
            for (uint32_t l = 1; l < counts[k]; ++l) {
                bool sounds = false;
                for (int32_t p = 0; p < kept && !sounds; ++p) {
                    sounds = body->harmonics[k]->amplitude[size_t{l} * kept + p] > threshold;
                }
                if (!sounds) {
                    counts[k] = static_cast<uint8_t>(l);
                    fewer = true;
                    break;
                }
            }
        }
        if (fewer) NoteDataRebuildHarmonics(body, kFramesOfBody, kKeepHarmonicCount, counts, kKeepPercussion, 0.0);
    }
}

void NewNotesCopyPitchToFormant(uint32_t firstIndex, int32_t track) {
    const int32_t t = DLResolveTrack(track);
    if (t < 0) return;
    for (uint32_t i = firstIndex; i < ListOf(t).count; ++i) {
        DLNoteData* body = ListOf(t).notes[i].part.body;
        if (!IsNewBody(body) || body->formant == nullptr || body->pitch == nullptr) continue;
        std::copy(body->pitch, body->pitch + NoteDataPitchFrameCount(body), body->formant);
    }
}

void RetuneRecentNotes(uint32_t firstIndex, int32_t singleNote, int32_t track) {
    const int32_t t = DLResolveTrack(track);
    if (t < 0 || (DLTracks[t].flags & kTrackFlagRetune) == 0) return;
    DLNoteList& list = ListOf(t);
    if (list.count == 0) return;
    const double horizon = DLTrackDuration(t) - 20.0;
    auto deviation = [](const DLNote& note) {
        const double rounded = std::trunc(note.part.pitch + 0.5);
        const double reference = DLPitchToFrequency(rounded, 440.0);
        return (note.part.frequency - reference) / (reference / 34.634308);
    };
    std::vector<uint32_t> examined;
    for (int64_t i = static_cast<int64_t>(list.count) - 1; i >= static_cast<int64_t>(firstIndex); --i) {
        const DLNote& note = list.notes[i];
        if (singleNote < 0 && horizon > 0.0 && note.sortedEnd < horizon) break;
        examined.push_back(static_cast<uint32_t>(i));
    }
    uint32_t sharp = 0, flat = 0, off = 0;
    for (uint32_t i : examined) {
        const double d = deviation(list.notes[i]);
        if (d > 0.3) ++sharp;
        if (d < -0.3) ++flat;
        if (std::fabs(d) > 0.2) ++off;
    }
    const double n = static_cast<double>(examined.size());
    if (examined.size() < 4 || off < 0.7 * n || std::max(sharp, flat) < 0.51 * n) return;
    auto retune = [&](DLNote& note) {
        const double d = deviation(note);
        if (flat > sharp && d > 0.3) note.part.pitch += 1.0f;
        else if (sharp >= flat && d < -0.3) note.part.pitch -= 1.0f;
    };
    if (singleNote >= 0) {
        if (static_cast<uint32_t>(singleNote) < list.count) retune(list.notes[singleNote]);
        return;
    }
    for (uint32_t i : examined) retune(list.notes[i]);
}

namespace {

// A note's level summed over its own frames and the largest such sum of another note over the same
// frames (for a note shorter than 0.2 s, over a 0.2 s window centred on it).
struct NeighbourLevels {
    double own = 0.0;
    double loudest = 0.0;
};

// NeighbourLevels of note noteIndex of track t, the level at a frame being the sum of the amplitudes of
// the given layer (kEveryLayer: all) of harmonics below endHarmonic (0: all); other notes `counts`
// refuses are passed over. Nothing without a body or a time step.
template <typename Counts>
std::optional<NeighbourLevels> MeasureNeighbourLevels(int32_t t, uint32_t noteIndex, uint32_t layer,
                                                      uint32_t endHarmonic, Counts counts) {
    const DLNoteList& list = ListOf(t);
    const DLNote& note = list.notes[noteIndex];
    if (note.part.body == nullptr) return std::nullopt;
    const double step = DLTracks[t].timeStep;
    if (!(step > 0.0)) return std::nullopt;
    auto level = [layer, endHarmonic](const DLNote& n, int32_t frame) {
        return static_cast<double>(NoteHarmonicEnergyAtTrackFrame(&n, 0, frame, layer, 0, endHarmonic, nullptr, nullptr));
    };
    const int32_t frames = NoteDataFrameCount(note.part.body);
    const int32_t s = DLTimeToFrame(t, note.placementStart);
    const int32_t e = s + frames;
    NeighbourLevels levels;
    for (int32_t f = s; f < e; ++f) levels.own += level(note, f);
    const int32_t h = std::max(0, RoundToFrames(0.2, step) - frames) / 2;
    const int32_t w0 = std::max(0, s - h);
    const int32_t w1 = e + h;
    auto compare = [&](const DLNote& other) {
        if (other.part.body == nullptr || !counts(other)) return;
        const int32_t sj = DLTimeToFrame(t, other.placementStart);
        const int32_t ej = sj + NoteDataFrameCount(other.part.body);
        double sum = 0.0;
        for (int32_t f = std::max(sj, w0); f < std::min(ej, w1); ++f) sum += level(other, f);
        levels.loudest = std::max(levels.loudest, sum);
    };
    for (int64_t j = static_cast<int64_t>(noteIndex) - 1; j >= 0; --j) {
        if (list.notes[j].placementStart < note.placementStart - 30.0f) break;
        compare(list.notes[j]);
    }
    for (uint32_t j = noteIndex + 1; j < list.count; ++j) {
        if (list.notes[j].placementStart > note.placementEnd) break;
        compare(list.notes[j]);
    }
    return levels;
}

// A release or reverb tail rings on after the truth of its note has ended, and the analysis may find it
// again as a note of its own where other voices are struck. Such a note lies far under the loudest voice
// sounding with it (kTailUnderLoudestDecibels, every layer of every harmonic), at the pitch of a note that
// ended at most kTailAfterSeconds before it starts, and its level over its first kTailHeadSeconds stays
// kTailUnderPeakDecibels under that note's peak: a new stroke of the pitch comes back near its earlier
// strokes' level, and a quiet voice of another pitch has no note before it to be the tail of.
constexpr float kTailUnderLoudestDecibels = 16.0f;
constexpr float kTailUnderPeakDecibels = 6.0f;
constexpr float kTailAfterSeconds = 1.0f;
constexpr double kTailHeadSeconds = 0.1;
constexpr double kSamePitchCents = 50.0;

// Whether two notes' summary frequencies (Hz; 0 when a note has none) lie within kSamePitchCents.
bool SamePitch(double a, double b) {
    return a > 0.0 && b > 0.0 && std::fabs(1200.0 * std::log2(a / b)) <= kSamePitchCents;
}

// The highest level (every layer of every harmonic) of the body's first `frames` frames (all: kFramesOfBody).
double PeakLevel(const DLNoteData* body, uint32_t frames) {
    const int32_t count = NoteDataFrameCount(body);
    const int32_t end = body->firstFrame + (frames == kFramesOfBody ? count : std::min<int32_t>(count, frames));
    double peak = 0.0;
    for (int32_t f = body->firstFrame; f < end; ++f) {
        peak = std::max(peak, static_cast<double>(NoteDataHarmonicEnergy(body, f, kEveryLayer, 0, 0, nullptr)));
    }
    return peak;
}

// The pitched note before note i of track t at its pitch that ended latest, at most kTailAfterSeconds
// before note i starts; -1 when there is none.
int64_t TailedNote(int32_t t, uint32_t i) {
    const DLNoteList& list = ListOf(t);
    const DLNote& note = list.notes[i];
    int64_t latest = -1;
    for (int64_t j = static_cast<int64_t>(i) - 1; j >= 0; --j) {
        const DLNote& other = list.notes[j];
        if (other.placementStart < note.placementStart - 30.0f) break;
        if (other.part.body == nullptr || NoteDataIsPercussion(other.part.body)) continue;
        if (other.end > note.start + 1e-4f || other.end <= note.start - kTailAfterSeconds) continue;
        if (!SamePitch(note.part.frequency, other.part.frequency)) continue;
        if (latest < 0 || other.end > list.notes[latest].end) latest = j;
    }
    return latest;
}

// The cheap tests first: most notes have no note of their pitch just before them.
bool IsReleaseTail(int32_t t, uint32_t i) {
    const DLNote& note = ListOf(t).notes[i];
    const int64_t before = TailedNote(t, i);
    if (before < 0) return false;
    const double step = NoteDataFrameTimeStep(note.part.body, 0);
    if (!(step > 0.0)) return false;
    const uint32_t head = static_cast<uint32_t>(2 * RoundToFrames(kTailHeadSeconds / 2.0, step));
    if (!(PeakLevel(note.part.body, head) <
          DecibelsToGain(-kTailUnderPeakDecibels) * PeakLevel(ListOf(t).notes[before].part.body, kFramesOfBody))) {
        return false;
    }
    const std::optional<NeighbourLevels> levels = MeasureNeighbourLevels(
        t, i, kEveryLayer, 0, [](const DLNote& other) { return !NoteDataIsPercussion(other.part.body); });
    return levels && levels->own < DecibelsToGain(-kTailUnderLoudestDecibels) * levels->loudest;
}

}  // namespace

void NewNotesDeleteReleaseTails(uint32_t firstIndex, int32_t track) {
    const int32_t t = DLResolveTrack(track);
    if (t < 0) return;
    std::vector<uint32_t> tails;
    for (uint32_t i = firstIndex; i < ListOf(t).count; ++i) {
        if (IsNewPitched(ListOf(t).notes[i].part.body) && IsReleaseTail(t, i)) tails.push_back(i);
    }
    for (auto i = tails.rbegin(); i != tails.rend(); ++i) DLDeleteNote(*i, t, kFepOfTrack, 0, true);
}

namespace {

// A note picked up where no onset was heard (NewNotesStartUnheardAtOnsets): an onset within kLateFrom of
// its start is its own, and NewNotesStartAtOnsets has brought starts found up to kLateTo after their
// onsets back to them. A note of its pitch that ended less than kRepeatedWithin before it, or still sounds,
// makes it a stroke of a repeated pitch the detector may not hear over the note before; a first frame
// under kEnteringShare of the note's highest over its first kTailHeadSeconds shows it picked up as it came
// in. A note left after those, under a louder voice, was picked up where it came out from under that voice
// and found late: up to kFoundLateWithin after the latest onset, it goes back to it.
constexpr double kRepeatedWithin = 0.3;
constexpr double kEnteringShare = 0.3;
constexpr double kFoundLateWithin = 0.2;
// So a note of its pitch never sounds at the onset a note found late goes back to.
static_assert(kFoundLateWithin <= kRepeatedWithin);

// Whether an onset lies within kLateFrom of `time`.
bool OnsetNear(const std::vector<float>& onsets, double time) {
    const auto next = std::lower_bound(onsets.begin(), onsets.end(), time - kLateFrom,
                                       [](float onset, double t) { return onset < t; });
    return next != onsets.end() && *next <= time + kLateFrom;
}

// A pitched note of track t by its start, end and summary frequency (Hz; 0 when it has none).
struct PitchedSpan {
    uint32_t index;
    double start;
    double end;
    double frequency;
};

// Whether spans[s] goes on from a note before it: one within kSamePitchCents of its pitch that ended less
// than kRepeatedWithin before it or still sounds, or one of any pitch that ends within halfFrame of its
// start. spans is in order of starts.
bool GoesOnFromANoteBefore(const std::vector<PitchedSpan>& spans, size_t s, double halfFrame) {
    const PitchedSpan& note = spans[s];
    const auto first = std::lower_bound(spans.begin(), spans.begin() + static_cast<std::ptrdiff_t>(s),
                                        note.start - kOwnerLookBack,
                                        [](const PitchedSpan& span, double t) { return span.start < t; });
    for (auto other = first; other != spans.begin() + static_cast<std::ptrdiff_t>(s); ++other) {
        if (other->start >= note.start) break;
        if (std::fabs(other->end - note.start) <= halfFrame) return true;
        if (other->end > note.start - kRepeatedWithin && SamePitch(other->frequency, note.frequency)) {
            return true;
        }
    }
    return false;
}

// Whether note i of track t, which starts where nothing was heard, came in as a voice of its own: its
// level rises into its first kTailHeadSeconds from a first frame under kEnteringShare of its highest
// there, or no other pitched note sounding with it is louder.
bool EntersOnItsOwn(int32_t t, uint32_t i) {
    const DLNoteData* body = ListOf(t).notes[i].part.body;
    const double step = NoteDataFrameTimeStep(body, 0);
    if (!(step > 0.0)) return true;
    const uint32_t head = static_cast<uint32_t>(2 * RoundToFrames(kTailHeadSeconds / 2.0, step));
    if (PeakLevel(body, 1) < kEnteringShare * PeakLevel(body, head)) return true;
    const std::optional<NeighbourLevels> levels = MeasureNeighbourLevels(
        t, i, kEveryLayer, 0, [](const DLNote& other) { return !NoteDataIsPercussion(other.part.body); });
    return !levels || levels->own >= levels->loudest;
}

}  // namespace

void NewNotesStartUnheardAtOnsets(uint32_t firstIndex, int32_t track) {
    const int32_t t = DLResolveTrack(track);
    if (t < 0 || AnalysisOnsetList.empty()) return;
    std::vector<PitchedSpan> spans;
    for (uint32_t i = 0; i < ListOf(t).count; ++i) {
        const DLNote& note = ListOf(t).notes[i];
        if (note.part.body == nullptr || NoteDataIsPercussion(note.part.body)) continue;
        spans.push_back({i, note.placementStart, note.placementEnd, note.part.frequency});
    }
    std::sort(spans.begin(), spans.end(), [](const PitchedSpan& a, const PitchedSpan& b) {
        return a.start < b.start || (a.start == b.start && a.index < b.index);
    });
    const double halfFrame = DLTracks[t].timeStep / 2.0;
    std::vector<std::pair<uint32_t, double>> moves;  // note index, seconds since the latest onset
    for (size_t s = 0; s < spans.size(); ++s) {
        const uint32_t i = spans[s].index;
        const DLNoteData* body = ListOf(t).notes[i].part.body;
        if (i < firstIndex || !IsNewPitched(body) || NoteDataFrameCount(body) <= 0) continue;
        const double lag = spans[s].start - LatestOnsetUpTo(AnalysisOnsetList, spans[s].start);
        if (!(lag <= kFoundLateWithin) || OnsetNear(AnalysisOnsetList, spans[s].start) ||
            GoesOnFromANoteBefore(spans, s, halfFrame) || EntersOnItsOwn(t, i)) {
            continue;
        }
        moves.emplace_back(i, lag);
    }
    for (const auto& [index, lag] : moves) {
        DLNote* note = &ListOf(t).notes[index];
        const double step = DLNoteTimeStep(note, t);
        if (step > 0.0) NoteGrowFrontRising(note, t, static_cast<int32_t>(std::lround(lag / step)));
    }
}

float NoteNoiseScore(int32_t track, uint32_t noteIndex) {
    const int32_t t = DLResolveTrack(track);
    if (t < 0 || noteIndex >= ListOf(t).count) return 0.0f;
    const std::optional<NeighbourLevels> levels =
        MeasureNeighbourLevels(t, noteIndex, 0, 16, [](const DLNote&) { return true; });
    if (!levels || levels->own >= levels->loudest) return 0.0f;
    const double score = (AmplitudeToDecibels(static_cast<float>(levels->loudest)) -
                          AmplitudeToDecibels(static_cast<float>(levels->own))) / 30.0;
    return static_cast<float>(std::clamp(score, 0.0, 1.0));
}

void NotesComputeNoiseLevels(int32_t track, float timeLimit) {
    const int32_t t = DLResolveTrack(track);
    if (t < 0 || (DLTracks[t].flags & kTrackFlagRetune) != 0 || ListOf(t).count == 0) return;
    DLNoteList& list = ListOf(t);
    float from = timeLimit;
    for (uint32_t i = 0; i < list.count; ++i) {
        if ((list.notes[i].levelFlags & 1) == 0) {
            from = list.notes[i].placementStart;
            break;
        }
    }
    from -= 1.0f;
    for (uint32_t i = 0; i < list.count; ++i) {
        DLNote& note = list.notes[i];
        if (note.placementEnd < from) continue;
        if (timeLimit > 0.0f && !(note.placementEnd < timeLimit)) continue;
        const double value = std::clamp(NoteNoiseScore(t, i) * 255.0 + 0.5001, 0.0, 255.0);
        note.levels[0] = 0;
        note.levels[1] = 0;
        note.levels[2] = static_cast<uint8_t>(value);
        note.levelFlags |= 1;
    }
}

void NotesDeleteNoisy(int32_t track) {
    const int32_t t = DLResolveTrack(track);
    if (t < 0) return;
    uint32_t i = 0;
    while (i < ListOf(t).count) {
        if (NoteNoiseScore(t, i) >= 0.1f) {
            DLDeleteNote(i, t, kFepOfTrack, 0, true);
            continue;
        }
        ++i;
    }
}
