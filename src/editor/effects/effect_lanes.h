// The track-level effect lanes of the editing view: rows 20 points high at the bottom of the pitch area,
// one per time range of the current track that carries track-level effects over all its layers, stacked
// upwards where ranges overlap, each divided into one item per palette key. Owns EffectLaneTable
// (rebuilt in every drawing pass) and HoveredLaneItem; the hover of an item and the click that picks
// or un-picks its effect. Relies on the track's effect list and its layer lists (render/effects/),
// the Sound Palette's entries and selection records, the temporal effect point list and the label
// queue. Main thread, inside the frame and the pointer handlers.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rectangles.h"
#include "platform/rgb_color.h"

constexpr uint32_t kMaxEffectLanes = 128;
constexpr uint32_t kMaxLaneItems = 128;
constexpr int32_t kEffectLaneHeight = 20;
constexpr uint32_t kLaneItemNameUnits = 128;  // terminator included

// One palette key's effects over a lane's range.
struct EffectLaneItem {
    int32_t xStart;                      // points of the view
    int32_t xEnd;
    char16_t name[kLaneItemNameUnits];   // the palette entry's name
    uint16_t redSum;                     // 8-bit components of the summed layer colours
    uint16_t greenSum;
    uint16_t blueSum;
    uint8_t colourCount;                 // colours summed; 255 stops the summing
    RGBColor colour;                     // the mean colour
    uint64_t key;                        // palette key of the effect
    uint16_t entryIndex;                 // index of the first track-level entry of that key in the lane
};

// One time range carrying track-level effects.
struct EffectLane {
    int32_t xStart;  // points of the view, clipped to the editing area after building
    int32_t xEnd;
    int32_t bottom;  // y of the lane's bottom edge
    int32_t top;     // bottom - 20
    std::vector<EffectLaneItem> items;  // at most kMaxLaneItems; storage kept across frames
    RGBColor colour;                    // mean colour of all its items
};

// The lanes of the frame: lanes[0 .. count) are in use; the records past count keep their storage.
struct EffectLaneTableState {
    std::vector<EffectLane> lanes;
    uint16_t count;
};
extern EffectLaneTableState EffectLaneTable;

// The lane item under the pointer.
struct HoveredLaneItemState {
    int32_t lane;        // -1 none
    int32_t item;        // -1 none
    int32_t value;       // the value index under the pointer
    int32_t entryIndex;  // the track-level entry index of the item
};
extern HoveredLaneItemState HoveredLaneItem;

// One pass of the lanes: 1 builds the table from the current track's track-level entries and draws
// the items; 3 counts their labels into the label queue; 4 queues the labels. yBase: the pitch area's
// bottom; originX: x of time 0 (MainAreaLeft(true)); view: the note area (an item is on screen when
// x + view.left lies in [0, view.right - view.left)); pitchArea: right - 16 bounds the lanes.
void DrawEffectLanes(uint32_t* count, int32_t pass, int32_t yBase, float originX, float pps, const Rect32& view,
                     const Rect32& pitchArea);

// Hover test at view point (x, y): true when an item lies under it (HoveredLaneItem names it, with the
// value index under the pointer, and the temporal effect anchor becomes none); otherwise lane and item
// become -1.
bool HitTestEffectLanes(int32_t x, int32_t y);

// A press over a hovered item is consumed (true), also during drags; at a plain button-down (both flags
// false) it picks the item's effect for the lane's range and lists it for editing, or un-picks it when
// it is the picked effect over that range and value. False with no current track or no hovered item,
// or when the item's entry has gone (the hover is then forgotten).
bool ClickEffectLane(bool buttonFlag, bool dragging);
