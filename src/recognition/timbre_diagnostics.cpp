// Timbre diagnostics (see timbre_diagnostics.h). Main thread.
#include "recognition/timbre_diagnostics.h"

#include <algorithm>
#include <cmath>

#include "document/harmonics/frequency_pitch.h"
#include "document/harmonics/harmonic_access.h"
#include "document/notes/note_body_readers.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "platform/wide_format.h"
#include "recognition/layer_display.h"
#include "recognition/note_features.h"
#include "recognition/timbre_description.h"
#include "recognition/timbre_similarity.h"
#include "recognition/timbre_store.h"
#include "recognition/timbre_store_match.h"

namespace {

// Derives diagnostic figures and colours from a note body. Variability cuts the note into short
// windows, describes each one and averages how similar neighbours are; the feature text puts that
// figure beside three others in a shared static buffer. One colour looks a single frame up in the
// timbre store and shades the matching type's colour by the score, while the other is computed
// from the frame's harmonics alone, with the mel band edges as its filter bank. The note weight
// stands apart and needs only the layer id and a noise level.
constexpr double kVariabilityWindowSeconds = 0.025;
constexpr uint32_t kFeatureTextUnits = 256;
char16_t FeatureText[kFeatureTextUnits];

double CurrentTimeStep(const DLNoteData* body) {
    // The current track's step takes precedence; the body's own step serves when no track is
    // current or its step is not positive.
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
            // The failed build has moved f to the offending frame, so the scan resumes just past
            // it: a window from 100 that fails at 104 is followed by one from 105.
            f += 1;
            continue;
        }
        // The previous description is the last one built, so two neighbours may have rejected
        // frames between them.
        if (built > 0) *sum += TimbreSimilarity(description, previous, TimbreDescriptionSum(description));
        previous = description;
        ++built;
        f += w;
    }
    return built;
}

// The usual mel scale, on which 700 Hz is about 781 mel; MelBandEdge inverts it.
double MelOf(double hz) { return 2595.0 * std::log10(1.0 + hz / 700.0); }

}  // namespace

float NoteTimbreVariability(const DLNoteData* body) {
    if (body == nullptr) return 0.0f;
    const double step = CurrentTimeStep(body);
    // Adding 0.5 before truncating rounds to the nearest frame: a step of 0.01 s gives 2.5 + 0.5,
    // so 3 frames.
    const double frames = step > 0.0 ? std::trunc(kVariabilityWindowSeconds / step + 0.5) : 1.0;
    const int32_t w = frames < 1.0 ? 1 : static_cast<int32_t>(frames);
    float low = 0.0f;
    float high = 0.0f;
    NoteEnergyBand(body, &low, &high);
    double sum = 0.0;
    uint32_t built = ScanWindows(body, low, high, w, &sum);
    // The sum is still 0 here, since a scan that built nothing added nothing, so it can be reused.
    if (built == 0 && w > 1) built = ScanWindows(body, low, high, 1, &sum);
    if (built < 2) return 0.0f;
    // There is one similarity fewer than windows: three windows with similarities 0.9 and 0.7 give
    // 1 - 1.6 / 2 = 0.2.
    return static_cast<float>(1.0 - sum / (built - 1));
}

const char16_t* NoteTimbreFeatureText(const DLNoteData* body) {
    fb_swprintf(FeatureText, kFeatureTextUnits, u"A %.2f, V %.2f, PV %.2f, TV %.2f",
                static_cast<double>(NoteAttackRatio(body)), static_cast<double>(NoteVibratoDepth(body)),
                static_cast<double>(NotePitchSpread(body)), static_cast<double>(NoteTimbreVariability(body)));
    return FeatureText;
}

RGBColor NoteTimbreColour(const DLNoteData* body, int32_t frame) {
    const RGBColor black = MakeRGBColor(0, 0, 0);
    if (body == nullptr || body->harmonicCount == 0) return black;
    TimbreDescription query{};
    query.count = body->harmonicCount;
    // Slots are filled by storage position, not by harmonic number, and the query's phases stay 0.
    for (uint32_t k = 0; k < query.count; ++k) query.amplitude[k] = NoteDataHarmonicAmplitude(body, k, frame, kAllLayers);
    query.note = FreqToMidiNote(NotePitchAtFrame(body, frame), 440.0f);
    query.layerId = body->layerBlock[0].layerId == 65535 ? 0 : body->layerBlock[0].layerId;
    TimbreStoreClearMarks();
    int32_t best = -1;
    const float s = TimbreStoreMatch(query, &best, -1, nullptr, nullptr, nullptr, false, nullptr, -1, false);
    if (s < 0.1f || best < 0 || static_cast<uint32_t>(best) >= TimbreDescriptionCount) return black;
    const int32_t group = TimbreDescriptionTable[best]->groupIndex;
    if (group < 0 || static_cast<uint32_t>(group) >= TimbreGroupTableCount) return black;
    const uint32_t type = TimbreGroupTable[group]->typeId;
    const RGBColor c = DLLayerColourById(static_cast<uint16_t>(type));
    if (type == 0 || type == 65535) return c;
    const double grey = RGBColorRed8(DLLayerColourById(0)) / 255.0;
    // A score of 0.5 gives 0.4 / 0.5 = 0.8, and from 0.55 upwards the factor exceeds 1 and
    // brightens the type's colour. The separate case for 1 avoids dividing by 0; a component of 0
    // stays 0 even then.
    const double k = s >= 1.0f ? 255.0 : std::max(grey, (s - 0.1) / (1.0 - s));
    auto scaled = [k](uint32_t component) {
        return static_cast<uint32_t>(std::min(255.0, std::trunc(k * component)));
    };
    return MakeRGBColor(scaled(RGBColorRed8(c)), scaled(RGBColorGreen8(c)), scaled(RGBColorBlue8(c)));
}

RGBColor NoteSpectralColour(const DLNoteData* body, int32_t frame) {
    const RGBColor white = MakeRGBColor(255, 255, 255);
    const RGBColor black = MakeRGBColor(0, 0, 0);
    if (body == nullptr || frame < body->firstFrame || frame >= body->endFrame) return white;
    if (body->flags < 0 || body->harmonicCount == 0) return black;
    double total = 0.0;
    double lowShare = 0.0;
    double weightedFrequency = 0.0;
    // Indexed by band number 1..40; entry 0 is not used.
    double bands[41] = {};
    struct Partial {
        double amplitude;
        double frequency;
    };
    Partial partials[kMaxHarmonics] = {};
    uint32_t taken = 0;
    for (uint32_t k = 0; k < body->harmonicCount; ++k) {
        const DLHarmonicData* harmonic = body->harmonics[k];
        const uint32_t number = harmonic != nullptr ? harmonic->harmonicNumber : 0;
        if (number < 1 || number > 12) continue;
        const double f = NoteHarmonicFreqAtFrame(body, k, frame, kAllLayers);
        if (number >= 5 && f > 4000.0) continue;
        const double a = NoteDataHarmonicAmplitude(body, k, frame, kAllLayers);
        partials[taken++] = {a, f};
        total += a;
        if (number >= 2 && number <= 4) lowShare += a;
        weightedFrequency += f * a;
        // Triangular bands overlap by half, so a partial between two inner edges is split over two
        // bands: amplitude 10 a quarter of the way from edge 5 to edge 6 adds 7.5 to band 5 and
        // 2.5 to band 6.
        for (int32_t b = 1; b <= 40; ++b) {
            const double lo = MelBandEdge(b - 1);
            const double mid = MelBandEdge(b);
            const double hi = MelBandEdge(b + 1);
            if (f > lo && f <= mid) bands[b] += a * (f - lo) / (mid - lo);
            else if (f > mid && f < hi) bands[b] += a * (hi - f) / (hi - mid);
        }
    }
    if (total == 0.0) return black;
    const double f0 = NoteHarmonicFreqAtFrame(body, 0, frame, kAllLayers);
    if (f0 == 0.0) return white;
    const double mean = weightedFrequency / total;
    double spread = 0.0;
    for (uint32_t i = 0; i < taken; ++i) {
        // Measuring in units of the fundamental makes the spread independent of pitch: equal
        // partials at f0 and 3 f0 have d = -1 and 1, hence a spread of 1.
        const double d = (partials[i].frequency - mean) / f0;
        spread += partials[i].amplitude / total * d * d;
    }
    double cepstral = 0.0;
    // The cosine makes one full cycle over the bands, so energy in bands 1..10 and 31..40 raises
    // the sum and energy in 11..30 lowers it. Adding 1 makes an empty band contribute 0 instead of
    // log10(0).
    for (int32_t b = 1; b <= 40; ++b) cepstral += std::log10(bands[b] + 1.0) * std::cos(2.0 * M_PI * (b - 0.5) / 40.0);
    // Clamping comes before the cast because converting a negative double to an unsigned type is
    // undefined.
    auto clamp = [](double v) { return static_cast<uint32_t>(std::trunc(std::clamp(v, 0.0, 255.0))); };
    // Red runs from 255 at a coefficient of -35 down to 0 at 25; a coefficient of 0 gives 106.
    return MakeRGBColor(clamp(255.0 * (1.0 - (cepstral + 35.0) / 60.0)), clamp(255.0 * spread / 20.0),
                        clamp(255.0 * lowShare / total));
}

double MelBandEdge(int32_t k) {
    const double low = MelOf(50.0);
    // The 42 edges are equally spaced in mel, not in Hz, so the bands widen towards high
    // frequencies.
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
    // Level 0 keeps the full weight and 255 removes it: weight 0.7 at level 51 becomes 0.7 * 0.8 =
    // 0.56.
    return weight * (1.0f - static_cast<float>(note->levels[0]) / 255.0f);
}
