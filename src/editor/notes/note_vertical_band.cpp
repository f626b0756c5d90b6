// The vertical band of a note (see note_vertical_band.h). Main thread.
#include "editor/notes/note_vertical_band.h"

#include <algorithm>
#include <cmath>

#include "document/notes/note_body_readers.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/layer_record.h"
#include "document/tracks/track_table.h"
#include "editor/edit_modes.h"
#include "editor/notes/note_image_cache.h"
#include "editor/view/pitch_column_cache.h"
#include "editor/view/straight_notes_view.h"
#include "platform/main_window_slots.h"
#include "platform/window_changes.h"

namespace {

constexpr float kPercussionBound = 33.0f;
constexpr float kPercussionCompression = 6144.0f;
constexpr int32_t kDefaultNoteHeight = 6;
// Starting value of the search for the lowest frequency; any lower frequency found replaces it.
constexpr float kNoPitchLow = 96000.0f;

// The sign bit of flags marks percussion. A null body counts as not percussion, which lets callers
// test before checking the pointer.
bool IsPercussion(const DLNoteData* body) { return body != nullptr && body->flags < 0; }

// Squeezes the distance from the bound: 33 stays 33, and 6177 becomes 34.
float CompressedPercussionPitch(float pitch) {
    return kPercussionBound + (pitch - kPercussionBound) / kPercussionCompression;
}

// The band's half thickness in rows: the layer's note height x max(1, view height / 1400), scaled by
// the pitch zoom.
float Thickness(const DLNoteData* body) {
    // The default stays when there is no body, no layer record or no positive layer size.
    int32_t height = kDefaultNoteHeight;
    const DLLayer* layer = body != nullptr ? DLFindLayerRecord(body->layerBlock[0].layerId, -1) : nullptr;
    if (layer != nullptr && layer->size > 0) height = layer->size;
    Rect32 bounds{};
    GetClientRect(kEditingViewHandle, &bounds);
    // The factor grows only for views taller than 1400 rows: at 2800 rows a height of 6 becomes 12
    // before the zoom is applied.
    float thickness = static_cast<float>(height) * std::max(1.0f, static_cast<float>(bounds.bottom - bounds.top) / 1400.0f);
    ScaleByPitchZoom(&thickness);
    return thickness;
}

// The frequency spacing of a percussion body's harmonics: harmonic 1's first frequency less harmonic 0's
// when both are positive and the difference is, else the current track's band width.
float PercussionSpacing(const DLNoteData* body) {
    // First frequencies of 100 and 300 give a spacing of 200. The last fallback is 1, so the
    // result is positive in every case.
    if (body->harmonicCount >= 2 && body->harmonics[0] != nullptr && body->harmonics[1] != nullptr) {
        const float f0 = body->harmonics[0]->frequency[0];
        const float f1 = body->harmonics[1]->frequency[0];
        if (f0 > 0.0f && f1 > 0.0f && f1 - f0 > 0.0f) return f1 - f0;
    }
    const DLTrack* track = DLTrackRecord(-1);
    return track != nullptr && track->bandStep > 0.0f ? track->bandStep : 1.0f;
}

// The lowest and highest displayed frequency over body frames fa .. fb from the note's image, which
// shows the pitch as its effects move it; false when the note has no image (nothing written).
bool ImageBand(const DLNote* note, int32_t fa, int32_t fb, float* low, float* high) {
    // The entry found belongs to the shared cache, so the mutex stays held until the last read
    // from it.
    MutexGuard images(&NoteImageCacheMutex);
    const NoteImageCacheEntry* image = NoteImageCacheFind(note, 1);
    if (image == nullptr || image->logFrequencies == nullptr) return false;
    // Image frame 0 is the body's first frame.
    const int32_t first = note->part.body->firstFrame;
    float lowLog = std::log(kNoPitchLow);
    // Accepted logarithms are zero or more, so -1 still standing after the loop means that no
    // frame had a value.
    float highLog = -1.0f;
    for (int32_t frame = fa; frame <= fb; ++frame) {
        const int32_t i = frame - first;
        // The tail frames at the end of the image are left out: with 120 frames and a tail of 20,
        // only indexes 0 to 99 count.
        if (i < 0 || i >= image->frameCount - image->tailFrames) continue;
        const float value = image->logFrequencies[i];
        // Written as a negation so that a NaN is skipped along with negative values.
        if (!(value >= 0.0f)) continue;
        lowLog = std::min(lowLog, value);
        highLog = std::max(highLog, value);
    }
    *low = std::exp(lowLog);
    *high = highLog >= 0.0f ? std::exp(highLog) : 0.0f;
    // True means that an image was used, even if no frame of the span held a value; the caller
    // then does not read the body.
    return true;
}

void Widen(const DLNoteData* body, int32_t* lower, int32_t* upper) {
    // Rounds to the nearest row but moves each edge by at least one, so a thickness of 0.3 still
    // gives 1. Rows count downwards, hence the lower edge grows and the upper one shrinks.
    const int32_t by = std::max(1, static_cast<int32_t>(Thickness(body) + 0.5f));
    *lower += by;
    *upper -= by;
}

}  // namespace

bool PercussionNoteBand(const DLNoteData* body, const PitchAxis& axis, int32_t* lower, int32_t* upper) {
    if (!IsPercussion(body) || body->harmonicCount < 1 || body->harmonics[0] == nullptr) return false;
    // With harmonics at 100, 300 and 500 the spacing is 200, and the band runs from 100 to 600,
    // half a spacing above the last one.
    const float spacing = PercussionSpacing(body);
    const DLHarmonicData* last = body->harmonics[body->harmonicCount - 1];
    MutexGuard images(&NoteImageCacheMutex);
    // The cache must be matched to this axis before rows are looked up in it, with the mutex held
    // across both steps.
    PitchColumnCacheFollowAxis(axis);
    *lower = static_cast<int32_t>(PitchColumnRow(nullptr, spacing, body->harmonics[0]->frequency[0]));
    *upper = static_cast<int32_t>(
        PitchColumnRow(nullptr, spacing, (last != nullptr ? last->frequency[0] : 0.0f) + spacing / 2.0f));
    return true;
}

void NoteVerticalBand(const DLNote* note, int32_t /*slot*/, int32_t* lower, int32_t* upper, const PitchAxis& axis,
                      float t0, float t1) {
    if (note == nullptr || lower == nullptr || upper == nullptr) return;
    const DLNoteData* body = note->part.body;
    const float start = note->placementStart;
    const float end = note->placementEnd;
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp
    // requires, when the note's end lies before its start.
    float ta = std::clamp(t0, start, std::max(start, end));
    float tb = std::clamp(t1, start, std::max(start, end));
    if (tb < ta) std::swap(ta, tb);
    if (EditMode == kEditModeUnpitched) {
        if (!IsPercussion(body) || body->pitch == nullptr) return;
        const float spacing = PercussionSpacing(body);
        // Here the band is evenly spaced from the first pitch: 100 with spacing 200 and three
        // harmonics reaches 700.
        const float first = body->pitch[0];
        *lower = FreqToY(axis, first) - 1;
        *upper = FreqToY(axis, first + spacing * static_cast<float>(body->harmonicCount)) - 1;
        return;
    }
    // Tried before the straight bar, so percussion with harmonics keeps its harmonic band in that
    // view too. Percussion without a first harmonic falls through to the cases below.
    if (PercussionNoteBand(body, axis, lower, upper)) return;
    // A null body may get this far; the helpers used in this branch accept it.
    if (StraightNotesActive() || body == nullptr || body->endFrame <= body->firstFrame) {
        float f = note->part.frequency;
        if (IsPercussion(body) && body->pitch != nullptr) f = CompressedPercussionPitch(body->pitch[0]);
        *lower = FreqToY(axis, f) - 1;
        *upper = *lower;
        Widen(body, lower, upper);
        return;
    }
    const int32_t frames = body->endFrame - body->firstFrame;
    const float step = body->timeStep > 0.0f ? body->timeStep : 0.01f;
    const float analysed = static_cast<float>(frames) * step;
    // Placed length over analysed length: 200 frames of 0.01 s placed over 3 s give 1.5, so a time
    // 1.5 s into the note maps to 100 frames after firstFrame.
    const float stretch = end > start && analysed > 0.0f ? (end - start) / analysed : 1.0f;
    const int32_t fa = body->firstFrame + static_cast<int32_t>((ta - start) / stretch / step);
    // A time at the note's end can map to endFrame itself, one past the last frame; both searches
    // bound their index for that reason.
    const int32_t fb = std::max(fa, body->firstFrame + static_cast<int32_t>((tb - start) / stretch / step));
    float low = kNoPitchLow;
    float high = 0.0f;
    if (!ImageBand(note, fa, fb, &low, &high)) {
        for (int32_t frame = fa; frame <= fb && frame < body->endFrame; ++frame) {
            // Frames without a positive pitch are skipped, since they would otherwise drag the low
            // end down to zero.
            const float f = NotePitchAtFrame(body, frame);
            if (!(f > 0.0f)) continue;
            low = std::min(low, f);
            high = std::max(high, f);
        }
    }
    *lower = FreqToY(axis, low) - 1;
    *upper = FreqToY(axis, high) - 1;
    Widen(body, lower, upper);
}
