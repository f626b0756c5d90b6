// The onset curve of a track (see onset_curve.h).
#include "recognition/onset_curve.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "document/harmonics/frequency_pitch.h"
#include "document/tracks/layer_record.h"
#include "document/notes/note_access.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"

OnsetCurveCacheState OnsetCurveCache = {nullptr, 0};

namespace {

// A fep finds the bar lines of its new notes before the track's default layers are made, and the
// visibility rule hides a note whose layer has no record while a fep runs: without this the curve of a
// fepped file would be silent and every fep would get the search's starting bar length. Such a note is
// heard here unless the note itself is hidden.
bool AwaitsItsLayer(const DLNote& note, int32_t track) {
    if (!FeppingInProgress || (note.flags & kNoteHidden) != 0 || note.part.body == nullptr) return false;
    uint16_t layerId = note.part.body->layerBlock[0].layerId;
    if (layerId >= kLayerZeroId) layerId = 0;
    return DLFindLayerRecord(layerId, track) == nullptr;
}

// Columns of the pitch grid: pitch numbers 24 .. 87.
constexpr int32_t kGridColumns = 64;
constexpr int32_t kLowestGridPitch = 24;
constexpr double kLoudnessExponent = 0.6020599913;
// Note weights: +10 dB, +5 dB, 0 dB and -10 dB.
constexpr float kPlus10Db = 3.1622777f;
constexpr float kPlus5Db = 1.7782794f;
constexpr float kMinus10Db = 0.31622776f;
// The rise is spread over the onset row and two rows either side.
constexpr float kNearShare = 0.6667f;
constexpr float kFarShare = 0.3333f;
// A snap peak must be louder than this.
constexpr float kSnapThreshold = 512.0f;

float NoteWeight(const DLNoteData* body) {
    const float f = body->pitch != nullptr ? body->pitch[0] : 0.0f;
    if ((body->flags & kNoteDataShiftFrequencies) != 0) {
        if (f < 100.0f) return kPlus10Db;
        if (f < 150.0f) return kPlus5Db;
        return 1.0f;
    }
    if (NoteDataIsPercussion(body)) return kMinus10Db;
    if (f < 150.0f) return kPlus10Db;
    if (f <= 1000.0f) return 1.0f;
    return kMinus10Db;
}

// The summed amplitude of every harmonic and layer at frame position j.
double AmplitudeSumAt(const DLNoteData* body, int32_t j) {
    const int32_t frames = NoteDataFrameCount(body);
    double sum = 0.0;
    for (uint32_t k = 0; k < body->harmonicCount; ++k) {
        const DLHarmonicData* h = body->harmonics[k];
        if (h == nullptr || h->amplitude == nullptr) continue;
        for (uint32_t l = 0; l < body->layerCounts[k]; ++l) sum += h->amplitude[l * frames + j];
    }
    return sum;
}

bool AllSilent(const DLNoteData* body) {
    for (int32_t j = 0; j < NoteDataFrameCount(body); ++j) {
        if (AmplitudeSumAt(body, j) != 0.0) return false;
    }
    return true;
}

int32_t GridColumn(float frequency) {
    if (!(frequency > 0.0f)) return 0;
    const double pitch = FreqToPitch(frequency, 440.0f);
    return std::clamp(static_cast<int32_t>(std::trunc(pitch + 0.5)) - kLowestGridPitch, 0, kGridColumns - 1);
}

// Adds the weighted amplitudes of one note to the grid rows of the window.
void AddNote(const DLNote& note, int32_t track, double step, int32_t firstFrame, uint32_t n, std::vector<float>& grid) {
    const DLNoteData* body = note.part.body;
    const float weight = NoteWeight(body);
    const double noteStep = DLNoteTimeStep(&note, track);
    const int32_t frames = NoteDataFrameCount(body);
    bool havePrevious = false;
    int64_t previous = 0;
    for (int32_t j = 0; j < frames; ++j) {
        const double t = static_cast<double>(note.placementStart) + noteStep * j;
        const int64_t row = static_cast<int64_t>(std::trunc(t / step + 0.5 - firstFrame));
        if (row < 0 || row >= static_cast<int64_t>(n)) continue;
        const float a = static_cast<float>(AmplitudeSumAt(body, j));
        const int32_t column = GridColumn(body->pitch[NoteDataIsPercussion(body) ? 0 : j]);
        const int64_t from = havePrevious ? previous : row;
        for (int64_t r = from; r <= row; ++r) grid[static_cast<size_t>(r) * kGridColumns + column] += a * weight;
        havePrevious = true;
        previous = row + 1;
    }
}

// The largest cell of row k in columns c - 1 .. c + 1.
float NeighbourhoodMax(const std::vector<float>& grid, uint32_t k, int32_t c) {
    float best = 0.0f;
    for (int32_t x = std::max(0, c - 1); x <= std::min(kGridColumns - 1, c + 1); ++x) {
        best = std::max(best, grid[static_cast<size_t>(k) * kGridColumns + x]);
    }
    return best;
}

bool IsPeak(const float* curve, uint32_t n, int64_t i, float threshold) {
    if (i < 1 || i >= static_cast<int64_t>(n) - 1) return false;
    const float v = curve[i];
    return v > threshold && v > curve[i - 1] && v >= curve[i + 1];
}

}  // namespace

float NoteLoudness(float a) {
    if (a <= 0.0f) return 0.0f;
    return static_cast<float>(std::pow(static_cast<double>(a) / 32767.0, kLoudnessExponent));
}

float* OnsetCurve(uint32_t* length, int32_t track, float startTime, float endTime) {
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return nullptr;
    if (startTime < 0.0f) startTime = 0.0f;
    if (endTime < 0.0f) endTime = static_cast<float>(DLTrackDuration(track));
    const int32_t f0 = DLTimeToFrame(track, startTime);
    const int32_t f1 = DLTimeToFrame(track, endTime);
    // A reversed window has no frames: its length is given as 0, not as a wrapped difference.
    const uint32_t n = f1 > f0 ? static_cast<uint32_t>(f1 - f0) : 0;
    if (length != nullptr) *length = n;
    if (n == 0 || !(record->timeStep > 0.0)) return nullptr;
    auto* curve = static_cast<float*>(std::calloc(n, sizeof(float)));
    if (curve == nullptr) return nullptr;
    std::vector<float> grid(static_cast<size_t>(n) * kGridColumns, 0.0f);

    const DLNoteList& list = record->noteLists[0];
    for (uint32_t i = 0; i < list.count; ++i) {
        const DLNote& note = list.notes[i];
        if (note.placementEnd < startTime) continue;
        if (note.placementStart > endTime) break;
        const DLNoteData* body = note.part.body;
        if (body == nullptr || !(DLNoteIsVisible(&note, track, false, false) || AwaitsItsLayer(note, track))) continue;
        if (NoteDataFrameCount(body) < 1 || body->harmonicCount == 0 || body->pitch == nullptr || AllSilent(body)) continue;
        AddNote(note, track, record->timeStep, f0, n, grid);
    }
    for (float& cell : grid) {
        if (cell != 0.0f) cell = NoteLoudness(cell);
    }
    for (uint32_t f = 0; f < n; ++f) {
        for (int32_t c = 0; c < kGridColumns; ++c) {
            uint32_t onset = 0;
            float base = 0.0f;
            if (f == 0) {
                onset = 0;
            } else if (NeighbourhoodMax(grid, f - 1, c) == 0.0f) {
                onset = f;
            } else if (f >= 2 && NeighbourhoodMax(grid, f - 2, c) > 0.0f &&
                       NeighbourhoodMax(grid, f - 2, c) < NeighbourhoodMax(grid, f - 1, c)) {
                onset = f - 2;
                base = NeighbourhoodMax(grid, f - 2, c);
            } else {
                onset = f - 1;
                base = NeighbourhoodMax(grid, f - 1, c);
            }
            const float rise = std::max(0.0f, grid[static_cast<size_t>(f) * kGridColumns + c] - base);
            if (rise == 0.0f) continue;
            curve[onset] += rise;
            if (onset >= 1) curve[onset - 1] += kNearShare * rise;
            if (onset + 1 < n) curve[onset + 1] += kNearShare * rise;
            if (onset >= 2) curve[onset - 2] += kFarShare * rise;
            if (onset + 2 < n) curve[onset + 2] += kFarShare * rise;
        }
    }
    return curve;
}

void FreeOnsetCurve(float** curve, uint32_t* length) {
    if (curve != nullptr) {
        std::free(*curve);
        *curve = nullptr;
    }
    if (length != nullptr) *length = 0;
}

void BuildOnsetCurveCache(int32_t track) {
    if (DLTrackRecord(track) == nullptr) return;
    FreeOnsetCurveCache();
    OnsetCurveCache.curve = OnsetCurve(&OnsetCurveCache.length, track, -1.0f, -1.0f);
}

void FreeOnsetCurveCache() { FreeOnsetCurve(&OnsetCurveCache.curve, &OnsetCurveCache.length); }

void SnapTimeToOnsetPeak(float* time, float range) {
    if (time == nullptr) return;
    if (*time < 0.0f) {
        *time = 0.0f;
        return;
    }
    const DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr) return;
    const double step = record->timeStep;
    auto frameTime = [&](int64_t frame) { return static_cast<float>(static_cast<double>(frame) * step); };
    const int32_t fT = DLTimeToFrame(-1, *time);
    *time = frameTime(fT);
    const int32_t rF = DLTimeToFrame(-1, range);
    const int64_t c = DLTimeToFrame(-1, std::min(0.0f, *time - range) + range);
    const float windowStart = std::max(0.0f, *time - range);
    const float windowEnd = std::min(*time + range, static_cast<float>(DLTrackDuration(-1)));
    uint32_t n = 0;
    float* curve = OnsetCurve(&n, -1, windowStart, windowEnd);
    if (curve == nullptr) return;
    if (rF >= 1) {
        if (IsPeak(curve, n, c, kSnapThreshold)) {
            *time = frameTime(static_cast<int64_t>(fT) - 1);
        } else {
            for (int32_t d = 0; d + 2 <= rF; ++d) {
                bool found = false;
                float earlier = kSnapThreshold;
                if (IsPeak(curve, n, c - 1 - d, kSnapThreshold)) {
                    earlier = curve[c - 1 - d];
                    *time = frameTime(static_cast<int64_t>(fT) - 2 - d);
                    found = true;
                }
                if (IsPeak(curve, n, c + 1 + d, earlier)) {
                    *time = frameTime(static_cast<int64_t>(fT) + d);
                    found = true;
                }
                if (found) break;
            }
        }
    }
    FreeOnsetCurve(&curve, &n);
}
