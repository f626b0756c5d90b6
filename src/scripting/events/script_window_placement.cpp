// The placement of the scripts' Tk windows as pure functions (see script_window_placement.h). Divisions
// round towards zero, as the frames' integer arithmetic always has. Any thread.
#include "scripting/events/script_window_placement.h"

#include <algorithm>
#include <climits>

namespace {

// Sideways and vertical overlap that two windows anchored to one side may have.
constexpr int32_t kSidewaysOverlap = 10;
constexpr int32_t kVerticalOverlap = 2;

// True only when every bit in bits is set, so passing north and south together tests for both
// anchors at once.
bool Has(uint16_t flags, uint16_t bits) { return (flags & bits) == bits; }
// The four tests below treat an axis anchored to both sides as centred, so it belongs to neither
// side.
bool TopOnly(uint16_t flags) { return Has(flags, kScriptWindowNorth) && !Has(flags, kScriptWindowSouth); }
bool BottomOnly(uint16_t flags) { return Has(flags, kScriptWindowSouth) && !Has(flags, kScriptWindowNorth); }
bool LeftOnly(uint16_t flags) { return Has(flags, kScriptWindowWest) && !Has(flags, kScriptWindowEast); }
bool RightOnly(uint16_t flags) { return Has(flags, kScriptWindowEast) && !Has(flags, kScriptWindowWest); }

// One shared side is enough: a north-west window competes with a north-east one through the top.
// The docked bit is ignored, so docked windows, which carry north and west, compete as well. A
// window centred on both axes competes with nothing.
bool Compete(uint16_t mine, uint16_t other) {
    return (TopOnly(mine) && TopOnly(other)) || (BottomOnly(mine) && BottomOnly(other)) ||
           (LeftOnly(mine) && LeftOnly(other)) || (RightOnly(mine) && RightOnly(other));
}

// Both axes must overlap by more than the allowance. With r.right at 100, an o.left of 90 is still
// free, while 89 overlaps by 11 points and counts, provided the rows overlap by more than 2 as
// well.
bool Covers(const Rect32& r, const Rect32& o) {
    return r.left < o.right - kSidewaysOverlap && o.left + kSidewaysOverlap < r.right &&
           r.top < o.bottom - kVerticalOverlap && o.top + kVerticalOverlap < r.bottom;
}

// A candidate of the search and how far it strays from the anchored frame along the anchored axes.
struct SearchState {
    // The first four members are filled by position in FirstScriptWindowPlacement, so their order
    // matters. The others array is borrowed and must outlive the search.
    uint16_t flags;
    Rect32 anchored;
    const PlacedScriptWindow* others;
    uint32_t count;
    bool found = false;
    Rect32 best{};
    int32_t bestScore = INT32_MAX;

    // Measures from the anchored edge to the far edge of k, so the window's own size is included.
    // A corner window takes the smaller axis: for a 100 by 50 window anchored north-west at 0,0, a
    // place below ending at 248 scores min(248, 100) = 100, and one to the right ending at 390
    // scores min(50, 390) = 50 and wins.
    int32_t Score(const Rect32& k) const {
        const bool vertical = TopOnly(flags) || BottomOnly(flags);
        const bool horizontal = LeftOnly(flags) || RightOnly(flags);
        const int32_t verticalScore = TopOnly(flags) ? k.bottom - anchored.top : anchored.bottom - k.top;
        const int32_t horizontalScore = LeftOnly(flags) ? k.right - anchored.left : anchored.right - k.left;
        // For a window anchored along one axis, the other axis's score holds no meaning and is
        // dropped here.
        if (vertical && horizontal) return std::min(verticalScore, horizontalScore);
        return vertical ? verticalScore : horizontalScore;
    }
    // Takes k when it is free and scores below the best so far; returns the index it covers, or -1.
    int32_t Try(const Rect32& k) {
        const int32_t covered = FindCoveredScriptWindow(k, flags, others, count);
        if (covered >= 0) return covered;
        const int32_t score = Score(k);
        // The strict comparison keeps the earlier candidate on a tie, so places above or below win
        // over equal ones to the side.
        if (!found || score < bestScore) {
            found = true;
            best = k;
            bestScore = score;
        }
        return -1;
    }
};

// Moves the frame without resizing it. The right and bottom edges are corrected first and the left
// and top edges last, so an oversized frame lines up at the left or top and sticks out at the far
// side.
Rect32 KeepInside(Rect32 frame, const Rect32& main) {
    if (frame.right > main.right) {
        // The shift stops at screen coordinate 0. With main spanning 0 to 1000, a frame at 950 to
        // 1150 moves by 150 to 800 to 1000, but one at 100 to 1300 moves only by 100, to 0 to
        // 1200.
        const int32_t shift = std::min(frame.right - main.right, std::max(frame.left, 0));
        frame.left -= shift;
        frame.right -= shift;
    }
    if (frame.left < main.left) {
        frame.right += main.left - frame.left;
        frame.left = main.left;
    }
    if (frame.bottom > main.bottom) {
        const int32_t shift = std::min(frame.bottom - main.bottom, std::max(frame.top, 0));
        frame.top -= shift;
        frame.bottom -= shift;
    }
    if (frame.top < main.top) {
        frame.bottom += main.top - frame.top;
        frame.top = main.top;
    }
    return frame;
}

}  // namespace

uint16_t ScriptWindowFlagsOfSides(const char* sides, bool flagArgument) {
    uint16_t flags = 0;
    // A null or empty string skips the loop and ends up anchored to all four sides.
    for (const char* c = sides; c != nullptr && *c != '\0'; ++c) {
        switch (*c) {
            case 'N': case 'n': flags |= kScriptWindowNorth; break;
            case 'S': case 's': flags |= kScriptWindowSouth; break;
            case 'E': case 'e': flags |= kScriptWindowEast; break;
            case 'W': case 'w': flags |= kScriptWindowWest; break;
            case 'T': case 't': flags |= kScriptWindowDocked; break;
            default: break;
        }
    }
    if ((flags & kScriptWindowDocked) != 0) {
        // Docking overrides whatever sides were named: "set" yields north, west and docked, 2 + 16
        // + 32 = 50.
        flags = static_cast<uint16_t>((flags & ~(kScriptWindowSouth | kScriptWindowEast | kScriptWindowWest)) |
                                      kScriptWindowNorth | kScriptWindowWest);
    } else if ((flags & kScriptWindowSides) == 0) {
        flags |= kScriptWindowSides;
    }
    if (flagArgument) flags |= kScriptWindowFlagArgument;
    return flags;
}

Rect32 AnchoredScriptWindowFrame(uint16_t flags, const Rect32& frame, const Rect32& editArea) {
    const int32_t width = frame.right - frame.left;
    const int32_t height = frame.bottom - frame.top;
    Rect32 anchored = frame;
    // The test for both sides has to come first, since either single test would also match such a
    // window. For an area from 100 to 700 and a height of 200, the top becomes 800 / 3 - 100 =
    // 166.
    if (Has(flags, kScriptWindowNorth | kScriptWindowSouth)) {
        anchored.top = (editArea.top + editArea.bottom) / 3 - height / 2;
    } else if (Has(flags, kScriptWindowNorth)) {
        anchored.top = editArea.top;
    } else if (Has(flags, kScriptWindowSouth)) {
        anchored.top = editArea.bottom - height;
    }
    if (Has(flags, kScriptWindowWest | kScriptWindowEast)) {
        anchored.left = (editArea.left + editArea.right) / 2 - width / 2;
    } else if (Has(flags, kScriptWindowWest)) {
        anchored.left = editArea.left;
    } else if (Has(flags, kScriptWindowEast)) {
        anchored.left = editArea.right - width;
    }
    // Far edges are derived last from the saved size, so anchoring moves the window but never
    // resizes it.
    anchored.bottom = anchored.top + height;
    anchored.right = anchored.left + width;
    return anchored;
}

// Answers with the lowest index, not the largest overlap, so the order of others decides which
// window the search steps around.
int32_t FindCoveredScriptWindow(const Rect32& rectangle, uint16_t flags, const PlacedScriptWindow* others,
                                uint32_t count) {
    for (uint32_t index = 0; index < count; ++index) {
        if (!Compete(flags, others[index].flags)) continue;
        if (Covers(rectangle, others[index].frame)) return static_cast<int32_t>(index);
    }
    return -1;
}

Rect32 FirstScriptWindowPlacement(uint16_t flags, const Rect32& frame, const Rect32& editArea, const Rect32& main,
                                  const PlacedScriptWindow* others, uint32_t count) {
    const Rect32 anchored = AnchoredScriptWindowFrame(flags, frame, editArea);
    const int32_t first = FindCoveredScriptWindow(anchored, flags, others, count);
    // A free anchored frame is returned as it is; KeepInside applies only to places found by the
    // search.
    if (first < 0) return anchored;
    const int32_t width = anchored.right - anchored.left;
    const int32_t height = anchored.bottom - anchored.top;
    const Rect32& covered = others[first].frame;
    // A covered window implies a shared single side, so at least one of the two blocks below runs
    // and Score has a valid axis.
    SearchState search{flags, anchored, others, count};
    // Below or above the covered window; when that covers another, beside that one in the same rows.
    if (TopOnly(flags) || BottomOnly(flags)) {
        Rect32 k = anchored;
        if (TopOnly(flags)) {
            // Uses up the whole allowance: below a window ending at 150 the top becomes 148, which
            // Covers still regards as free.
            k.top = covered.bottom - kVerticalOverlap;
            k.bottom = k.top + height;
        } else {
            k.bottom = covered.top + kVerticalOverlap;
            k.top = k.bottom - height;
        }
        const int32_t next = search.Try(k);
        // Only a corner window has a second axis to try. The blocker found here differs from the
        // first one, which k already clears.
        if (next >= 0 && (LeftOnly(flags) || RightOnly(flags))) {
            const Rect32& other = others[next].frame;
            if (LeftOnly(flags)) {
                k.left = other.right - kSidewaysOverlap;
                k.right = k.left + width;
            } else {
                k.right = other.left + kSidewaysOverlap;
                k.left = k.right - width;
            }
            // The result is ignored because the search goes no further; a blocked second try
            // leaves the best place unchanged.
            search.Try(k);
        }
    }
    // Right or left of the covered window; when that covers another, below or above that one.
    if (LeftOnly(flags) || RightOnly(flags)) {
        // Starts again from the anchored frame, so this attempt keeps the anchored rows whatever
        // the vertical attempt did.
        Rect32 k = anchored;
        if (LeftOnly(flags)) {
            k.left = covered.right - kSidewaysOverlap;
            k.right = k.left + width;
        } else {
            k.right = covered.left + kSidewaysOverlap;
            k.left = k.right - width;
        }
        const int32_t next = search.Try(k);
        if (next >= 0 && (TopOnly(flags) || BottomOnly(flags))) {
            const Rect32& other = others[next].frame;
            if (TopOnly(flags)) {
                k.top = other.bottom - kVerticalOverlap;
                k.bottom = k.top + height;
            } else {
                k.bottom = other.top + kVerticalOverlap;
                k.top = k.bottom - height;
            }
            search.Try(k);
        }
    }
    if (!search.found) return anchored;
    // Clamping follows the choice, so candidates are scored by their unclamped positions.
    return KeepInside(search.best, main);
}

// Traced for a strip with left 0, top 50, right 800 and bottom 100, main.bottom 1050, nextLeft
// 700, inset 8 and a 200 by 100 window: only 100 points remain, so a new row starts at min(300,
// 48) = 48. The slot is {2, 106}, areaHeight reaches at least 152 and nextLeft becomes 202.
XYPoint NextDockSlot(DockStripLayout* layout, int32_t width, int32_t height, const Rect32& main,
                     const Rect32& dockStrip, int32_t inset) {
    const int32_t third = (main.bottom - height - dockStrip.top) / 3;
    // An empty row accepts a window of any width; without the nextLeft check, one wider than the
    // strip would trigger a row change even there.
    if (layout->nextLeft > 0 && dockStrip.right - layout->nextLeft - dockStrip.left < width) {
        layout->rowTop = std::min(third, dockStrip.bottom - dockStrip.top - 2);
        layout->nextLeft = 0;
    }
    const int32_t x = std::max(2, layout->nextLeft);
    const uint32_t reached = static_cast<uint32_t>(std::min(third, height + layout->rowTop + 4));
    // The height only grows here, so a low window cannot shrink the space a taller one needs.
    // LayoutDockedScriptWindows zeroes the layout before placing the docked windows again.
    layout->areaHeight = std::max(layout->areaHeight, reached);
    layout->nextLeft = x + width;
    return {dockStrip.left + x, dockStrip.top + layout->rowTop + inset};
}

// Yields a relative move that PlaceScriptWindow adds to the window's current position, so an
// offset from the anchored place survives.
XYPoint ScriptWindowShift(uint16_t flags, const Rect32& previousEditArea, const Rect32& editArea,
                          const Rect32& previousDockStrip, const Rect32& dockStrip) {
    // Must precede the side tests, because docked windows also carry north and west and would
    // otherwise follow the editing area.
    if ((flags & kScriptWindowDocked) != 0) {
        return {dockStrip.left - previousDockStrip.left, dockStrip.top - previousDockStrip.top};
    }
    const bool north = Has(flags, kScriptWindowNorth);
    const bool south = Has(flags, kScriptWindowSouth);
    const bool west = Has(flags, kScriptWindowWest);
    const bool east = Has(flags, kScriptWindowEast);
    int32_t dy = 0;
    if (north && south) {
        // An area going from 0 to 600 to 0 to 800 moves its centre from 300 to 400, giving a dy of
        // 100.
        dy = (editArea.top + editArea.bottom) / 2 - (previousEditArea.top + previousEditArea.bottom) / 2;
    } else if (north || (!south && (west || east))) {
        // A window anchored only west or east follows the top edge here; one with no anchors at
        // all gets no shift on either axis.
        dy = editArea.top - previousEditArea.top;
    } else if (south) {
        dy = editArea.bottom - previousEditArea.bottom;
    }
    int32_t dx = 0;
    if (west && east) {
        dx = (editArea.left + editArea.right) / 2 - (previousEditArea.left + previousEditArea.right) / 2;
    } else if (west || (!east && (north || south))) {
        dx = editArea.left - previousEditArea.left;
    } else if (east) {
        dx = editArea.right - previousEditArea.right;
    }
    return {dx, dy};
}
