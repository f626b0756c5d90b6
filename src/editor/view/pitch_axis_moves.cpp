// Pitch zoom and pitch scroll (see pitch_axis_moves.h). Main thread.
#include "editor/view/pitch_axis_moves.h"

#include <algorithm>
#include <cmath>

#include "editor/fep_view_display.h"
#include "document/harmonics/frequency_pitch.h"
#include "document/notes/note_image_cache_lock.h"
#include "document/view_ranges.h"
#include "editor/edit_modes.h"
#include "editor/notes/note_image_cache.h"
#include "editor/view/pitch_axis_layout.h"
#include "editor/pointer_hover.h"
#include "gui/toolkit/frame_state.h"
#include "storage/fep_list.h"

namespace {

// Works out a new visible part of the pitch axis for a zoom step or a scroll and stores it. Both
// entry points read the arrays of the current mode's unit, note numbers or Hz, compute the new
// ends in that unit and hand them to SetVisibleRange while holding the note image cache lock. That
// helper derives the other unit's range, so the two forms change together, then passes the range
// to the current Fep and raises PitchLayoutChanged.
constexpr float kReference = 440.0f;
// The smallest visible span: 8 semitones, or 8 Hz in the unpitched mode.
constexpr float kLeastSpan = 8.0f;

// Note 69 gives 440 Hz and note 57, twelve semitones lower, 220 Hz.
float PitchToFreq(float pitch) { return kReference * std::pow(2.0f, (pitch - 69.0f) / 12.0f); }

bool InFrequency() { return EditMode == kEditModeUnpitched; }

// Sets the visible range (in the unit of the mode) and its other form, kept inside the whole axis, and
// stores it in the Fep. The caller holds the note image cache mutex.
void SetVisibleRange(float low, float high) {
    if (InFrequency()) {
        // Each end is clamped on its own, so a range reaching past the axis gets narrower. The
        // callers shift their range inside first to keep its span.
        ViewFreqRange[0] = std::max(low, FullFreqRange[0]);
        ViewFreqRange[1] = std::min(high, FullFreqRange[1]);
        ViewPitchRange[0] = std::max(FreqToPitch(ViewFreqRange[0], kReference), FullPitchRange[0]);
        ViewPitchRange[1] = std::min(FreqToPitch(ViewFreqRange[1], kReference), FullPitchRange[1]);
    } else {
        ViewPitchRange[0] = std::max(low, FullPitchRange[0]);
        ViewPitchRange[1] = std::min(high, FullPitchRange[1]);
        ViewFreqRange[0] = PitchToFreq(ViewPitchRange[0]);
        ViewFreqRange[1] = PitchToFreq(ViewPitchRange[1]);
    }
    FepSetPitchRange(CurrentFep, -1, ViewFreqRange[0], ViewFreqRange[1]);
    PitchLayoutChanged = 1;
}

}  // namespace

bool PitchZoomStep(int32_t step, int32_t anchor) {
    const bool hz = InFrequency();
    const float* full = hz ? FullFreqRange : FullPitchRange;
    // Points into the live arrays, so every read through it has to come before SetVisibleRange
    // writes them.
    const float* visible = hz ? ViewFreqRange : ViewPitchRange;
    const float fullSpan = full[1] - full[0];
    const float span = visible[1] - visible[0];
    // The negated tests also reject NaN, and they protect the divisions below.
    if (!(fullSpan > 0.0f) || !(span > 0.0f)) return false;
    const float most = hz ? 8.0f : 16.0f;
    const float zoom = fullSpan / span;
    if (step >= 0 && zoom <= 1.01f) return false;
    if (step < 0 && zoom >= most - 0.01f) return false;
    // With 96 semitones in all and 48 visible the zoom is 2; a step of -1 makes it 2.25 and the
    // new span about 42.7.
    const float newZoom = std::clamp(zoom - 0.25f * static_cast<float>(step), 1.0f, most);
    // On the same axis a zoom of 16 would show 6 semitones, so the span is held at 8.
    const float newSpan = std::max(kLeastSpan, fullSpan / newZoom);
    float at = anchor == -1 ? PointerPitch : static_cast<float>(anchor);
    if (hz) at = PitchToFreq(at);
    // The anchor's place as a fraction of the span: note 60 in 40 to 88 is at about 0.417, and the
    // new range 42.2 to 84.9 keeps it there.
    const float r = (at - visible[0]) / span;
    float low = at - newSpan * r;
    float high = at + newSpan * (1.0f - r);
    if (low < full[0]) {
        // The overshoot moves to the other end, which keeps the span. If the whole axis is shorter
        // than the least span, SetVisibleRange trims what still sticks out.
        high += full[0] - low;
        low = full[0];
    } else if (high > full[1]) {
        low -= high - full[1];
        high = full[1];
    }
    // At the smallest span a further step has nothing left to change.
    if (std::fabs(low - visible[0]) < 1e-4f && std::fabs(high - visible[1]) < 1e-4f) return false;
    NoteImageCacheLock lock;
    if (!hz) NoteImageCacheClear(-1, false);
    SetVisibleRange(low, high);
    return true;
}

void PitchScrollBy(int32_t pixels) {
    const bool hz = InFrequency();
    const float* full = hz ? FullFreqRange : FullPitchRange;
    const float* visible = hz ? ViewFreqRange : ViewPitchRange;
    const int32_t height = PitchAxisLayout().height;
    if (height <= 0 || pixels == 0) return;
    // With 48 semitones on 600 pixels, 50 pixels move the range by 4 semitones.
    float shift = (visible[1] - visible[0]) / static_cast<float>(height) * static_cast<float>(pixels);
    // Shortening the shift, not clamping one end, stops the scroll at the limit without changing
    // the zoom.
    if (shift > 0.0f && visible[1] + shift > full[1]) shift = full[1] - visible[1];
    if (shift < 0.0f && visible[0] + shift < full[0]) shift = full[0] - visible[0];
    NoteImageCacheLock lock;
    SetVisibleRange(visible[0] + shift, visible[1] + shift);
}
