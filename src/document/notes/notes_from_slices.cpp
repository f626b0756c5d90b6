// Note bodies from analysis slices (see notes_from_slices.h).
#include "document/notes/notes_from_slices.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "audio_io/live_input_state.h"
#include "document/analysis/analysis_frames.h"
#include "document/selection/edit_lock.h"
#include "document/feps/fep_selected_range.h"
#include "document/analysis/frame_ranges.h"
#include "document/harmonics/harmonic_access.h"
#include "document/notes/note_access.h"
#include "document/notes/note_body_measurements.h"
#include "document/notes/note_data.h"
#include "document/notes/note_image_cache_lock.h"
#include "document/notes/note_list.h"
#include "document/notes/note_record.h"
#include "document/notes/note_visibility.h"
#include "document/timing/playback_start_time.h"
#include "document/notes/slice_store.h"
#include "document/tracks/track_beats.h"
#include "document/tracks/track_bin_width.h"
#include "document/tracks/track_table.h"
#include "editor/notes/note_image_cache.h"
#include "document/percussion_kinds.h"
#include "sounds/palette_sounds.h"

// Turns chains of linked slice groups into notes on the current track. DLBuildNotesFromSlices
// collects a chain and NoteDataFromSliceChain makes a body from it; TryJoin then merges that body
// into an existing note, or it is appended as a new one. Chains are numbered in the store's
// running frames, so in a live loop LiveNoteLoopTime first gives the shift that brings them back
// inside the loop. The SliceNotes globals carry results out to readers, while the checkpoint
// variables serve LiveNotesCheckpoint alone.
float SliceNotesPeakPitched = 0.0f;
float SliceNotesPeakPercussion = 0.0f;
bool SliceNotesNew = false;
float SliceNotesNewestEnd = 0.0f;

namespace {

constexpr uint16_t kNoLayer = 65535;
// The longest chain one run follows, seconds: longer sounds continue as joined notes.
constexpr double kChainSeconds = 30.0;

// What LiveNotesCheckpoint remembers between calls.
uint32_t checkpointNotes = 0;
// The frame count that an unforced checkpoint measures its two seconds from.
uint32_t checkpointFrames = 0;
int32_t checkpointPass = -1;

// Counterpart of the new in NoteDataFromSliceChain: the contents are released first, then the
// record itself.
void DestroyBody(DLNoteData* body) {
    DLNoteDataDestroy(body);
    delete body;
}

// The loop of the running loop recording: the current Fep's time range without an input device,
// else the capture loop.
void LoopRange(float* start, float* end) {
    if (LiveInputDevice < 0) {
        CurrentFepTimeRange(start, end);
        return;
    }
    *start = CaptureLoopStart;
    *end = CaptureLoopEnd;
}

// Extends candidate note `index` with body (whose frames are loop-relative from newFirst); the body is
// consumed. Returns false (body untouched) when the candidate does not fit.
bool TryJoin(int32_t track, uint32_t index, DLNoteData* body, int32_t newFirst, int32_t newEnd, double step,
             double t0, double latency) {
    DLNote& candidate = DLTracks[track].noteLists[0].notes[index];
    DLNoteData* target = candidate.part.body;
    if (target == nullptr || NoteDataFrameCount(target) <= 0) return false;
    const int32_t s = DLTimeToFrame(track, candidate.start - latency);
    const int32_t e = DLTimeToFrame(track, candidate.end - latency);
    // The new frames may begin at most one frame past the candidate's end: with e = 100, a
    // newFirst of 101 passes and 102 is refused.
    if (newFirst > e + 1) return false;
    if (NoteDataIsPercussion(target) != NoteDataIsPercussion(body) || target->linkId != body->linkId) return false;
    // Picks the new body's pitch frame where the two sounds meet. With e = 100 and newFirst = 98
    // the index is 99 - 98 = 1; with newFirst = 101 it is 0. The clamp keeps the index inside
    // bodies that have fewer pitch frames than frames, such as percussion with its single one.
    const int32_t at = std::clamp(std::max(newFirst, e - 1) - newFirst, 0, NoteDataPitchFrameCount(body) - 1);
    const double candidatePitch = DLFrequencyToPitch(target->pitch[NoteDataPitchFrameCount(target) - 1], 440.0);
    const double newPitch = DLFrequencyToPitch(body->pitch[at], 440.0);
    // Written as a negated <= so that a NaN difference refuses the join as well.
    if (!(std::fabs(candidatePitch - newPitch) <= 1.0)) return false;
    if (s > newEnd) return false;
    if (newFirst < s) {
        // Only the part from the candidate's start onwards can be merged, and it must be longer
        // than about 0.03 seconds: at a step of 0.01, 3 remaining frames are refused and 4 are
        // enough. The test has to come before the deletion, because the caller turns a refused
        // body into a new note and needs it whole.
        const int32_t kept = newEnd - s;
        if (kept <= std::max(1, static_cast<int32_t>(std::trunc(0.03 / step + 0.5)))) return false;
        NoteDataDeleteFrames(body, body->firstFrame, s - newFirst);
        newFirst = s;
    }
    // The body's frames onto the candidate's numbering: its frame 0 is track frame s.
    const int32_t count = NoteDataFrameCount(body);
    // With s = 200, newFirst = 250 and a target numbered from 0, the body starts at frame 50. The
    // length is read beforehand so that it survives the renumbering.
    body->firstFrame = newFirst - s + target->firstFrame;
    body->endFrame = body->firstFrame + count;
    NoteDataJoin(target, body);
    // From here on the caller must not touch body; the true result tells it to skip the append.
    DestroyBody(body);
    const float end = static_cast<float>(candidate.start + target->endFrame * step);
    candidate.end = end;
    candidate.placementEnd = end;
    candidate.sortedEnd = end;
    // Inside a loop LiveNoteLoopTime returns start + t0 - sourceStart, so the bracket comes to
    // sourceStart - start, the note's existing shift. A note with start 2 and sourceStart 10 whose
    // end becomes 5 gets the source end 13. Without folding the bracket is 0.
    candidate.sourceEnd = static_cast<float>(end + (t0 - LiveNoteLoopTime(&candidate, t0)));
    for (uint32_t k = 0; k < target->effectCount; ++k) target->effects[k].end = end;
    NoteRefreshPartSummary(&candidate, 0, track);
    // The cached image was made from the shorter body, so it is dropped.
    NoteImageCacheRemoveNote(&candidate, false);
    return true;
}

}  // namespace

DLNoteData* NoteDataFromSliceChain(DLSliceGroup* const* chain, uint32_t length, int32_t firstFrame, float timeStep,
                                   uint32_t modeCode) {
    if (chain == nullptr || length == 0 || chain[0] == nullptr) return nullptr;
    const DLSliceGroup* head = chain[0];
    const bool percussion = (head->flags & kSliceGroupPercussion) != 0;
    const uint32_t layers = percussion ? 1 : kSliceLayerValues;
    auto* body = new (std::nothrow) DLNoteData{};
    if (body == nullptr) return nullptr;
    body->firstFrame = firstFrame;
    body->endFrame = firstFrame + static_cast<int32_t>(length);
    if (percussion) {
        body->flags = kNoteDataPercussion;
        if ((head->flags & kSliceGroupPercussion2) != 0) body->flags = static_cast<int16_t>(body->flags | kNoteDataPercussionKind2);
    }
    uint8_t counts[kMaxHarmonics];
    std::fill(counts, counts + kMaxHarmonics, static_cast<uint8_t>(layers));
    // Every harmonic gets storage for the same number of layers, however few harmonics the first
    // group has, because later groups may have more.
    if (NoteDataAllocate(body, kFramesOfBody, kMaxHarmonics, counts) == 0) {
        delete body;
        return nullptr;
    }
    body->timeStep = timeStep;
    body->originId = 0xFFFFFFFF;
    for (NoteLayerEntry& entry : body->layerBlock) entry = NoteLayerEntry{0, 1, 0};
    if (percussion) body->layerBlock[0].layerId = DLPercussionKindLayer(head->kind, modeCode);
    body->analysisValue = head->analysisValue;
    body->linkId = head->linkId;

    const int32_t frames = static_cast<int32_t>(length);
    const int32_t pitchFrames = NoteDataPitchFrameCount(body);
    for (int32_t j = 0; j < pitchFrames; ++j) {
        const DLSliceGroup* group = chain[j];
        // Earlier entries are already filled, so a run of gaps carries the last fundamental
        // forward: 220, gap, gap becomes 220 three times.
        const float f = group != nullptr ? group->fundamental : (j == 0 ? 0.0f : body->pitch[j - 1]);
        body->pitch[j] = f;
        body->formant[j] = f;
    }
    if (!percussion) {
        double weighted = 0.0;
        double total = 0.0;
        for (int32_t j = 0; j < frames; ++j) {
            const DLSliceGroup* group = chain[j];
            if (group == nullptr) continue;
            double level = 0.0;
            // The level is the sum of the amplitudes in layer 0. Two groups with inharmonicity
            // 0.001 at level 3 and 0.005 at level 1 average to 0.008 / 4 = 0.002; gaps carry no
            // weight.
            for (uint32_t k = 0; k < kSliceHarmonics; ++k) level += group->harmonics[k].values[0].amplitude;
            weighted += group->inharmonicity * level;
            total += level;
        }
        body->inharmonicity = total > 0.0 ? static_cast<float>(weighted / total) : 0.0f;
    }

    for (uint32_t k = 0; k < kMaxHarmonics; ++k) {
        // The count grows with the loop, so it already covers harmonic k when
        // NoteDataSetHarmonicAmplitude is called for it, and it ends at kMaxHarmonics.
        body->harmonicCount = static_cast<uint8_t>(k + 1);
        DLHarmonicData* harmonic = body->harmonics[k];
        harmonic->harmonicNumber = percussion ? 0 : static_cast<uint8_t>(k + 1);
        for (int32_t j = 0; j < frames; ++j) {
            const DLSliceGroup* group = chain[j];
            // A group with too few harmonics acts as a gap for the ones above its count: they hold
            // their previous frame's values instead of dropping to zero.
            const bool present = group != nullptr && k < group->harmonicCount;
            for (uint32_t l = 0; l < layers; ++l) {
                // Values are stored layer after layer: in a body of 100 frames, frame 5 of layer 2
                // is at 205. Frequencies use the pitch frame count as their stride, so the two
                // indexes must not be exchanged.
                const size_t at = size_t{l} * frames + j;
                const size_t frequencyAt = size_t{l} * pitchFrames + j;
                const bool hasFrequency = j < pitchFrames;
                if (present) {
                    const DLSliceHarmonic& source = group->harmonics[k];
                    const DLHarmonicValue value = l < source.valueCount ? source.values[l] : DLHarmonicValue{};
                    NoteDataSetHarmonicAmplitude(body, k, body->firstFrame + j, static_cast<int32_t>(l), value.amplitude);
                    harmonic->phase[at] = value.phases;
                    harmonic->pan[at] = value.pan;
                    if (hasFrequency) harmonic->frequency[frequencyAt] = value.frequency;
                } else if (j == 0) {
                    harmonic->amplitude[at] = 0;
                    harmonic->phase[at] = 0;
                    harmonic->pan[at] = 0;
                    if (hasFrequency) harmonic->frequency[frequencyAt] = 0.0f;
                } else {
                    harmonic->amplitude[at] = harmonic->amplitude[at - 1];
                    harmonic->phase[at] = harmonic->phase[at - 1];
                    harmonic->pan[at] = harmonic->pan[at - 1];
                    if (hasFrequency) harmonic->frequency[frequencyAt] = harmonic->frequency[frequencyAt - 1];
                }
            }
        }
    }
    float& peak = percussion ? SliceNotesPeakPercussion : SliceNotesPeakPitched;
    for (int32_t j = 0; j < frames; ++j) {
        peak = std::max(peak, NoteDataHarmonicEnergy(body, body->firstFrame + j, kEveryLayer, 0, 0, nullptr));
    }
    return body;
}

// Works through the chains until none is left, one starts beyond the window or a note cannot be
// added. A chain ends up joined, appended or dropped as empty. The call does nothing without a
// current track, a slice store or a positive time step.
uint32_t DLBuildNotesFromSlices(bool joinAllowed, const SliceNotesMode& mode) {
    if (!FeppingInProgress && !LiveInputActive) return 1;
    const int32_t track = DLResolveTrack(-1);
    if (track < 0) return 1;
    MutexGuard store(&SliceStoreMutex);
    const double step = DLTracks[track].timeStep;
    if (DLSliceStore == nullptr || !(step > 0.0)) return 1;
    // At a step of 0.01 seconds this is 3000 groups; the lower bound of 1 keeps the buffer usable
    // with very long steps.
    const uint32_t capacity = std::max<uint32_t>(1, static_cast<uint32_t>(kChainSeconds / step));
    std::vector<DLSliceGroup*> chain(capacity, nullptr);
    // Clears the marks of an earlier call before any chain is collected, with the store already
    // locked.
    SliceGroupsClearFlags(kSliceGroupTaken, 0, 0);
    EditLockGuard edit;
    NoteImageCacheLock images;

    const int32_t windowFirst = SliceStoreFirstFrame;
    const uint32_t window = static_cast<uint32_t>(std::max(0, SliceStoreEndFrame - SliceStoreFirstFrame));
    const double latency = LiveInputActive ? LiveLatencySeconds : 0.0;
    float newestEnd = SliceNotesNewestEnd;
    bool madeNotes = false;
    uint32_t slice = 0;
    for (;;) {
        uint32_t count = 0;
        const uint32_t c = CollectSliceChain(chain.data(), &count, capacity, &slice);
        if (c == kNoSliceChain || c >= window) break;
        // Cuts the chain at the window's end and then drops trailing gaps, so that a note ends on
        // a real group. With a window of 50 and c = 45, a chain of 10 keeps at most 5 entries.
        uint32_t length = std::min(count, window - c);
        while (length > 0 && chain[length - 1] == nullptr) --length;
        if (length == 0 || LongestNonEmptyRun(chain.data(), length) == 0) continue;
        DLNoteData* body = NoteDataFromSliceChain(chain.data(), length, windowFirst + static_cast<int32_t>(c),
                                                  static_cast<float>(step), mode.modeCode);
        if (body == nullptr) continue;
        if (body->harmonicCount == 0) {
            DestroyBody(body);
            continue;
        }
        const double t0 = body->firstFrame * step;
        double d = 0.0;
        if (LiveInputActive) {
            // d is how far the loop folds this chain back: in a loop from 4 to 12, a t0 of 21
            // folds to 5 and d is 16.
            d = t0 - LiveNoteLoopTime(nullptr, t0);
            float loopStart = 0.0f;
            float loopEnd = -1.0f;
            LoopRange(&loopStart, &loopEnd);
            // A folded start within an eighth of a beat of the loop's end is moved back one more
            // loop, to just before the loop's start. In a loop from 4 to 12 with beats of 0.5
            // seconds, 11.95 lies past 11.9375 and becomes 3.95. Requiring d > 0 leaves sounds of
            // the first pass where they are.
            if (d > 0.0 && t0 - d > loopEnd - DLTrackBeatDuration(t0 - d, track) / 8.0) d += loopEnd - loopStart;
        }
        const int32_t k = DLTimeToFrame(track, d);

        bool joined = false;
        if (joinAllowed && c == 0) {
            const DLNoteList& list = DLTracks[track].noteLists[0];
            const int64_t lowest = LivePassFirstNote >= 0 ? LivePassFirstNote : 0;
            const int32_t newFirst = body->firstFrame - k;
            const int32_t newEnd = body->endFrame - k;
            // Searches from the newest note down and stops at the first join. The signed index
            // lets the loop end when lowest is 0.
            for (int64_t i = static_cast<int64_t>(list.count) - 1; i >= lowest && !joined; --i) {
                const DLNoteData* candidate = list.notes[i].part.body;
                if (candidate == nullptr || (candidate->flags & kNoteDataNoJoin) != 0) continue;
                // When no first note of the pass is known, live input extends only notes that
                // carry the new-from-analysis flag, leaving the track's other notes alone.
                if ((candidate->flags & kNoteDataNewFromAnalysis) == 0 && LiveInputActive && LivePassFirstNote < 0) continue;
                joined = TryJoin(track, static_cast<uint32_t>(i), body, newFirst, newEnd, step, t0, latency);
            }
        }
        if (joined) {
            madeNotes = true;
            continue;
        }

        if (DLAddNotes(static_cast<uint32_t>(track), 0, 1) == 0) {
            DestroyBody(body);
            break;
        }
        // The note pointer is taken after DLAddNotes, so it is right even if growing the list
        // moved the array.
        DLNoteList& list = DLTracks[track].noteLists[0];
        const uint32_t index = list.count;
        DLNote* note = &list.notes[index];
        DLNoteInit(note, 1);
        // The times must be worked out between this shift and the renumbering from 0 below. With
        // firstFrame 2100, k = 1600 and a step of 0.01, the note starts at 5 seconds and its body
        // then begins at frame 0.
        body->firstFrame -= k;
        body->endFrame -= k;
        double start = body->firstFrame * step;
        double end = body->endFrame * step;
        const int32_t frames = NoteDataFrameCount(body);
        body->id = NoteDataIdCounter++;
        body->originId = 0xFFFFFFFF;
        body->firstFrame = 0;
        body->endFrame = frames;
        body->flags = static_cast<int16_t>(body->flags | kNoteDataNewFromAnalysis);
        if (LiveInputActive) {
            start -= latency;
            end -= latency;
            const uint16_t assigned = DLInputAssignedLayer(LiveInputDevice);
            const uint16_t found = body->layerBlock[0].layerId;
            // A drum type the analysis found stays when the input's layer lets it.
            const bool keepDrum = NoteDataIsPercussion(body) && IsDrumInstrumentType(found) &&
                                  DLInputLayerKeepsDrums(assigned) && mode.modeWord == 0;
            if (!keepDrum) body->layerBlock[0].layerId = assigned;
        } else if (RecordingTargetLayer != kNoLayer) {
            // This replaces the layer of percussion bodies too; with kNoLayer the one chosen by
            // NoteDataFromSliceChain stays.
            body->layerBlock[0].layerId = RecordingTargetLayer;
        }
        note->start = note->placementStart = note->sortedStart = static_cast<float>(start);
        note->end = note->placementEnd = note->sortedEnd = static_cast<float>(end);
        // Adding d back keeps the unfolded time: a start of 5 with d = 16 gives 21.
        // LiveNoteLoopTime and TryJoin later recover the shift from this difference.
        note->sourceStart = static_cast<float>(start + d);
        note->sourceEnd = static_cast<float>(end + d);
        note->part.body = body;
        // The note joins the list only once its times and body are set; DLNoteApplyLayerEffects
        // finds it by index and therefore comes afterwards.
        list.count = index + 1;
        NoteRefreshPartSummary(note, 0, track);
        if (LiveInputActive) DLNoteApplyLayerEffects(2, index, track, 0);
        newestEnd = std::max(newestEnd, static_cast<float>(end));
        madeNotes = true;
    }
    if (madeNotes) {
        // Reached also when the loop stopped because a note could not be added, so notes made
        // before that are still announced.
        SliceNotesNew = true;
        SliceNotesNewestEnd = newestEnd;
    }
    return 1;
}

double LiveNoteLoopTime(const DLNote* note, double t) {
    if (!LiveInputActive) return t;
    float start = 0.0f;
    float end = -1.0f;
    LoopRange(&start, &end);
    // Requiring more than a millisecond between start and end also keeps the division below away
    // from a zero or negative length.
    if (end < 0.0f || !(end > start + 0.001f) || t < end || DLPlaybackStartTime(true) >= end - 0.001f) return t;
    if (note != nullptr) return note->start + t - note->sourceStart;
    const double length = static_cast<double>(end) - start;
    // Whole loop lengths are removed: for a loop from 4 to 12, 21 becomes 21 - 8 x 2 = 5, and a
    // time exactly at the end, 12, becomes 4.
    return t - length * std::trunc((t - start) / length);
}

bool IsDrumInstrumentType(uint32_t type) {
    switch (type) {
        case 31: case 32: case 33: case 36: case 37: case 42: case 43: return true;
        default: return false;
    }
}

uint32_t LiveNotesCheckpoint(bool force, bool reset) {
    const DLTrack* record = DLTrackRecord(-1);
    const uint32_t notes = record != nullptr ? record->noteLists[0].count : 0;
    const uint32_t frames = record != nullptr ? record->frameCount : 0;
    // Needed whenever the frame count starts over; otherwise unforced calls return 0 until it has
    // passed the old mark by two seconds.
    if (reset) {
        checkpointNotes = notes;
        checkpointFrames = frames;
        checkpointPass = LivePassFirstNote;
        return 1;
    }
    const double step = record != nullptr ? record->timeStep : 0.0;
    // Rounded to whole frames: a step of 0.01 gives 200. Without a time step nothing is required
    // beyond the mark.
    const uint32_t needed = step > 0.0 ? static_cast<uint32_t>(2.0 / step + 0.5001) : 0;
    if (!force && frames < checkpointFrames + needed) return 0;
    // The mark moves on a forced run or once the track is longer than two seconds; otherwise the
    // next call measures from the old one.
    if (force || frames * step > 2.0) checkpointFrames = frames;
    checkpointNotes = notes;
    return 1;
}

void AnalysisCountersReset(uint32_t out[8]) {
    for (int i = 0; i < 7; ++i) out[i] = 0;
    out[7] = DLBlockFrames;
}

void AnalysisParametersGet(double* rate, double* rateEighth, double* binWidth, uint32_t* eight, float* lowest,
                           float* highest) {
    const DLTrack* record = DLTrackRecord(-1);
    const double step = record != nullptr ? record->timeStep : 0.0;
    // With a step of 0.01 and a block length of 4 this is 1 / 0.08 = 12.5, and its eighth 1.5625.
    // The guard avoids dividing by zero. A caller passes null for results it does not want.
    const double r = (step > 0.0 && DLBlockFrames > 0) ? 1.0 / (2.0 * step * DLBlockFrames) : 0.0;
    if (rate != nullptr) *rate = r;
    if (rateEighth != nullptr) *rateEighth = r / 8.0;
    if (binWidth != nullptr) *binWidth = DLTrackBinWidth(-1);
    if (eight != nullptr) *eight = 8;
    // A lowest frequency of 80 gives 40, while one of 40 gives 27 because its half falls below the
    // floor.
    if (lowest != nullptr) *lowest = std::max(27.0f, DLLowestFrequency / 2.0f);
    if (highest != nullptr) *highest = 4300.0f;
}
