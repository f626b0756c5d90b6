// The notes pass of the editing view: the walk over the notes of the current track that hands every
// note in view to DrawNote, harmonic before percussion and layer by layer from the last layer to the
// first, once to make the display images (the preparation call) and once to draw them. Owns the frame's
// vertex reserve for notes, the per-column level buffer and the count of drawn notes. Main thread,
// inside the frame; the caller holds NoteImageCacheMutex (and the edit lock, for the notes).
#pragma once

#include <cstdint>

#include "editor/view/pitch_axis_layout.h"
#include "gui/toolkit/fades_and_colours.h"
#include "platform/rectangles.h"

struct NoteSet;

// Vertices note drawing leaves free at the end of the batch: 400 a side panel plus 8 a column of the
// note area.
extern int32_t NoteVertexReserve;
// The side panels' part of NoteVertexReserve alone.
extern int32_t PanelVertexReserve;
// Notes drawn in this frame's drawing call.
extern uint32_t DrawnNoteCount;
// One summed level per pixel column of the note area, zeroed at every call; the clip ticks read it.
extern float* ColumnLevels;
// Edit mode 64 is on: percussion notes go into the unpitched strips, which are drawn after the notes.
extern uint8_t UnpitchedStripsShown;
// The playing position (seconds) inside the last note that lit a key in this frame, and that note's
// sounding MIDI pitch; -1 before any.
extern float NoteFlashKey;
extern int32_t NoteFlashPitch;
// The strips' part of NoteVertexReserve (0 outside edit mode 64): room the notes leave for them.
extern int32_t UnpitchedStripVertexBudget;

// One call's arguments, from the frame.
struct NotesPassArgs {
    uint32_t* vertexCount;  // the frame's vertex batch count
    Rect32 viewRect;        // the note area, points from the view's top-left
    int32_t panelLeft;      // left edge of the side panels on the right
    PitchAxis axis;         // the frame's pitch axis
    bool firstPass;         // the preparation call
    int32_t originX;        // x of the view's time origin (MainAreaLeft)
    double pixelsPerSecond; // ViewZoomX x 32
    double viewStart;       // visible time range, seconds
    double viewEnd;
    uint32_t t100;          // now, 1/100 s
    bool preview;           // the playing material is a preview
    bool currentTrackPlaying;
    float playbackTime;     // the playing position, seconds; negative when nothing plays
    PitchColourEntry* keyTable;  // 128 colour sums, one a MIDI pitch, that light the keyboard; or null
    const NoteSet* playingSource;  // the note set being played, or null
    bool playAll;           // the frame's time offset is above 0
};

// Walks and draws the notes of the current track (see the file comment): the ghosts of dragged notes
// (DragOriginalNotes with their DragBodySnapshots) before the notes, harmonic notes before percussion,
// layers from the last to the first; in edit mode 64 harmonic notes dimmed, then percussion into the
// unpitched strips, which are drawn after them; the clip ticks last. firstIndex and lastIndex receive,
// per run of notes, the first and last note in view (first 0 and last -1 when none).
void DrawNotes(const NotesPassArgs& args, int32_t firstIndex[2], int32_t lastIndex[2]);

// Rebuilds the images of the selected notes while they are dragged (RefreshNoteSetImages with the
// selection; 257 or more selected notes clear the whole cache). Waits for NoteImageCacheMutex and
// releases it; returns whether the release succeeded. Main thread.
bool RefreshSelectionNoteImages();
