// The frame's display peak levels (see display_peak_levels.h): per layer maxima of the edge-weighted
// loudness of the drawn images (or the notes' levels) and of the percussion bands, combined with the
// layers' gains and held at their floors. Main thread; the caller holds the note image cache mutex.
#include "editor/display_peak_levels.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "document/notes/note_access.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_bin_width.h"
#include "document/tracks/track_table.h"
#include "editor/drag/drag_action.h"
#include "editor/edit_modes.h"
#include "editor/notes/note_image_cache.h"
#include "editor/view/straight_notes_view.h"
#include "editor/view/view_pointer_state.h"
#include "document/view_ranges.h"
#include "document/analysis/frame_time_conversions.h"
#include "document/tracks/level_pitch_conversions.h"
#include "render/mix_gains.h"
#include "document/tracks/layer_levels.h"
#include "document/tracks/layer_operations.h"
#include "editor/view/view_settings.h"

// The three levels start at the floor, so code that reads them before the first update gets a
// usable reference.
float PitchedPeakLevel = kPeakLevelFloor;
float PercussivePeakLevel = kPeakLevelFloor;
float UnpitchedPeakLevel = kPeakLevelFloor;

namespace {

// Size of the per-layer tables. Notes and images with a layer id at or above it are left out,
// which keeps the indexing in bounds.
constexpr int32_t kLayerIds = 1024;
constexpr int16_t kBodyPercussionBits = static_cast<int16_t>(0x8080);
constexpr uint8_t kImagePercussionBits = 0x02 | 0x40;
constexpr float kLowDrumLimitHz = 50.0f;
// One sixteenth, applied to band maxima before they meet the floor: at gain 1 a band level of
// 32768 counts as 2048.
constexpr float kBandShare = 0.0625f;

// Scratch maxima indexed by layer id, shared by the three collecting functions and cleared by
// UpdateDisplayPeakLevels before they run.
std::array<float, kLayerIds> harmonicMax{};
std::array<float, kLayerIds> percussionMax{};
std::array<float, kLayerIds> bandMax{};

// The edge weight of frame f over [a, b]: falling to 0 over the outer thirds.
struct EdgeWeights {
    double a;
    double b;
    // A third of the range, kept fractional for the slope, while whole is the same third truncated
    // and decides where the ramps begin. For frames 0 to 100, d is 33.33 and whole is 33: frame 10
    // weighs 0.3, frame 50 weighs 1 and frame 90 weighs 0.3. A range spanning fewer than 3 frames
    // has whole 0 and so no ramps.
    double d;
    int32_t whole;
    double operator()(double f) const {
        double w = 1.0;
        if (f < a + whole) w *= std::max(0.0, (f - a) / d);
        if (f > b - whole) w *= std::max(0.0, (b - f) / d);
        return w;
    }
};

// 30 dB down for the low drum layers outside edit mode 64.
double Damped(double v, uint32_t layer, float startFrequency) {
    if (EditMode == kEditModeUnpitched) return v;
    // Layer 31 is damped at any frequency, layers 32 and 33 only when the sound starts below 50
    // Hz.
    if (layer == 31 || ((layer == 32 || layer == 33) && startFrequency < kLowDrumLimitHz)) {
        return v * DLDecibelsToGainF(-30);
    }
    return v;
}

uint32_t BodyLayer(const DLNoteData* body) {
    // An id of 0xFFFF is counted under layer 0 rather than dropped by the range checks.
    const uint16_t id = body->layerBlock[0].layerId;
    return id == 0xFFFF ? 0 : id;
}

float BodyStartFrequency(const DLNoteData* body) {
    // The 0 returned without pitch frames also lies below kLowDrumLimitHz, so such a body in layer
    // 32 or 33 is damped.
    if (NoteDataPitchFrameCount(body) <= 0) return 0.0f;
    if (body->formant != nullptr) return body->formant[0];
    return body->pitch != nullptr ? body->pitch[0] : 0.0f;
}

bool BodyIsPercussive(const DLNoteData* body) { return (body->flags & kBodyPercussionBits) != 0; }

// Raises the per-layer maxima frame by frame from the cached images, using each image's own
// loudness curve.
void ImageLevels(const EdgeWeights& w, int32_t a, int32_t b) {
    const uint32_t count = NoteImageCacheEntryCount();
    for (uint32_t i = 0; i < count; ++i) {
        const NoteImageCacheEntry* e = NoteImageCacheEntryAt(i);
        if ((e->flags & kNoteImageDrawn) == 0 || e->frameCount <= 0 || e->layerId >= kLayerIds) continue;
        // endFrame is exclusive while b is inclusive, hence the different comparisons.
        if (e->endFrame <= a || e->firstFrame > b) continue;
        if (e->startFrequency < ViewFreqRange[0] || e->startFrequency > ViewFreqRange[1]) continue;
        const bool percussion = (e->flags & kImagePercussionBits) != 0;
        float& max = percussion ? percussionMax[e->layerId] : harmonicMax[e->layerId];
        for (int32_t f = e->firstFrame; f < e->endFrame; ++f) {
            // The weight and the damping never exceed 1 and the maximum starts at 0, so a frame no
            // louder than the maximum cannot raise it.
            const float loud = e->loudness[f - e->firstFrame];
            if (loud <= max) continue;
            double v = loud * w(f);
            if (percussion) v = Damped(v, e->layerId, e->startFrequency);
            max = std::max(max, static_cast<float>(v));
        }
    }
}

// Takes the place of ImageLevels while straight notes are shown. Each note gives a single level,
// its volume weighted at its middle frame.
void NoteLevels(const EdgeWeights& w, int32_t a, int32_t b, double t0, double t1) {
    const DLNoteList& list = DLTracks[DLCurrentTrack].noteLists[0];
    for (uint32_t i = 0; i < list.count; ++i) {
        const DLNote& note = list.notes[i];
        // Stopping here instead of skipping relies on the list being ordered by placementStart.
        if (note.placementStart > t1) break;
        if (note.placementEnd < t0 || !DLNoteIsVisible(&note, DLCurrentTrack, false, false)) continue;
        if (note.part.pitch < ViewPitchRange[0] || note.part.pitch > ViewPitchRange[1]) continue;
        const int32_t start = DLTimeToFrame(DLCurrentTrack, note.placementStart);
        const int32_t end = DLTimeToFrame(DLCurrentTrack, note.placementEnd);
        if (start > b) break;
        const DLNoteData* body = note.part.body;
        if (end < a || body == nullptr || BodyLayer(body) >= kLayerIds) continue;
        const uint32_t layer = BodyLayer(body);
        // The middle may lie outside the range and then weighs 0: with frames 0 to 99, a note over
        // 80 to 140 has its middle at 110 and adds nothing.
        double v = static_cast<double>(note.part.volume) * w((start + end) / 2);
        if (BodyIsPercussive(body)) {
            v = Damped(v, layer, BodyStartFrequency(body));
            percussionMax[layer] = std::max(percussionMax[layer], static_cast<float>(v));
        } else {
            harmonicMax[layer] = std::max(harmonicMax[layer], static_cast<float>(v));
        }
    }
}

// Runs in both display styles and fills bandMax from percussion bodies. Each body is weighted once
// at its middle frame, then its bands are scanned for their loudest amplitude.
void BandLevels(const EdgeWeights& w, int32_t a, int32_t b, double t0, double t1) {
    const DLNoteList& list = DLTracks[DLCurrentTrack].noteLists[0];
    // Negative means not yet found. The first percussion body to pass the checks sets the spacing,
    // and the later bodies reuse it.
    float spacing = -1.0f;
    for (uint32_t i = 0; i < list.count; ++i) {
        const DLNote& note = list.notes[i];
        if (note.placementStart > t1) break;
        if (note.placementEnd < t0 || !DLNoteIsVisible(&note, DLCurrentTrack, false, false)) continue;
        const DLNoteData* body = note.part.body;
        if (body == nullptr || !NoteDataIsPercussion(body) || body->harmonicCount == 0) continue;
        const uint32_t layer = BodyLayer(body);
        if (layer >= kLayerIds) continue;
        if (spacing < 0.0f) {
            spacing = 0.0f;
            if (body->harmonicCount >= 2 && body->harmonics[0]->frequency[0] > 0.0f &&
                body->harmonics[1]->frequency[0] > 0.0f) {
                spacing = body->harmonics[1]->frequency[0] - body->harmonics[0]->frequency[0];
            }
            // Written as a negation so that a NaN spacing also falls back to the track's bin
            // width.
            if (!(spacing > 0.0f)) spacing = DLTrackBinWidth(DLCurrentTrack);
        }
        const int32_t start = DLTimeToFrame(DLCurrentTrack, note.placementStart);
        const int32_t end = DLTimeToFrame(DLCurrentTrack, note.placementEnd);
        const int32_t m = (start + end) / 2;
        const float f0 = BodyStartFrequency(body);
        // The bands are taken to reach 48 spacings above f0: from 100 Hz at 10 Hz spacing they end
        // at 580 Hz, so a view starting at 600 Hz skips the body.
        if (m < a || m > b || f0 + 48.0f * spacing < ViewFreqRange[0] || f0 > ViewFreqRange[1]) continue;
        double wb = w(m);
        // The unpitched mode repeats the edge falloff along frequency, measured at the centre of
        // the bands. In a view of 0 to 900 Hz the outer thirds are 300 Hz wide, so centres of 150
        // and 750 Hz both halve the weight.
        if (EditMode == kEditModeUnpitched) {
            const double lo = ViewFreqRange[0];
            const double hi = ViewFreqRange[1];
            const double r = (hi - lo) / 3.0;
            const double fc = f0 + 24.0 * spacing;
            if (fc < std::trunc(lo + r)) wb *= std::max(0.0, (fc - lo) / r);
            if (fc > std::trunc(hi - r)) wb *= std::max(0.0, (hi - fc) / r);
        }
        const double step = DLNoteTimeStep(&note, DLCurrentTrack);
        // Frame stride that follows the zoom. With ViewZoomX 1 and a step of 0.005, 1 / 0.16 + 0.5
        // is 6.75, so every 6th frame is read. It must stay at least 1, or the amplitude loop
        // would not advance.
        const int32_t k =
            step > 0.0 ? std::max(1, static_cast<int32_t>(1.0 / (ViewZoomX * 32.0 * step) + 0.5)) : 1;
        const int32_t frames = NoteDataFrameCount(body);
        // Outside the unpitched mode every fourth band is enough for the estimate: 48 bands are
        // sampled at 0, 4, up to 44.
        const int32_t bandStep = EditMode == kEditModeUnpitched ? 1 : 4;
        if (frames <= 0) continue;
        for (int32_t h = 0; h < body->harmonicCount; h += bandStep) {
            // The weight and the damping are the same for every frame of the band and never negative, so
            // the band's loudest sampled frame gives its largest level.
            const uint16_t* amplitude = body->harmonics[h]->amplitude;
            uint16_t loudest = 0;
            for (int32_t f = 0; f < frames; f += k) loudest = std::max(loudest, amplitude[f]);
            const double v = Damped(wb * loudest, layer, f0);
            bandMax[layer] = std::max(bandMax[layer], static_cast<float>(v));
        }
    }
}

}  // namespace

// Collects weighted maxima per layer first and applies gains afterwards, so each layer needs only
// one gain lookup however many notes it has.
void UpdateDisplayPeakLevels(int32_t firstFrame, int32_t lastFrame) {
    if (DragAction == kDragBarLine) return;
    if (EditMode == kEditModeUnpitched && ViewContrast > 0.0f) {
        // Only the band level is set here; the other two keep their previous values. A contrast of
        // 4 gives 8191.75, and one below 1 is treated as 1, giving 32767.
        UnpitchedPeakLevel = 32767.0f / std::max(1.0f, ViewContrast);
        return;
    }
    harmonicMax.fill(0.0f);
    percussionMax.fill(0.0f);
    bandMax.fill(0.0f);
    // Without a valid track the tables stay zero, and the levels drop to their floors.
    const bool track = DLCurrentTrack >= 0 && DLCurrentTrack < static_cast<int32_t>(kMaxTracks);
    if (track && lastFrame >= firstFrame) {
        const double d = (lastFrame - firstFrame) / 3.0;
        // A single-frame range would make d zero, so 1.0 replaces it as the divisor.
        const EdgeWeights w{static_cast<double>(firstFrame), static_cast<double>(lastFrame), d > 0.0 ? d : 1.0,
                            static_cast<int32_t>(d)};
        // The first frame can be negative near the track's start, so it is clamped before the
        // unsigned cast, which would otherwise wrap it to a huge frame number. The weights keep
        // the unclamped range.
        const double t0 = DLFrameToTime(static_cast<uint32_t>(std::max(0, firstFrame)), DLCurrentTrack);
        const double t1 = DLFrameToTime(static_cast<uint32_t>(std::max(0, lastFrame)), DLCurrentTrack);
        if (!StraightNotesActive()) {
            ImageLevels(w, firstFrame, lastFrame);
        } else {
            NoteLevels(w, firstFrame, lastFrame, t0, t1);
        }
        BandLevels(w, firstFrame, lastFrame, t0, t1);
    }
    // Restarted from zero so that last frame's levels cannot survive the maxima; the floors are
    // applied after the loop.
    PitchedPeakLevel = 0.0f;
    PercussivePeakLevel = 0.0f;
    UnpitchedPeakLevel = 0.0f;
    for (int32_t id = 0; id < kLayerIds; ++id) {
        // Skips the layer lookup for the ids that collected nothing.
        if (harmonicMax[id] == 0.0f && percussionMax[id] == 0.0f && bandMax[id] == 0.0f) continue;
        // The gain of the layer's level with the track's level offset.
        const DLLayer* layer = track ? DLLayerById(static_cast<uint16_t>(id), DLCurrentTrack) : nullptr;
        const int32_t trackLevel = track ? DLTracks[DLCurrentTrack].mixValues[kTrackMixMaster] : 0;
        // Layer and track levels are added before the conversion to gain. An id without a layer
        // record counts as level 0, so its notes still take part.
        const float g = LayerLevelToGain((layer != nullptr ? layer->level : 0) + trackLevel);
        PitchedPeakLevel = std::max(PitchedPeakLevel, g * harmonicMax[id]);
        PercussivePeakLevel = std::max(PercussivePeakLevel, g * percussionMax[id]);
        UnpitchedPeakLevel = std::max(UnpitchedPeakLevel, g * bandMax[id] * kBandShare);
    }
    UnpitchedPeakLevel =
        std::max(UnpitchedPeakLevel, EditMode == kEditModeUnpitched ? kUnpitchedBandPeakFloor : kPeakLevelFloor);
    PercussivePeakLevel = std::max(PercussivePeakLevel, kPeakLevelFloor);
    PitchedPeakLevel = std::max(PitchedPeakLevel, kPeakLevelFloor);
    // Must follow the flooring, since both lines build on the final pitched level. They keep the
    // percussion reference from falling below the pitched one, and the band reference from falling
    // more than 20 dB below it.
    if (EditMode != kEditModeUnpitched) {
        UnpitchedPeakLevel = std::max(UnpitchedPeakLevel, PitchedPeakLevel * DLDecibelsToGainF(-20));
        PercussivePeakLevel = std::max(PercussivePeakLevel, PitchedPeakLevel);
    }
}
