// The chord track of the editing view: with a guitar layer selected and the View menu's guitar chords
// on, the chord names at the top of the pitch area, the hovered chord's (or every chord's) six-string
// box with its fingering and the outlines of its notes on the pitch axis; the hover on chord names and
// the click that moves the capo. Owns ChordHover and ChordDiagramsAlwaysShown; the layout is in
// chord_track_layout.h. Main thread: stage 1 inside the notes pass, stage 2 in the frame's overlay phase.
#pragma once

#include <FTGL/ftgl.h>

#include <cstdint>

#include "platform/rectangles.h"

// Index of the entry whose name rectangle is under the pointer, -1 none.
extern int32_t ChordHover;
// Every entry shows its chord box (from the status file); otherwise only the hovered one.
extern uint8_t ChordDiagramsAlwaysShown;

// Whether the track lets the chord track draw: some selected layer has a built-in guitar type (4, 5 or 6)
// or a name that, ignoring case, contains "guitar", "gitar", "gtr" or "acoustic" and not "bass".
bool ChordTrackLayerSelected(int32_t track);

// Draws one stage: stage 1 (re)lays the chords out when needed and appends the boxes' lines, finger
// dots and note outlines to the batch; stage 2 draws the texts (capo, names, open and muted strings,
// fingers, fret position). viewHeight and pitchHeight in points; firstNote and lastNote are the notes
// pass's visible range; view times in seconds. Nothing unless ShowGuitarChords is on, a track is
// current with bar lines, no progress overlay of it runs, MIDI learn is off, a guitar layer is selected
// and the batch has 256 free vertices. The two rectangles are not read.
void DrawChordTrack(uint32_t* count, int32_t stage, int32_t viewHeight, int32_t pitchHeight, const Rect32& view,
                    const Rect32& editRect, int32_t firstNote, int32_t lastNote, double pixelsPerSecond,
                    double viewStart, double viewEnd);

// Forgets the hovered chord (every pointer move starts with it).
void ChordHoverClear();
// Sets ChordHover to the first entry whose name rectangle holds (x + MainAreaLeft(true), y): x relative
// to MainAreaLeft(false), y view points. -1 when none or the guitar chords are off. True when one is hit.
bool ChordTrackHitTest(int32_t x, int32_t y);
// With a chord hovered: the current track's capo moves one fret up (0 to 5, then 0), the layout is
// asked to rebuild and the click is taken (true). False otherwise.
bool ChordTrackClick();

// How the chord track puts text on screen: draw (DrawTextWithHalo's arguments) and measure (a single
// line's width and height in points). They start as the toolkit's own; a test installs its sinks and puts
// back what it replaced. A null member stops the program when the chord track draws.
struct ChordTrackTextServices {
    void (*draw)(FTFont* font, const char16_t* text, const Rect32* rect, uint32_t flags, uint32_t argb,
                 uint32_t haloArgb);
    void (*measure)(FTFont* font, const char16_t* text, int32_t* width, int32_t* height);
};
// Installs the services and returns the ones they replace. Start-up or a test; main thread.
ChordTrackTextServices SetChordTrackTextServices(ChordTrackTextServices services);
