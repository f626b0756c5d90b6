// Drawing one note of the current track into the frame's vertex batch: a harmonic note as the ribbon
// of its display image (its pitch curve, thick and bright where loud, split by its stereo position),
// or as a flat rounded bar at its pitch while the view shows straight notes. Relies on the note image
// cache and its builder (editor/note_image_cache.h, editor/note_image_build.h), the frame's display
// peak levels and the notes pass's vertex reserve. Main thread, inside the frame; the caller holds
// NoteImageCacheMutex.
#pragma once

#include <cstdint>

#include "editor/pitch_axis_layout.h"
#include "platform/rectangles.h"

struct DLNote;

// One call's arguments, filled by the notes pass.
struct NoteDrawArgs {
    DLNote* note;
    bool selectedLook;
    bool playedLook;
    bool hoverLook;
    bool lockedLook;
    uint32_t lineWidth;          // the layer's line width in pixels; 0 means 6
    uint32_t layerDisplayFlags;  // bit 0: sparkles for highlights
    double pixelsPerSecond;      // ViewZoomX x 32
    PitchAxis axis;              // the frame's pitch axis
    uint32_t* vertexCount;       // the frame's vertex batch count
    Rect32 viewRect;             // the note area, points from the view's top-left
    int32_t originX;             // x of the time origin (MainAreaLeft)
    int32_t panelLeft;           // left edge of the side panels on the right; notes are cut there
    bool firstPass;              // the preparation call: images are made, nothing is drawn
    uint32_t t100;               // now, 1/100 s
    bool preview;                // the playing material is a preview
    bool currentTrackPlaying;    // the current track is the playing source
    float playbackTime;          // the playing position, seconds; negative when nothing plays
    float* columnLevels;         // one level per pixel column of the note area, or null
};

// Draws the note (see the file comment); false when the note has no body or was drawn (or skipped) as
// a straight bar, true otherwise.
bool DrawNote(const NoteDrawArgs& args);

// ViewZoomX below 0.5 (under 16 pixels a second).
bool IsViewZoomedFarOut();

// Each component halfway to white: c + (255 - c) / 2.
void ColourHalfToWhite(uint32_t* red, uint32_t* green, uint32_t* blue);
