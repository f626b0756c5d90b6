// The group lift of percussion spectra (see percussion_group_lift.h). Main thread, under
// NoteImageCacheMutex.
#include "editor/notes/percussion_group_lift.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "document/notes/note_access.h"
#include "document/notes/note_data.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "editor/notes/note_image_cache.h"
#include "editor/view/pitch_column_cache.h"

namespace {

// Works out how far a percussion note's band rows shift so that they meet the pitch line of an
// image in the same group and layer. PercussionGroupLift answers from a table by group id when it
// can; otherwise it takes the span of the group's drum notes, picks the cached image loudest
// around that span's start, and turns the image's pitch at the span's middle into a distance in
// rows. A step that finds nothing yields 0, which leaves the rows in place. The table has to be
// emptied when the axis or the images change, since its lifts depend on both.
constexpr uint16_t kNoLayerId = 0xFFFF;
constexpr double kLoudnessWindow = 0.05;  // seconds of frames summed on each side of the drum range's start
constexpr float kTopBandFrequency = 11000.0f;

// This call's lifts by group id.
std::unordered_map<uint32_t, float> Lifts;

uint16_t LayerOf(const DLNoteData* body) {
    // A body carrying 0xFFFF counts as layer 0, so it is compared with the images and drum notes
    // of layer 0.
    const uint16_t id = body->layerBlock[0].layerId;
    return id == kNoLayerId ? 0 : id;
}

// The span of the group's direct members that are percussion notes of the layer; false when none.
bool DrumRange(const DLTrack& track, const NoteGroupNode& group, uint16_t layer, float* start, float* end) {
    const DLNoteList& list = track.noteLists[0];
    bool found = false;
    for (uint32_t m = 0; m < group.memberCount; ++m) {
        const uint32_t member = group.members[m];
        // Passes over removed slots and nested groups, and checks the index against the list
        // before a note is read with it.
        if (member == kGroupMemberRemoved || (member & kGroupMemberIsGroup) != 0 || member >= list.count) continue;
        const DLNote& note = list.notes[member];
        const DLNoteData* body = note.part.body;
        if (body == nullptr || !NoteDataIsPercussion(body) || LayerOf(body) != layer) continue;
        *start = found ? std::min(*start, note.placementStart) : note.placementStart;
        *end = found ? std::max(*end, note.placementEnd) : note.placementEnd;
        found = true;
    }
    return found;
}

float LoudnessAt(const NoteImageCacheEntry& entry, int32_t trackFrame) {
    // Turns a track frame into the image's own frame; frames outside the image count as silence.
    const int32_t i = trackFrame - entry.firstFrame;
    return i >= 0 && i < entry.frameCount ? entry.loudness[i] : 0.0f;
}

float ComputeLift(const DLNote* note, float bandSpacing, const PitchAxis& axis) {
    const DLTrack* track = DLTrackRecord(-1);
    const NoteGroupNode* group = note->groupNode;
    if (track == nullptr || group == nullptr || !(track->timeStep > 0.0)) return 0.0f;
    const uint16_t layer = LayerOf(note->part.body);
    float start = 0.0f;
    float end = 0.0f;
    if (!DrumRange(*track, *group, layer, &start, &end)) return 0.0f;
    // With a time step of 0.01 s, n is 5 and the weights below run 1, 0.8, 0.6, 0.4, 0.2. The
    // lower limit of 1 keeps the division by n valid when a frame is longer than the window.
    const int32_t n = std::max(1, static_cast<int32_t>(std::lround(kLoudnessWindow / track->timeStep)));
    const int32_t startFrame = DLTimeToFrame(-1, start);
    const NoteImageCacheEntry* best = nullptr;
    float bestSum = 0.0f;
    for (uint32_t e = 0; e < NoteImageCacheEntryCount(); ++e) {
        const NoteImageCacheEntry* entry = NoteImageCacheEntryAt(e);
        if ((entry->flags & kNoteImageGhost) != 0 || entry->layerId != layer || entry->groupId != group->id) continue;
        if (entry->loudness == nullptr) continue;
        float before = 0.0f;
        float after = 0.0f;
        for (int32_t d = 0; d < n; ++d) {
            const float weight = static_cast<float>(n - d) / static_cast<float>(n);
            before += weight * LoudnessAt(*entry, startFrame - 1 - d);
            after += weight * LoudnessAt(*entry, startFrame + d);
        }
        const float sum = std::max(before, after);
        // The strict comparison against a sum starting at 0 keeps silent images out, and on a tie
        // the earlier entry stays.
        if (sum > bestSum) {
            bestSum = sum;
            best = entry;
        }
    }
    if (best == nullptr || best->logFrequencies == nullptr) return 0.0f;
    const int32_t middle = DLTimeToFrame(-1, (static_cast<double>(start) + end) * 0.5) - best->firstFrame;
    if (middle < 0 || middle >= best->frameCount || best->logFrequencies[middle] < 0.0f) return 0.0f;
    // The pixel value counts up from the foot of the axis while rows count down from the top,
    // hence the subtraction. If the pitch falls on row 370 and the 11 kHz band on row 420, the
    // lift is -50 and the bands move up.
    const float row = static_cast<float>(ViewTopMargin + axis.height) -
                      ValueToPixel(best->logFrequencies[middle], axis.logScale, axis.logLow);
    return row - PitchColumnRow(nullptr, bandSpacing, kTopBandFrequency);
}

}  // namespace

void PercussionGroupLiftsReset() { Lifts.clear(); }

bool LayerHasNoteImages(uint16_t layerId) {
    for (uint32_t e = 0; e < NoteImageCacheEntryCount(); ++e) {
        const NoteImageCacheEntry* entry = NoteImageCacheEntryAt(e);
        if ((entry->flags & kNoteImageGhost) == 0 && entry->layerId == layerId) return true;
    }
    return false;
}

float PercussionGroupLift(const DLNote* note, float bandSpacing, const PitchAxis& axis) {
    if (note == nullptr || note->groupId == 0 || note->groupNode == nullptr || note->part.body == nullptr) return 0.0f;
    const auto known = Lifts.find(note->groupId);
    // A stored 0 is an answer too, so a group without a suitable image is not searched again for
    // each of its notes.
    if (known != Lifts.end()) return known->second;
    const float lift = ComputeLift(note, bandSpacing, axis);
    Lifts.emplace(note->groupId, lift);
    return lift;
}
