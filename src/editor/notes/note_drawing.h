// Drawing one note of the current track into the frame's vertex batch: a harmonic note as the ribbon
// of its display image (its pitch curve, thick and bright where loud, split by its stereo position, with
// the lines of its extra voices, its highlight items, the hover dimming and the script spotlight), as a
// flat rounded bar at its pitch while the view shows straight notes, and a percussion note as a column
// spectrum (or, in edit mode 64, into the unpitched strips). Relies on the note image cache and its
// builder (editor/notes/note_image_cache.h, editor/notes/note_image_build.h), the pitch column cache, the frame's
// display peak levels and the notes pass's vertex reserve. Main thread, inside the frame; the caller
// holds NoteImageCacheMutex.
#pragma once

#include <cstdint>

#include "editor/view/pitch_axis_layout.h"
#include "platform/rectangles.h"

struct DLNote;
struct DLNoteData;
struct NoteSet;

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
    const DLNoteData* ghostBody; // the body of a dragged note's ghost (its snapshot), else null
    bool htSubPass;              // the harmonic-transfer sub-pass of the notes pass
    const NoteSet* playingSource;// what plays, or null (the selection is used then)
    bool playAll;                // the frame's time offset is above 0: every column of a lit note glows
    bool editCopy;               // a script's pre-edit copy of the note's body exists
    bool layerHasImages;         // the percussion pass of a layer that has images: drum spectra may be
                                 // lifted to their group's pitched note (editor/notes/percussion_group_lift.h)
};

// Draws the note (see the file comment); false when the note has no body or was drawn (or skipped) as
// a straight bar, true otherwise.
bool DrawNote(const NoteDrawArgs& args);

// ViewZoomX below 0.5 (under 16 pixels a second).
bool IsViewZoomedFarOut();

// Each component halfway to white: c + (255 - c) / 2.
void ColourHalfToWhite(uint32_t* red, uint32_t* green, uint32_t* blue);

// The hover dimming of one column's alpha (0..255): unless exempt (a selected column), the alpha loses
// h = min(alpha / 2, 64). Outside edit mode 64 the note under the pointer (bodyId equal to the hover
// focus, HoverNoteBodyId) wins it back over 0.1 s after the pointer came (HoverNote set), and loses it
// again over 0.3 s after the pointer left. t100: now, 1/100 s.
void NoteHoverDim(uint32_t bodyId, bool exempt, int32_t* alpha, uint32_t t100);

// One column's values under the script spotlight (ViewSpotlight): inside the window [centre - width / 2,
// centre + width / 2) the strength s = brightness x min(1, distance to the nearer edge / max(0.001,
// fade-in before the centre, fade-out after it)) raises both alphas by the factor 1 + s (at most 255),
// moves the colour towards white by s, and the half-width grows (mode 0: x min(1.5, s + 1.2)) or shrinks
// (mode 1: max(2, x (1 - s))); the divisor becomes 1. Outside the window nothing changes.
struct SpotlightColumn {
    int32_t alpha;
    int32_t alpha2;
    uint32_t divisor;
    float halfWidth;
    uint32_t red, green, blue;
};
void SpotlightShade(double t, double centre, double width, int32_t mode, SpotlightColumn* column);
