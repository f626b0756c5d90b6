// The editing view's scroll state beside the horizontal scroll of editor/view/view_pointer_state.h: the
// vertical scroll of the main view, the scroll of the stacked track rows, their maxima, and the scroll
// glide that moves ViewScrollX to a target at once, with a sine-eased glide of fixed length, or by a
// per-frame approach covering a share of the remaining distance each frame. Times are hundredths of a
// second on GetTime100ths. Undo steps store and restore these. Main thread.
#pragma once

#include <cstdint>

// The vertical scroll stays 0 (the pitch axis scrolls by its range); ScrollToTimeAndRow sets the row scroll.
extern int32_t ViewScrollY;      // vertical scroll offset of the main view, pixels
extern int32_t ViewRowScroll;    // scroll offset of the stacked track rows, pixels

// The largest allowed ViewScrollX in pixels; 2480 at start. Set by the scroll clamp after the view's
// scroll range changed (editor/view/view_geometry.h), 0 after a document reset.
extern int32_t ViewScrollMaxX;

// The largest vertical scroll and row scroll the view allows: 0 for the vertical scroll; for the row
// scroll the stacked rows' height less the editing area's, not below 0.
int32_t ViewScrollYMax();
int32_t ViewRowScrollMax();

// The running scroll glide. Idle: {-1, -1, -1, 50}; every reset stores exactly that.
struct SmoothScrollRecord {
    float from;         // ViewScrollX when the glide started, pixels
    float to;           // the target, pixels
    int32_t startTime;  // 1/100 s; -1 when no glide runs
    int32_t duration;   // 1/100 s: negative for an eased glide of |duration|, positive for an approach
};
extern SmoothScrollRecord SmoothScrollState;
constexpr SmoothScrollRecord kSmoothScrollIdle = {-1.0f, -1.0f, -1, 50};

// Longest eased glides, 1/100 s, while nothing plays and while audio plays or records.
constexpr int32_t kEasedGlideQuiet = 30;
constexpr int32_t kEasedGlidePlaying = 100;
// Approach durations, 1/100 s: a forced one (half the distance a frame) and an unforced one (a
// twentieth a frame, the recorder following the track's growing end).
constexpr int32_t kApproachForced = 100;
constexpr int32_t kApproachUnforced = 1000;

// Starts moving ViewScrollX to target (pixels, held to 0 .. the current track's width in pixels), and
// stores the target time as the current Fep's view start. A running eased glide first jumps to its
// target when eased is set. Without force and immediate, nothing happens during a scroll-bar thumb, a
// FepList list or a ruler drag, or a rubber-band selection. immediate: jump now; eased: a sine-eased
// glide of at most 30 (100 while playing) hundredths, shorter for views under 2 s; neither: an
// approach of 100 (force) or 1000 hundredths. Main thread.
void SmoothScrollTo(bool force, bool immediate, bool eased, float target);

// Moves a running glide one frame on; with finish set (or when its time is up or the target reached)
// lands on the target and returns the glide to idle. Called by every frame. Main thread.
void SmoothScrollStep(bool finish);

// Ends a running glide where it is. Main thread.
void SmoothScrollCancel();

// Whether a glide runs.
bool SmoothScrollActive();
