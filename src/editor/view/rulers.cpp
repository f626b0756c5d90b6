// The rulers of the editing view (see rulers.h). Main thread, inside the frame's text pass.
#include "editor/view/rulers.h"

#include <algorithm>
#include <cmath>

#include "document/timing/bar_count.h"
#include "document/timing/bar_ranges.h"
#include "document/feps/fep_display_texts.h"
#include "document/timing/markers.h"
#include "document/timing/time_text.h"
#include "document/tracks/track_beats.h"
#include "document/tracks/track_table.h"
#include "document/tracks/track_tempo.h"
#include "editor/view/beat_subdivisions.h"
#include "editor/drag/drag_action.h"
#include "editor/edit_modes.h"
#include "editor/view/editor_scroll_bars.h"
#include "editor/pointer_hover.h"
#include "editor/view/time_grid.h"
#include "editor/view/view_furniture_hover.h"
#include "editor/view/view_options.h"
#include "editor/view/view_pointer_state.h"
#include "document/view_ranges.h"
#include "gui/toolkit/gl_draw_text.h"
#include "gui/toolkit/gui_fonts.h"
#include "gui/toolkit/text_measure.h"
#include "notation/scale_segments.h"
#include "platform/wide_format.h"
#include "recognition/layer_display.h"
#include "audio_io/playback/fep_time_range.h"
#include "platform/required_hook.h"

// Draws the text around the pitch area: scale names, Set Scale prompts and times below it, marker
// names with bar and beat numbers or plain times above it, and a loop hint. DrawRulers gathers the
// frame's geometry in a RulerFrame and runs the passes in a fixed order, because later passes
// avoid the rectangles that earlier ones registered in the two label lists. The hover values index
// those same lists, so a list is neither cleared nor extended while its hover value is set. Text
// goes through a replaceable pair of functions for drawing and measuring.
RulerLabelList ScaleRowLabels = {};
RulerLabelList MarkerLabels = {};
// An index into ScaleRowLabels.entries, not a bar line number; the bar line is the entry's id. Any
// value but -1 also freezes the list.
int32_t HoverScaleLabel = -1;
int32_t HoverMarkerLabel = -1;

namespace {

// Equal to the start value of ViewBottomMargin but independent of it: a change to one does not
// reach the other.
constexpr int32_t kBottomMargin = 40;
constexpr uint32_t kWhiteRgb = 0xFFFFFF;
constexpr uint32_t kLoopHintRgb = 0x8AC2F2;
constexpr size_t kLabelUnits = 64;
constexpr char16_t kSetScaleText[] = u"Set Scale";
constexpr char16_t kHoverMarkGlyph[] = {0xF106, 0};
constexpr char16_t kLoopHintGlyph[] = {0xF363, 0};
// GLDrawText's placements used here.
constexpr uint32_t kTopLeft = 0;
constexpr uint32_t kBottomLeft = kTextAlignBottom;
constexpr uint32_t kBottomCentre = kTextAlignBottom | kTextCentreHorizontally;
constexpr uint32_t kBottomRight = kTextAlignBottom | kTextAlignRight;
constexpr uint32_t kCentred = kTextCentreHorizontally | kTextCentreVertically;
constexpr uint32_t kTimeCentred = kTextCentreHorizontally;

void DrawWithGL(FTFont* font, const char16_t* text, Rect32* rect, uint32_t flags, uint32_t argb) {
    GLDrawText(font, text, rect, flags, argb);
}

int32_t MeasureWithGL(FTFont* font, const char16_t* text) {
    int32_t width = 0;
    int32_t height = 0;
    GLMeasureText(font, text, &width, &height, 0, false);
    return width;
}

RulerTextServices textServices = {DrawWithGL, MeasureWithGL};

// The rectangle is taken by value, so a draw function that writes through its pointer cannot alter
// the one the caller registers afterwards.
void Draw(FTFont* font, const char16_t* text, Rect32 rect, uint32_t flags, uint32_t argb) {
    RequiredHook(textServices.draw, "RulerTextServices.draw")(font, text, &rect, flags, argb);
}
int32_t Measure(FTFont* font, const char16_t* text) {
    return RequiredHook(textServices.measure, "RulerTextServices.measure")(font, text);
}

// Alpha above 255 is held at 255 so that it cannot spill out of the top byte; rgb must leave that
// byte clear.
uint32_t Argb(uint32_t alpha, uint32_t rgb) { return (std::min(alpha, 255u) << 24) | rgb; }
uint32_t ArgbOf(RGBColor c, uint32_t alpha) {
    return Argb(alpha, (RGBColorRed8(c) << 16) | (RGBColorGreen8(c) << 8) | RGBColorBlue8(c));
}
// The alpha of full strength x k at the frame's fade, truncated, with half added when rounded.
uint32_t Faded(float fade, float k, bool rounded = false) {
    // At a fade of 0.5 a strength of 255 gives 127 truncated and 128 rounded.
    return static_cast<uint32_t>(fade * k + (rounded ? 0.5f : 0.0f));
}

void Register(RulerLabelList& list, bool frozen, int32_t id, const Rect32& rect) {
    // A label that finds the list full is still drawn, but it has no entry, so neither the hover
    // look-up nor the overlap tests know of it.
    if (frozen || list.count >= kRulerLabelCapacity) return;
    list.entries[list.count++] = RulerLabel{id, rect};
}

bool ScaleLabelHovered(int32_t id) {
    // The index is checked against the count before use. Comparing ids lets a label be recognised
    // by its bar line whatever its position in the drawing order.
    return HoverScaleLabel >= 0 && static_cast<uint32_t>(HoverScaleLabel) < ScaleRowLabels.count &&
           ScaleRowLabels.entries[HoverScaleLabel].id == id;
}

// Whether [left, right] touches the x-range of a marker name.
bool TouchesMarkerName(int32_t left, int32_t right) {
    for (uint32_t i = 0; i < MarkerLabels.count; ++i) {
        // Touching edges count here, unlike in OverlapsScaleLabel, so a bar number also keeps
        // clear of a name it would just meet.
        if (left <= MarkerLabels.entries[i].rect.right && right >= MarkerLabels.entries[i].rect.left) return true;
    }
    return false;
}

bool OverlapsScaleLabel(int32_t left, int32_t right) {
    for (uint32_t i = 0; i < ScaleRowLabels.count; ++i) {
        if (left < ScaleRowLabels.entries[i].rect.right && right > ScaleRowLabels.entries[i].rect.left) return true;
    }
    return false;
}

// The step of the bar or beat labels for a density: 16, 8, 4, 2 or 1.
int32_t LabelStep(double density) {
    // A density of 0.1 gives 4. The sparser the lines, the smaller the step, and from 0.3 upward
    // every line may have its label.
    if (density < 0.0375) return 16;
    if (density < 0.075) return 8;
    if (density < 0.15) return 4;
    if (density < 0.3) return 2;
    return 1;
}

// The "Set Scale" labels are shown: the pointer in the lower band's ruler row, no bar line dragged.
bool SetScaleRowActive() {
    return ViewHover.levelSection != 0 && ViewHover.levelRow == 0 && DragAction != kDragBarLine;
}

// What one frame of the rulers works with.
struct RulerFrame {
    const DLTrack* track;
    int32_t bottom;  // the pitch area's bottom edge
    int32_t top;     // its top edge
    // The x at which time 0 falls: a label's x is its time times pixelsPerSecond plus this value,
    // with view.left added only for the edge tests.
    double x0;
    double width;    // the view's width
    int32_t areaRight;
    int32_t areaLeft;
    Rect32 view;
    Rect32 editRect;
    double pixelsPerSecond;
    float fade;
    uint32_t n;      // beat subdivisions of a bar at this zoom
    BeatGridEntry f[kAutoBeatGridEntries];
};

float BarLineTime(const DLTrack& track, int32_t b) {
    // Line -1 stands for the start of the track, which has no entry in barLineTimes. The caller
    // keeps b below barCount.
    return b < 0 ? track.startTime : track.tables->barLineTimes[b];
}

// The scale labels of the lower ruler row: the one at the left edge, then one per scale segment.
void ScaleLabels(RulerFrame& r) {
    const DLTrack& track = *r.track;
    // While a label is hovered the old rectangles stay as they are, so the hover index keeps
    // pointing at the same label.
    const bool frozen = HoverScaleLabel != -1;
    if (!frozen) ScaleRowLabels.count = 0;
    if (EditMode == kEditModeUnpitched) return;
    int32_t b0 = -1;
    char16_t text[kLabelUnits];
    if (HoverBarLine != 0) {
        RGBColor colour{};
        // The returned id is compared with the segments' start lines below, so that the scale
        // already named at the left edge is not named twice.
        b0 = ScaleNameAtTime(text, kLabelUnits, -1, kAnyLayerId, &colour,
                             static_cast<float>((ViewScrollX + 32.0) / r.pixelsPerSecond));
        const bool hovered = ScaleLabelHovered(b0);
        FTFont* font = hovered ? FontBold13 : FontText13;
        const int32_t w = Measure(font, text);
        // The initialiser order is top, left, bottom, right, here and in the other rectangles
        // built in these passes.
        const Rect32 rect{r.bottom - 3, r.editRect.left + 5, r.bottom + 17, r.editRect.left + w + 6};
        Draw(font, text, rect, kTopLeft, ArgbOf(colour, Faded(r.fade, 255.0f)));
        Register(ScaleRowLabels, frozen, b0, rect);
        if (hovered) DrawRulerLabelHoverMark(rect, r.fade);
    }
    const uint32_t segments = track.tables != nullptr ? track.scaleSegmentCount : 0;
    if (r.n == 0) return;
    const int32_t x0 = static_cast<int32_t>(r.x0);
    // The last bar line dealt with as a segment start; the prompts of the next gap begin one line
    // after it.
    int32_t last = -1;
    for (uint32_t s = 0; s < segments; ++s) {
        const ScaleSegment& segment = track.tables->scaleSegments[s];
        if (!ScaleSegmentHasLayer(&segment, DLCurrentTrack)) continue;
        const int32_t b = segment.startBarLine;
        // Leaving the loop here and at the right edge relies on the segments being ordered by
        // their start line.
        if (b >= static_cast<int32_t>(track.barCount)) break;
        // A segment skipped here leaves last unchanged, so the next run of prompts begins as if it
        // were not there.
        if (b == b0 || b + 1 == HoverBarLine) continue;
        if (HoverBarLine < 0) {
            // Fills the bar lines between the previous segment and this one. Drawing the prompts
            // first also registers them before this segment's name.
            DrawSetScaleLabels(x0, r.bottom, r.view, r.editRect, last + 1, b, r.pixelsPerSecond, r.fade);
        }
        const float t = BarLineTime(track, b);
        const double x = t * r.pixelsPerSecond + r.x0;
        if (x + r.view.left < r.editRect.left) continue;
        if (x + r.view.left >= r.width) break;
        RGBColor colour{};
        ScaleNameAtTime(text, kLabelUnits, -1, kAnyLayerId, &colour, t);
        const bool hovered = ScaleLabelHovered(b);
        FTFont* font = hovered ? FontBold13 : FontText13;
        const int32_t left = static_cast<int32_t>(x + 12.0);
        const int32_t right = left + Measure(font, text) + 1;
        const Rect32 rect{r.bottom - 3, left, r.bottom + 17, right};
        // Only the first registered label is tested, which is the name at the left edge when that
        // was drawn; 8 pixels must stay free after it.
        if (ScaleRowLabels.count > 0 && left - 8 < ScaleRowLabels.entries[0].rect.right) continue;
        // A name is drawn whole or not at all. One that does not fit still moves last on below, so
        // its line gets no prompt later.
        if (r.editRect.left <= left && right < r.areaRight) {
            Draw(font, text, rect, kTopLeft, ArgbOf(colour, Faded(r.fade, 255.0f)));
            Register(ScaleRowLabels, frozen, b, rect);
            if (hovered) DrawRulerLabelHoverMark(rect, r.fade);
        }
        last = b;
    }
    if (HoverBarLine < 0 && segments > 0) {
        // The end is exclusive, so the final bar line gets no prompt.
        DrawSetScaleLabels(x0, r.bottom, r.view, r.editRect, last + 1, static_cast<int32_t>(track.barCount) - 1,
                           r.pixelsPerSecond, r.fade);
    }
}

void MarkerNames(RulerFrame& r) {
    const bool frozen = HoverMarkerLabel != -1;
    if (!frozen) MarkerLabels.count = 0;
    const DLTrack& track = *r.track;
    for (uint16_t m = 0; m < track.markerCount && track.markers != nullptr; ++m) {
        const Marker& marker = track.markers[m];
        // A marker that would fall before time 0 is drawn at 0.
        const double t = std::max(0.0f, DLBarLineAt(-1, marker.position));
        const double x = t * r.pixelsPerSecond + r.x0;
        if (x + r.view.left < r.editRect.left) continue;
        // Ends the pass at the first marker beyond the view, which takes the markers to be in
        // order of time.
        if (x + r.view.left >= r.width) break;
        if (x < r.areaLeft) continue;
        const int32_t left = static_cast<int32_t>(x + 5.0);
        const int32_t right = left + Measure(FontBold13, marker.name) + 2;
        // A name that would cross the right edge is dropped before it is registered, which leaves
        // its place open to bar and beat labels.
        if (right >= r.areaRight) continue;
        const Rect32 rect{r.top - 26, left, r.top - 4, right};
        Draw(FontBold13, marker.name, rect, kBottomLeft, ArgbOf(marker.colour, Faded(r.fade, 255.0f, true)));
        // The id is the marker's index in the track, which differs from its index in the list as
        // soon as one marker is skipped.
        Register(MarkerLabels, frozen, m, rect);
    }
}

void BarAndBeatLabels(RulerFrame& r) {
    const DLTrack& track = *r.track;
    const uint32_t n = r.n;
    const int32_t numerator = track.timeSigNumerator > 0 ? track.timeSigNumerator : 4;
    // Numerators such as 6, 9 and 12 count in groups of three, so 12 gives 4 beats a bar. 3 itself
    // stays at 3 beats.
    const bool compound = numerator >= 4 && numerator % 3 == 0;
    const int32_t beatsPerBar = compound ? numerator / 3 : numerator;
    const double tempo = DLTrackTempo(-1);
    // Half a beat in seconds times the zoom. At a tempo of 120 and a zoom of 0.5 this is 0.125, so
    // LabelStep picks every fourth bar.
    const double z = (30.0 / tempo) * ViewZoomX;
    const int32_t barStep = LabelStep(z);
    // The same measure for one subdivision. With z = 0.5, n = 3 and a numerator of 4 it is about
    // 0.094; LabelStep gives 4 and the halving below makes it 2.
    int32_t beatStep = LabelStep(z / (n + 1) * 4.0 / numerator * 0.75);
    beatStep = std::max(1, beatStep / 2);
    // Makes the step a multiple of 3 so that labels stay on the grouped beats: 8 becomes 6, while
    // 4, 2 and 1 become 3.
    if (compound) beatStep = std::max(1, beatStep / 3) * 3;
    // Decides the numbering. The track's start line is i = -1 and reads 1 when adj is 1; a track
    // starting more than a quarter beat before time 0 has adj 0, and its start line reads 0.
    const int32_t adj = track.startTime >= -0.25 * DLTrackBeatDuration(track.startTime, -1) ? 1 : 0;
    const int32_t precision = TimeGuideStep() < 0.1f ? 2 : 1;
    const bool segments = track.scaleSegmentCount > 0;
    const bool setScaleShown = HoverBarLine < 0 && segments && SetScaleRowActive();
    // With 8 positions and 4 beats this is 2, so every second position is a beat.
    const int32_t positionsPerBeat = static_cast<int32_t>(n + 1) / beatsPerBar;
    const float lastBar = DLBarDuration(-1);
    const int32_t bars = static_cast<int32_t>(track.barCount);
    char16_t text[kLabelUnits];
    double prev = track.startTime;
    // Has no upper bound of its own; it ends once a whole round lies right of the view. With
    // barStep 4 the lines visited are -1, 3 and 7, numbered 1, 5 and 9 when adj is 1.
    for (int64_t i = -1;; i += barStep) {
        double end = track.startTime;
        // Past the last bar line the grid goes on at the length of the last bar, so the ruler is
        // numbered to the right edge of the view.
        if (i >= 0) end = i < bars ? track.tables->barLineTimes[i] : prev + lastBar * barStep;
        double lastX = -1e300;
        // Runs backwards from the bar line at k = n to the earliest subdivision of the stretch
        // that ends there.
        for (int32_t k = static_cast<int32_t>(n); k >= 0; k -= beatStep) {
            // Nothing comes before the track's start line, so it has no subdivisions to label.
            if (i < 0 && k != static_cast<int32_t>(n)) break;
            const double t = prev + r.f[k].fraction * (end - prev);
            const double x = t * r.pixelsPerSecond + r.x0;
            const int32_t xi = static_cast<int32_t>(x);
            lastX = x;
            // Skips instead of leaving, because the positions still to come lie further left and
            // may be visible.
            if (x + r.view.left >= r.width) continue;
            if (x + r.view.left < r.editRect.left) break;
            // A rectangle of zero width asks whether the position itself falls inside a marker's
            // name.
            if (OverlapsMarkerLabel(Rect32{r.top - 26, xi, r.top - 4, xi}) || xi < r.editRect.left ||
                xi > r.areaRight) {
                continue;
            }
            if (k == static_cast<int32_t>(n) && i == HoverBarLine && i < bars) {
                const int32_t b2 = numerator % 3 == 0 && numerator > 5 ? numerator / 3 : numerator;
                const double before = i == 0 ? track.startTime : track.tables->barLineTimes[i - 1];
                const double length = track.tables->barLineTimes[i] - before;
                const float bpm = length > 0.0 ? static_cast<float>(b2 * 60.0 / length) : 0.0f;
                const char16_t* tempoText = FormatTempoText(bpm);
                const int32_t d = n > 0 && i < bars ? 7 : 0;
                const int32_t right = static_cast<int32_t>(x - d);
                const int32_t left = right - Measure(FontText12, tempoText) - 1;
                const bool clear = ScaleRowLabels.count == 0 || left - 8 >= ScaleRowLabels.entries[0].rect.right;
                if (clear && left >= r.editRect.left && right < r.areaRight) {
                    Draw(FontText12, tempoText, Rect32{r.top - 25, left, r.top - 3, right}, kBottomRight,
                         Argb(Faded(r.fade, 255.0f), kWhiteRgb));
                }
            }
            // With 8 positions and 4 beats only k = 7, 5, 3 and 1 pass; the positions between
            // beats can still get a time below.
            const bool upper = !(positionsPerBeat >= 2 && (k + 1) % positionsPerBeat != 0);
            if (upper) {
                FTFont* font = FontBold13;
                int32_t top = r.top - 26;
                if (k == static_cast<int32_t>(n)) {
                    fb_swprintf(text, kLabelUnits, u"%d", static_cast<int32_t>(i) + adj + 1);
                } else {
                    // Beat numbers are left out when the step shows fewer positions than the bar
                    // has beats. The continue skips the time label of this position as well.
                    if (i == HoverBarLine || static_cast<int32_t>(n + 1) / beatStep < beatsPerBar) continue;
                    // The subdivisions belong to the bar that ends at line i, hence no added 1 in
                    // the bar number. For 8 positions, 4 beats and k = 3 the beat is 4 * 4 / 8 + 1
                    // = 3.
                    fb_swprintf(text, kLabelUnits, u"%d.%d", static_cast<int32_t>(i) + adj,
                                (k + 1) * beatsPerBar / static_cast<int32_t>(n + 1) + 1);
                    font = FontText10;
                    top = r.top - 27;
                }
                const int32_t left = xi + 4;
                const int32_t right = xi + Measure(font, text) + 8;
                if (!TouchesMarkerName(left, right)) {
                    Draw(font, text, Rect32{top, left, top + 22, right}, kBottomLeft,
                         Argb(Faded(r.fade, 160.0f, true), kWhiteRgb));
                }
            }
            // The times share their row with the Set Scale prompts and give way to them. The first
            // 24 pixels are kept free, and a start line numbered 0 gets no time.
            if (i + adj >= 0 && x + r.view.left >= r.editRect.left + 24 && !setScaleShown) {
                FormatTimeText(text, precision, false, static_cast<float>(t));
                const int32_t w = Measure(FontText10, text);
                // The rectangle is twice as wide as the text and centred on the line, which leaves
                // half a text width free on each side in the overlap test.
                const int32_t left = xi - w;
                const int32_t right = xi + w;
                if (!OverlapsScaleLabel(left, right) && left >= r.editRect.left && right < r.areaRight) {
                    Draw(FontText10, text, Rect32{r.bottom - 1, left, r.bottom + 19, right}, kTimeCentred,
                         Argb(Faded(r.fade, 160.0f, true), kWhiteRgb));
                }
            }
        }
        // lastX is the leftmost position this round reached. Once even that is beyond the right
        // edge, no later bar can be visible.
        if (lastX + r.view.left >= r.width) break;
        prev = end;
    }
}

void TimeLabels(RulerFrame& r) {
    const double step = TimeGuideStep();
    const int32_t decimals = step < 0.1 ? 2 : (step < 1.0 ? 1 : 0);
    // Starts on a multiple of the step so that labels keep their times while scrolling: a range
    // from 3.7 with a step of 0.5 starts at 3.5.
    const double t0 = step * std::trunc(ViewTimeRange[0] / step);
    const double t1 = step * std::trunc(ViewTimeRange[1] / step + 1.0);
    char16_t text[kLabelUnits];
    for (int64_t k = 0;; ++k) {
        // Multiplied out from the index, so the labels do not drift from repeated adding.
        const double t = t0 + static_cast<double>(k) * step;
        // The small allowance keeps the last label when rounding puts it just past t1.
        if (t > t1 + step * 1e-6) break;
        const int32_t xi = static_cast<int32_t>(t * r.pixelsPerSecond + r.x0);
        if (xi > r.areaRight) break;
        FormatTimeText(text, decimals, false, static_cast<float>(t));
        const int32_t w = Measure(FontText12, text);
        const Rect32 rect{r.top - 25, xi - w, r.top - 2, xi + w};
        if (rect.left >= r.editRect.left && rect.right <= r.areaRight && !OverlapsMarkerLabel(rect)) {
            Draw(FontText12, text, rect, kBottomCentre, Argb(Faded(r.fade, 160.0f, true), kWhiteRgb));
        }
    }
}

}  // namespace

// Swaps both functions at once and returns the old pair, so that a caller can put it back
// afterwards.
RulerTextServices SetRulerTextServices(RulerTextServices services) {
    const RulerTextServices previous = textServices;
    textServices = services;
    return previous;
}

bool OverlapsMarkerLabel(const Rect32& rect) {
    for (uint32_t i = 0; i < MarkerLabels.count; ++i) {
        const Rect32& e = MarkerLabels.entries[i].rect;
        // All four comparisons are strict, so rectangles that merely share an edge do not overlap.
        if (rect.left < e.right && rect.right > e.left && rect.top < e.bottom && rect.bottom > e.top) return true;
    }
    return false;
}

void DrawRulerLabelHoverMark(const Rect32& label, float fade) {
    // The mark takes a strip 14 pixels wide that starts 2 pixels after the label. It is not part
    // of the registered rectangle.
    Draw(FontIcon13, kHoverMarkGlyph, Rect32{label.top, label.right + 2, label.bottom, label.right + 16}, kBottomLeft,
         Argb(Faded(fade, 255.0f, true), kWhiteRgb));
}

// Covers the bar lines from first up to but not including end. It registers its prompts in the
// same list as the scale names, with the bar line as id, so hovering treats both alike. Outside
// the active row, or for an empty range, it draws nothing.
void DrawSetScaleLabels(int32_t x0, int32_t bottom, const Rect32& view, const Rect32& editRect, int32_t first,
                        int32_t end, double pixelsPerSecond, float fade) {
    if (!SetScaleRowActive() || first >= end) return;
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr || track->tables == nullptr) return;
    const RGBColor colour = DLSelectedLayersColour(DLCurrentTrack, false);
    const bool frozen = HoverScaleLabel != -1;
    const int32_t areaLeft = MainAreaLeft(false);
    const int32_t areaRight = EditorAreaRight();
    const double width = view.right - view.left;
    for (int32_t b = std::max(first, 0); b < end && b < static_cast<int32_t>(track->barCount); ++b) {
        const double x = track->tables->barLineTimes[b] * pixelsPerSecond + x0;
        if (x + view.left < areaLeft + 8) continue;
        // Bar lines rise in time, so none after this one can be visible.
        if (x + view.left >= width) break;
        const bool hovered = ScaleLabelHovered(b);
        FTFont* font = hovered ? FontBold13 : FontText13;
        const int32_t left = static_cast<int32_t>(x + 8.0);
        const int32_t right = left + Measure(font, kSetScaleText) + 1;
        const Rect32 rect{bottom - 3, left, bottom + 17, right};
        if (editRect.left <= left && right < areaRight) {
            // A prompt that is not hovered is drawn at 70 percent, which is an alpha of 178 at
            // full fade.
            Draw(font, kSetScaleText, rect, kTopLeft, ArgbOf(colour, Faded(fade, (hovered ? 1.0f : 0.7f) * 255.0f)));
            Register(ScaleRowLabels, frozen, b, rect);
            if (hovered) DrawRulerLabelHoverMark(rect, fade);
        }
    }
}

int32_t DrawRulers(int32_t viewHeight, const Rect32& view, const Rect32& editRect, int32_t pitchHeight,
                   double pixelsPerSecond, float fade) {
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr) return 1;
    RulerFrame r{};
    r.track = track;
    r.bottom = viewHeight - kBottomMargin;
    r.top = r.bottom - pitchHeight;
    r.x0 = MainAreaLeft(true);
    r.width = view.right - view.left;
    r.areaRight = EditorAreaRight();
    r.areaLeft = MainAreaLeft(false);
    r.view = view;
    r.editRect = editRect;
    r.pixelsPerSecond = pixelsPerSecond;
    r.fade = fade;
    // Fills the fractions the bar and beat labels use and returns the index of the bar line's own
    // entry. ScaleLabels stops after the left-edge name when it is 0.
    r.n = BuildBeatSubdivisions(r.f, kAutoBeatGridEntries, -1, 0.0f);
    // Has to run before the bar and beat labels, whose times and tempo text avoid the scale names
    // registered here.
    ScaleLabels(r);
    if (ShowTimeGuide != 0) {
        // Comes before either kind of time labels, since both test against the marker names.
        MarkerNames(r);
        const bool shown = ShowBarLines != 0 || ShowBeatMarkers != 0;
        // BarAndBeatLabels reads barLineTimes without a test of its own, so it may run only when
        // this holds.
        const bool grid = track->barCount > 0 && track->tables != nullptr && shown;
        if (grid) {
            BarAndBeatLabels(r);
        } else {
            TimeLabels(r);
        }
    }
    float loopStart = -1.0f;
    float loopEnd = -1.0f;
    CurrentFepTimeRange(&loopStart, &loopEnd);
    // The end stays negative unless CurrentFepTimeRange sets it, so the hint shows only without a
    // loop end and with the pointer in the loop section.
    if (loopEnd < 0.0f && ViewHover.loopSection != 0) {
        Draw(FontIcon13, kLoopHintGlyph, Rect32{r.top - 42, r.areaLeft, r.top - 24, editRect.right - 24}, kCentred,
             Argb(Faded(fade, 128.0f, true), kLoopHintRgb));
    }
    return 1;
}
