// The pieces of the main-view frame that the frame draws itself: the two scroll bars, the status and
// level readouts, the progress band, bar and text, and the credits box's text; with the pure rules
// behind them (the status text, the thumb alpha, the band's fade). The drawing functions are steps of
// the frame (gui/frame_steps.h). Main thread.
#pragma once

#include <cstdint>

#include "gui/frame_steps.h"
#include "gui/toolkit/frame_state.h"
#include "platform/rectangles.h"
#include "platform/rgb_color.h"

// The credits box: 636 x 420 points centred in MainViewRect.
extern Rect32 CreditsBoxRect;
// Recomputes CreditsBoxRect (GUI start-up and every re-layout).
void LayoutCreditsBox();

constexpr RGBColor ProgressBandColour = MakeRGBColor(0, 0, 0);
constexpr RGBColor ProgressTextColour = MakeRGBColor(255, 255, 255);
constexpr RGBColor ProgressBarColour = MakeRGBColor(111, 179, 83);

// A colour with an alpha (0..255) as the 32-bit ARGB the drawing takes.
uint32_t ArgbOf(RGBColor colour, uint32_t alpha);

// The interface strips the readouts are placed in, in points.
struct ViewStripRects {
    Rect32 horizontalBar;   // the horizontal scroll bar
    Rect32 verticalBar;     // the vertical scroll bar
    Rect32 progressBar;     // 280 x 10 centred in the editing area
    Rect32 lowerStrip;      // the strip below the editing area
};
// The scroll bars, the bottom strip and the progress bar as the interface's layout placed them
// (editor/view/editor_scroll_bars.h, gui/menu_bar_layout.h); before the first layout each is worked out from
// MainViewRect and the editing rectangle.
ViewStripRects LayoutViewStripRects(const FrameState& frame);

// What a scroll bar's thumb alpha is chosen from.
struct ThumbAlphaInputs {
    bool pointerOverBar;     // the pointer lies across the bar (its y for the horizontal bar, x for the vertical)
    bool barHovered;         // the bar's hover flag is 1
    uint32_t dragAction;     // DragAction
    uint32_t thumbDrag;      // the drag action of this bar's thumb (12 horizontal, 31 vertical)
    bool timeSelection;      // a time selection is active
    bool menuOpen;           // a menu-bar drop-down is open
    bool panelsBusy;         // PanelsBusy
    bool creditsShown;       // the credits box is up
    bool live;               // the current track plays (not a preview)
};
// 255 over a hovered bar with no drag but the divider's, no time selection, no open drop-down, panels
// idle and the credits hidden, or while this thumb is dragged; else 128; always 128 while live.
uint32_t ScrollThumbAlpha(const ThumbAlphaInputs& in);

// What the status readout's text is chosen from, in the order of its rules.
struct StatusReadoutInputs {
    bool validTrack;                  // a valid current track
    float duration;                   // its duration, seconds
    const char16_t* pointerStatus;    // PointerStatusText
    const char16_t* left;             // StatusTextLeft
    const char16_t* right;            // StatusTextRight
    bool horizontalThumbDragged;
    uint32_t sinceTimeScrollMs;       // since the last wheel scroll of the time axis
    bool verticalThumbDragged;
    uint32_t sincePitchScrollMs;      // since the last wheel scroll of the pitch axis
    float viewTimeStart;              // ViewTimeRange
    float viewTimeEnd;
    bool frequencyDisplay;            // edit mode 64
    float freqLow;                    // ViewFreqRange, Hz
    float freqHigh;
    float pitchLow;                   // ViewPitchRange, note numbers
    float pitchHigh;
    bool opening;                     // an audio file is being opened and fepped
    float openingFraction;            // 0..1
    bool timeSelection;               // a time selection is active
    bool rulerHovered;
    bool barLineHovered;
    float barLineTime;                // seconds
    bool timeRangeHovered;            // the hover pass reports a time-range hover
    float cutStart;                   // CutTimeRange, seconds
    float cutEnd;
    float selectionStart;             // the selection's time and frequency bounds
    float selectionEnd;
    float selectionFreqLow;
    float selectionFreqHigh;
};
// The status readout's text into out (capacity units): the first rule that applies.
void ComposeStatusReadout(const StatusReadoutInputs& in, char16_t* out, uint32_t capacity);
// The level readout's text: "%s (%.1f dB)" of the level status and the hovered note's level in dB when
// a note is hovered with a level >= 0, else "%s" of the level status.
void ComposeLevelReadout(const char16_t* levelStatus, bool noteHovered, float level, char16_t* out,
                         uint32_t capacity);

// What decides whether the level readout is drawn.
struct LevelReadoutInputs {
    bool playing;                   // audio plays
    bool preview;                   // and it is only a preview
    uint32_t dragAction;            // DragAction
    bool frequencyDisplay;          // edit mode 64
    bool timeSelection;             // a time selection is active
    bool effectHoveredOrEdited;     // a temporal effect box is under the pointer, dragged or picked for editing
};
// Drawn unless audio other than a preview plays, while the drag action is 0, 1 or 6, not in edit mode 64
// with a time selection, and with no temporal effect hovered or edited.
bool LevelReadoutShown(const LevelReadoutInputs& in);
// The left edge of the level readout: 160 points right of the status readout's left, or further right
// when the status text (ending at statusTextRight) would otherwise run into it.
int32_t LevelReadoutLeft(int32_t statusLeft, int32_t statusTextRight);

// The progress band's fade for an overlay elapsed100ths into its run (only above 100): below 50 %,
// (elapsed - 100) / 20; from 50 % on, halfElapsed100ths (50 % first seen, since the start) / 20 x
// (100 - percent) x 0.02; then at most 1 and at least 0.5. 0 while nothing is drawn.
float ProgressBandFade(int32_t percent, uint32_t elapsed100ths, uint32_t halfElapsed100ths);

// The credits box's text lines in order (the first names the GPU state); count written, at most capacity.
int32_t CreditsLines(bool gpuAvailable, const char16_t** lines, int32_t capacity);

// The frame's steps of this file.
void DrawScrollBars(FrameState& frame);
void DrawStatusReadouts(FrameState& frame);
void DrawProgressBand(FrameState& frame);
void DrawProgressText(FrameState& frame);
void DrawCreditsText(FrameState& frame);
