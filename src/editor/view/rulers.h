// The rulers of the editing view, drawn as text once per frame: the loop hint in the upper band; marker
// names, bar numbers with beat labels, the tempo of a hovered bar line or time labels in the bar ruler
// band; the scale labels, "Set Scale" labels and beat times in the lower ruler row. The clickable labels
// (scale labels and marker names) are kept in two hit lists that the furniture's hover and clicks read;
// a list is frozen while one of its labels is hovered. Reads the current track's bars, markers and
// scale segments, the view options, zoom and hover. Main thread, inside the frame's text pass.
#pragma once

#include <FTGL/ftgl.h>

#include <cstdint>

#include "platform/rectangles.h"

// One clickable label: the bar (scale labels; -1 the Fep's start) or marker index it stands for, and
// where it was drawn.
struct RulerLabel {
    int32_t id;
    Rect32 rect;
};
constexpr uint32_t kRulerLabelCapacity = 64;
struct RulerLabelList {
    uint32_t count;
    RulerLabel entries[kRulerLabelCapacity];
};

extern RulerLabelList ScaleRowLabels;
extern RulerLabelList MarkerLabels;
// The entry of each list under the pointer, -1 none (set by the furniture's hover).
extern int32_t HoverScaleLabel;
extern int32_t HoverMarkerLabel;

// How the rulers put text on screen: draw (GLDrawText's arguments) and measure (a single line's width
// in points). They start as the toolkit's own (GLDrawText, GLMeasureText); a test installs its sinks and
// puts back what it replaced. A null member stops the program when the rulers draw.
struct RulerTextServices {
    void (*draw)(FTFont* font, const char16_t* text, Rect32* rect, uint32_t flags, uint32_t argb);
    int32_t (*measure)(FTFont* font, const char16_t* text);
};
// Installs the services and returns the ones they replace. Start-up or a test; main thread.
RulerTextServices SetRulerTextServices(RulerTextServices services);

// The three rows over the view rect; editRect is the area inside the docked panels, pitchHeight the
// pitch area's height, fade (0..1) scales every alpha. Nothing without a current track. Returns 1.
int32_t DrawRulers(int32_t viewHeight, const Rect32& view, const Rect32& editRect, int32_t pitchHeight,
                   double pixelsPerSecond, float fade);

// The "Set Scale" labels on the bar lines first .. end - 1, while the pointer is in the lower band's
// ruler row and no bar line is dragged; bottom is the pitch area's bottom edge.
void DrawSetScaleLabels(int32_t x0, int32_t bottom, const Rect32& view, const Rect32& editRect, int32_t first,
                        int32_t end, double pixelsPerSecond, float fade);

// The up-arrow glyph right of a hovered label.
void DrawRulerLabelHoverMark(const Rect32& label, float fade);

// True when rect overlaps a registered marker name.
bool OverlapsMarkerLabel(const Rect32& rect);
