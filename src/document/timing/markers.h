// Markers of a track: named positions measured in bars, so that they stay on the music when bar lines
// move. The track holds the count and an owned array sorted by position (document/tracks/track_table.h), grown
// one record at a time and freed with the track. Adding, removing, renaming and going to markers; every
// change stores an undo step first and is made while the documents are locked (through
// document/feps/fep_cut_hooks.h); prompts, undo, redraw and scrolling go through the track and note command
// hooks and the view hooks. Main thread.
#pragma once

#include <cstdint>

#include "platform/rgb_color.h"

// Units of a marker name, terminator included.
constexpr uint32_t kMarkerNameUnits = 64;

// One marker of a track.
struct Marker {
    char16_t name[kMarkerNameUnits];
    RGBColor colour;
    float position;  // fractional bar number: bar index plus the share of that bar's length
};

// The colour of markers added from the editor.
constexpr RGBColor kMarkerColour = MakeRGBColor(255, 241, 208);

// Adds a marker at the bar position of the track (-1 = current); a marker already at exactly that
// position takes the name (at most 63 characters) and colour instead. Stores an undo step first.
// Returns false for an invalid track or when the array cannot grow (the markers then as they were).
bool MarkerAdd(const char16_t* name, RGBColor colour, int32_t track, float position);

// Removes marker index of the track (-1 = current) after storing an undo step. False for an invalid
// track or index.
bool MarkerRemove(int32_t index, int32_t track);

// Asks for a new name of marker index of the current track ("Enter name for marker:") and stores it
// after an undo step. Nothing for a bad index or a cancelled prompt.
void MarkerRename(int32_t index);

// Asks for a name ("New Marker" offered) and adds a marker at the bar position of time (seconds) on
// the current track. Nothing without a current track, for a time before the track or when cancelled.
void MarkerAddAt(float time);

// Asks with prompt until the answer holds 1 to 63 characters ("Please enter a marker name between 1
// and 64 characters long" otherwise, the text emptied) or is cancelled. The answer goes to name (room
// for kMarkerNameUnits). Returns false when cancelled.
bool MarkerNamePrompt(const char16_t* prompt, const char16_t* defaultText, char16_t* name);

// Scrolls to the previous marker (direction < 0: the last one before the view's left edge) or the next
// (the first after the left edge plus 8 pixels; past the last marker, the last one). Returns the view's
// new scroll offset in pixels, or -1 when there was no target (no current track, no markers, or going
// back with every marker at or after the left edge).
float MarkerGoTo(int32_t direction);
