// The note waveform editor (EditMode 512): one note shown as a panel of amplitude envelopes over its
// time span, one band per harmonic stacked from the bottom, each band showing per frame the summed
// amplitude of the harmonic's layers and each layer's own. Modifier clicks pick harmonics; Option
// strokes draw new amplitudes of the hovered harmonic into a private rendered copy and into the note
// itself, one undo step per stroke. Owns the copy (a DLNote record and its rendered body). Relies on
// render/note_rendering.h, storage/ undo steps, editor/ view state and the loop drop area's line.
// Main thread; loading, hover, clicks, strokes hold NoteImageCacheMutex; entering and leaving the mode
// hold the edit lock.
#pragma once

#include <cstdint>

#include "platform/rectangles.h"

struct DLNote;

constexpr uint32_t kWaveformHarmonics = 48;
constexpr uint32_t kWaveformLayers = 254;

// The editor's state.
struct WaveformEditorRecord {
    uint16_t lastValue;          // last value drawn by the running stroke, 0 .. 32767
    uint32_t currentLayer;       // the amplitude layer strokes write; 0 after every reset
    DLNote* copy;                // the shown copy (owned, with its rendered body), or null
    const DLNote* source;        // the note in its track the copy was made from (not owned), or null
    uint8_t harmonicSelected[kWaveformHarmonics];
    float harmonicScale[kWaveformHarmonics];  // the amplitude that fills a band's height
    uint8_t layerEnabled[kWaveformLayers];
};
extern WaveformEditorRecord WaveformEditorState;

// The panel: top 16 below the editing area's top, bottom 16 above the loop drop area's line, left and
// right the note's x span (placed by every frame).
extern Rect32 WaveformEditorRect;
extern uint8_t WaveformEditorExpanded;  // 1 for the selected note at full strength, 0 for a passing preview
extern int32_t WaveformHoverHarmonic;   // band under the pointer, -1 none
extern int32_t WaveformAnchorHarmonic;  // band of the last selection click, -1 none
extern float WaveformLastFrame;         // the body frame of the stroke's previous point

// Values a stroke writes stop at the top of the amplitude range.
constexpr uint16_t kWaveformValueTop = 32767;

// True when the edit mode is the note waveform mode.
bool IsWaveformEditMode();

// EditMode 512 and a copy with a body loaded.
bool WaveformEditorShowing();

// Loads the note (a note of the current track; null: none, the panel stays empty) in EditMode 512: a
// fresh render of the note (purpose 7) becomes the copy's body and all bands get the scale of the
// loudest harmonic (38.4 for a body without frames). A note without a body, or one that cannot be
// rendered, leaves no copy. When expanded changes, every harmonic is selected and every layer enabled.
// Nothing outside EditMode 512. Takes NoteImageCacheMutex.
void ShowNoteWaveform(const DLNote* note, bool expanded);

// Appends the panel to the frame's batch at *vertexCount (nothing unless WaveformEditorShowing): the
// panel's left and right become the note's x span in view, xOffset the view's x offset, view the view
// rectangle, pixelsPerSecond ViewZoomX x 32.
void DrawNoteWaveform(uint32_t* vertexCount, const Rect32& view, int32_t xOffset, double pixelsPerSecond);

// With an expanded panel showing a copy: sets WaveformHoverHarmonic from y and answers true; else false.
bool WaveformEditorHover(int32_t x, int32_t y);

// A click on a hovered band: WaveformEditorMouse without dragging. Answers true (handled).
bool WaveformEditorClick(int32_t x, int32_t y);

// A press (dragging false) or a drag point (true) on the hovered band. A press without Option picks
// harmonics: alone, the band; Command adds it; Shift the range from the anchor; Command and Shift the
// band and every multiple of its harmonic number. A press with Option, or a drag, draws: the frames
// from the stroke's previous point to this one get interpolated values in the current layer of the
// hovered harmonic, in the copy and in the note (marked for re-rendering, its Fep changed); the press
// stores one undo step for the note and starts drag kind 10.
void WaveformEditorMouse(int32_t x, int32_t y, bool dragging);

// Clears the hover, the anchor, the expanded flag, every harmonic and layer flag and the current layer,
// and discards the copy.
void WaveformEditorReset();

// Under the edit lock: resets the editor, sets EditMode 512 and loads the one selected note.
void EnterWaveformMode();

// In EditMode 512 only, under the edit lock: resets the editor, sets EditMode 4 and clears every note
// image.
void LeaveWaveformMode();
