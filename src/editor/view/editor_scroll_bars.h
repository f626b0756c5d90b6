// The editing view's scroll bars: the horizontal bar for time and the vertical bar for pitch, laid out
// inside the area the docked panels leave free; thumbs sized and placed from the visible time and pitch
// ranges; clicks on a bar turned into page glides or thumb drags; the time thumb's drag; the glide back
// to the selection after playback. Rectangles are {top, left, bottom, right} view points, y downwards.
// Relies on editor/ view state and scroll glide, gui/ panel layout and lower band. Main thread; a time
// thumb drag holds NoteImageCacheMutex while it moves the scroll.
#pragma once

#include <cstdint>

#include "platform/rectangles.h"

extern Rect32 TimeScrollBarRect;
extern Rect32 TimeScrollThumbRect;
extern Rect32 PitchScrollBarRect;
extern Rect32 PitchScrollThumbRect;

// What part of a bar the pointer is over (written by the pointer-hover code): 0 not over the bar, 1 the
// thumb, 2 left of (above) the thumb, 3 right of (below) it.
extern uint32_t TimeScrollBarPart;
extern uint32_t PitchScrollBarPart;

// trunc(ViewScrollX) when a time thumb drag began.
extern int32_t TimeThumbDragOrigin;

// Thumbs are never shorter than this along their bar, points.
constexpr int32_t kScrollThumbMinimum = 48;

// The right end of the editing area: the pitch bar's left edge, or the editing area's right edge while
// the bars are not laid out.
int32_t EditorAreaRight();

// Lays both bars out (the pitch bar 16 wide at the right of the free area, the time bar 16 high, its
// bottom 5 above the lower band's bottom, ending at the pitch bar) and places their thumbs.
void LayoutEditorScrollBars();

// Places both thumbs from ViewTimeRange and ViewPitchRange (ViewFreqRange in EditMode 64); without a
// current track or with a track of duration 0 the time thumb keeps its place. Called by every frame.
void UpdateScrollBarThumbs();

// Sets TimeScrollBarPart and PitchScrollBarPart for the pointer at x, y (view points); the furniture's
// hover pass (editor/view/view_furniture_hover.h) calls it.
void ScrollBarHover(int32_t x, int32_t y);

// Which bar a click hit.
constexpr int32_t kTimeScrollBar = 0;
constexpr int32_t kPitchScrollBar = 1;

// A button press on part (1 thumb, 2 before, 3 after) of bar: the time thumb starts its drag (drag kind
// 2) after ending glides and zooms; a page part glides one editing-area width back or on; the pitch thumb
// starts drag kind 15; a pitch page part scrolls the pitch view one editing-area height. Returns true
// (handled) for parts 1 to 3, false otherwise.
bool ScrollBarClick(int32_t bar, uint32_t part);

// Moves the time scroll while its thumb is dragged by distance points from where it began (raw: distance
// is already in scroll pixels); the bar less 4 stands for the track's whole width. The scroll stays in
// 0 .. the track's width and is stored as the current Fep's view start. Takes NoteImageCacheMutex.
void DragTimeThumb(int32_t distance, bool raw);

// After playback: when the selection has a time range and (with onlyWhenOutOfView) its start or end
// lies outside ViewTimeRange, glides to the selection's start.
void ScrollToSelectionAfterPlayback(bool onlyWhenOutOfView);
