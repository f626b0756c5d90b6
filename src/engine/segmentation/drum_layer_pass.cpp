// The drum-layer note pass (see drum_layer_pass.h). Main thread, under the caller's edit lock.
#include "engine/segmentation/drum_layer_pass.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "document/harmonics/frequency_pitch.h"
#include "document/harmonics/harmonic_layout.h"
#include "document/notes/note_access.h"
#include "document/notes/note_body_measurements.h"
#include "document/notes/note_data.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_list.h"
#include "document/notes/note_record.h"
#include "document/notes/note_sorting.h"
#include "document/tracks/track_table.h"
#include "document/view_ranges.h"
#include "document/tracks/layer_flags_by_id.h"

namespace {

// Bits of a body's flags word that make it a candidate for the loudest-partial search.
constexpr uint16_t kLoudestPartialBits = 0x8000 | 0x80;
// Most layers one harmonic of a stacked note holds.
constexpr uint32_t kStackLimit = kMaxHarmonicLayers;
// Reference pitch range of a stacked note.
constexpr double kLowestReferencePitch = 24.0;
constexpr double kHighestReferencePitch = 96.0;

bool IsPercussive(const DLNoteData* body) { return body != nullptr && NoteDataIsPercussion(body); }

// The member note index of a group slot, or -1 for a nested group, a removed slot or an index past
// the list.
int64_t MemberNote(uint32_t slot, uint32_t count) {
    if ((slot & kGroupMemberIsGroup) != 0 || slot == kGroupMemberRemoved || slot >= count) return -1;
    return slot;
}

int32_t FrameOf(double seconds, double step) { return static_cast<int32_t>(std::trunc(seconds / step)); }

// What the members of a group add up to.
struct GroupSums {
    uint32_t harmonics = 0;                 // largest harmonic count
    uint8_t layers[kMaxHarmonics] = {};     // total layers per harmonic, at most 254
    int32_t firstFrame = 0;                 // G0
    int32_t lastFrame = 0;                  // G1
    float loudestFrequency = 0.0f;
    bool any = false;
};

// Collects the sums over the percussive members; false when a harmonic's stack would pass the limit.
bool SumGroup(const DLTrack& record, const NoteGroupNode& group, GroupSums* sums) {
    const DLNoteList& list = record.noteLists[0];
    int64_t bestSum = 0;
    for (uint32_t m = 0; m < group.memberCount; ++m) {
        const int64_t index = MemberNote(group.members[m], list.count);
        if (index < 0) continue;
        const DLNote& note = list.notes[index];
        const DLNoteData* body = note.part.body;
        if (!IsPercussive(body)) continue;
        sums->harmonics = std::max<uint32_t>(sums->harmonics, body->harmonicCount);
        for (uint32_t j = 0; j < body->harmonicCount && j < kMaxHarmonics; ++j) {
            const uint32_t n = body->layerCounts[j];
            if (n == 0) continue;
            if (sums->layers[j] > kStackLimit - 1) return false;
            sums->layers[j] = static_cast<uint8_t>(std::min<uint32_t>(sums->layers[j] + n, kStackLimit));
        }
        const int32_t first = FrameOf(note.start, record.timeStep);
        const int32_t last = FrameOf(note.end, record.timeStep);
        sums->firstFrame = sums->any ? std::min(sums->firstFrame, first) : first;
        sums->lastFrame = sums->any ? std::max(sums->lastFrame, last) : last;
        sums->any = true;
        DLNoteDataLoudestPartial(body, &sums->loudestFrequency, &bestSum);
    }
    return true;
}

// The reference pitch of a stacked note: the whole octave below the loudest partial, 24..96.
double ReferencePitch(float loudestFrequency) {
    if (!(loudestFrequency > 0.0f)) return kLowestReferencePitch;
    const double p = FreqToPitch(loudestFrequency, 440.0f);
    const double r = p < 0.0 ? 0.0 : 12.0 * std::trunc(p / 12.0);
    return std::clamp(r, kLowestReferencePitch, kHighestReferencePitch);
}

// Moves every row of the master's harmonics d frames later within its N frames; the frames pushed
// past the end are dropped and the first d frames become silent.
void ShiftRows(DLNoteData* body, int32_t frames, int32_t d) {
    if (d <= 0 || frames <= 0) return;
    const int32_t kept = std::max(frames - d, 0);
    for (uint32_t j = 0; j < body->harmonicCount; ++j) {
        DLHarmonicData* h = body->harmonics[j];
        if (h == nullptr) continue;
        for (uint32_t l = 0; l < body->layerCounts[j]; ++l) {
            const size_t row = static_cast<size_t>(l) * frames;
            if (h->amplitude != nullptr) {
                std::memmove(h->amplitude + row + d, h->amplitude + row, sizeof(uint16_t) * kept);
                std::fill(h->amplitude + row, h->amplitude + row + std::min(d, frames), 0);
            }
            if (h->phase != nullptr) {
                std::memmove(h->phase + row + d, h->phase + row, sizeof(uint32_t) * kept);
                std::fill(h->phase + row, h->phase + row + std::min(d, frames), 0u);
            }
            if (h->pan != nullptr) {
                std::memmove(h->pan + row + d, h->pan + row, sizeof(int16_t) * kept);
                std::fill(h->pan + row, h->pan + row + std::min(d, frames), 0);
            }
        }
    }
}

// Copies the member's rows of harmonic j into the master's rows from *next on, starting at frame d;
// frames that would land outside the master's N frames are cut off.
void StackMember(DLNoteData* master, int32_t masterFrames, const DLNoteData* member, uint32_t j, int32_t d,
                 uint32_t* next, float fallbackFrequency) {
    const DLHarmonicData* from = member->harmonics[j];
    DLHarmonicData* to = master->harmonics[j];
    if (from == nullptr || to == nullptr) return;
    uint32_t n = member->layerCounts[j];
    if (*next + n >= kStackLimit + 1) n = kStackLimit - std::min(*next, kStackLimit);
    n = std::min<uint32_t>(n, master->layerCounts[j] - std::min<uint32_t>(*next, master->layerCounts[j]));
    const int32_t memberFrames = std::max(NoteDataFrameCount(member), 0);
    const int32_t memberPitchFrames = std::max(NoteDataPitchFrameCount(member), 0);
    const int32_t masterPitchFrames = std::max(NoteDataPitchFrameCount(master), 0);
    for (uint32_t l = 0; l < n; ++l) {
        const size_t source = static_cast<size_t>(l) * memberFrames;
        const size_t target = static_cast<size_t>(*next + l) * masterFrames;
        for (int32_t t = 0; t < memberFrames; ++t) {
            const int32_t frame = d + t;
            if (frame < 0 || frame >= masterFrames) continue;
            if (to->amplitude != nullptr && from->amplitude != nullptr)
                to->amplitude[target + frame] = from->amplitude[source + t];
            if (to->phase != nullptr && from->phase != nullptr) to->phase[target + frame] = from->phase[source + t];
            if (to->pan != nullptr && from->pan != nullptr) to->pan[target + frame] = from->pan[source + t];
        }
        // The row's frequency is the member's first frequency of that layer; a member without frames
        // has none and takes the stack's reference frequency.
        const float value = (memberPitchFrames > 0 && from->frequency != nullptr)
                                ? from->frequency[static_cast<size_t>(l) * memberPitchFrames]
                                : fallbackFrequency;
        if (to->frequency != nullptr) {
            float* row = to->frequency + static_cast<size_t>(*next + l) * masterPitchFrames;
            std::fill(row, row + masterPitchFrames, value);
        }
    }
    *next += n;
}

void SetTimes(DLNote* note, double shift, double length) {
    note->sourceStart = static_cast<float>(note->sourceStart - shift);
    note->start = static_cast<float>(note->start - shift);
    note->placementStart = static_cast<float>(note->placementStart - shift);
    note->sortedStart = static_cast<float>(note->sortedStart - shift);
    note->sourceEnd = static_cast<float>(note->sourceStart + length);
    note->end = static_cast<float>(note->start + length);
    note->placementEnd = static_cast<float>(note->placementStart + length);
    note->sortedEnd = static_cast<float>(note->sortedStart + length);
}

// Turns the group into one master note; the other members are marked merged-away and the group is
// deleted. A group without percussive members or whose stacks would pass the limit is left alone.
void MergeGroup(int32_t track, NoteGroupNode* group) {
    DLTrack& record = DLTracks[track];
    DLNoteList& list = record.noteLists[0];
    GroupSums sums;
    if (!SumGroup(record, *group, &sums) || !sums.any) return;

    const double step = record.timeStep;
    const double pitch = ReferencePitch(sums.loudestFrequency);
    const float reference = static_cast<float>(DLPitchToFrequency(pitch, 440.0));
    const float low = FullFreqRange[0] + 1.0f;
    const float high = FullFreqRange[1] - 1.0f;
    const float fill = low <= high ? std::clamp(reference, low, high) : reference;
    const int32_t frames = std::max(sums.lastFrame - sums.firstFrame, 0);

    DLNote* master = nullptr;
    uint32_t next[kMaxHarmonics] = {};
    for (uint32_t m = 0; m < group->memberCount; ++m) {
        const int64_t index = MemberNote(group->members[m], list.count);
        if (index < 0) continue;
        DLNote& note = list.notes[index];
        DLNoteData* body = note.part.body;
        if (!IsPercussive(body)) continue;
        const int32_t d = FrameOf(note.start, step) - sums.firstFrame;
        if (master == nullptr) {
            // Each harmonic's running layer index starts past the master's own layers.
            for (uint32_t j = 0; j < body->harmonicCount && j < kMaxHarmonics; ++j) next[j] = body->layerCounts[j];
            if (NoteDataRebuildHarmonics(body, static_cast<uint32_t>(frames), sums.harmonics, sums.layers,
                                         kKeepPercussion, 0.0) == 0) {
                return;
            }
            body->firstFrame = 0;
            body->endFrame = frames;
            ShiftRows(body, frames, d);
            const int32_t pitchFrames = std::max(NoteDataPitchFrameCount(body), 0);
            if (body->pitch != nullptr) std::fill(body->pitch, body->pitch + pitchFrames, fill);
            if (body->formant != nullptr) std::fill(body->formant, body->formant + pitchFrames, fill);
            note.part.frequency = fill;
            note.part.pitch = FreqToPitch(fill, 440.0f);
            SetTimes(&note, d > 0 ? d * step : 0.0, frames * step);
            master = &note;
            continue;
        }
        for (uint32_t j = 0; j < body->harmonicCount && j < kMaxHarmonics; ++j) {
            if (body->layerCounts[j] == 0) continue;
            StackMember(master->part.body, frames, body, j, d, &next[j], fill);
        }
        note.flags |= kNoteRebuildSampled;
    }
    if (master == nullptr) return;
    master->part.volume = static_cast<uint32_t>(NoteVolumeAtFrame(master, -1, -1, nullptr));
    NoteGroupDelete(&record, group->id, 0);
}

}  // namespace

void DLNoteDataLoudestPartial(const DLNoteData* body, float* frequency, int64_t* bestSum) {
    if (body == nullptr || (static_cast<uint16_t>(body->flags) & kLoudestPartialBits) == 0) return;
    if (body->harmonicCount == 0) return;
    const int32_t frames = body->endFrame - body->firstFrame;
    const int32_t pitchFrames = std::max(NoteDataPitchFrameCount(body), 0);
    for (uint32_t j = 0; j < body->harmonicCount && j < kMaxHarmonics; ++j) {
        const DLHarmonicData* h = body->harmonics[j];
        if (h == nullptr || body->layerCounts[j] == 0) continue;
        if (frames <= 0) {
            if (*bestSum < 0) {
                *frequency = (h->frequency != nullptr && pitchFrames > 0) ? h->frequency[0] : 0.0f;
                *bestSum = 0;
            }
            continue;
        }
        if (h->amplitude == nullptr) continue;
        for (uint32_t l = 0; l < body->layerCounts[j]; ++l) {
            const uint16_t* row = h->amplitude + static_cast<size_t>(l) * frames;
            int64_t sum = 0;
            for (int32_t t = 0; t < frames; ++t) sum += row[t];
            if (sum <= *bestSum) continue;
            *bestSum = sum;
            *frequency = (h->frequency != nullptr && pitchFrames > 0)
                             ? h->frequency[static_cast<size_t>(l) * pitchFrames]
                             : 0.0f;
        }
    }
}

void DLTrackRebuildSampledNotes(int32_t track, uint32_t fromIndex, double maxTime) {
    if (track < 0 || static_cast<uint32_t>(track) >= DLNumTracks || static_cast<uint32_t>(track) >= kMaxTracks) return;
    DLTrack& record = DLTracks[track];
    if ((record.flags & kTrackSlotInUse) == 0 || (record.flags & kTrackFlagPassDone) != 0) return;
    DLNoteList& list = record.noteLists[0];

    for (uint32_t i = fromIndex; i < list.count; ++i) list.notes[i].flags &= ~kNoteRebuildSampled;

    for (uint32_t i = fromIndex; i < list.count; ++i) {
        DLNote& note = list.notes[i];
        DLNoteData* body = note.part.body;
        if ((note.flags & kNoteRebuildSampled) != 0 || !IsPercussive(body)) continue;
        const uint32_t layerFlags = DLLayerFlagsById(body->layerBlock[0].layerId, track);
        if ((layerFlags & kLayerClassDrum) == 0) continue;
        const bool grouped = DLNoteResolveGroup(&record, &note);
        if (!grouped) {
            if ((layerFlags & kLayerClassPercussion) != 0) continue;
            if (maxTime < 0.0 || note.placementEnd <= maxTime - 2.0) {
                NoteDataRebuildHarmonics(body, kFramesOfBody, kKeepHarmonicCount, nullptr, kKeepPercussion, 0.0);
            }
            continue;
        }
        NoteGroupNode* group = note.groupNode;
        if (group == nullptr || group->memberCount == 0) continue;
        if (maxTime >= 0.0 && group->scriptEnd > maxTime - 1.0) continue;
        // Without a time step no frame span can be worked out; the group stays as it is.
        if (!(record.timeStep > 0.0)) continue;
        MergeGroup(track, group);
    }

    // Removes the merged-away notes, closing up the later ones in order.
    uint32_t kept = fromIndex;
    uint32_t removed = 0;
    for (uint32_t i = fromIndex; i < list.count; ++i) {
        DLNote& note = list.notes[i];
        if ((note.flags & kNoteRebuildSampled) == 0) {
            if (kept != i) list.notes[kept] = note;
            ++kept;
            continue;
        }
        NoteGroupsShiftIndexes(static_cast<uint32_t>(track), kept + 1, -1);
        DLFreeNoteData(&note, -1);
        DLNoteFreeNotation(&note);
        ++removed;
    }
    for (uint32_t k = 0; k < removed; ++k) DLRemoveNote(static_cast<uint32_t>(track), 0);

    DLSortNotes(0, track, 0, fromIndex, 0, true);
    record.flags |= kTrackFlagPassDone;
}
