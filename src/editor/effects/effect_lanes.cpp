// The track-level effect lanes (see effect_lanes.h): building the table from the current track's
// effect list, stacking and clipping the lanes, laying out and drawing their items, their labels, the
// hover and the click. Reads the track's effect list and layer lists, the palette entries and the
// selection records; the click writes the selection's range, PaletteArmed and the point list.
// Main thread; the frame holds the edit lock while it draws.
#include "editor/effects/effect_lanes.h"

#include <algorithm>

#include "document/notes/note_set.h"
#include "document/tracks/track_table.h"
#include "editor/view/editor_scroll_bars.h"
#include "editor/effects/effect_label_queue.h"
#include "editor/effects/temporal_effect_drawing.h"
#include "editor/effects/temporal_effect_edit.h"
#include "gui/toolkit/gl_draw_text.h"
#include "gui/toolkit/gui_fonts.h"
#include "gui/toolkit/gui_vertex_batch.h"
#include "editor/view/view_pointer_state.h"
#include "document/effects/effect_entry.h"
#include "gui/toolkit/round_rects.h"
#include "gui/toolkit/text_measure.h"
#include "editor/effects/palette_effect_commands.h"
#include "render/effects/track_effect_edits.h"
#include "document/effect_type_constants.h"
#include "sounds/effect_value_text.h"
#include "sounds/effect_value_position.h"
#include "editor/effects/palette_apply.h"
#include "document/effects/palette_entry.h"
#include "editor/effects/palette_notices.h"
#include "sounds/palette_selection.h"
#include "sounds/sounds_panel.h"
#include "storage/fep_list_lookup.h"

// Turns the track's effect entries into stacked bars along the time axis and lets the pointer pick
// one. Drawing pass 1 rebuilds EffectLaneTable and draws the bars; passes 3 and 4 reserve and
// queue labels from that same table, so they need pass 1 before them. HitTestEffectLanes reads the
// table as well and leaves its result in HoveredLaneItem, which the drawing uses for highlighting
// and ClickEffectLane uses to find the entry. A click makes the entry's range the selection and
// arms the palette with its key.
EffectLaneTableState EffectLaneTable = {{}, 0};
// A lane and item of -1 mean nothing is hovered. A miss leaves value and entryIndex as they were,
// so they count only while lane and item are both non-negative.
HoveredLaneItemState HoveredLaneItem = {-1, -1, 0, 0};

namespace {

constexpr uint32_t kBatchReserve = 32;       // vertices the temporal effect drawing keeps free
constexpr int32_t kItemWidthLimit = 192;     // points an item spans at most for its value zones
constexpr uint32_t kFillAlpha = 0xC0;
constexpr uint32_t kOutlineAlpha = 0x60;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kNameFont = 2;            // GuiFontById: the plain name
constexpr uint32_t kStrongNameFont = 5;      // the name of a hovered or listed item
constexpr uint32_t kValueFont = 1;           // the hovered value's text
// Compared for exact equality with an entry's end when a lane is clicked, so it must match the
// value stored in whole-track entries.
constexpr float kWholeTrackEnd = 999999.0f;

bool BatchFull(const uint32_t* count) { return *count + kBatchReserve >= GuiVertexBatchCapacity; }

uint32_t Argb(RGBColor colour, uint32_t alpha) {
    return (alpha << 24) | (RGBColorRed8(colour) << 16) | (RGBColorGreen8(colour) << 8) | RGBColorBlue8(colour);
}

// Half a point is added before the cast truncates, so non-negative positions round to the nearest
// point: t = 2 with pps = 50 and originX = 10.6 gives 111.1, hence 111.
int32_t XOf(float t, float pps, float originX) { return static_cast<int32_t>(t * pps + originX + 0.5f); }

const LayerIdList* CompanionOf(const DLTrack& track, uint32_t index) {
    return track.effectCompanions != nullptr ? &track.effectCompanions[index] : nullptr;
}

// An entry without a layer list is still tested, as an empty list. FillLane passes over entries
// that fail, yet they still count as part of the lane's run.
bool MatchesTrackLayers(const DLTrack& track, uint32_t index) {
    const LayerIdList* list = CompanionOf(track, index);
    return list == nullptr ? DLEffectListMatchesLayers(nullptr, 0) : DLEffectListMatchesLayers(list->layerIds, list->count);
}

// The next unused lane record, emptied.
EffectLane& FreshLane() {
    EffectLaneTableState& table = EffectLaneTable;
    // Records past count are kept so that their item storage can be reused. The resize may move
    // the records, so a lane reference taken before this call must not be used after it.
    if (table.lanes.size() <= table.count) table.lanes.resize(table.count + 1u);
    EffectLane& lane = table.lanes[table.count];
    lane.items.clear();
    lane.xStart = lane.xEnd = lane.bottom = lane.top = 0;
    lane.colour = RGBColor{0, 0, 0};
    return lane;
}

// Fills the lane with entry `first` and the following entries of exactly its range; returns the index
// after the lane's last entry.
uint32_t FillLane(const DLTrack& track, uint32_t first, EffectLane& lane) {
    const EffectEntry& head = track.effects[first];
    uint32_t i = first;
    // Only neighbours in the list share a lane: ranges 0-4, 0-4, 2-3, 0-4 give three lanes, the
    // last range opening a new one. Entry `first` matches itself, so the returned index moves on
    // and BuildTable's loop ends.
    for (; i < track.effectCount && track.effects[i].start == head.start && track.effects[i].end == head.end; ++i) {
        if (!MatchesTrackLayers(track, i)) continue;
        const EffectEntry& entry = track.effects[i];
        // Entries with the same key in one lane, for example one effect applied to different
        // layers, merge into a single item. It keeps the index of the first such entry and
        // collects the colours of all of them for a mean.
        auto item = std::find_if(lane.items.begin(), lane.items.end(),
                                 [&](const EffectLaneItem& it) { return it.key == entry.key; });
        if (item == lane.items.end()) {
            const PaletteEntry* palette = PaletteEntryFind(entry.key);
            // Keys the palette doesn't know, and new keys once the lane is full, get no item.
            // Later entries whose key already has an item still add their colour.
            if (palette == nullptr || lane.items.size() >= kMaxLaneItems) continue;
            EffectLaneItem fresh{};
            std::copy(palette->name, palette->name + kLaneItemNameUnits - 1, fresh.name);
            fresh.name[kLaneItemNameUnits - 1] = 0;
            fresh.key = entry.key;
            fresh.entryIndex = static_cast<uint16_t>(i);
            lane.items.push_back(fresh);
            item = lane.items.end() - 1;
        }
        // The cap keeps the 16-bit sums from overflowing: 255 entries of at most 255 each add up
        // to 65025, below 65535. Further entries leave the mean unchanged.
        if (item->colourCount == 255) continue;
        const LayerIdList* list = CompanionOf(track, i);
        const RGBColor c = list != nullptr ? EffectLayersColour(list->layerIds, list->count)
                                           : EffectLayersColour(nullptr, 0);
        item->redSum = static_cast<uint16_t>(item->redSum + RGBColorRed8(c));
        item->greenSum = static_cast<uint16_t>(item->greenSum + RGBColorGreen8(c));
        item->blueSum = static_cast<uint16_t>(item->blueSum + RGBColorBlue8(c));
        ++item->colourCount;
    }
    return i;
}

void SortAndStack() {
    std::vector<EffectLane>& lanes = EffectLaneTable.lanes;
    const uint32_t n = EffectLaneTable.count;
    // Orders the lanes by left edge, the longer one first when the edges are equal. Stacking
    // relies on this order, since each lane looks only at those before it, and it puts long ranges
    // below short ones.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (uint32_t k = 0; k + 1 < n; ++k) {
            const EffectLane& a = lanes[k];
            const EffectLane& b = lanes[k + 1];
            if (a.xStart > b.xStart || (a.xStart == b.xStart && a.xEnd < b.xEnd)) {
                std::swap(lanes[k], lanes[k + 1]);
                swapped = true;
            }
        }
    }
    // A lane rises above every earlier lane still running where it starts; smaller y is higher.
    // With lanes 0-100, 50-80 and 90-120, the second sits above the first. The third overlaps only
    // the first, so it lands in the second row too, beside the 50-80 lane.
    for (uint32_t k = 1; k < n; ++k) {
        for (uint32_t m = 0; m < k; ++m) {
            if (lanes[m].xEnd > lanes[k].xStart) {
                lanes[k].bottom = std::min(lanes[k].bottom, lanes[m].top);
                lanes[k].top = lanes[k].bottom - kEffectLaneHeight;
            }
        }
    }
}

RGBColor MeanColour(uint32_t red, uint32_t green, uint32_t blue, uint32_t n) {
    // Callers pass sums and a number of entries, so the lane's mean is weighted by entries and not
    // by items: one item with red 300 from two entries and another with red 0 from one give 300 /
    // 3 = 100.
    if (n == 0) return RGBColor{0, 0, 0};
    return MakeRGBColor(red / n, green / n, blue / n);
}

void ClipAndLayOut(const Rect32& view, const Rect32& pitchArea) {
    for (uint32_t k = 0; k < EffectLaneTable.count; ++k) {
        EffectLane& lane = EffectLaneTable.lanes[k];
        // Clipping comes after stacking, so the rows follow the real time ranges and not the
        // visible parts.
        lane.xStart = std::max(MainAreaLeftX, lane.xStart);
        lane.xEnd = std::min({pitchArea.right - 16, view.right, lane.xEnd});
        const int32_t n = static_cast<int32_t>(lane.items.size());
        // n is at least 1 because BuildTable keeps no empty lane. Three items in 100 points get 33
        // each and the last takes the remainder, 34. In a lane of 600 points two items get 192 and
        // 408.
        const int32_t w = std::min(kItemWidthLimit, (lane.xEnd - lane.xStart) / n);
        uint32_t red = 0;
        uint32_t green = 0;
        uint32_t blue = 0;
        uint32_t total = 0;
        for (int32_t j = 0; j < n; ++j) {
            EffectLaneItem& item = lane.items[j];
            item.xStart = lane.xStart + j * w;
            item.xEnd = j + 1 == n ? lane.xEnd : item.xStart + w;
            item.colour = MeanColour(item.redSum, item.greenSum, item.blueSum, item.colourCount);
            red += item.redSum;
            green += item.greenSum;
            blue += item.blueSum;
            total += item.colourCount;
        }
        lane.colour = MeanColour(red, green, blue, total);
    }
}

void BuildTable(const DLTrack& track, int32_t yBase, float originX, float pps, const Rect32& view,
                const Rect32& pitchArea) {
    // Starts over on each build, in list order. Entries that lie outside the view, or would show
    // 32 points or less at either edge of the area, are skipped one at a time; the rest are
    // consumed in runs by FillLane.
    EffectLaneTable.count = 0;
    const int32_t areaLeft = MainAreaLeftX;
    const int32_t areaRight = EditorAreaRight();
    uint32_t i = 0;
    while (i < track.effectCount && EffectLaneTable.count < kMaxEffectLanes) {
        const EffectEntry& entry = track.effects[i];
        const int32_t xs = XOf(entry.start, pps, originX);
        const int32_t xe = XOf(entry.end, pps, originX);
        if (!(xe + view.left > 0 && xs + view.left < view.right - view.left && xs < areaRight - 32 &&
              xe > areaLeft + 32)) {
            ++i;
            continue;
        }
        EffectLane& lane = FreshLane();
        lane.xStart = xs;
        lane.xEnd = xe;
        lane.bottom = yBase;
        lane.top = yBase - kEffectLaneHeight;
        i = FillLane(track, i, lane);
        // A lane without items isn't counted, so the next FreshLane call empties and reuses its
        // record.
        if (!lane.items.empty()) ++EffectLaneTable.count;
    }
    SortAndStack();
    ClipAndLayOut(view, pitchArea);
}

bool ItemIsListed(const EffectLaneItem& item) {
    for (uint32_t k = 0; k < TemporalEffectPointList.count; ++k) {
        const TemporalEffectPoint& point = TemporalEffectPointList.points[k];
        // Points with no note and no group belong to the track's own list, where effectIndex and
        // entryIndex count the same entries.
        if (point.noteIndex < 0 && point.groupId == 0 && point.effectIndex == item.entryIndex) return true;
    }
    return false;
}

bool IsHovered(uint32_t lane, uint32_t item) {
    return HoveredLaneItem.lane == static_cast<int32_t>(lane) && HoveredLaneItem.item == static_cast<int32_t>(item);
}

uint32_t SliderCount(uint64_t key) {
    const PaletteEntry* palette = PaletteEntryFind(key);
    return palette != nullptr ? palette->sliderCount : 0;
}

void DrawItems(uint32_t* count) {
    for (uint32_t l = 0; l < EffectLaneTable.count; ++l) {
        const EffectLane& lane = EffectLaneTable.lanes[l];
        const uint32_t n = static_cast<uint32_t>(lane.items.size());
        for (uint32_t k = 0; k < n; ++k) {
            // Checked before each item; when room runs short, this item and all later ones are
            // left out of the frame.
            if (BatchFull(count)) return;
            const EffectLaneItem& item = lane.items[k];
            // The insets leave a one-point gap between neighbours: items at 0-50 and 50-100 are
            // filled from 1 to 49 and from 50 to 98.
            const float x0 = static_cast<float>(item.xStart + (k == 0 ? 1 : 0));
            const float x1 = static_cast<float>(item.xEnd - (k + 1 == n ? 2 : 1));
            const float y0 = static_cast<float>(lane.top + 1);
            const float height = static_cast<float>(lane.bottom) - y0;
            GLAddQuad(count, Argb(item.colour, kFillAlpha), x0, y0, x1 - x0, height);
            if (!IsHovered(l, k)) continue;
            const uint32_t sliders = SliderCount(item.key);
            if (sliders > 1) {
                // The separators use the same 192-point limit as the hit test, so the zones drawn
                // match the zones hit. With three sliders on a wide item the lines fall 64 and 128
                // points from its left edge.
                const int32_t span = std::min(kItemWidthLimit, item.xEnd - item.xStart);
                for (uint32_t s = 1; s < sliders; ++s) {
                    const float x = static_cast<float>(item.xStart + span * static_cast<int32_t>(s) /
                                                                         static_cast<int32_t>(sliders));
                    GLAddLine(count, Argb(item.colour, 0xFF), Argb(item.colour, 0xFF), x,
                              static_cast<float>(lane.bottom - 1), x, static_cast<float>(lane.top + 2));
                }
            }
            GLFrameRoundRectF(count, Argb(item.colour, kOutlineAlpha), 2, kCornersAll, x0, y0, x1 - x0, height);
        }
    }
}

// The hovered item's value text, right of its name; returns its width (0 when none is shown).
int32_t QueueValueText(const EffectLane& lane, uint32_t l, uint32_t k, FTFont* nameFont) {
    const EffectLaneItem& item = lane.items[k];
    const DLTrack* track = DLTrackRecord(-1);
    const PaletteEntry* palette = PaletteEntryFind(item.key);
    // The hover comes from an earlier hit test, so its entry and value indexes are checked against
    // the current track and palette before use. An effect with a single slider shows no value
    // text.
    if (!IsHovered(l, k) || track == nullptr || item.entryIndex >= track->effectCount || palette == nullptr ||
        palette->sliderCount <= 1 || HoveredLaneItem.value < 0 ||
        HoveredLaneItem.value >= static_cast<int32_t>(palette->sliderCount)) {
        return 0;
    }
    const uint32_t value = static_cast<uint32_t>(HoveredLaneItem.value);
    const float position = EffectValuePosition(&track->effects[item.entryIndex], palette, value, false, nullptr, false);
    char16_t text[kEffectValueTextCapacity];
    if (!DLEffectValueText(item.key, value, text, true, position) || text[0] == 0) return 0;
    FTFont* font = GuiFontById(kValueFont);
    if (font == nullptr) font = nameFont;
    int32_t vw = 0;
    int32_t vh = 0;
    GLMeasureText(font, text, &vw, &vh, 0, false);
    // The text is right-aligned within the item's first 188 points, so on a wide item it stays by
    // the value zones.
    const Rect32 rect{lane.top + 3, item.xStart + 3, lane.bottom + 1, std::min(item.xEnd - 4, item.xStart + 188)};
    QueueEffectLabel(font, text, rect, kTextAlignRight | kTextCentreVertically, kWhite);
    return vw;
}

void QueueLabels() {
    const int32_t areaRight = EditorAreaRight();
    for (uint32_t l = 0; l < EffectLaneTable.count; ++l) {
        const EffectLane& lane = EffectLaneTable.lanes[l];
        for (uint32_t k = 0; k < lane.items.size(); ++k) {
            const EffectLaneItem& item = lane.items[k];
            if (item.name[0] == 0) continue;
            FTFont* font = GuiFontById(IsHovered(l, k) || ItemIsListed(item) ? kStrongNameFont : kNameFont);
            if (font == nullptr) continue;
            // The name is shortened in this copy, so the item keeps its full name.
            char16_t name[kLaneItemNameUnits];
            std::copy(item.name, item.name + kLaneItemNameUnits, name);
            int32_t nw = 0;
            int32_t nh = 0;
            GLMeasureText(font, name, &nw, &nh, 0, false);
            // The value is queued first because its width decides how much room the name has left.
            // For an item at 100-200 with a value 30 wide, the name must fit in 66 points.
            const int32_t vw = QueueValueText(lane, l, k, font);
            FitTextWithEllipsis(font, name, item.xEnd - item.xStart - vw - 4);
            const Rect32 rect{lane.top + 1, item.xStart + 3, lane.bottom + 1,
                              std::min(item.xEnd - vw - 4, item.xStart + nw + 7)};
            // A name that would begin in the lane's last 16 points, or whose box reaches the
            // area's right edge, is left out.
            if (item.xStart + 3 < lane.xEnd - 16 && rect.right < areaRight) {
                QueueEffectLabel(font, name, rect, kTextCentreVertically, kWhite);
            }
        }
    }
}

bool AnyItemHovered() { return HoveredLaneItem.lane >= 0 && HoveredLaneItem.item >= 0; }

}  // namespace

void DrawEffectLanes(uint32_t* count, int32_t pass, int32_t yBase, float originX, float pps, const Rect32& view,
                     const Rect32& pitchArea) {
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr) {
        EffectLaneTable.count = 0;
        return;
    }
    if (pass == 1) {
        BuildTable(*track, yBase, originX, pps, view, pitchArea);
        DrawItems(count);
    } else if (pass == 3) {
        // The hovered item can queue two labels, its name and its value. Doubling for every item
        // reserves more than needed: five items reserve 10 while at most 6 are queued.
        const uint32_t perItem = AnyItemHovered() ? 2u : 1u;
        for (uint32_t l = 0; l < EffectLaneTable.count; ++l) {
            // Adds to the count instead of setting it, because the queue may already hold
            // reservations made by other drawings in the frame.
            EffectLabelQueue.count += static_cast<uint32_t>(EffectLaneTable.lanes[l].items.size()) * perItem;
        }
    } else if (pass == 4) {
        QueueLabels();
    }
}

bool HitTestEffectLanes(int32_t x, int32_t y) {
    if (DLTrackRecord(-1) == nullptr) {
        // Resetting the lane alone is enough, as the readers of the hover require both lane and
        // item to be valid.
        HoveredLaneItem.lane = -1;
        return false;
    }
    for (uint32_t l = 0; l < EffectLaneTable.count; ++l) {
        const EffectLane& lane = EffectLaneTable.lanes[l];
        // Lanes apart in time share a row: the lane is the one whose row and range hold the point.
        if (!(lane.top <= y && y < lane.bottom && lane.xStart <= x && x < lane.xEnd)) continue;
        for (uint32_t k = 0; k < lane.items.size(); ++k) {
            const EffectLaneItem& item = lane.items[k];
            // Items are tested by their clipped ranges from the last build, so the visible bar is
            // what can be hit.
            if (!(item.xStart <= x && x < item.xEnd)) continue;
            const int32_t values = static_cast<int32_t>(DLEffectValueCount(EffectKeyType(item.key)));
            const float span = static_cast<float>(std::min(kItemWidthLimit, item.xEnd - item.xStart));
            // The position within the first 192 points selects the value: 100 points into a wide
            // item with three values gives 100 / 192 * 3 = 1.56, hence value 1.
            int32_t value = static_cast<int32_t>(std::max(0.0f, static_cast<float>(x - item.xStart) / span) *
                                                 static_cast<float>(values));
            // Right of the zones the armed value index is kept, limited to this effect's last
            // value. At 300 points with three values the result would be 4, so an armed index of 1
            // gives 1.
            if (value >= values) value = std::min(static_cast<int32_t>(PaletteArmed.valueIndex), std::max(0, values - 1));
            HoveredLaneItem = HoveredLaneItemState{static_cast<int32_t>(l), static_cast<int32_t>(k), value,
                                                   item.entryIndex};
            // The pointer is now on a lane item, so a box anchored earlier must not stay the
            // anchor.
            TemporalEffectAnchor = NoTemporalEffectPoint();
            return true;
        }
        break;
    }
    HoveredLaneItem.lane = HoveredLaneItem.item = -1;
    return false;
}

bool ClickEffectLane(bool buttonFlag, bool dragging) {
    DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr || HoveredLaneItem.lane < 0 || HoveredLaneItem.item < 0) return false;
    const int32_t index = HoveredLaneItem.entryIndex;
    // The effect list may have shrunk since the hit test, so an index past its end clears the
    // hover and the click isn't taken.
    if (index < 0 || index >= static_cast<int32_t>(track->effectCount)) {
        HoveredLaneItem.lane = HoveredLaneItem.item = -1;
        return false;
    }
    // The click is still reported as taken, but selection and palette stay untouched.
    if (buttonFlag || dragging) return true;
    const EffectEntry& entry = track->effects[index];
    float s = 0.0f;
    float e = 0.0f;
    DLEffectEditRange(&s, &e, nullptr);
    // Clicking the item whose range, key and value are already active switches it off again
    // instead of selecting it once more.
    if (entry.start == s && entry.end == e && entry.key == PaletteArmed.key &&
        HoveredLaneItem.value == static_cast<int32_t>(PaletteArmed.valueIndex)) {
        DLCancelPaletteDrag(0);
        DLInvalidateSoundsPanel();
        return true;
    }
    NoteSet* selection = NoteSelectionSet;
    // The selection becomes the entry's time range with no notes in it. In whole-track mode an
    // entry from 0 to kWholeTrackEnd gives an empty range instead.
    if (selection != nullptr) {
        selection->start = entry.start;
        selection->end = entry.end;
        if (entry.start == 0.0f && entry.end == kWholeTrackEnd && PaletteWholeTrackMode) selection->end = selection->start;
        selection->count = 0;
    }
    // Range and key must be written before PaletteSelectTrackEffect runs, because it looks up the
    // entry from them.
    PaletteArmed.key = entry.key;
    PaletteArmed.stepKey = kPaletteKeyNone;
    // The palette picks the range's entry of that key (or disarms when the range has none left).
    const int32_t k = PaletteSelectTrackEffect();
    // The index returned is used from here on, since it may differ from the hovered one when
    // several entries share range and key. The value index is set only once an entry has been
    // found.
    if (k >= 0) {
        PaletteArmed.valueIndex = static_cast<uint32_t>(HoveredLaneItem.value);
        AddTemporalEffectPoint(&track->effects[k], -1, 0, static_cast<uint32_t>(k));
    }
    DLInvalidateSoundsPanel();
    return true;
}
