// The frame's readouts, scroll bars, progress band and credits text (see frame_readouts.h). Reads the
// view state (editor/), the hover status texts, the transient status (platform/timed_status.h), the
// progress overlay (under ProgressMutex through its snapshot and text copy) and the Fepper's memory
// test for the credits. Main thread, inside a frame.
#include "gui/frame_readouts.h"

#include <algorithm>
#include <cmath>

#include "audio_io/text_with_halo.h"
#include "audio_io/input_layers/input_panel.h"
#include "platform/timed_status.h"
#include "document/notes/note_body_measurements.h"
#include "document/notes/note_set.h"
#include "document/notes/note_visibility.h"
#include "document/selection/selection.h"
#include "document/timing/time_text.h"
#include "document/tracks/track_table.h"
#include "editor/range_overlays.h"
#include "editor/effects/temporal_effect_edit.h"
#include "editor/drag/drag_action.h"
#include "editor/edit_modes.h"
#include "editor/view/editor_scroll_bars.h"
#include "editor/hover_status_texts.h"
#include "document/notes/note_names.h"
#include "editor/pointer_hover.h"
#include "editor/drag/press_state.h"
#include "editor/view/view_furniture_hover.h"
#include "document/view_ranges.h"
#include "engine/fepper/fepper_options.h"
#include "engine/fepping/fepping_state.h"
#include "engine/fepping/section_plan.h"
#include "gui/frame_drawing.h"
#include "gui/toolkit/gl_draw_text.h"
#include "gui/toolkit/gui_fonts.h"
#include "gui/toolkit/gui_vertex_batch.h"
#include "gui/main_opengl_view.h"
#include "gui/menu_bar_layout.h"
#include "gui/panel_layout.h"
#include "gui/toolkit/round_rects.h"
#include "gui/toolkit/view_rects.h"
#include "platform/clocks.h"
#include "platform/wide_format.h"

// Composes and draws the text and shapes laid over the main view. The decisions (which status
// text, thumb alpha, fade, left edge) sit in functions that take plain values, and the Draw
// functions fill those inputs from the global view state and the FrameState, then draw the result.
// LayoutViewStripRects gives every drawing step its places, so they agree before and after the
// interface is laid out. DrawProgressBand must run before DrawProgressText in a frame, because it
// leaves the fade in frame.progressFade; DrawScrollBars needs the selection copy and lock flag
// that earlier steps put in the frame.
Rect32 CreditsBoxRect = {0, 0, 420, 636};

namespace {

constexpr uint32_t kReadoutCapacity = 256;
constexpr uint32_t kWhite = 0xFFFFFFFF;
// Holds no alpha: the top byte is zero so that the thumb's alpha can be ORed in when it is drawn.
constexpr uint32_t kThumbColour = 0xD0D0D0;
// Drag action numbers compared with DragAction. A change here must match the value set where the
// drag starts, or the thumb no longer brightens and the range text no longer follows the drag.
constexpr uint32_t kHorizontalThumbDrag = 12;
constexpr uint32_t kVerticalThumbDrag = 31;
constexpr uint32_t kDividerDrag = 14;
// How long after a wheel scroll the status readout keeps showing the range scrolled to, for either
// axis.
constexpr uint32_t kRecentScrollMs = 500;
constexpr uint32_t kTransientStatusMs = 3000;
constexpr uint32_t kTransientFadeInMs = 150;
// The level readout's place right of the status readout's left edge, and the least space kept after a
// status text that reaches past it (a box selection's "Note selection 0:01.00-0:04.00" does).
constexpr int32_t kLevelReadoutOffset = 160;
constexpr int32_t kLevelReadoutGap = 12;

// The notice lines of the components this build contains, in the credits' order.
constexpr const char16_t* kNoticeLines[] = {
    u"MPEG Layer-3 audio coding: its patents have expired; no licence is needed.",
    u"LAME and mpg123 are used under the GNU Lesser General Public License.",
    u"FFmpeg (libavformat, libavcodec, libswresample, libswscale) is used under the GNU LGPL.",
    u"The GCC runtime library is used under the GCC Runtime Library Exception.",
    u"Python is used under the Python Software Foundation License.",
    u"Tcl/Tk is used under the Tcl/Tk licence.",
    u"FLAC, Ogg and Vorbis are used under the Xiph.Org BSD-style licences.",
    u"libsoxr is used under the GNU Lesser General Public License.",
    u"SDL2 (zlib licence), FreeType (FreeType License), FTGL (MIT), libpng and zlib.",
    u"ICU (Unicode licence), Expat (MIT), JSON for Modern C++ (MIT), KISS FFT (BSD), RtMidi.",
    u"cairo, libudev and libsystemd are used under the GNU Lesser General Public License.",
    u"Lato, Font Awesome and Noto CJK fonts: SIL Open Font License; DejaVu fonts: their free licence.",
};

// Null gives an empty string. The text passes through "%s" rather than serving as the format, so a
// percent sign in a status text is printed as it is.
void CopyText(char16_t* out, const char16_t* text, uint32_t capacity) {
    fb_swprintf(out, capacity, u"%s", text != nullptr ? text : u"");
}

// "%s-%s" of two times at precision 2.
void TimeRangeText(float start, float end, char16_t* out, uint32_t capacity) {
    char16_t a[kTimeTextCapacity];
    char16_t b[kTimeTextCapacity];
    FormatTimeText(a, 2, false, start);
    FormatTimeText(b, 2, false, end);
    fb_swprintf(out, capacity, u"%s-%s", a, b);
}

// One decimal below 1000 Hz, none from there on: 440 gives "440.0 Hz", 1500 gives "1500 Hz". The
// choice is made before rounding, so 999.96 still prints as "1000.0 Hz".
void FrequencyText(float hz, char16_t* out, uint32_t capacity) {
    fb_swprintf(out, capacity, hz < 1000.0f ? u"%.1f Hz" : u"%.0f Hz", static_cast<double>(hz));
}

// The note name of a pitch number with its octave (C4 = 60) under the display transposition.
void PitchNameText(float pitch, char16_t* out, uint32_t capacity) {
    // View limits are fractional pitches, so the nearest semitone is named: 59.6 is rounded to 60
    // and 59.4 to 59.
    char16_t name[kNoteNameCapacity] = {};
    PitchToNoteName(static_cast<int32_t>(std::lround(pitch)), DisplayTransposition, name, true, NoteNameTable);
    fb_swprintf(out, capacity, u"%s", name);
}

// Whether a time selection is active: the selection has a time range of positive length and holds no
// notes.
bool TimeSelectionActive() {
    const NoteSet* selection = NoteSelectionSet;
    return selection != nullptr && selection->count == 0 && selection->end > selection->start;
}

bool Empty(const char16_t* text) { return text == nullptr || text[0] == 0; }

// CreditsLines hands out a pointer to this buffer, so it must outlive the call; the next call
// overwrites it.
char16_t gpuLine[96];

// The transient status line (DLShowTimedStatus): centred over the editing area, fading in over its
// first 150 ms, cleared once 3000 ms have passed since it was set.
void DrawTransientStatus(const FrameState& frame, uint32_t nowMs) {
    // An empty text is the sign that no status is set; the tick is then not looked at.
    if (TimedStatusText[0] == 0) return;
    const uint32_t age = ClockSpan(nowMs, TimedStatusTick);
    // Expiry happens here, while drawing: emptying the text makes later frames stop at the check
    // above until a new status is set.
    if (age >= kTransientStatusMs) {
        TimedStatusText[0] = 0;
        return;
    }
    // Linear fade-in: at 75 ms the alpha is 75 * 255 / 150 = 127, and from 150 ms it stays at 255.
    // The age is below 3000 here, so the product cannot overflow.
    const uint32_t alpha = std::min(255u, age * 255u / kTransientFadeInMs);
    const Rect32 rect{frame.editRect.top, frame.mainAreaLeft, frame.editRect.bottom - 40, frame.editRect.right};
    DrawTextWithHalo(FontText16, TimedStatusText, &rect, kTextCentreHorizontally | kTextCentreVertically,
                     (alpha << 24) | 0xFFFFFF, 0);
}

}  // namespace

void LayoutCreditsBox() {
    const int32_t cx = (MainViewRect.left + MainViewRect.right) / 2;
    const int32_t cy = (MainViewRect.top + MainViewRect.bottom) / 2;
    // Rect32 is filled in the order top, left, bottom, right, hence cy before cx. The offsets are
    // half of the 420 height and half of the 636 width.
    CreditsBoxRect = Rect32{cy - 210, cx - 318, cy + 210, cx + 318};
}

uint32_t ArgbOf(RGBColor colour, uint32_t alpha) {
    // The alpha is capped before the shift because 256 << 24 would lose its only set bit and turn
    // an over-large alpha into full transparency.
    return (std::min(alpha, 255u) << 24) | (RGBColorRed8(colour) << 16) | (RGBColorGreen8(colour) << 8) |
           RGBColorBlue8(colour);
}

// First works out every rectangle from the view and the editing area, then replaces those that the
// interface has placed. Callers can therefore use the result in any frame, including one before
// the first layout.
ViewStripRects LayoutViewStripRects(const FrameState& frame) {
    const Rect32& view = MainViewRect;
    const Rect32& edit = frame.editRect;
    ViewStripRects rects{};
    // The bottom 40 points of the view are kept for the ruler strip; the fallback bars and the
    // centre of the progress bar are measured from its top edge.
    const int32_t rulerTop = view.bottom - 40;
    rects.horizontalBar = Rect32{rulerTop + 2, frame.mainAreaLeft, rulerTop + 10, edit.right - 14};
    rects.verticalBar = Rect32{edit.top + 42, edit.right - 10, rulerTop - 2, edit.right - 2};
    rects.lowerStrip = Rect32{view.bottom - 24, edit.left, view.bottom, edit.right};
    const int32_t cx = (frame.mainAreaLeft + edit.right) / 2;
    const int32_t cy = (edit.top + rulerTop) / 2;
    rects.progressBar = Rect32{cy - 5, cx - 140, cy + 5, cx + 140};
    // Once the interface is laid out its own rectangles stand.
    const auto laidOut = [](const Rect32& r) { return r.right > r.left && r.bottom > r.top; };
    // Each rectangle is tested by itself, so one that is still empty keeps its worked-out place
    // while the others already use the layout's.
    if (laidOut(TimeScrollBarRect)) rects.horizontalBar = TimeScrollBarRect;
    if (laidOut(PitchScrollBarRect)) rects.verticalBar = PitchScrollBarRect;
    if (laidOut(BottomStripRect)) rects.lowerStrip = BottomStripRect;
    if (laidOut(ProgressBarRect)) rects.progressBar = ProgressBarRect;
    return rects;
}

uint32_t ScrollThumbAlpha(const ThumbAlphaInputs& in) {
    // Tested first, so during live playback even the thumb being dragged stays at 128.
    if (in.live) return 128;
    if (in.dragAction == in.thumbDrag) return 255;
    // Dragging the divider counts as no drag; another drag that crosses the bar must not light its
    // thumb.
    const bool quiet = in.dragAction == 0 || in.dragAction == kDividerDrag;
    if (in.pointerOverBar && in.barHovered && quiet && !in.timeSelection && !in.menuOpen && !in.panelsBusy &&
        !in.creditsShown) {
        return 255;
    }
    return 128;
}

// The order of the tests is the priority: each rule that applies returns, so moving one changes
// which text wins. The text is emptied first, so a return without writing means nothing is shown;
// capacity must be at least 1.
void ComposeStatusReadout(const StatusReadoutInputs& in, char16_t* out, uint32_t capacity) {
    out[0] = 0;
    // Written as a negated comparison so that a NaN duration is turned away along with zero and
    // negative ones.
    if (!in.validTrack || !(in.duration > 0.0f)) return;
    // The visible time range is also the resting text: with an empty pointer status no later rule
    // is reached, not even the one for opening a file.
    if (Empty(in.pointerStatus) || in.horizontalThumbDragged || in.sinceTimeScrollMs < kRecentScrollMs) {
        TimeRangeText(in.viewTimeStart, in.viewTimeEnd, out, capacity);
        return;
    }
    if (in.verticalThumbDragged || in.sincePitchScrollMs < kRecentScrollMs) {
        char16_t a[32];
        char16_t b[32];
        if (in.frequencyDisplay) {
            FrequencyText(in.freqLow, a, 32);
            FrequencyText(in.freqHigh, b, 32);
        } else {
            PitchNameText(in.pitchLow, a, 32);
            PitchNameText(in.pitchHigh, b, 32);
        }
        fb_swprintf(out, capacity, u"%s-%s", a, b);
        return;
    }
    if (in.opening) {
        // The share is rounded to a whole percentage, so 0.456 reads "Opening 46 %".
        fb_swprintf(out, capacity, u"Opening %d %%", static_cast<int>(std::lround(in.openingFraction * 100.0f)));
        return;
    }
    // A text in the right half means the two halves form a range. A time selection or a hovered
    // ruler passes over it so that their own rules below can apply.
    if (!Empty(in.right) && !in.timeSelection && !in.rulerHovered) {
        fb_swprintf(out, capacity, u"%s-%s", in.left != nullptr ? in.left : u"", in.right);
        return;
    }
    if (in.barLineHovered) {
        char16_t t[kTimeTextCapacity];
        FormatTimeText(t, 2, false, in.barLineTime);
        fb_swprintf(out, capacity, u"%s", t);
        return;
    }
    if (in.timeRangeHovered) {
        // A negative end means there is no range to show. The readout stays empty here; it does
        // not fall through to the selection or the left text.
        if (in.cutEnd < 0.0f) return;
        // Ends at most a millisecond apart count as one moment and are shown as a single time
        // instead of a range such as "0:04.00-0:04.00".
        if (in.cutEnd <= in.cutStart + 0.001f) {
            char16_t t[kTimeTextCapacity];
            FormatTimeText(t, 2, false, in.cutStart);
            fb_swprintf(out, capacity, u"%s", t);
        } else {
            TimeRangeText(in.cutStart, in.cutEnd, out, capacity);
        }
        return;
    }
    if (in.timeSelection) {
        char16_t a[kTimeTextCapacity];
        char16_t b[kTimeTextCapacity];
        // Select All marks the whole time up to 999999 s: the selection ends where the track does.
        FormatTimeText(a, 2, false, in.selectionStart);
        // With a track of 183.5 s, a selection ending at 999999 s is shown as ending at 183.5 s; a
        // shorter selection keeps its own end.
        FormatTimeText(b, 2, false, std::min(in.selectionEnd, in.duration));
        if (in.frequencyDisplay) {
            fb_swprintf(out, capacity, u"%s-%s (%.0f-%.0f Hz)", a, b, static_cast<double>(in.selectionFreqLow),
                        static_cast<double>(in.selectionFreqHigh));
        } else {
            fb_swprintf(out, capacity, u"%s-%s", a, b);
        }
        return;
    }
    // No rule above applied: the left status text stands alone, or nothing if it is null.
    CopyText(out, in.left, capacity);
}

void ComposeLevelReadout(const char16_t* levelStatus, bool noteHovered, float level, char16_t* out,
                         uint32_t capacity) {
    const char16_t* status = levelStatus != nullptr ? levelStatus : u"";
    // Zero is a valid level and gets a figure; a negative one leaves the decibels out.
    if (noteHovered && level >= 0.0f) {
        fb_swprintf(out, capacity, u"%s (%.1f dB)", status, static_cast<double>(AmplitudeToDecibels(level)));
    } else {
        fb_swprintf(out, capacity, u"%s", status);
    }
}

// Each test is a veto, so their order does not matter. DrawStatusReadouts asks this before it
// measures any text.
bool LevelReadoutShown(const LevelReadoutInputs& in) {
    if (in.playing && !in.preview) return false;
    if (in.dragAction != 0 && in.dragAction != 1 && in.dragAction != 6) return false;
    if (in.frequencyDisplay && in.timeSelection) return false;
    return !in.effectHoveredOrEdited;
}

int32_t LevelReadoutLeft(int32_t statusLeft, int32_t statusTextRight) {
    // With the status at 100, a text ending at 220 leaves the level at max(260, 232) = 260; one
    // ending at 300 pushes it to 312.
    return std::max(statusLeft + kLevelReadoutOffset, statusTextRight + kLevelReadoutGap);
}

float ProgressBandFade(int32_t percent, uint32_t elapsed100ths, uint32_t halfElapsed100ths) {
    // The first second shows nothing. This guard also keeps the unsigned subtraction below from
    // wrapping round to a huge value.
    if (percent < 0 || elapsed100ths <= 100) return 0.0f;
    float fade = 0.0f;
    if (percent < 50) {
        // Reaches full strength a fifth of a second after the band appears: 110 gives 0.5 and 120
        // gives 1.
        fade = static_cast<float>(elapsed100ths - 100) / 20.0f;
    } else {
        // Falls as the work nears its end. With 50 % first seen at 200, 95 % gives 10 * 5 * 0.02 =
        // 1, and 98 % gives 0.4, which the limit below raises to 0.5.
        fade = static_cast<float>(halfElapsed100ths) / 20.0f * static_cast<float>(100 - percent) * 0.02f;
    }
    // The lower limit means that a band once drawn is never fainter than half, even in its first
    // moments, at 100 % or with a half time of zero.
    return std::max(std::min(fade, 1.0f), 0.5f);
}

// The pointers written to lines refer to string literals, except the first, which refers to
// gpuLine and so holds only until the next call.
int32_t CreditsLines(bool gpuAvailable, const char16_t** lines, int32_t capacity) {
    fb_swprintf(gpuLine, 96, u"Fepper GPU Hardware Acceleration %s.", gpuAvailable ? u"On" : u"Not Available");
    int32_t n = 0;
    auto add = [&](const char16_t* line) {
        // Lines beyond the capacity are dropped without notice; the count returned covers only
        // those stored.
        if (n < capacity) lines[n++] = line;
    };
    add(gpuLine);
    add(u"Korvo 1.0, released 14 December 2026. Copyright 2026 the Korvo authors. All rights reserved.");
    add(u"Korvo is written by the Korvo developers.");
    for (const char16_t* line : kNoticeLines) add(line);
    return n;
}

void DrawScrollBars(FrameState& frame) {
    // Must come first: the thumb rectangles read below are brought up to date here.
    UpdateScrollBarThumbs();
    const bool laidOut = TimeScrollBarRect.right > TimeScrollBarRect.left;
    const ViewStripRects strips = LayoutViewStripRects(frame);
    // One input set serves both bars. Only the pointer test, the hover flag and the thumb's drag
    // action are replaced before the vertical bar's alpha is chosen.
    ThumbAlphaInputs in{};
    in.dragAction = DragAction;
    in.menuOpen = frame.menuOpen;
    in.creditsShown = CreditsShownAt >= 0;
    in.live = frame.live;
    in.timeSelection = TimeSelectionActive();
    in.panelsBusy = PanelsBusy != 0;
    // The hover pass notes which part of each bar the pointer is over (0: not over the bar).
    const Rect32& h = laidOut ? TimeScrollBarRect : strips.horizontalBar;
    in.pointerOverBar = frame.pointerY >= h.top && frame.pointerY < h.bottom;
    in.barHovered = TimeScrollBarPart != 0;
    in.thumbDrag = kHorizontalThumbDrag;
    const uint32_t hAlpha = ScrollThumbAlpha(in);
    GLFillRoundRect(&frame.vertexCount, &h, 0xFF000000, 4, kCornersAll);
    // Without a duration there is no scale to place a thumb or marks on, and the divisions below
    // would be by zero; only the black bar is drawn.
    if (frame.trackDuration > 0.0f) {
        Rect32 thumb = TimeScrollThumbRect;
        if (!laidOut) {
            const float width = static_cast<float>(h.right - h.left);
            const float a = std::clamp(ViewTimeRange[0] / frame.trackDuration, 0.0f, 1.0f);
            // The end is clamped to no less than the start, so a view lying partly or wholly past
            // the track's end cannot give a thumb of negative width.
            const float b = std::clamp(ViewTimeRange[1] / frame.trackDuration, a, 1.0f);
            // At least 8 points wide so that it stays visible when zoomed far in: on a bar 1000
            // wide, 0.5 to 0.502 would be 2 points and becomes 500 to 508.
            thumb = Rect32{h.top, h.left + static_cast<int32_t>(a * width), h.bottom,
                           h.left + std::max(static_cast<int32_t>(b * width), static_cast<int32_t>(a * width) + 8)};
            // The least width can carry the thumb past the bar's end when the view is at the end
            // of the track, so it is cut off there.
            thumb.right = std::min(thumb.right, h.right);
        }
        GLFillRoundRect(&frame.vertexCount, &thumb, (hAlpha << 24) | kThumbColour, 4, kCornersAll);
        // Takes the selection as the copy made in the note layers step, or null when there was
        // none, together with whether this frame holds the FepList mutex.
        DrawScrollBarOverview(&frame.vertexCount, h, frame.currentPlaying, frame.armed,
                              frame.selectionCopied ? &frame.selectionCopy : nullptr, frame.fepListHeld);
    }
    const Rect32& v = laidOut ? PitchScrollBarRect : strips.verticalBar;
    GLFillRect(&frame.vertexCount, &v, 0xFF000000);
    // The vertical thumb appears only when the view leaves out more than 1 Hz at either end, so
    // rounding in the ranges does not bring it up on a full view.
    const bool narrower = ViewFreqRange[0] > FullFreqRange[0] + 1.0f || ViewFreqRange[1] < FullFreqRange[1] - 1.0f;
    // The logarithms below need a positive lowest frequency, and the division by span needs a
    // range that is not empty.
    if (narrower && FullFreqRange[0] > 0.0f && FullFreqRange[1] > FullFreqRange[0]) {
        in.pointerOverBar = frame.pointerX >= v.left && frame.pointerX < v.right;
        in.barHovered = PitchScrollBarPart != 0;
        in.thumbDrag = kVerticalThumbDrag;
        const uint32_t vAlpha = ScrollThumbAlpha(in);
        Rect32 thumb = PitchScrollThumbRect;
        if (!laidOut) {
            // Positions are logarithmic, so each octave takes the same length. With a full range
            // of 50-3200 Hz (6 octaves), a view of 100-800 Hz runs from 1/6 to 4/6 of the height.
            const float span = std::log(FullFreqRange[1] / FullFreqRange[0]);
            const float lowAt = std::log(std::max(ViewFreqRange[0], FullFreqRange[0]) / FullFreqRange[0]) / span;
            const float highAt = std::log(std::min(ViewFreqRange[1], FullFreqRange[1]) / FullFreqRange[0]) / span;
            const float height = static_cast<float>(v.bottom - v.top);
            // Screen y grows downwards, so the high frequency gives the top edge, measured up from
            // the bar's bottom.
            thumb = Rect32{v.bottom - static_cast<int32_t>(highAt * height), v.left,
                           v.bottom - static_cast<int32_t>(lowAt * height), v.right};
        }
        GLFillRoundRect(&frame.vertexCount, &thumb, (vAlpha << 24) | kThumbColour, 4, kCornersAll);
    }
}

// Gathers the inputs, draws the status text, then the transient status and the MIDI learn help,
// and last the level readout, whose place depends on how far the status text reached.
void DrawStatusReadouts(FrameState& frame) {
    const ViewStripRects strips = LayoutViewStripRects(frame);
    // One clock reading serves both scroll ages and the transient status, so they agree within the
    // frame.
    const uint32_t now = GetTickCount();
    StatusReadoutInputs in{};
    in.validTrack = frame.validTrack;
    in.duration = frame.trackDuration;
    in.pointerStatus = PointerStatusText;
    in.left = StatusTextLeft;
    in.right = StatusTextRight;
    in.horizontalThumbDragged = DragAction == kHorizontalThumbDrag;
    in.verticalThumbDragged = DragAction == kVerticalThumbDrag;
    in.sinceTimeScrollMs = ClockSpan(now, static_cast<uint32_t>(LastTimeScrollTick));
    in.sincePitchScrollMs = ClockSpan(now, static_cast<uint32_t>(LastPitchScrollTick));
    // A fep that no capture feeds is an audio file being opened; its figure is the share of the file's
    // blocks read so far.
    in.opening = FeppingInProgress && RecordingActive.load() == 0;
    // The progress figure is asked for only during an opening; otherwise the zero is never shown,
    // as its rule is skipped.
    in.openingFraction = in.opening ? DLSectionProgress() : 0.0f;
    in.timeSelection = TimeSelectionActive();
    in.rulerHovered = ViewHover.topSection != 0;
    const DLTrack* track = DLTrackRecord(-1);
    // The hovered index comes from the hover state, so it is checked against the current track's
    // tables and bar count before it is used to read barLineTimes below.
    in.barLineHovered = HoverBarLine >= 0 && track != nullptr && track->tables != nullptr &&
                        static_cast<uint32_t>(HoverBarLine) < track->barCount;
    if (in.barLineHovered) in.barLineTime = track->tables->barLineTimes[HoverBarLine];
    in.timeRangeHovered = ViewHover.loopFrom != 0 || ViewHover.loopTo != 0 || ViewHover.loopRange != 0;
    // With no selection set the bounds stay zero; they are not shown, because TimeSelectionActive
    // is false in that case too.
    if (const NoteSet* selection = NoteSelectionSet; selection != nullptr) {
        in.selectionStart = selection->start;
        in.selectionEnd = selection->end;
        in.selectionFreqLow = selection->lowerFrequency;
        in.selectionFreqHigh = selection->upperFrequency;
    }
    in.viewTimeStart = ViewTimeRange[0];
    in.viewTimeEnd = ViewTimeRange[1];
    in.frequencyDisplay = EditMode == kEditModeUnpitched;
    in.freqLow = ViewFreqRange[0];
    in.freqHigh = ViewFreqRange[1];
    in.pitchLow = ViewPitchRange[0];
    in.pitchHigh = ViewPitchRange[1];
    in.cutStart = CutTimeRange[0];
    in.cutEnd = CutTimeRange[1];
    char16_t text[kReadoutCapacity];
    ComposeStatusReadout(in, text, kReadoutCapacity);
    const Rect32 rect{strips.horizontalBar.top, frame.editRect.left + strips.lowerStrip.left + 1,
                      strips.lowerStrip.bottom - 5, frame.editRect.right};
    if (text[0] != 0) DrawTextWithHalo(FontText13, text, &rect, kTextAlignBottom, kWhite, 0);
    // Drawn before the level readout's early returns, so a hidden or empty level readout does not
    // hide the transient status as well.
    DrawTransientStatus(frame, now);
    DrawMidiLearnHelp(0, &frame.editRect);

    LevelReadoutInputs level{};
    level.playing = frame.playing;
    level.preview = frame.preview;
    level.dragAction = DragAction;
    level.frequencyDisplay = in.frequencyDisplay;
    level.timeSelection = in.timeSelection;
    // A hovered effect box and a non-empty point list each suffice to hide the level readout.
    level.effectHoveredOrEdited = TemporalEffectAnchor.fepId != kNoEffectFep || TemporalEffectPointList.count > 0;
    if (!LevelReadoutShown(level)) return;
    // Where the status text ends, so that a long one is not written over.
    Rect32 statusExtent = rect;
    // Measures into a copy: the call changes the rectangle it is given, and rect is still needed
    // to place the level readout.
    if (text[0] != 0) GLDrawText(FontText13, text, &statusExtent, kTextMeasureOnly, kWhite);
    // With no status text the extent was not measured; the left edge stands in, which leaves the
    // level readout at its usual offset.
    const int32_t statusRight = text[0] != 0 ? statusExtent.right : rect.left;
    // Reuses the status buffer, which is free now that the status has been both drawn and
    // measured.
    ComposeLevelReadout(LevelStatusText, HoverNote >= 0, HoverLoudness, text, kReadoutCapacity);
    if (text[0] == 0) return;
    Rect32 levelRect{rect.top, LevelReadoutLeft(rect.left, statusRight), rect.bottom, rect.right};
    GLDrawText(FontText13, text, &levelRect, kTextCentreVertically, kWhite);
}

void DrawProgressBand(FrameState& frame) {
    // Cleared before any return, so that DrawProgressText draws nothing in a frame whose band was
    // not drawn.
    frame.progressFade = 0.0f;
    const ProgressSnapshot& progress = frame.progress;
    if (!progress.currentUp()) return;
    const uint32_t elapsed = ClockSpan(frame.clock100ths, progress.start100ths);
    // An overlay that is finished within a second never appears, which avoids a flash for short
    // work.
    if (elapsed <= 100) return;
    // A negative half time means 50 % has not been seen yet, so the moment is stored once per run
    // of the fade. It is stored only after the first second, so work that passes 50 % earlier
    // counts from the first frame that gets here.
    if (progress.percent >= 50 && ProgressHalfTime.load() < 0) {
        ProgressHalfTime = static_cast<int32_t>(frame.clock100ths);
    }
    const int32_t half = ProgressHalfTime.load();
    // Measured from the overlay's start to the moment 50 % was seen, not from that moment to now.
    // It stays the same while the percentage alone drives the fade down.
    const uint32_t halfElapsed = half >= 0 ? ClockSpan(static_cast<uint32_t>(half), progress.start100ths) : 0;
    const float fade = ProgressBandFade(progress.percent, elapsed, halfElapsed);
    frame.progressFade = fade;
    const Rect32& edit = frame.editRect;
    const int32_t height = edit.bottom - edit.top;
    // The middle fifth of the editing area: with a top of 100 and a height of 1000 it runs from
    // 500 to 700.
    const Rect32 band{edit.top + height * 2 / 5, frame.mainAreaLeft, edit.top + height * 3 / 5, edit.right};
    // The black band is at most about half opaque (alpha 128), so the notes behind it stay
    // visible.
    GLFillRoundRect(&frame.vertexCount, &band, ArgbOf(ProgressBandColour, static_cast<uint32_t>(fade * 128.0f)), 3,
                    kCornersAll);
    const Rect32 bar = LayoutViewStripRects(frame).progressBar;
    const int32_t width = bar.right - bar.left;
    // Sticks out a point above and below the bar. Clamping keeps odd percentages inside it: with a
    // width of 280, 50 % fills 274 * 50 / 100 = 137 points, and 100 % ends 5 points before the
    // right edge.
    const Rect32 fill{bar.top - 1, bar.left + 1, bar.bottom + 1,
                      bar.left + 1 + (width - 6) * std::clamp(progress.percent, 0, 100) / 100};
    GLFillRoundRectGradient(&frame.vertexCount, &fill, ArgbOf(ProgressBarColour, 0xC0), ArgbOf(ProgressBarColour, 0xFF),
                            3, kCornersAll);
}

void DrawProgressText(FrameState& frame) {
    // The fade is the one DrawProgressBand left in this frame; zero means that the band was not
    // drawn, so the text stays away too.
    if (!(frame.progressFade > 0.0f) || !frame.progress.currentUp()) return;
    char16_t text[kProgressTextCapacity];
    CopyProgressText(text);
    const Rect32 bar = LayoutViewStripRects(frame).progressBar;
    // Starts 56 points above the bar, so the text stands over it, centred across the main area
    // rather than on the bar's own width.
    const Rect32 rect{bar.top - 56, frame.mainAreaLeft, bar.bottom, frame.editRect.right};
    DrawTextWithHalo(FontText16, text, &rect, kTextCentreHorizontally,
                     ArgbOf(ProgressTextColour, static_cast<uint32_t>(frame.progressFade * 255.0f)), 0);
}

// Draws nothing while CreditsShownAt is negative. Otherwise it is the time the box came up, in
// hundredths of a second, and starts the fade-in.
void DrawCreditsText(FrameState& frame) {
    if (CreditsShownAt < 0) return;
    const float since = static_cast<float>(ClockSpan(frame.clock100ths, static_cast<uint32_t>(CreditsShownAt)));
    // Full after 19 hundredths of a second, at 0.95 rather than 1: 10 gives an alpha of 127, and
    // the final value is 242.
    const float a = std::clamp(since / 20.0f, 0.0f, 0.95f);
    const uint32_t colour = (static_cast<uint32_t>(a * 255.0f) << 24) | 0xFFFFFF;
    const char16_t* lines[24];
    // The 15 lines fit the 24 places. When adding more, keep both numbers here equal to the
    // array's size, or CreditsLines could write past its end.
    const int32_t count = CreditsLines(FepperHasEnoughMemory(), lines, 24);
    int32_t y = CreditsBoxRect.top + 110;
    for (int32_t i = 0; i < count; ++i) {
        // Sets the notices apart from the three opening lines. With 15 lines of 15 points the text
        // ends 110 + 20 + 225 = 355 points below the top of the 420-point box, which leaves room
        // for four more.
        if (i == 3) y += 20;
        Rect32 rect{y, CreditsBoxRect.left + 32, y + 15, CreditsBoxRect.right - 20};
        GLDrawText(FontText11, lines[i], &rect, 0, colour);
        y += 15;
    }
}
