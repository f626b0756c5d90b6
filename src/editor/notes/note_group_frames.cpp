// The note group frames (see note_group_frames.h). Main thread, inside the frame.
#include "editor/notes/note_group_frames.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "document/notes/note_group_display.h"
#include "document/notes/note_group_tree.h"
#include "document/tracks/track_table.h"
#include "document/view_ranges.h"
#include "editor/edit_modes.h"
#include "editor/view/editor_scroll_bars.h"
#include "editor/effects/effect_label_queue.h"
#include "document/analysis/midi_learn_state.h"
#include "editor/notes/notes_pass.h"
#include "editor/view/pitch_axis_layout.h"
#include "editor/pointer_hover.h"
#include "editor/range_overlays.h"
#include "editor/view/view_pointer_state.h"
#include "gui/toolkit/frame_state.h"
#include "gui/toolkit/gui_fonts.h"
#include "gui/toolkit/gui_vertex_batch.h"
#include "gui/toolkit/lower_band.h"
#include "gui/toolkit/round_rects.h"
#include "gui/toolkit/text_measure.h"
#include "platform/timed_status.h"

namespace {

constexpr float kHeader = 20.0f;
constexpr int32_t kBottomMargin = 40;
// The body's alpha of 255 at full strength. It is also the floor of the header's fade, so the two
// constants below and the fade ranges in DrawNoteGroupFrames build on it.
constexpr uint32_t kBodyAlpha = 48;
// Equals the alpha an unselected header reaches when fully faded in during stage 1: 48 + 60 = 108.
constexpr uint32_t kSelectedHeaderAlpha = 108;
constexpr uint32_t kNoHideTime = 0xFFFFFFFF;
constexpr uint32_t kCornersTop = 1 | 2;
constexpr uint32_t kLabelFlags = 4;  // centred vertically
constexpr char16_t kCaretFolded[] = {0xF0DA, 0};
constexpr char16_t kCaretOpen[] = {0xF0D7, 0};

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return std::max(lo, std::min(hi, v)); }

// True once the batch has come within NoteVertexReserve of its capacity, so drawing stops before
// the space is used up.
bool BatchShort(const uint32_t* count) {
    return static_cast<int64_t>(*count) >= static_cast<int64_t>(GuiVertexBatchCapacity) - NoteVertexReserve;
}

// Takes the high byte of each colour component. The cap on alpha matters: 256 shifted by 24 would
// leave the 32-bit word and turn the box fully transparent.
uint32_t Argb(uint32_t alpha, const NoteGroupNode& node) {
    return (std::min(alpha, 255u) << 24) | (static_cast<uint32_t>(node.colour[0] >> 8) << 16) |
           (static_cast<uint32_t>(node.colour[1] >> 8) << 8) | static_cast<uint32_t>(node.colour[2] >> 8);
}

int32_t TextWidth(FTFont* font, const char16_t* text) {
    int32_t width = 0;
    int32_t height = 0;
    GLMeasureText(font, text, &width, &height, 0, false);
    return width;
}

// The header's alpha at now, by the group's fade in from its show time or out from its hide time;
// writes the hide time -1 while the group is shown.
int32_t HeaderAlpha(NoteGroupNode& node, int32_t now, int32_t fadeRange, int32_t base) {
    // Two flags take part: this one sets the pace (full in 0.1 s at once, or in 0.3 s after a 0.1
    // s wait), while kGroupHovered below decides whether a fade-out may run at all.
    const bool hovered = (node.flags & kGroupHoverReachesUp) != 0;
    const int32_t span = hovered ? 10 : 30;
    const int32_t delay = hovered ? 0 : 10;
    const int32_t shown = static_cast<int32_t>(node.hoverStart);
    if ((node.flags & kGroupHovered) == 0 && node.firstSeen != kNoHideTime) {
        const int32_t hidden = static_cast<int32_t>(node.firstSeen);
        const int32_t d = now - hidden;
        if (d > 29) return base;
        // The level the fade-in had reached when the group was hidden, so that a fade-out starts
        // from there without a jump. With fadeRange 207 at the slow pace, shown at 100 and hidden
        // at 125, m = (125 - 10 - 100) * 207 / 30 = 103.
        const int32_t m = Clamp((hidden - delay - shown) * fadeRange / span, 0, fadeRange);
        // The fade-out time shrinks with the level reached: m = 103 gives k = 14 hundredths, so 7
        // after hiding the result is 103 - 51 = 52 above base. A tiny m rounds k to 0, which the
        // next test keeps out of the division.
        const int32_t k = m * 30 / fadeRange;
        if (m >= 1 && k >= 1) return Clamp(m - m * d / k, 0, m) + base;
        return base;
    }
    node.firstSeen = kNoHideTime;
    return Clamp((now - delay - shown) * fadeRange / span, 0, fadeRange) + base;
}

void QueueLabels(const NoteGroupNode& node, float xs, float xe, int32_t ty, int32_t tb, int32_t a, int32_t b,
                 uint32_t s) {
    const bool hovered = (node.flags & kGroupHoverReachesUp) != 0;
    const bool folded = (node.flags & kGroupFolded) != 0;
    const int32_t areaLeft = MainAreaLeft(false);
    const int32_t areaRight = EditorAreaRight();
    // The caret stays 8 points inside the area's left edge when the box begins further left, so
    // the labels remain in view while a wide box scrolls.
    const int32_t cl = static_cast<int32_t>(std::max(static_cast<float>(areaLeft + 8), xs + 7.0f));
    const int32_t cr = std::min({static_cast<int32_t>(xe), areaRight, cl + 10});
    const uint32_t white = (static_cast<uint32_t>(std::min(a, 255)) << 24) | 0xFFFFFFu;
    // a equals b when the header has no fade of its own, so a > b means it is at least partly lit.
    // The rectangles here are filled as top, left, bottom, right.
    if (a > b && cr > cl && hovered) {
        QueueEffectLabel(GuiFontById(13), folded ? kCaretFolded : kCaretOpen, Rect32{ty, cl, tb, cr}, kLabelFlags,
                         white);
    }
    // The font is picked before measuring because the name must be measured, shortened and queued
    // in the same one.
    FTFont* nameFont = GuiFontById(a > b && hovered && HoverGroupLabel == 0 ? 5 : 2);
    const std::string digits = std::to_string(node.id);
    std::u16string number = u"#";
    number.append(digits.begin(), digits.end());
    const int32_t w1 = TextWidth(GuiFontById(0), number.c_str());
    char16_t name[kGroupDisplayNameUnits];
    const char16_t* display = NoteGroupDisplayName(&node, 0);
    uint32_t n = 0;
    // Works on a local copy, cut to the buffer size with room for the terminator, because the
    // fitting step below shortens the text in place.
    for (; n + 1 < kGroupDisplayNameUnits && display[n] != 0; ++n) name[n] = display[n];
    name[n] = 0;
    const int32_t w2 = TextWidth(nameFont, name);
    // Labels keep an alpha of 192 over an unlit header and follow the header above that. A group
    // fading with a fold goes below: s = 64 gives a = 12 when unlit, so the labels get 64.
    const uint32_t labelAlpha = static_cast<uint32_t>(std::max(std::min<int32_t>(192, static_cast<int32_t>(s)), a));
    const uint32_t colour = (std::min(labelAlpha, 255u) << 24) | 0xFFFFFFu;
    const int32_t boxRight = static_cast<int32_t>(xe + 0.5f);
    // Leaves the name exactly its width when nothing clips: cr = 100, w2 = 60, w1 = 20 give r =
    // 188 and a name from 102 to 162. Only a hovered group may run past its box; otherwise a box
    // ending at 150 cuts the name to 102..124.
    int32_t r = std::min(areaRight, cr + w2 + w1 + 8);
    if (!hovered) r = std::min(r, boxRight);
    const int32_t nameLeft = cr + 2;
    const int32_t nameRight = r - w1 - 6;
    if (nameRight > nameLeft + 4) {
        FitTextWithEllipsis(nameFont, name, nameRight - nameLeft);
        QueueEffectLabel(nameFont, name, Rect32{ty, nameLeft, tb, nameRight}, kLabelFlags, colour);
    }
    // The number follows the name by 3 points but never starts left of the box or the area. It is
    // dropped whole, not shortened, when its full width does not fit.
    const int32_t numberLeft = std::max({static_cast<int32_t>(xs + 0.5f), areaLeft, r - w1 - 3});
    int32_t numberRight = std::min(areaRight, numberLeft + w1 + 6);
    if (!hovered) numberRight = std::min(numberRight, boxRight);
    if (numberRight >= numberLeft + w1) {
        QueueEffectLabel(GuiFontById(0), number.c_str(), Rect32{ty + 1, numberLeft, tb + 1, numberRight}, kLabelFlags,
                         colour);
    }
}

}  // namespace

bool TimedStatusShowing(int32_t now) {
    // The sum is unsigned so that a late tick wraps instead of overflowing. A status set at 10000
    // shows at 12999 and no longer at 13000.
    return static_cast<int32_t>(static_cast<uint32_t>(TimedStatusTick) + 3000u) - now > 0;
}

float GroupFadeAlpha(uint32_t* alpha, int32_t now) {
    // At progress 0.25 an alpha of 255 becomes 64 and the rise is 24 points. A null alpha asks for
    // the rise alone.
    const float p = GroupFoldProgress(now);
    if (alpha != nullptr) *alpha = static_cast<uint32_t>(p * static_cast<float>(*alpha) + 0.5f);
    return (1.0f - p) * 32.0f;
}

void DrawNoteGroupFrames(uint32_t* count, int32_t stage, int32_t areaHeight, int32_t axisHeight, const Rect32& view,
                         int32_t now, double pixelsPerSecond) {
    if (BatchShort(count) || EditMode == kEditModeUnpitched) return;
    DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr || track->groupHead == nullptr) return;
    const double x0 = MainAreaLeft(true);
    // Added to the body's 48, 207 lets the labels reach 255. Stages 3 and 4 must share this range,
    // since both decide from the resulting alpha which groups have labels.
    const int32_t fadeRange = stage == 1 ? 60 : 207;
    const float base = static_cast<float>(areaHeight - kBottomMargin);
    const float span = ViewPitchRange[1] - ViewPitchRange[0];
    // Written as a negation so that a NaN span is refused along with zero and negative ones,
    // before the divisions below.
    if (!(span > 0.0f)) return;
    const float width = static_cast<float>(view.right - view.left);
    const int32_t areaRight = EditorAreaRight();
    for (NoteGroupNode* node = track->groupHead; node != nullptr; node = node->next) {
        if ((node->flags & kGroupBoxed) == 0 || (node->flags & kGroupDrawnFolded) != 0 || !(node->highPitch > 0.0f)) {
            continue;
        }
        const float xs = static_cast<float>(node->placementStart * pixelsPerSecond + x0);
        const float xe = static_cast<float>(node->placementEnd * pixelsPerSecond + x0);
        if (!(view.left + xe > 0.0f && view.left + xs < width && xs < static_cast<float>(areaRight))) continue;
        if (!NoteGroupAnyVisible(DLCurrentTrack, node, true)) continue;
        // Higher pitches lie further up. With base 800, axisHeight 800 and a range of 40 to 80, a
        // highPitch of 70 gives 800 - 30 * 800 / 40 = 200, and the header takes 180 to 200 above
        // it.
        float yTop = base - (node->highPitch - ViewPitchRange[0]) * static_cast<float>(axisHeight) / span;
        float yLow = base - (node->lowPitch - ViewPitchRange[0]) * static_cast<float>(axisHeight) / span;
        uint32_t s = 255;
        if ((node->flags & kGroupDrawnHighlighted) != 0) {
            const float rise = GroupFadeAlpha(&s, now);
            yTop -= rise;
            yLow -= rise;
        }
        // Scaling by s makes the body, and through b the header's floor, fade together with the
        // fold.
        const int32_t b = static_cast<int32_t>(s * kBodyAlpha / 255);
        const int32_t a = HeaderAlpha(*node, now, fadeRange, b);
        const bool folded = (node->flags & kGroupFolded) != 0;
        if (stage == 1) {
            // The body reaches up under the header too, so the header's colour is laid over it as
            // a second translucent layer.
            const float bodyHeight = folded ? kHeader : yLow - yTop + kHeader;
            GLFillRoundRectF(count, Argb(static_cast<uint32_t>(b), *node), 2, kCornersAll, xs, yTop - kHeader, xe - xs,
                             bodyHeight);
            if ((a & 0xFF) != 0) {
                const uint32_t header = (node->flags & kGroupSelected) != 0 ? kSelectedHeaderAlpha
                                                                            : static_cast<uint32_t>(a);
                GLFillRoundRectF(count, Argb(header, *node), 2, folded ? kCornersAll : kCornersTop, xs,
                                 yTop - kHeader, xe - xs, kHeader);
            }
            if (EditMode == kEditModeJoin) {
                // A white bar 2 points wide along the box's left side, reaching 5 points past its
                // top and bottom whether folded or open.
                GLAddQuad(count, 0xFFFFFFFFu, xs - 2.0f, yTop - 25.0f, 2.0f, folded ? 30.0f : yLow - yTop + 30.0f);
            }
            // Ends the whole pass, as the batch would be just as short for the groups that follow.
            if (BatchShort(count)) return;
            continue;
        }
        const int32_t ty = static_cast<int32_t>(yTop - kHeader);
        const int32_t tb = static_cast<int32_t>(static_cast<float>(ty) + kHeader);
        // Hundredths to the milliseconds TimedStatusShowing takes. The multiplication is unsigned
        // so it may wrap, and the mask keeps the result from being negative.
        const int32_t nowMs = static_cast<int32_t>((static_cast<uint32_t>(now) * 10u) & 0x7FFFFFFFu);
        // The header must lie wholly between the top margin and the lower band, because the labels
        // are drawn over everything and would otherwise cover those.
        const bool labelled = !TimedStatusShowing(nowMs) && CreditsShownAt < 0 && !IsMidiLearnActive() &&
                              xs < static_cast<float>(areaRight) && xe >= static_cast<float>(MainAreaLeft(false)) &&
                              (a & 0xFF) != 0 && ty > ViewTopMargin && tb < LowerBandRect.top;
        if (!labelled) continue;
        if (stage == 3) {
            // Three is the most QueueLabels adds for one group: caret, name and number. Narrow or
            // unlit groups use fewer.
            EffectLabelQueue.count += 3;
            continue;
        }
        if (stage == 4) QueueLabels(*node, xs, xe, ty, tb, a, b, s);
    }
}
