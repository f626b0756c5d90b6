// The shared state of temporal effect editing (see temporal_effect_edit.h). Main thread.
#include "editor/effects/temporal_effect_edit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "document/tracks/track_table.h"
#include "document/view_ranges.h"
#include "editor/view/pitch_axis_layout.h"
#include "editor/effects/temporal_effect_drawing.h"
#include "editor/view/view_pointer_state.h"
#include "render/effects/track_effect_edits.h"
#include "storage/fep_list_lookup.h"

// Holds the picked effect boxes, the anchor and the hit margins, and converts box pitches between
// stored 1/512 units and the visible range. Points enter through TemporalEffectListAppend, which
// settles a track-level index first; the lookups then match them by Fep, note, group and effect
// index, so entries may move in memory. The drawing records how far it lifted each box, and hit
// tests read that lift back before comparing pitches. The margins depend on label rectangles left
// by an earlier drawing and on the present zoom, so they have to be recomputed when either
// changes.
TemporalEffectPointArray TemporalEffectPointList = {nullptr, 0, 0};
TemporalEffectPoint TemporalEffectAnchor = NoTemporalEffectPoint();
// The initializer sets field 0 alone; the other eleven start at 0. HitTestEffectBox fills the
// array when field 0 is negative.
float EffectHitMargins[12] = {-1.0f};

namespace {

// Points of the hit margins.
constexpr float kWideMargin = 12.0f;
constexpr float kNarrowMargin = 6.0f;

// Gives a track-level point the index of its key's entry over the edit range and the track's layers.
void ResolveTrackEffectIndex(TemporalEffectPoint* point, bool rebind) {
    // Points owned by a note or a group keep their index. Every early return here also leaves the
    // index as it was, and the append still goes on with it.
    if (point->noteIndex >= 0 || point->groupId != 0) return;
    const int32_t track = DLResolveTrack(-1);
    if (track < 0 || point->effectIndex >= DLTracks[track].effectCount) return;
    const EffectKey key = DLTracks[track].effects[point->effectIndex].key;
    uint16_t* ids = nullptr;
    uint16_t count = 0;
    if (!DLTrackLayerIdList(track, &ids, &count)) return;
    const uint16_t index = DLTrackEffectsEdit(key, track, ids, count, false, rebind ? 1 : 0);
    // The id list is owned by this function once DLTrackLayerIdList succeeds, so it is freed
    // whatever index came back.
    std::free(ids);
    // 65535 means that no entry was found or made; the old index then stays.
    if (index < 65535) point->effectIndex = index;
}

// The whole axis [a0, a1] and the visible range [lo, hi], in note numbers.
float AxisSpan() { return FullPitchRange[1] - FullPitchRange[0]; }
float ViewSpan() { return ViewPitchRange[1] - ViewPitchRange[0]; }

}  // namespace

TemporalEffectPoint NoTemporalEffectPoint() {
    TemporalEffectPoint point{};
    point.noteIndex = -1;
    point.fepId = kNoEffectFep;
    point.centreDistance = -1.0f;
    return point;
}

TemporalEffectPoint* TemporalEffectListAppend(const TemporalEffectPoint& point, bool reset, bool rebind) {
    // Copied before the list is touched, because point may refer to an entry of this same list,
    // which a reset would overwrite and a growth would move.
    TemporalEffectPoint copy = point;
    ResolveTrackEffectIndex(&copy, rebind);
    TemporalEffectPointArray& list = TemporalEffectPointList;
    if (reset) list.count = 0;
    if (list.count >= list.capacity) {
        const uint32_t capacity = list.capacity + kEffectPointGrowth;
        // The result goes through a local because a failed realloc leaves the old block valid and
        // still owned by the list. With 512 of 512 used, capacity becomes 1024.
        void* grown = std::realloc(list.points, capacity * sizeof(TemporalEffectPoint));
        if (grown == nullptr) return nullptr;
        list.points = static_cast<TemporalEffectPoint*>(grown);
        list.capacity = capacity;
    }
    list.points[list.count] = copy;
    // The pointer holds until the next growth or removal moves entries.
    return &list.points[list.count++];
}

void TemporalEffectListRemoveAt(uint32_t k) {
    TemporalEffectPointArray& list = TemporalEffectPointList;
    if (k >= list.count) return;
    // For the last entry the length is 0 and only the count drops. A loop that removes while
    // walking must look at k again, since the next entry now sits there.
    std::memmove(&list.points[k], &list.points[k + 1], (list.count - k - 1) * sizeof(TemporalEffectPoint));
    --list.count;
}

bool TemporalEffectIsListed(int32_t noteIndex, uint32_t groupId, uint32_t effectIndex) {
    const uint32_t fep = CurrentFepId();
    const TemporalEffectPointArray& list = TemporalEffectPointList;
    for (uint32_t k = 0; k < list.count; ++k) {
        const TemporalEffectPoint& p = list.points[k];
        if (p.fepId == fep && p.noteIndex == noteIndex && p.groupId == groupId && p.effectIndex == effectIndex) {
            return true;
        }
    }
    return false;
}

bool BoxOverlapsListed(float t0, float t1, float p0, float p1) {
    const TemporalEffectPointArray& list = TemporalEffectPointList;
    for (uint32_t k = 0; k < list.count; ++k) {
        const TemporalEffectPoint& p = list.points[k];
        // Strict comparisons, so boxes that merely touch do not overlap. The hit box stored in the
        // point is used, not the entry's present bounds.
        if (p.hitEnd > t0 && p.hitStart < t1 && p.hitHigh > p0 && p.hitLow < p1) return true;
    }
    return false;
}

bool EndTemporalEffectEdit(bool forgetAnchor) {
    if (forgetAnchor) TemporalEffectAnchor = NoTemporalEffectPoint();
    if (TemporalEffectPointList.count == 0) return false;
    // The block and its capacity are kept for the next edit.
    TemporalEffectPointList.count = 0;
    return true;
}

void ComputeEffectHitMargins(float* margins, bool trackLevel) {
    // Points per second. At ViewZoomX 2 this is 64, so a track-level time margin is 12 / 64 =
    // 0.1875 s and its edge 6 / 64 = 0.09375 s, the outer half of that margin.
    const float pps = ViewZoomX * 32.0f;
    const float height = static_cast<float>(PitchAxisLayout().height);
    // With 24 semitones in view over 480 points this is 0.05 per point: a pitch margin of 0.6 and
    // bands of 0.3.
    const float pitchPerPoint = ViewSpan() / height;
    margins[0] = margins[1] = (trackLevel ? kWideMargin : kNarrowMargin) / pps;
    margins[2] = margins[3] = kWideMargin * pitchPerPoint;
    margins[4] = margins[5] = kNarrowMargin * pitchPerPoint;
    margins[6] = margins[7] = trackLevel ? kNarrowMargin / pps : 0.0f;
    const Rect32& list = EffectSourceListRect;
    const Rect32& stretch = EffectStretchLabelRect;
    margins[8] = static_cast<float>(list.right - list.left) / pps;
    margins[9] = static_cast<float>(list.bottom - list.top) * pitchPerPoint;
    margins[10] = static_cast<float>(stretch.right - stretch.left) / pps;
    margins[11] = static_cast<float>(stretch.bottom - stretch.top) * pitchPerPoint;
}

namespace {

// The lifted boxes of the last drawing.
struct BoxLift {
    int32_t noteIndex;
    uint32_t groupId;
    uint32_t effectIndex;
    float offset;
};
// Holds nonzero lifts only, one per owner, so a linear search stays short and a missing record
// means 0.
std::vector<BoxLift> BoxLifts;

std::vector<BoxLift>::iterator FindLift(int32_t noteIndex, uint32_t groupId, uint32_t effectIndex) {
    return std::find_if(BoxLifts.begin(), BoxLifts.end(), [&](const BoxLift& l) {
        return l.noteIndex == noteIndex && l.groupId == groupId && l.effectIndex == effectIndex;
    });
}

}  // namespace

float EffectBoxDisplayOffset(int32_t noteIndex, uint32_t groupId, uint32_t effectIndex) {
    const auto found = FindLift(noteIndex, groupId, effectIndex);
    return found != BoxLifts.end() ? found->offset : 0.0f;
}

void SetEffectBoxDisplayOffset(int32_t noteIndex, uint32_t groupId, uint32_t effectIndex, float offset) {
    const auto found = FindLift(noteIndex, groupId, effectIndex);
    if (offset == 0.0f) {
        if (found != BoxLifts.end()) BoxLifts.erase(found);
    } else if (found != BoxLifts.end()) {
        found->offset = offset;
    } else {
        BoxLifts.push_back(BoxLift{noteIndex, groupId, effectIndex, offset});
    }
}

void ClearEffectBoxDisplayOffsets() { BoxLifts.clear(); }

float AxisToViewPitch(float axis) {
    // Linear map of the whole axis onto the visible range. With a full range of 0 to 128 and a
    // view of 36 to 96, axis 64 gives 36 + 64 * 60 / 128 = 66.
    return ViewPitchRange[0] + (axis - FullPitchRange[0]) * ViewSpan() / AxisSpan();
}

float AxisToViewPitchSpan(float d) { return ViewSpan() * d / AxisSpan(); }

float EffectPitchFromU16(uint16_t u) { return AxisToViewPitch(static_cast<float>(u) / 512.0f); }

uint16_t EffectPitchToU16(float pitch) {
    // Inverse of AxisToViewPitch: in the same ranges, pitch 66 gives 30 * 128 / 60 = 64, stored as
    // 32768.
    const double axis = FullPitchRange[0] + (pitch - ViewPitchRange[0]) * static_cast<double>(AxisSpan()) / ViewSpan();
    // The clamp comes before the cast, since converting an out-of-range double to uint16_t is
    // undefined. Axis 128 would be 65536 and is stored as 65535.
    return static_cast<uint16_t>(std::clamp(std::trunc(axis * 512.0 + 0.5), 0.0, 65535.0));
}
