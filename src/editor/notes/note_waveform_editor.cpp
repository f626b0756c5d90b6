// The note waveform editor (see note_waveform_editor.h). Main thread.
#include "editor/notes/note_waveform_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "document/selection/edit_lock.h"
#include "document/harmonics/harmonic_access.h"
#include "document/notes/note_access.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/tracks/track_change_mark.h"
#include "document/tracks/track_table.h"
#include "editor/drag/drag_by_kind.h"
#include "editor/edit_modes.h"
#include "editor/loop_drop_area.h"
#include "editor/notes/note_image_cache.h"
#include "editor/drag/press_state.h"
#include "editor/title_bar.h"
#include "editor/view/view_pointer_state.h"
#include "editor/view/view_scroll_range.h"
#include "gui/toolkit/gui_vertex_batch.h"
#include "platform/key_codes.h"
#include "platform/key_state.h"
#include "platform/task.h"
#include "render/note_rendering.h"
#include "storage/undo_change_set.h"

// Shows one note's harmonic amplitudes as stacked bands and lets pointer strokes rewrite them. A
// load renders the note into a private copy and fixes one amplitude scale; each drawn frame then
// places the panel's sides from the copy's time span, and strokes read that rectangle and scale
// back to turn a pointer position into a frame and a value. Strokes write both the copy, which is
// what the panel draws, and the note it came from. Hover must have set the band before a press can
// act, and the copy's body is freed and replaced under the image cache's mutex when a note is
// loaded.
WaveformEditorRecord WaveformEditorState = {};
Rect32 WaveformEditorRect = {0, 0, 0, 0};
uint8_t WaveformEditorExpanded = 0;
int32_t WaveformHoverHarmonic = -1;
int32_t WaveformAnchorHarmonic = -1;
// Kept as float but holds a whole frame number; Draw casts it back to an integer to find where the
// next stroke segment begins.
float WaveformLastFrame = 0.0f;

namespace {

// Floor of the shared scale, so that a nearly silent note is not blown up to fill its bands.
constexpr float kMinimumScale = 32.0f;
constexpr float kScaleHeadroom = 1.2f;
constexpr int32_t kPanelMargin = 16;
constexpr uint32_t kDragKindWaveform = 10;
constexpr uint32_t kAlphaExpanded = 224;
constexpr uint32_t kAlphaPreview = 96;

// Layer colours by layer index, RGB; 6 and above red.
constexpr uint32_t kLayerColours[] = {0xFFFFFF, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0x0000FF, 0x00FF00, 0xFF0000};

// Holds NoteImageCacheMutex for a scope.
class CacheLock {
public:
    // taken is set only when the wait succeeded, so the destructor never releases a mutex this
    // scope did not get. With a null mutex the scope runs without one.
    CacheLock() {
        if (NoteImageCacheMutex != nullptr) taken = WaitForMutex(&NoteImageCacheMutex, kWaitForever) == 0;
    }
    ~CacheLock() {
        if (taken) ReleaseMutex(&NoteImageCacheMutex);
    }
    // A copied guard would release the same mutex twice.
    CacheLock(const CacheLock&) = delete;
    CacheLock& operator=(const CacheLock&) = delete;

private:
    bool taken = false;
};

// Frees only the rendered body and keeps the DLNote record, which the next load reuses. Nulling
// the pointer makes a second call do nothing.
void FreeCopyBody() {
    DLNote* copy = WaveformEditorState.copy;
    if (copy == nullptr || copy->part.body == nullptr) return;
    DLNoteDataDestroy(copy->part.body);
    delete copy->part.body;
    copy->part.body = nullptr;
}

// The body goes first because it is reachable only through the record. The record comes from
// calloc, hence free and not delete.
void DiscardCopy() {
    FreeCopyBody();
    std::free(WaveformEditorState.copy);
    WaveformEditorState.copy = nullptr;
    WaveformEditorState.source = nullptr;
    WaveEditorNote = -1;
}

// The index of the note in the current track's first list, or -1.
int32_t IndexInCurrentTrack(const DLNote* note) {
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr || note == nullptr) return -1;
    const DLNoteList& list = track->noteLists[0];
    // The range test comes before the subtraction, which has a meaning only for pointers into the
    // same array; a note stored elsewhere yields -1.
    if (list.notes == nullptr || note < list.notes || note >= list.notes + list.count) return -1;
    return static_cast<int32_t>(note - list.notes);
}

const DLNoteData* CopyBody() {
    return WaveformEditorState.copy != nullptr ? WaveformEditorState.copy->part.body : nullptr;
}

// The largest summed amplitude of any harmonic at one frame, at least 32, with headroom: one scale for
// every band, so a quiet harmonic is drawn small beside a loud one.
float SharedScale(const DLNoteData* body) {
    if (body->firstFrame >= body->endFrame) return kMinimumScale * kScaleHeadroom;
    float largest = 0.0f;
    for (uint32_t h = 0; h < body->harmonicCount; ++h) {
        float peak = 0.0f;
        for (int32_t f = body->firstFrame; f < body->endFrame; ++f) {
            peak = std::max(peak, NoteDataHarmonicAmplitude(body, h, f, kAllLayers));
        }
        // The floor applies before the headroom: a peak of 1000 gives 1200, a peak of 20 gives 32
        // x 1.2 = 38.4. The headroom leaves the loudest harmonic at about 83 % of its band's
        // height.
        largest = std::max(largest, std::max(kMinimumScale, peak) * kScaleHeadroom);
    }
    // largest is still 0 here only when the body has no harmonics, so the loop never ran.
    return largest > 0.0f ? largest : kMinimumScale * kScaleHeadroom;
}

// The panel's top and bottom: 16 below the menu bar, 16 above the loop drop area's line.
void PlacePanelVertically() {
    // The drop area is laid out first because the panel's bottom is taken from its rectangle.
    LayoutLoopDropArea();
    WaveformEditorRect.top = kMenuBarBottom + kPanelMargin;
    WaveformEditorRect.bottom = LoopDropAreaRect.top - kPanelMargin;
    // A one-pixel-wide placeholder; DrawNoteWaveform sets the real left and right from the note's
    // span.
    WaveformEditorRect.left = WaveformEditorRect.right - 1;
}

float BandHeight(const DLNoteData* body) {
    // Zero tells callers there is no band; they test for a height above 0 before dividing by it.
    if (body->harmonicCount == 0) return 0.0f;
    return static_cast<float>(WaveformEditorRect.bottom - WaveformEditorRect.top) /
           static_cast<float>(body->harmonicCount);
}

void SelectAllHarmonics(uint8_t value) {
    std::memset(WaveformEditorState.harmonicSelected, value, sizeof(WaveformEditorState.harmonicSelected));
}

// Picks harmonics for a press without Option on the hovered band.
void PickHarmonics(int32_t hovered) {
    const bool command = IsKeyDown(kVirtualKeyCommand, false) != 0;
    const bool shift = IsKeyDown(kVirtualKeyShift, false) != 0;
    // Both keys up or both down start a fresh selection; exactly one of them held keeps what was
    // picked before.
    if (command == shift) SelectAllHarmonics(0);
    if (!shift) {
        WaveformEditorState.harmonicSelected[hovered] = 1;
    } else if (!command) {
        // Without an anchor, a Shift click selects nothing and only sets the anchor below.
        if (WaveformAnchorHarmonic >= 0) {
            const int32_t from = std::min(WaveformAnchorHarmonic, hovered);
            const int32_t to = std::max(WaveformAnchorHarmonic, hovered);
            for (int32_t h = from; h <= to; ++h) WaveformEditorState.harmonicSelected[h] = 1;
        }
    } else {
        // The band's harmonic number is hovered + 1: its multiples are hovered + k (hovered + 1).
        for (int32_t h = hovered; h < static_cast<int32_t>(kWaveformHarmonics); h += hovered + 1) {
            // With hovered = 2 (harmonic number 3) this marks indexes 2, 5, 8 and so on, the
            // harmonics 3, 6, 9, up to the end of the flag array.
            WaveformEditorState.harmonicSelected[h] = 1;
        }
    }
    // The anchor moves on every pick, Shift clicks included, so the next range starts at the band
    // clicked last.
    WaveformAnchorHarmonic = hovered;
}

// Stores one undo step for the first selected note before a stroke changes it.
void StoreStrokeUndo() {
    if (NoteSelectionSet == nullptr || NoteSelectionSet->count == 0) return;
    UndoChangeSet changes{};
    UndoChangeSetInitOne(&changes, -1, NoteSelectionSet->indexes[0]);
    DLStoreUndoStep(&changes, 0, -1, 0, 0);
}

// Writes value into layer `layer` of harmonic h at frame f of both bodies.
void WriteValue(DLNoteData* copyBody, DLNoteData* sourceBody, uint32_t h, int32_t f, uint32_t layer, float value) {
    // The same frame index addresses both bodies, which relies on the rendered copy numbering its
    // frames as the note's body does.
    NoteDataSetHarmonicAmplitude(copyBody, h, f, static_cast<int32_t>(layer), value);
    if (sourceBody != nullptr) NoteDataSetHarmonicAmplitude(sourceBody, h, f, static_cast<int32_t>(layer), value);
}

// The caller must hold the cache lock and have checked BandUnderPointer, since the copy, its body
// and the hovered index are used here unchecked.
void Draw(int32_t x, int32_t y, bool press) {
    DLNote* copy = WaveformEditorState.copy;
    DLNoteData* body = copy->part.body;
    const int32_t hovered = WaveformHoverHarmonic;
    const float height = BandHeight(body);
    // Leaving here keeps the division by height and the clamp below valid; a clamp needs a range
    // that is not empty.
    if (!(height > 0.0f) || body->firstFrame >= body->endFrame) return;
    const float scale = WaveformEditorState.harmonicScale[hovered];
    // Pixels above the hovered band's own bottom line, never negative. With the panel's bottom at
    // 600, bands 50 high, band 2 and y = 475, this is 125 - 100 = 25.
    const float raised = static_cast<float>(std::max(
        0, (WaveformEditorRect.bottom - y) - static_cast<int32_t>(height * static_cast<float>(hovered) + 0.5f)));
    // Continuing that example with a scale of 1200: 25 / 50 x 1200 = 600. A pointer above the band
    // gives more than the scale, up to the top value; adding 0.5 to 32767 still truncates to
    // 32767, so the result fits 16 bits.
    const uint16_t value = static_cast<uint16_t>(
        std::min(static_cast<float>(kWaveformValueTop), raised / height * scale) + 0.5f);
    const float pps = ViewZoomX * 32.0f;
    const float stretch = DLNoteStretchRatio(copy, -1);
    const float step = body->timeStep;
    int32_t frame = body->firstFrame;
    if (pps > 0.0f && stretch > 0.0f && step > 0.0f) {
        const float seconds = static_cast<float>(x - WaveformEditorRect.left) / pps;
        // Dividing by the stretch turns time on screen into the body's own time, and dividing by
        // the step turns that into frames: 1.5 s from the left edge with stretch 2 and step 0.25
        // is 3 frames after the first.
        frame = body->firstFrame + static_cast<int32_t>(seconds / stretch / step);
    }
    // Points beyond either end of the note draw on its first or last frame.
    frame = std::clamp(frame, body->firstFrame, body->endFrame - 1);
    // A press has no earlier point, so it becomes its own predecessor: the span is 0 and a single
    // frame is written.
    if (press) {
        WaveformLastFrame = static_cast<float>(frame);
        WaveformEditorState.lastValue = value;
    }
    const DLNote* source = WaveformEditorState.source;
    DLNoteData* sourceBody = source != nullptr ? source->part.body : nullptr;
    const int32_t previous = static_cast<int32_t>(WaveformLastFrame);
    const float previousValue = WaveformEditorState.lastValue;
    const int32_t span = frame - previous;
    const uint32_t layer = WaveformEditorState.currentLayer;
    const uint32_t h = static_cast<uint32_t>(hovered);
    // Handled apart because the interpolation divides by span.
    if (span == 0) {
        WriteValue(body, sourceBody, h, frame, layer, value);
    } else {
        const int32_t direction = span > 0 ? 1 : -1;
        // Runs from the previous point up to, but not including, the new one, in either direction;
        // the new frame gets its exact value afterwards. From frame 10 at 100 to frame 14 at 200
        // it writes 100, 125, 150 and 175, then 200, so a fast drag leaves no gaps.
        for (int32_t f = previous; f != frame; f += direction) {
            const float share = static_cast<float>(f - previous) / static_cast<float>(span);
            // Adding 0.5 before truncating rounds to a whole number, which is enough because the
            // values are never negative.
            const float v = std::trunc(previousValue + (static_cast<float>(value) - previousValue) * share + 0.5f);
            WriteValue(body, sourceBody, h, f, layer, v);
        }
        WriteValue(body, sourceBody, h, frame, layer, value);
    }
    // The note sounds as drawn: its body is rendered again.
    if (source != nullptr) NoteLayerMarkDirty(const_cast<DLNote*>(source));
    WaveformLastFrame = static_cast<float>(frame);
    WaveformEditorState.lastValue = value;
}

// A loaded copy shown expanded with a hovered band: what a press or drag acts on.
bool BandUnderPointer() {
    const DLNoteData* body = CopyBody();
    // The hovered index is compared with the current body's count because it may date from an
    // earlier note that had more harmonics.
    return body != nullptr && WaveformEditorExpanded != 0 && WaveformHoverHarmonic >= 0 &&
           WaveformHoverHarmonic < static_cast<int32_t>(body->harmonicCount);
}

// rgb must stay within 24 bits, or it would spill into the alpha byte.
uint32_t Argb(uint32_t alpha, uint32_t rgb) { return (alpha << 24) | rgb; }

}  // namespace

bool IsWaveformEditMode() { return EditMode == kEditModeWaveform; }

bool WaveformEditorShowing() { return IsWaveformEditMode() && CopyBody() != nullptr; }

void ShowNoteWaveform(const DLNote* note, bool expanded) {
    if (!IsWaveformEditMode()) return;
    // Held over the whole load, because the old body is freed and the record overwritten while it
    // runs.
    CacheLock lock;
    if (note != nullptr && WaveformEditorState.copy == nullptr) {
        WaveformEditorState.copy = static_cast<DLNote*>(std::calloc(1, sizeof(DLNote)));
        if (WaveformEditorState.copy == nullptr) return;
    }
    // A null note stops after this: the record remains without a body, which WaveformEditorShowing
    // treats as nothing to show.
    FreeCopyBody();
    WaveEditorNote = -1;
    if (note == nullptr) return;
    DLNote* copy = WaveformEditorState.copy;
    *copy = *note;
    // The struct copy above brought in the note's own body pointer. It must be dropped before
    // rendering, or discarding the copy after a failed render would free the note's body.
    copy->part.body = nullptr;
    // The copy shares nothing the note owns: its notation lists and script attributes stay the note's.
    copy->notationA = copy->notationB = nullptr;
    copy->scriptAttributes = nullptr;
    copy->undoEffects = nullptr;
    if (note->partCount == 0 || note->part.body == nullptr ||
        FepRenderNote(note->part.body, &copy->part.body, note, -1, kRenderModeWaveformEditor, 0.0f, nullptr, 0, 0.0f,
                      -1.0f) == 0 ||
        copy->part.body == nullptr) {
        DiscardCopy();
        return;
    }
    // Set only once the render has succeeded, because strokes write into the track through this
    // pointer.
    WaveformEditorState.source = note;
    WaveEditorNote = IndexInCurrentTrack(note);
    const float scale = SharedScale(copy->part.body);
    for (float& entry : WaveformEditorState.harmonicScale) entry = scale;
    PlacePanelVertically();
    const uint8_t shown = expanded ? 1 : 0;
    // Picks and layer flags are reset only when the flag changes, so going from one note to
    // another in the same display keeps them.
    if (shown != WaveformEditorExpanded) {
        WaveformEditorExpanded = shown;
        SelectAllHarmonics(1);
        std::memset(WaveformEditorState.layerEnabled, 1, sizeof(WaveformEditorState.layerEnabled));
        WaveformAnchorHarmonic = -1;
    }
}

void DrawNoteWaveform(uint32_t* vertexCount, const Rect32& view, int32_t xOffset, double pixelsPerSecond) {
    if (!WaveformEditorShowing() || vertexCount == nullptr || *vertexCount + 4 >= GuiVertexBatchCapacity) return;
    const DLNote* copy = WaveformEditorState.copy;
    const DLNoteData* body = copy->part.body;
    const int32_t scroll = static_cast<int32_t>(ViewScrollX + 0.5f);
    // Each frame edge goes through this one conversion, so a frame's right edge lands on the same
    // pixel as the next frame's left edge.
    auto viewX = [&](double seconds) {
        return static_cast<int32_t>(seconds * pixelsPerSecond) + xOffset - view.left - scroll;
    };
    WaveformEditorRect.left = std::max(0, viewX(copy->placementStart));
    WaveformEditorRect.right = std::min(view.right - view.left, viewX(copy->placementEnd));
    const bool expanded = WaveformEditorExpanded != 0;
    const uint32_t baseAlpha = expanded ? kAlphaExpanded : kAlphaPreview;
    const Rect32& panel = WaveformEditorRect;
    // The black background reaches one pixel beyond the note's span on both sides.
    GLAddQuad(vertexCount, Argb(baseAlpha, 0), static_cast<float>(panel.left - 1), static_cast<float>(panel.top),
              static_cast<float>(panel.right - panel.left + 2), static_cast<float>(panel.bottom - panel.top));
    const float height = BandHeight(body);
    if (!(height > 0.0f)) return;
    const int32_t frames = NoteDataFrameCount(body);
    // The length of one body frame as placed on the track, in seconds.
    const double step = body->timeStep * DLNoteStretchRatio(copy, -1);
    for (uint32_t h = 0; h < body->harmonicCount; ++h) {
        // Band 0 sits at the bottom; the bars get a negative height so that they grow upward from
        // this line.
        const float base = static_cast<float>(panel.bottom) - static_cast<float>(h) * height;
        const bool emphasised = static_cast<int32_t>(h) == WaveformHoverHarmonic ||
                                WaveformEditorState.harmonicSelected[h] != 0;
        uint32_t bandAlpha = baseAlpha;
        if (expanded && !emphasised) bandAlpha /= 2;
        const float scale = WaveformEditorState.harmonicScale[h];
        const int32_t layers = static_cast<int32_t>(body->layerCounts[h]);
        // Row -1 is the sum of the harmonic's layers, drawn white; then each layer in its colour.
        for (int32_t row = -1; row < layers; ++row) {
            uint32_t alpha = bandAlpha;
            uint32_t rgb = kLayerColours[0];
            if (row >= 0) {
                // The bound is tested first so that a layer beyond the flag array counts as
                // disabled and is never looked up.
                const bool enabled =
                    row < static_cast<int32_t>(kWaveformLayers) && WaveformEditorState.layerEnabled[row] != 0;
                // In an expanded panel an emphasised band has alpha 224 for the sum, 112 for an
                // enabled layer and 56 for a disabled one; other bands get half of each.
                alpha = enabled ? alpha / 2 : alpha / 4;
                rgb = kLayerColours[std::min<int32_t>(row, 6)];
            }
            for (int32_t k = 0; k < frames; ++k) {
                const int32_t f = body->firstFrame + k;
                const float a = NoteDataHarmonicAmplitude(body, h, f, row < 0 ? kAllLayers : row);
                // Written as a negated comparison so that a NaN is skipped along with zero.
                if (!(a > 0.0f)) continue;
                const int32_t x0 = viewX(copy->placementStart + k * step);
                const int32_t x1 = viewX(copy->placementStart + (k + 1) * step);
                // A bar is at least one pixel wide, so frames stay visible when zoomed far out.
                // When the quad cannot be added, the rest of the panel is given up.
                if (!GLAddQuad(vertexCount, Argb(alpha, rgb), static_cast<float>(x0), base,
                               static_cast<float>(std::max(1, x1 - x0)), -height * a / scale)) {
                    return;
                }
            }
        }
    }
}

bool WaveformEditorHover(int32_t /*x*/, int32_t y) {
    CacheLock lock;
    const DLNoteData* body = CopyBody();
    if (body == nullptr || WaveformEditorExpanded == 0) return false;
    const float height = BandHeight(body);
    const float above = static_cast<float>(WaveformEditorRect.bottom - y);
    // With the bottom at 600, a height of 50 and y = 475, 125 / 50 truncates to band 2.
    const int32_t band = height > 0.0f ? static_cast<int32_t>(above / height) : -1;
    WaveformHoverHarmonic = band >= 0 && band < static_cast<int32_t>(body->harmonicCount) ? band : -1;
    // True means the panel took the hover, even when no band was hit and the index is -1.
    return true;
}

bool WaveformEditorClick(int32_t x, int32_t y) {
    WaveformEditorMouse(x, y, false);
    return true;
}

void WaveformEditorMouse(int32_t x, int32_t y, bool dragging) {
    // Tested before locking so that a press without a band stores no undo step.
    if (!BandUnderPointer()) return;
    const bool option = IsKeyDown(kVirtualKeyOption, false) != 0;
    const bool press = !dragging;
    // The undo store takes the edit lock, which ranks before the image cache's: the step is stored
    // before the cache's mutex is taken, and the Fep is marked changed after it is let go.
    if (press && option) StoreStrokeUndo();
    {
        CacheLock lock;
        // Tested again because the copy may have been replaced or discarded before the lock was
        // obtained.
        if (!BandUnderPointer()) return;
        // Picking changes no note data, so it returns before the track is marked changed and
        // starts no drag. Option matters only at the press; drag points draw without it.
        if (press && !option) {
            PickHarmonics(WaveformHoverHarmonic);
            return;
        }
        Draw(x, y, press);
    }
    DLTrackMarkChanged(0, -1);
    if (press) BeginEditorDragByKind(kDragKindWaveform);
}

void WaveformEditorReset() {
    WaveformHoverHarmonic = -1;
    WaveformAnchorHarmonic = -1;
    // Clearing this also makes the next expanded load see a change, and so select every harmonic
    // and enable every layer again.
    WaveformEditorExpanded = 0;
    SelectAllHarmonics(0);
    std::memset(WaveformEditorState.layerEnabled, 0, sizeof(WaveformEditorState.layerEnabled));
    WaveformEditorState.currentLayer = 0;
    DiscardCopy();
}

void EnterWaveformMode() {
    EditLockGuard edit;
    WaveformEditorReset();
    // The mode must be set before the load below, since ShowNoteWaveform does nothing in another
    // mode.
    SetEditMode(kEditModeWaveform, 0);
    const DLTrack* track = DLTrackRecord(-1);
    // Several selected notes, or an index beyond the list, leave the panel empty.
    if (track != nullptr && NoteSelectionSet != nullptr && NoteSelectionSet->count == 1 &&
        NoteSelectionSet->indexes[0] < track->noteLists[0].count) {
        ShowNoteWaveform(&track->noteLists[0].notes[NoteSelectionSet->indexes[0]], true);
    }
    ViewUpdateScrollRange();
}

void LeaveWaveformMode() {
    if (!IsWaveformEditMode()) return;
    EditLockGuard edit;
    // Discards the copy while the edit lock is held, before the mode changes.
    WaveformEditorReset();
    EditMode = kEditModeMoveResize;
    SetEditMode(kEditModeMoveResize, 0);
    ViewUpdateScrollRange();
    NoteImageCacheClear(-1, false);
}
