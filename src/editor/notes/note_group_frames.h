// The note groups of the current track drawn as boxes around their notes: a translucent body over the
// group's pitch and time extent under a 20-point header in the group's colour that brightens while the
// group is shown and dims after, folded groups as their header alone, groups nested in a folding group
// sliding and fading with the fold; and the header's labels (fold caret, name, number) queued for the
// frame to draw over everything (editor/effects/effect_label_queue.h). Reads the group list and its display
// marks (document/notes/note_group_display.h); writes only the hide time of shown groups. Main thread, inside
// the frame.
#pragma once

#include <cstdint>

#include "platform/rectangles.h"

// One stage of the group drawing: 1 the boxes (before the notes), 3 room in the label queue for the
// labels, 4 the labels queued. areaHeight is the note area's height, axisHeight the pitch axis height in
// pixels, now the hundredths clock, pixelsPerSecond ViewZoomX x 32.
void DrawNoteGroupFrames(uint32_t* count, int32_t stage, int32_t areaHeight, int32_t axisHeight, const Rect32& view,
                         int32_t now, double pixelsPerSecond);

// Applies the fold animation at now to *alpha (scaled by its progress, rounded) and answers the distance
// in points by which what is drawn rises: 0 when none runs, 32 when a fold has ended.
float GroupFadeAlpha(uint32_t* alpha, int32_t now);

// Whether a transient status text set less than 3 seconds before now (milliseconds) is on screen.
bool TimedStatusShowing(int32_t now);
