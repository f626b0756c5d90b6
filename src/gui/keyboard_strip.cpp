// The keyboard strip (see keyboard_strip.h). Main thread, inside a frame.
#include "gui/keyboard_strip.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "audio_io/text_with_halo.h"
#include "document/harmonics/frequency_pitch.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "document/notes/note_names.h"
#include "editor/pointer_hover.h"
#include "editor/drag/press_state.h"
#include "editor/view/view_pointer_state.h"
#include "editor/view/view_time_axis.h"
#include "gui/frame_readouts.h"
#include "gui/toolkit/gl_draw_text.h"
#include "gui/toolkit/gui_fonts.h"
#include "gui/toolkit/gui_vertex_batch.h"
#include "gui/toolkit/panel_area.h"
#include "gui/toolkit/round_rects.h"
#include "gui/toolkit/view_rects.h"
#include "platform/main_window_slots.h"
#include "platform/rgb_color.h"
#include "platform/window_changes.h"

// Lays out and draws an upright piano whose keys follow the pitch axis. The layout calls set the
// strip's rectangle and MainAreaLeftX, from which drawing takes the strip's width, so they come
// first. Each drawing derives a fresh geometry from the axis, updates the pointed key's fade and
// runs one of two passes. Pass 1 appends the key shapes and stores each key's visible extent; pass
// 2 places the names of lit keys by those extents, so it relies on an earlier pass 1.
Rect32 KeyboardStripRect = {0, 0, 0, 0};
Rect32 ReadoutAnchorRect = {0, 0, 0, 0};
float KeyUnit = 0.0f;

namespace {

constexpr float kLogA0 = 3.314186f;   // ln 27.5
constexpr float kLogC8 = 8.339503f;   // ln 4186.009
constexpr int32_t kWhiteKeys = 52;
constexpr RGBColor kWhiteFace = MakeRGBColor(176, 160, 160);
constexpr RGBColor kBlackFace = MakeRGBColor(0, 0, 0);
constexpr uint32_t kEditorBackgroundArgb = 0xFF06141E;
constexpr uint32_t kRightCorners = kCornerRightTop | kCornerRightBottom;
// The pointed key waits this long (hundredths) before it fades in over kFadeLength.
constexpr int32_t kFadeDelay = 15;
// With the delay of 15, the factor stays 0 up to 15 hundredths after the change, is 0.5 at 20 and
// reaches 1 at 25.
constexpr int32_t kFadeLength = 10;
constexpr int32_t kReadoutInset = 12;
constexpr int32_t kReadoutWidth = 80;
constexpr int32_t kReadoutAboveBottom = 40;

// Counts semitones from C (0), so 1, 3, 6, 8 and 10 are C#, D#, F#, G# and A#.
constexpr bool IsBlack(int32_t note) {
    const int32_t p = note % 12;
    return p == 1 || p == 3 || p == 6 || p == 8 || p == 10;
}

// The index of a white key among the 52 (A0 = 0).
int32_t WhiteIndex(int32_t note) {
    // Counts the white keys below the note: for C1 (24) it passes A0, A#0 and B0 and gives 2.
    int32_t index = 0;
    for (int32_t n = kKeyboardLowKey; n < note; ++n) {
        if (!IsBlack(n)) ++index;
    }
    return index;
}

// The keys' stored face extents for the labels, by MIDI note.
struct KeyExtent {
    float top;
    float bottom;
};
std::array<KeyExtent, 128> keyExtents{};

// The pointed key and its fade.
struct PointerKeyFade {
    int32_t lastKey = -1;
    int32_t changedAt = -1;  // hundredths; -1 never
    int32_t previousKey = -1;
    bool changed = false;
    // Set when the key before this one was pointed at for kFadeDelay or longer; the new key then
    // shows at once, without a fade.
    bool settled = false;
    float factor = 1.0f;
};
PointerKeyFade fade;

// The strip's left edge: the left of the area inside the docked panels.
int32_t PanelsInnerLeft() { return ViewRectInsidePanels(MainViewRect).left; }

// The pitch the keyboard points at: the current note's, else the pointer's.
int32_t PointedKey() {
    const DLTrack* track = DLTrackRecord(-1);
    // The sign of HoverNote is tested before the cast, as -1 would turn into a huge unsigned
    // index.
    if (track != nullptr && HoverNote >= 0 && static_cast<uint32_t>(HoverNote) < track->noteLists[0].count) {
        const float f = track->noteLists[0].notes[HoverNote].part.frequency;
        if (f > 0.0f) return static_cast<int32_t>(std::lround(FreqToPitch(f, 440.0f)));
    }
    return static_cast<int32_t>(std::lround(PointerPitch));
}

// Restarts the fade when the pointed key changes, then turns the time since that change into the
// factor. A second call with the same clock and key gives the same factor, so both passes of a
// frame agree.
void UpdateFade(const KeyboardDrawInputs& in) {
    if (in.dragOrPlaying) {
        fade.factor = 1.0f;
        return;
    }
    const int32_t clock = static_cast<int32_t>(in.clock100ths);
    const int32_t key = PointedKey();
    if (key != fade.lastKey) {
        // Must be worked out before changedAt is overwritten, since it measures how long the last
        // key was held: a move after 20 hundredths settles, one after 10 starts a new wait.
        fade.settled = fade.changedAt >= 0 && clock - fade.changedAt >= kFadeDelay;
        fade.changedAt = clock;
        fade.changed = true;
        fade.previousKey = fade.lastKey;
        fade.lastKey = key;
    }
    if (!fade.settled && fade.changed && clock - fade.changedAt < kFadeDelay + kFadeLength) {
        fade.factor = std::clamp(static_cast<float>(clock - fade.changedAt - kFadeDelay) / kFadeLength, 0.0f, 1.0f);
    } else {
        fade.factor = 1.0f;
    }
}

uint32_t Argb(RGBColor c, uint32_t alpha) { return ArgbOf(c, alpha); }

bool LitEntry(const PitchColourEntry* highlights, int32_t note) {
    // The range test also covers the neighbour look-ups at the keyboard's ends, notes 20 and 109,
    // which count as unlit.
    return note >= kKeyboardLowKey && note <= kKeyboardHighKey && highlights[note].count != 0.0f;
}

bool Lit(const KeyboardDrawInputs& in, int32_t note) { return LitEntry(in.highlights, note); }

// The key fonts by KeyLabelFontSize.
FTFont* KeyFont(int32_t size) {
    if (size == 2) return FontBold16;
    if (size == 1) return FontBold13;
    return FontBold10;
}

void DrawShapes(const KeyboardDrawInputs& in, const KeyboardGeometry& g, uint32_t* count) {
    const float left = static_cast<float>(in.editRect.left);
    const float w = static_cast<float>(MainAreaLeftX - KeyboardStripRect.left);
    const float u = g.unit;
    for (int32_t n = kKeyboardLowKey; n <= kKeyboardHighKey; ++n) {
        if (IsBlack(n)) continue;
        const float y = WhiteKeyTop(g, WhiteIndex(n));
        // An opaque black bed under the whole key; the face starts g.gap lower, so the bed shows
        // as the dividing line.
        GLAddQuad(count, 0xFF000000, left, y, w, u);
        RGBColor face = kWhiteFace;
        if (Lit(in, n)) face = ColourLerp(kWhiteFace, ColourFromSums(in.highlights[n]), PointerKeyFactor(n));
        GLFillRoundRectF(count, Argb(face, in.alpha), g.radius, kRightCorners, left, y + static_cast<float>(g.gap),
                         w - static_cast<float>(g.gap) + 1.0f, u - static_cast<float>(g.gap));
        keyExtents[static_cast<size_t>(n)] = KeyExtent{y + static_cast<float>(g.gap), y + u};
    }
    const float bw = g.blackHeight;
    const float blackWidth = std::round(2.0f * w / 3.0f);
    // Black keys come second: they lie over the white ones, and trimming the neighbours' extents
    // needs those to be stored already.
    for (int32_t n = kKeyboardLowKey; n <= kKeyboardHighKey; ++n) {
        if (!IsBlack(n)) continue;
        const float y = BlackKeyTop(g, n);
        GLFillRoundRectF(count, Argb(kBlackFace, 255), 2, kRightCorners, left, y, blackWidth, bw);
        if (Lit(in, n)) {
            const RGBColor face = ColourLerp(kBlackFace, ColourFromSums(in.highlights[n]), PointerKeyFactor(n));
            GLFillRoundRectF(count, Argb(face, in.alpha), std::max(0, g.radius - 1), kRightCorners, left, y + 1.0f,
                             blackWidth - 1.0f, bw - 2.0f);
        }
        keyExtents[static_cast<size_t>(n)] = KeyExtent{y, y + bw};
        KeyExtent& lower = keyExtents[static_cast<size_t>(n - 1)];
        KeyExtent& upper = keyExtents[static_cast<size_t>(n + 1)];
        // Both neighbours of a black key are white, so its edges cut the lower one from above and
        // the upper one from below, leaving the uncovered part for the label.
        lower.top = std::max(lower.top, y + bw);
        upper.bottom = std::min(upper.bottom, y);
    }
    const Rect32 ruler{in.viewHeight - ViewBottomMargin, in.editRect.left, in.viewHeight, MainAreaLeftX};
    GLFillRect(count, &ruler, kEditorBackgroundArgb);
}

void DrawLabels(const KeyboardDrawInputs& in, const KeyboardGeometry& g) {
    const int32_t w = MainAreaLeftX - KeyboardStripRect.left;
    for (int32_t n = kKeyboardLowKey; n <= kKeyboardHighKey; ++n) {
        if (!Lit(in, n)) continue;
        const KeyExtent& e = keyExtents[static_cast<size_t>(n)];
        Rect32 rect{};
        if (IsBlack(n)) {
            rect.top = static_cast<int32_t>(e.top - 3.0f);
            rect.bottom = static_cast<int32_t>(e.top + g.blackHeight + 5.0f);
        } else {
            rect.top = static_cast<int32_t>(e.top - 8.0f);
            rect.bottom = static_cast<int32_t>(e.bottom + 8.0f);
        }
        rect.left = in.editRect.left + 2;
        rect.right = rect.left + w;
        // A name that would cross the top or bottom of the editing area is left out whole.
        if (rect.top < in.editRect.top || rect.bottom > in.editRect.bottom) continue;
        const int32_t size = KeyLabelFontSize(in.highlights, n, g.unit);
        const bool neighbourLit = LitEntry(in.highlights, n - 1) || LitEntry(in.highlights, n + 1);
        const bool large = !neighbourLit;
        FTFont* font = KeyFont(size);
        char16_t name[kNoteNameCapacity] = {};
        PitchToNoteName(n, DisplayTransposition, name, true, NoteNameTable);
        const uint32_t a = static_cast<uint32_t>(PointerKeyFactor(n) * static_cast<float>(in.alpha));
        const uint32_t haloAlpha = large && g.unit < 80.0f ? a : a / 2;
        DrawTextWithHalo(font, name, &rect, kTextCentreVertically, a << 24, (haloAlpha << 24) | 0xFFFFFF);
    }
}

}  // namespace

void LayoutMainAreaLeft() {
    KeyboardStripRect.left = PanelsInnerLeft();
    MainAreaLeftX = KeyboardStripRect.left + KeyboardStripWidth();
    KeyboardStripRect.right = MainAreaLeftX;
}

void LayoutKeyboardStrip() {
    const PitchAxis axis = PitchAxisLayout();
    KeyboardStripRect.top = MidiNoteToY(111, axis) + 4;
    KeyboardStripRect.bottom = MidiNoteToY(19, axis) + 9;
    LayoutMainAreaLeft();
}

void LayoutReadoutAnchor() {
    Rect32 bounds{};
    GetClientRect(kEditingViewHandle, &bounds);
    ReadoutAnchorRect.top = bounds.bottom - ViewBottomMargin - kReadoutAboveBottom;
    ReadoutAnchorRect.left = KeyboardStripWidth() + kReadoutInset;
    ReadoutAnchorRect.bottom = ReadoutAnchorRect.top;
    ReadoutAnchorRect.right = ReadoutAnchorRect.left + kReadoutWidth;
}

// Spreads the 52 white keys evenly so that A0 and C8 are centred on their rows of the axis. Keys
// in between match their rows closely but not exactly, as white keys are not evenly spaced in
// semitones.
KeyboardGeometry KeyboardGeometryFor(const PitchAxis& axis, int32_t viewHeight, int32_t editHeight) {
    const float base = static_cast<float>(viewHeight - ViewBottomMargin);
    const float yA0 = base - ValueToPixel(kLogA0, axis.logScale, axis.logLow);
    const float yC8 = base - ValueToPixel(kLogC8, axis.logScale, axis.logLow);
    KeyboardGeometry g{};
    g.unit = (yA0 - yC8) / static_cast<float>(kWhiteKeys - 1);
    g.y0 = yC8 - 1.5f * g.unit;
    g.blackHeight = 12.0f * g.unit / 19.0f;
    g.gap = std::max(1, static_cast<int32_t>(std::lround(static_cast<float>(editHeight) / 768.0f)));
    // A unit of 8 gives radius 1, 12 gives 2 (1.5 rounds up), and larger units stay at 2.
    g.radius = std::max(1, std::min(2, static_cast<int32_t>(std::lround(g.unit / 8.0f))));
    return g;
}

float WhiteKeyTop(const KeyboardGeometry& g, int32_t i) {
    // Rows grow downwards, so lower notes get larger values: C8 (i = 51) starts at y0 + u, half a
    // unit above its axis row, and A0 at y0 + 52u.
    return g.y0 + static_cast<float>(kWhiteKeys - i) * g.unit;
}

// Lays a black key across the line between its two white neighbours; d is its distance upwards
// within the octave. Apart from the added point, C# and F# reach one third of their height above
// that line, G# one half, D# and A# two thirds.
float BlackKeyTop(const KeyboardGeometry& g, int32_t note) {
    const float u = g.unit;
    const float bw = g.blackHeight;
    float d = 0.0f;
    switch (note % 12) {
    case 1: d = -2.0f * bw / 3.0f; break;
    case 3: d = u - bw / 3.0f; break;
    case 6: d = 3.0f * u - 2.0f * bw / 3.0f; break;
    case 8: d = 4.0f * u - bw / 2.0f; break;
    case 10: d = 5.0f * u - bw / 3.0f; break;
    default: break;
    }
    const float octave = static_cast<float>(note / 12);
    // For A#0 (22) the octave is 1 and d is 5u - bw/3, which gives y0 + 52u - 2bw/3 + 1, while the
    // top of A0 is y0 + 52u.
    return g.y0 + (u - bw) + 7.0f * u * (9.0f - octave) + 1.0f - d;
}

void DrawKeyboardStrip(const KeyboardDrawInputs& in, uint32_t* count, int32_t pass) {
    // Without colours nothing changes, not even KeyUnit or the fade.
    if (in.highlights == nullptr) return;
    const KeyboardGeometry g = KeyboardGeometryFor(in.axis, in.viewHeight, in.editRect.bottom - in.editRect.top);
    KeyUnit = g.unit;
    UpdateFade(in);
    if (pass == 1) {
        if (count != nullptr) DrawShapes(in, g, count);
    } else if (pass == 2) {
        DrawLabels(in, g);
    }
}

int32_t KeyLabelFontSize(const PitchColourEntry* highlights, int32_t note, float unit) {
    const bool neighbourLit = LitEntry(highlights, note - 1) || LitEntry(highlights, note + 1);
    // Both limits are exclusive: with a lit neighbour, a unit of 52 gives 1 and one of 36 gives 0.
    if (!neighbourLit || unit > 52.0f) return 2;
    return unit > 36.0f ? 1 : 0;
}

float PointerKeyFactor(int32_t note) {
    // The key just left shares the factor of the new one; other keys are at full strength.
    return note == fade.lastKey || note == fade.previousKey ? fade.factor : 1.0f;
}

void ResetPointerKeyFade() { fade = PointerKeyFade{}; }
