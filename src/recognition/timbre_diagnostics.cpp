// Timbre diagnostics (see timbre_diagnostics.h). Main thread.
#include "recognition/timbre_diagnostics.h"

#include <cmath>

#include "document/note_data.h"
#include "document/note_record.h"
#include "document/track_table.h"
#include "platform/wide_format.h"
#include "recognition/note_features.h"
#include "recognition/timbre_description.h"
#include "recognition/timbre_similarity.h"

namespace {

constexpr double kVariabilityWindowSeconds = 0.025;
constexpr uint32_t kFeatureTextUnits = 256;
char16_t FeatureText[kFeatureTextUnits];

double CurrentTimeStep(const DLNoteData* body) {
    if (DLCurrentTrack >= 0 && DLTracks[DLCurrentTrack].timeStep > 0.0) return DLTracks[DLCurrentTrack].timeStep;
    return body->timeStep;
}

// Scans the windows of length w; returns the descriptions built and adds the neighbour similarities.
uint32_t ScanWindows(const DLNoteData* body, float low, float high, int32_t w, double* sum) {
    uint32_t built = 0;
    TimbreDescription previous{};
    int32_t f = body->firstFrame;
    while (f <= body->endFrame - w) {
        TimbreDescription description{};
        if (!BuildTimbreDescription(low, high, &description, body, &f, w)) {
            f += 1;
            continue;
        }
        if (built > 0) *sum += TimbreSimilarity(description, previous, TimbreDescriptionSum(description));
        previous = description;
        ++built;
        f += w;
    }
    return built;
}

double MelOf(double hz) { return 2595.0 * std::log10(1.0 + hz / 700.0); }

}  // namespace

float NoteTimbreVariability(const DLNoteData* body) {
    if (body == nullptr) return 0.0f;
    const double step = CurrentTimeStep(body);
    const double frames = step > 0.0 ? std::trunc(kVariabilityWindowSeconds / step + 0.5) : 1.0;
    const int32_t w = frames < 1.0 ? 1 : static_cast<int32_t>(frames);
    float low = 0.0f;
    float high = 0.0f;
    NoteEnergyBand(body, &low, &high);
    double sum = 0.0;
    uint32_t built = ScanWindows(body, low, high, w, &sum);
    if (built == 0 && w > 1) built = ScanWindows(body, low, high, 1, &sum);
    if (built < 2) return 0.0f;
    return static_cast<float>(1.0 - sum / (built - 1));
}

const char16_t* NoteTimbreFeatureText(const DLNoteData* body) {
    fb_swprintf(FeatureText, kFeatureTextUnits, u"A %.2f, V %.2f, PV %.2f, TV %.2f",
                static_cast<double>(NoteAttackRatio(body)), static_cast<double>(NoteVibratoDepth(body)),
                static_cast<double>(NotePitchSpread(body)), static_cast<double>(NoteTimbreVariability(body)));
    return FeatureText;
}

double MelBandEdge(int32_t k) {
    const double low = MelOf(50.0);
    const double m = low + k * (MelOf(8000.0) - low) / 41.0;
    return 700.0 * (std::pow(10.0, m / 2595.0) - 1.0);
}

float NoteTypeWeight(const DLNote* note) {
    if (note == nullptr || note->part.body == nullptr) return 0.0f;
    const uint16_t id = note->part.body->layerBlock[0].layerId;
    float weight = 0.5f;
    switch (id) {
        case 0: weight = 0.1f; break;
        case 1: case 2: case 13: case 14: case 16: case 17: weight = 0.5f; break;
        case 3: case 7: case 8: case 9: case 10: case 11: case 15: weight = 0.7f; break;
        case 4: case 5: case 6: case 12: weight = 0.6f; break;
        case 18: case 19: weight = 1.0f; break;
        case 20: weight = 0.0f; break;
        case 65535: weight = 0.1f; break;
        default: break;
    }
    return weight * (1.0f - static_cast<float>(note->levels[0]) / 255.0f);
}
