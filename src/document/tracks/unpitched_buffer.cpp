// The unpitched buffer's set-up, transfer of notes into it and range look-up (see unpitched_buffer.h).
// Main thread; every routine that reads or changes notes holds the edit lock.
#include "document/tracks/unpitched_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "document/selection/edit_lock.h"
#include "document/notes/body_from_summary.h"
#include "document/document_changes.h"
#include "document/harmonics/harmonic_layout.h"
#include "document/notes/note_access.h"
#include "document/notes/note_body_measurements.h"
#include "document/notes/note_data.h"
#include "document/notes/note_deletion.h"
#include "document/notes/note_index_upkeep.h"
#include "document/notes/note_list.h"
#include "document/notes/note_edit_range.h"
#include "document/notes/note_set.h"
#include "document/notes/note_record.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/pan_gains.h"
#include "document/notes/slice_editing.h"
#include "document/tracks/track_command_hooks.h"
#include "document/tracks/track_table.h"
#include "document/tracks/unpitched_buffer_hooks.h"
#include "platform/key_state.h"

// Renders notes of the current track as sinusoids, frame by frame, into stereo sample buffers, and
// measures notes back out of that sound. A run prepares the analysis engine, allocates the buffers
// and fills them with a time range's percussion, moves pitched notes in (or measures new layers
// out, for a negative layer count), then rewrites the percussion notes from what the buffers hold.
// The steps share the slot pointers and the four frame globals, so this order must be kept. The
// engine is prepared before the edit lock is taken; later steps nest their guards inside their
// caller's.
UnpitchedBufferSlot UnpitchedBuffers[kUnpitchedSlots] = {};
int32_t UnpitchedBufferFirst = -1;
int32_t UnpitchedBufferEnd = -1;
int32_t UnpitchedRangeFirst = -1;
int32_t UnpitchedRangeEnd = -1;

namespace {

constexpr int32_t kEscapeKey = 53;
constexpr uint32_t kAllLayersCount = 255;

// Null when no track is current. The pointer has to be fetched again after a step that adds notes.
DLNoteList* CurrentNotes() {
    DLTrack* track = DLTrackRecord(-1);
    return track == nullptr ? nullptr : &track->noteLists[0];
}

uint32_t FrameSize() {
    const DLTrack* track = DLTrackRecord(-1);
    return track == nullptr ? 0 : track->frameSize;
}

void FreeBuffers() {
    // The frame test is enough to tell whether memory is held, because allocation comes after the
    // range has proved non-empty. Pointers and frames are reset together so that UnpitchedUpdate
    // refuses to run until the next set-up.
    if (UnpitchedBufferEnd > UnpitchedBufferFirst) {
        std::free(UnpitchedBuffers[1].samples);
        std::free(UnpitchedBuffers[2].samples);
    }
    UnpitchedBuffers[1].samples = nullptr;
    UnpitchedBuffers[2].samples = nullptr;
    UnpitchedBufferFirst = -1;
    UnpitchedBufferEnd = -1;
    UnpitchedRangeFirst = -1;
    UnpitchedRangeEnd = -1;
}

}  // namespace

// Worked out from the current track's frame size at the moment of the call, so the buffers must be
// used with the track they were made for. With 512 samples per frame and frames 10 to 14 it gives
// 512 x 4 = 2048.
uint32_t UnpitchedBufferLength() {
    if (UnpitchedBufferEnd <= UnpitchedBufferFirst || UnpitchedBuffers[1].samples == nullptr) return 0;
    return FrameSize() * static_cast<uint32_t>(UnpitchedBufferEnd - UnpitchedBufferFirst);
}

namespace {

// Sets the analysis engine up for the current track's three channel slots. False, with nothing
// changed, while a fep's analysis runs (its workers read what the set-up rewrites). Never under the
// edit lock: the engine's set-up takes the section lock, which ranks below it.
bool PrepareUnpitchedAnalysis() {
    if (!UnpitchedPrepareAnalysis()) return false;
    // Matches the three-entry channel, amplitude and phase arrays passed to the engine below.
    AnalysisChannelSlots = 3;
    return true;
}

// UnpitchedBufferSetup once the engine is set up.
int32_t FillUnpitchedBuffers(bool reverse, double start, double end) {
    // The old buffers go first, so the early return without a track leaves everything unset.
    FreeBuffers();
    EditLockGuard lock;
    const uint32_t frameSize = FrameSize();
    DLNoteList* notes = CurrentNotes();
    if (frameSize == 0 || notes == nullptr) return 0;
    UnpitchedRangeFirst = DLTimeToFrame(-1, start);
    UnpitchedRangeEnd = DLTimeToFrame(-1, end);
    if (reverse) {
        const uint32_t window = UnpitchedAnalysisWindowLength(UnpitchedLowestFrequency());
        // The window length rounded up to whole frames: 4096 samples at 1024 per frame give 4, and
        // 4097 give 5. With m = 4 a range of 10 to 20 gets buffers over 8 to 23, so windows
        // reaching past the range's edges still find samples.
        const int32_t m = static_cast<int32_t>((window + frameSize - 1) / frameSize);
        UnpitchedBufferFirst = std::max(UnpitchedRangeFirst - m / 2, 0);
        UnpitchedBufferEnd = UnpitchedRangeEnd + m - 1;
    } else {
        UnpitchedBufferFirst = std::max(UnpitchedRangeFirst - 1, 0);
        UnpitchedBufferEnd = UnpitchedRangeEnd + 1;
    }
    // The range globals are already set here, but the slots are still null, so the length reads as
    // 0 and later steps leave the buffers alone.
    if (UnpitchedBufferEnd <= UnpitchedBufferFirst) return 0;
    const size_t length = static_cast<size_t>(frameSize) * (UnpitchedBufferEnd - UnpitchedBufferFirst);
    for (uint32_t slot = 1; slot <= 2; ++slot) {
        UnpitchedBuffers[slot].samples = static_cast<float*>(std::calloc(length, sizeof(float)));
    }
    if (UnpitchedBuffers[1].samples == nullptr || UnpitchedBuffers[2].samples == nullptr) {
        // One slot may have been allocated while the other failed. FreeBuffers releases it because
        // the frame globals are already set, and free accepts the null one.
        FreeBuffers();
        return 0;
    }

    TrackCommandBeginProgress(u"Setting up Unpitched Buffer");
    for (uint32_t i = 0; i < notes->count; ++i) {
        const DLNote& note = notes->notes[i];
        if (!DLNoteIsVisible(&note, -1, false, false) || !DLNoteIsPercussion(&note)) continue;
        // Overlaps of up to a millisecond do not count, so a neighbour that merely touches the
        // range stays out. The break on the next test relies on the list being in placementStart
        // order.
        if (note.placementEnd <= start + 0.001) continue;
        if (note.placementStart >= end - 0.001) break;
        TrackCommandSetProgress(static_cast<int32_t>(i * 100 / notes->count));
        // Notes rendered so far stay in the buffers, which remain allocated until the next set-up
        // frees them; the 0 tells callers to go no further.
        if (IsKeyDown(kEscapeKey, false) != 0) {
            TrackCommandEndProgress();
            return 0;
        }
        // Percussion notes are copied without being emptied. The count is capped to the layers a
        // harmonic has, and 255 is the largest that fits the uint8_t table in
        // UnpitchedTransferNote.
        UnpitchedTransferNote(i, static_cast<int32_t>(kAllLayersCount));
    }
    TrackCommandEndProgress();
    return 1;
}

}  // namespace

int32_t UnpitchedBufferSetup(bool reverse, double start, double end) {
    if (!PrepareUnpitchedAnalysis()) return 0;
    return FillUnpitchedBuffers(reverse, start, end);
}

namespace {

// The track frame where note `note` starts and the body frame of track frame `frame`.
int32_t NoteStartFrame(const DLNote* note) { return DLTimeToFrame(-1, note->placementStart); }
// Rounds to the nearest body frame: for a note starting at frame 100 with ratio 2, frame 106 gives
// 3 and frame 107 gives 3.5, rounded to 4. The result can lie outside the body, so callers test it
// before indexing.
int32_t BodyFrameOf(const DLNote* note, int32_t frame) {
    return static_cast<int32_t>((frame - NoteStartFrame(note)) / DLNoteStretchRatio(note, -1) + 0.5f);
}

// The frequency a new layer `layer` of harmonic k is expected at, at body position t (0-based): layer
// 0's frequency there when the new layer is not the harmonic's first and layer 0 has one, else the
// harmonic model's frequency over the fundamental.
float ExpectedFrequency(const DLNoteData* body, uint32_t k, uint32_t layer, int32_t t) {
    const int32_t pitchFrames = NoteDataPitchFrameCount(body);
    const int32_t p = pitchFrames <= 1 ? 0 : t;
    if (layer != 0) {
        const float first = body->harmonics[k]->frequency[p];
        if (first != 0.0f) return first;
    }
    // Harmonics are stored from 0 but numbered from 1 in the model, so k = 0 asks for the
    // fundamental.
    return DLHarmonicFrequency(1, static_cast<float>(k + 1), body->inharmonicity, body->pitch[p]);
}

constexpr int32_t kPartialTrackFrames = 64;
constexpr float kCandidateSpacing = 26.0f;
constexpr float kCandidateMargin = 13.0f;

}  // namespace

int32_t UnpitchedMeasureNoteFrame(uint32_t index, int32_t frame, const uint8_t newLayers[kMaxHarmonics]) {
    EditLockGuard lock;
    DLNoteList* notes = CurrentNotes();
    const DLTrack* track = DLTrackRecord(-1);
    if (notes == nullptr || track == nullptr || index >= notes->count) return 0;
    const DLNote* note = &notes->notes[index];
    DLNoteData* body = note->part.body;
    if (body == nullptr) return 0;
    const int32_t r = BodyFrameOf(note, frame);
    if (r < body->firstFrame || r >= body->endFrame) return 0;
    const uint32_t length = UnpitchedBufferLength();
    // Without buffers the answer is still 1 and the new layers are left as they are.
    if (length == 0) return 1;

    const int32_t frames = NoteDataFrameCount(body);
    const int32_t pitchFrames = NoteDataPitchFrameCount(body);
    const int32_t t = r - body->firstFrame;
    const int32_t pt = pitchFrames <= 1 ? 0 : t;
    // 0.05 s in frames, rounded and at least 1: a step of 0.01 s gives 5, while a step of 0.2 s
    // gives 0.75, cut to 0 and raised to 1.
    const int32_t reach = std::max(1, static_cast<int32_t>(0.05 / track->timeStep + 0.5));
    // One side serves all harmonics of the frame, taken from the mean pan between here and the
    // body's end.
    const uint8_t side = static_cast<uint8_t>(DLPanSide(NoteDataMeanPan(body, r, body->endFrame)));
    float* channels[3] = {UnpitchedBuffers[0].samples, UnpitchedBuffers[1].samples, UnpitchedBuffers[2].samples};
    // The frequency track the engine reads: up to 64 buffer frames around this one.
    const int32_t trackFirst = std::max(UnpitchedBufferFirst, frame - kPartialTrackFrames / 2 + 1);
    // In buffers over 0 to 200, frame 100 gets the track 69 to 133 and sits at entry 31, while
    // frame 10 gets 0 to 64 and sits at entry 10. The frame must lie inside the buffers, as its
    // own entry is written below.
    const int32_t trackEnd = std::min(UnpitchedBufferEnd, trackFirst + kPartialTrackFrames);
    float frequencyTrack[kPartialTrackFrames];

    for (uint32_t k = 0; k < body->harmonicCount; ++k) {
        DLHarmonicData* h = body->harmonics[k];
        const uint32_t count = body->layerCounts[k];
        // Capped because a count above the layers present would wrap the unsigned start of the
        // loop below.
        const uint32_t added = std::min<uint32_t>(newLayers[k], count);
        for (uint32_t layer = count - added; layer < count; ++layer) {
            const float f = ExpectedFrequency(body, k, layer, t);
            const float f0 = body->pitch[pt];
            float lowest = f;
            float highest = f;
            for (int32_t u = std::max(0, t - reach); u <= std::min(frames - 1, t + reach); ++u) {
                const float e = ExpectedFrequency(body, k, layer, u);
                lowest = std::min(lowest, e);
                highest = std::max(highest, e);
            }
            // Keeps the search away from the midpoints to the neighbouring harmonics and within
            // the drift expected nearby. With f = 440 and f0 = 220 the limits are 343 and 537
            // before lowest and highest narrow them; a steady pitch leaves just f. When f0 is
            // below 26 the upper limit falls under f, nothing is tried and the layer is silent at
            // this frame.
            const float lower = std::max(f - f0 / 2.0f + kCandidateMargin, lowest);
            const float upper = std::min(f + f0 / 2.0f - kCandidateMargin, highest);
            for (int32_t g = trackFirst; g < trackEnd; ++g) {
                const int32_t u = BodyFrameOf(note, g) - body->firstFrame;
                frequencyTrack[g - trackFirst] = u >= 0 && u < frames ? ExpectedFrequency(body, k, layer, u) : f;
            }

            float best = 0.0f;
            float bestFrequency = 0.0f;
            float bestPhases[3] = {0.0f, 0.0f, 0.0f};
            float bestAmplitudes[3] = {0.0f, 0.0f, 0.0f};
            auto tryCandidate = [&](float candidate) {
                // Just this frame's entry changes between candidates; the surrounding entries keep
                // the expected course.
                frequencyTrack[frame - trackFirst] = candidate;
                float amplitudes[3];
                float phases[3];
                const float refined = UnpitchedMeasurePartial(
                    channels, length, static_cast<uint32_t>(frame - UnpitchedBufferFirst), frequencyTrack,
                    static_cast<uint32_t>(trackFirst - UnpitchedBufferFirst),
                    static_cast<uint32_t>(trackEnd - trackFirst), side, amplitudes, phases);
                const float level = (amplitudes[1] + amplitudes[2]) / 2.0f;
                // Strictly greater, so silence never wins and the earlier of two equal candidates
                // stays. The frequency kept is the refined one, not the candidate that led to it.
                if (level > best) {
                    best = level;
                    bestFrequency = refined;
                    std::copy(amplitudes, amplitudes + 3, bestAmplitudes);
                    std::copy(phases, phases + 3, bestPhases);
                }
            };
            // Starts one spacing below f because the upward loop tries f itself.
            for (float c = f - kCandidateSpacing; c >= lower; c -= kCandidateSpacing) tryCandidate(c);
            for (float c = f; c <= upper; c += kCandidateSpacing) tryCandidate(c);

            // Layers lie one after another, each with a full run of frames: with 100 frames, layer
            // 2 at t = 7 is entry 207.
            const uint32_t at = layer * static_cast<uint32_t>(frames) + static_cast<uint32_t>(t);
            const float level = DLExpandAmplitude((bestAmplitudes[1] + bestAmplitudes[2]) / 2.0f);
            // Clamped first because converting a float beyond the uint16_t range is undefined in
            // C++.
            h->amplitude[at] = best > 0.0f ? static_cast<uint16_t>(std::clamp(level, 0.0f, 65535.0f)) : 0;
            h->frequency[layer * static_cast<uint32_t>(pitchFrames) + static_cast<uint32_t>(pt)] = bestFrequency;
            uint32_t pair = 0;
            DLPackPhasePair(&pair, bestPhases[1], bestPhases[2]);
            // Pan is not written here, so the layer keeps the one it was made with, and the
            // subtraction in UnpitchedTransferNote uses that.
            h->phase[at] = pair;
        }
    }
    return 1;
}

int32_t UnpitchedTransferNote(uint32_t index, int32_t layers) {
    EditLockGuard lock;
    DLNoteList* notes = CurrentNotes();
    const DLTrack* track = DLTrackRecord(-1);
    if (layers == 0 || notes == nullptr || index >= notes->count || track == nullptr) return 1;
    DLNote* note = &notes->notes[index];
    DLNoteData* body = note->part.body;
    const uint32_t length = UnpitchedBufferLength();
    if (body == nullptr || length == 0) return 1;

    const bool reverse = layers < 0;
    const float ratio = DLNoteStretchRatio(note, -1);
    const int32_t s = NoteStartFrame(note);
    // The exclusive end in track frames: 50 body frames at ratio 2, starting at 100, end at 200.
    const int32_t e = s + static_cast<int32_t>(NoteDataFrameCount(body) * ratio + 0.5f);
    // Tested before the reverse branch adds layers, so a note clear of the buffers gains none.
    if (e <= UnpitchedBufferFirst || s >= UnpitchedBufferEnd) return 1;
    const bool percussion = NoteDataIsPercussion(body);

    // The layers used of each harmonic: its last ones, or in reverse one new layer each.
    uint8_t used[kMaxHarmonics] = {};
    if (reverse) {
        NoteDataEnsureHarmonic(body, kMaxHarmonics - 1, body->timeStep);
        for (uint32_t k = 0; k < body->harmonicCount; ++k) {
            // A harmonic whose layer could not be added gets 0 and is passed over in both
            // measuring and subtracting.
            used[k] = NoteDataAddLayer(body, k, body->timeStep) == kLayerFailure ? 0 : 1;
        }
    } else {
        for (uint32_t k = 0; k < body->harmonicCount; ++k) {
            used[k] = static_cast<uint8_t>(std::min<uint32_t>(body->layerCounts[k], static_cast<uint32_t>(layers)));
        }
    }
    const int32_t n = NoteDataFrameCount(body);
    const int32_t frameSize = static_cast<int32_t>(track->frameSize);
    const int32_t rate = static_cast<int32_t>(track->sourceFormat.sampleRate);
    const int32_t pitchFrames = NoteDataPitchFrameCount(body);

    for (int32_t frame = std::max(UnpitchedBufferFirst, s); frame < std::min(UnpitchedBufferEnd, e); ++frame) {
        // The same rounding as BodyFrameOf, so the body frame measured and the one subtracted
        // agree.
        const int32_t r = static_cast<int32_t>((frame - s) / ratio + 0.5f);
        if (r < body->firstFrame || r >= body->endFrame) continue;
        // Measuring and subtracting alternate frame by frame, so the windows of later frames that
        // overlap this one see what is left after the subtraction.
        if (reverse && UnpitchedMeasureNoteFrame(index, frame, used) == 0) continue;
        const int32_t t = r - body->firstFrame;
        // Sample offset of the frame in its slot: frame 12 in buffers starting at 10, with 512
        // samples per frame, gives 1024.
        const int32_t position = (frame - UnpitchedBufferFirst) * frameSize;
        for (uint32_t k = 0; k < body->harmonicCount; ++k) {
            DLHarmonicData* h = body->harmonics[k];
            const uint32_t count = body->layerCounts[k];
            for (uint32_t l = count - std::min<uint32_t>(used[k], count); l < count; ++l) {
                const uint32_t at = l * static_cast<uint32_t>(n) + static_cast<uint32_t>(t);
                const uint32_t ft = l * static_cast<uint32_t>(pitchFrames) + static_cast<uint32_t>(pitchFrames <= 1 ? 0 : t);
                // The sign turns adding into subtracting, using the values the measurement has
                // just stored in the note.
                const float a = reverse ? -static_cast<float>(h->amplitude[at]) : h->amplitude[at];
                const float f = h->frequency[ft];
                double phases[2] = {0.0, 0.0};
                DLUnpackPhasePair(h->phase[at], &phases[0], &phases[1]);
                float gains[2];
                DLPanGains(gains, h->pan[at], 0);
                for (uint32_t slot = 1; slot <= 2; ++slot) {
                    UnpitchedAddSinusoid(UnpitchedBuffers[slot].samples, position, static_cast<int32_t>(length),
                                         frameSize, rate, gains[slot - 1] * a, f,
                                         static_cast<float>(phases[slot - 1]));
                }
                // Cleared after both channels have been rendered from the same values. Percussion
                // keeps its data, since UnpitchedUpdate overwrites it later, and body frames
                // outside the buffers are not touched.
                if (!reverse && !percussion) {
                    h->amplitude[at] = 0;
                    h->frequency[ft] = 0.0f;
                    h->phase[at] = 0;
                }
            }
        }
    }
    // Left until after the loop, because dropping layers changes the counts and offsets by which
    // the loop finds a harmonic's last layers.
    if (!reverse && !percussion) NoteDataRemoveSilentLayers(body);
    return 1;
}

int32_t UnpitchedSetupForNote(uint32_t index, bool reverse) {
    const DLNoteList* notes = CurrentNotes();
    // A bad index returns before the set-up, so buffers from an earlier run survive.
    if (notes == nullptr || index >= notes->count) return 0;
    const DLNote& note = notes->notes[index];
    return UnpitchedBufferSetup(reverse, note.placementStart, note.placementEnd);
}

int32_t UnpitchedTransferOneNote(uint32_t index, int32_t layers) {
    // Preparation and filling are called separately, instead of through UnpitchedBufferSetup,
    // because the preparation must come before the lock. The guards taken again inside the later
    // calls need a lock that one thread may enter repeatedly.
    if (!PrepareUnpitchedAnalysis()) return 0;
    EditLockGuard lock;
    const DLNoteList* notes = CurrentNotes();
    if (notes == nullptr || index >= notes->count) return 0;
    const DLNote& note = notes->notes[index];
    if (FillUnpitchedBuffers(layers < 0, note.placementStart, note.placementEnd) == 0) return 0;
    UnpitchedTransferNote(index, layers);
    return UnpitchedUpdate();
}

// The span can enclose pitched or hidden notes, so users must test its entries again: with
// overlapping percussion at 3 and 5, note 4 is included whatever it is. First above last means
// empty, except that a list without notes gives 0 and 0.
void UnpitchedPercussionRange(int32_t firstFrame, int32_t endFrame, uint32_t* firstIndex, uint32_t* lastIndex) {
    DLNoteList* notes = CurrentNotes();
    const DLTrack* track = DLTrackRecord(-1);
    *firstIndex = notes == nullptr ? 0 : notes->count;
    *lastIndex = 0;
    if (notes == nullptr || track == nullptr) return;
    const double t1 = firstFrame * track->timeStep;
    const double t2 = endFrame * track->timeStep;
    for (uint32_t i = 0; i < notes->count; ++i) {
        const DLNote& note = notes->notes[i];
        if (!DLNoteIsVisible(&note, -1, false, false) || !DLNoteIsPercussion(&note)) continue;
        if (note.placementEnd <= t1 + 0.001) continue;
        if (note.placementStart >= t2 - 0.001) break;
        *firstIndex = std::min(*firstIndex, i);
        *lastIndex = std::max(*lastIndex, i);
    }
}

namespace {

// The note of the class whose pitch is f1 that covers frame `frame` among notes p0..p1, or -1; *limit
// is where a new note of the class must end: the next note of the class or the range end.
int32_t ClassNoteAt(const DLNoteList* notes, uint32_t p0, uint32_t p1, int32_t frame, float f1, int32_t* limit) {
    *limit = UnpitchedRangeEnd;
    // The count test covers a list without notes, for which the span is 0 to 0.
    for (uint32_t i = p0; i <= p1 && i < notes->count; ++i) {
        const DLNote& note = notes->notes[i];
        const DLNoteData* body = note.part.body;
        if (body == nullptr || !DLNoteIsVisible(&note, -1, false, false) || !NoteDataIsPercussion(body)) continue;
        const int32_t s = DLTimeToFrame(-1, note.placementStart);
        const int32_t e = s + static_cast<int32_t>(NoteDataFrameCount(body) * DLNoteStretchRatio(&note, -1) + 0.5f);
        if (e <= frame) continue;
        if (s >= UnpitchedRangeEnd) break;
        // Exact comparison works for notes written here, whose pitch came from
        // UnpitchedPercussionBandFrequency for band 1, just as f1 does.
        const bool classNote = NoteDataPitchFrameCount(body) > 0 && body->pitch[0] == f1;
        if (!classNote) continue;
        // Failing this, the first class note that starts later bounds the gap: at frame 20 with
        // such a note at 30, the limit is 30 and a new note covers 20 to 30.
        if (s <= frame) return static_cast<int32_t>(i);
        *limit = s;
        break;
    }
    return -1;
}

// Makes an empty note of the class (pitch f1) over frames [frame, limit), inserted in start order; the
// span p0..p1 follows the shift and takes the new note in. Its index, or -1 when it cannot be made.
int32_t MakeClassNote(float f1, int32_t frame, int32_t limit, uint32_t* p0, uint32_t* p1) {
    const DLTrack* track = DLTrackRecord(-1);
    const int32_t length = limit - frame;
    // DLAddNotes makes room and the count is raised by hand below. The list is fetched after it,
    // because making room may change where the notes are kept.
    if (length <= 0 || track == nullptr || DLAddNotes(static_cast<uint32_t>(DLCurrentTrack), 0, 1) == 0) return -1;
    DLNoteList* notes = CurrentNotes();
    const float t = static_cast<float>(frame * track->timeStep);
    uint32_t p = 0;
    while (p < notes->count && notes->notes[p].placementStart <= t) ++p;
    std::memmove(&notes->notes[p + 1], &notes->notes[p], sizeof(DLNote) * (notes->count - p));
    ++notes->count;
    NoteIndexesShift(-1, p, 1);
    if (*p0 > *p1) {
        *p0 = *p1 = p;
    } else {
        // A span of 3 to 5 with the insertion at 4 becomes 3 to 6. With it at 2 the ends move to 4
        // and 6, and the start then drops to 2.
        if (*p0 >= p) ++*p0;
        if (*p1 >= p) ++*p1;
        *p0 = std::min(*p0, p);
        *p1 = std::max(*p1, p);
    }
    // After the shift this entry may still hold the bytes of the note now at p + 1, including its
    // body pointer, so it is blanked before being initialised.
    DLNote* note = &notes->notes[p];
    *note = DLNote{};
    DLNoteInit(note, 1);
    // Zero length for now; NoteInsertFrames below is asked for the whole duration.
    note->sourceStart = note->start = note->placementStart = note->sortedStart = t;
    note->sourceEnd = note->end = note->placementEnd = note->sortedEnd = t;
    note->part.frequency = f1;
    note->part.pitch = static_cast<float>(DLFrequencyToPitch(f1, 440.0));
    note->part.volume = 0;
    DLNoteData shape{};
    shape.harmonicCount = kMaxHarmonics;
    std::fill(std::begin(shape.layerCounts), std::end(shape.layerCounts), uint8_t{1});
    shape.flags = kNoteDataPercussion;
    // Order matters: the frames go into the body that the first call gives the note. On failure
    // the entry is deleted, so no half-made note stays in the list.
    if (DLAddNoteFromData(note, 0, &shape, -1, 0, 0.0) == 0 ||
        NoteInsertFrames(note, false, -1, 0.0f, static_cast<float>(length * track->timeStep), f1) <= 0 ||
        note->part.body == nullptr) {
        DLDeleteNote(p, -1, 0x7FFFFFFF, 0, true);
        return -1;
    }
    const float one = 1.0f;
    note->part.body->layerBlock[0].layerId = 0;
    note->part.body->layerBlock[0].value = 5;
    // Copied byte for byte, so score receives the float's bit pattern without a numeric
    // conversion.
    std::memcpy(&note->part.body->layerBlock[0].score, &one, sizeof(one));
    return static_cast<int32_t>(p);
}

// Writes the measured bands of class `id` at track frame `frame` into note i.
void WriteClassFrame(DLNote* note, uint32_t id, uint32_t bands, int32_t frame) {
    DLNoteData* body = note->part.body;
    const int32_t s = DLTimeToFrame(-1, note->placementStart);
    const int32_t r = static_cast<int32_t>((frame - s) / DLNoteStretchRatio(note, -1) + 0.5f);
    if (r < body->firstFrame || r >= body->endFrame) return;
    float* channels[3] = {UnpitchedBuffers[0].samples, UnpitchedBuffers[1].samples, UnpitchedBuffers[2].samples};
    for (uint32_t k = 0; k < bands && k < kMaxHarmonics; ++k) {
        const float fk = UnpitchedPercussionBandFrequency(id, k + 1);
        float amplitudes[3];
        float phases[3];
        UnpitchedMeasureBand(channels, UnpitchedBufferLength(), static_cast<uint32_t>(frame - UnpitchedBufferFirst),
                             0, fk, amplitudes, phases);
        uint32_t pair = 0;
        DLPackPhasePair(&pair, phases[1], phases[2]);
        if (k == 0) {
            // Storing band 1's frequency as the pitch keeps the note matching its class in
            // ClassNoteAt.
            body->pitch[0] = fk;
            if (body->formant != nullptr) body->formant[0] = fk;
        }
        // A band that cannot get its harmonic or layer is skipped, and the remaining bands are
        // still written.
        if (NoteDataEnsureHarmonic(body, k, body->timeStep) == 0) continue;
        uint32_t layer = 0;
        // Layer 0 is reused when present, so successive frames fill one layer instead of stacking
        // new ones.
        if (body->layerCounts[k] == 0) {
            layer = NoteDataAddLayer(body, k, body->timeStep);
            if (layer == kLayerFailure) continue;
        }
        const int32_t frames = NoteDataFrameCount(body);
        const uint32_t at = layer * static_cast<uint32_t>(frames) + static_cast<uint32_t>(r - body->firstFrame);
        DLHarmonicData* h = body->harmonics[k];
        h->frequency[layer * static_cast<uint32_t>(NoteDataPitchFrameCount(body))] = fk;
        const float level = DLExpandAmplitude((amplitudes[1] + amplitudes[2]) / 2.0f);
        h->amplitude[at] = static_cast<uint16_t>(std::clamp(level, 0.0f, 65535.0f));
        h->phase[at] = pair;
        // Here the pan is measured too, from the channel levels, whereas UnpitchedMeasureNoteFrame
        // leaves it alone.
        h->pan[at] = static_cast<int16_t>(DLPanFromChannelLevels(amplitudes));
    }
}

}  // namespace

int32_t UnpitchedUpdate() {
    // Refuses after a failed or missing set-up, where the frames are -1 or the length is 0.
    if (UnpitchedRangeFirst < 0 || UnpitchedRangeFirst >= UnpitchedRangeEnd || UnpitchedBufferFirst < 0 ||
        UnpitchedBufferFirst >= UnpitchedBufferEnd || UnpitchedBufferLength() == 0) {
        return 0;
    }
    EditLockGuard lock;
    DLNoteList* notes = CurrentNotes();
    if (notes == nullptr) return 0;
    uint32_t p0 = 0;
    uint32_t p1 = 0;
    UnpitchedPercussionRange(UnpitchedRangeFirst, UnpitchedRangeEnd, &p0, &p1);
    TrackCommandBeginProgress(u"Updating Unpitched");
    for (int32_t frame = UnpitchedRangeFirst; frame < UnpitchedRangeEnd; ++frame) {
        TrackCommandSetProgress((frame - UnpitchedRangeFirst) * 100 / (UnpitchedRangeEnd - UnpitchedRangeFirst));
        // Frames already measured keep their new values, and the result is still 1.
        if (IsKeyDown(kEscapeKey, false) != 0) break;
        uint32_t id = 0;
        uint32_t bands = 0;
        for (uint32_t c = 0; UnpitchedPercussionClass(c, &id, &bands); ++c) {
            const float f1 = UnpitchedPercussionBandFrequency(id, 1);
            // Tested before the look-up so that a class without bands gets no note.
            if (bands == 0) continue;
            int32_t limit = UnpitchedRangeEnd;
            int32_t i = ClassNoteAt(notes, p0, p1, frame, f1, &limit);
            // The first frame of a gap makes a note reaching to the limit, and the following
            // frames find it through the look-up. A failure skips the class at this frame, and the
            // next frame tries again.
            if (i < 0) i = MakeClassNote(f1, frame, limit, &p0, &p1);
            if (i < 0) continue;
            // Making a note can move the list, so the pointer is fetched again before indexing.
            notes = CurrentNotes();
            WriteClassFrame(&notes->notes[i], id, bands, frame);
        }
    }
    TrackCommandEndProgress();
    return 1;
}

bool UnpitchedTransferSelection(int32_t layers, UndoChangeSet* changes) {
    // Having no track counts as done; false is kept for a refused preparation.
    if (DLTrackRecord(-1) == nullptr) return true;
    if (!PrepareUnpitchedAnalysis()) return false;
    EditLockGuard lock;
    // The preparation ran without the lock, so track and notes are looked up once it is held.
    const DLTrack* track = DLTrackRecord(-1);
    DLNoteList* notes = CurrentNotes();
    if (track == nullptr || notes == nullptr || track->timeStep <= 0.0) return true;
    float start = -1.0f;
    float end = -1.0f;
    NoteEditRange(&start, &end, false, nullptr);
    const int32_t first = static_cast<int32_t>(start / track->timeStep + 0.5);
    const int32_t last = static_cast<int32_t>(end / track->timeStep + 0.5);
    uint32_t p0 = 0;
    uint32_t p1 = 0;
    UnpitchedPercussionRange(first, last, &p0, &p1);
    // Stored before the filling, transfer and update, while the notes are still as the user left
    // them.
    UnpitchedStoreUndoStep(changes, p0, p1);

    if (FillUnpitchedBuffers(layers < 0, start, end) != 0) {
        TrackCommandBeginProgress(layers < 0 ? u"Transferring From Unpitched Buffer"
                                             : u"Transferring To Unpitched Buffer");
        // The indexes stay valid during the loop, as a transfer changes note bodies but inserts no
        // notes. UnpitchedUpdate, which can insert, runs afterwards.
        const NoteSet* selection = NoteSelectionSet;
        const uint32_t count = selection == nullptr ? 0 : selection->count;
        bool stopped = false;
        for (uint32_t entry = 0; entry < count; ++entry) {
            const uint32_t index = selection->indexes[entry];
            // Visible percussion in the range was already rendered by the filling step, and moving
            // it again would count it twice.
            if (index >= notes->count || DLNoteIsPercussion(&notes->notes[index])) continue;
            TrackCommandSetProgress(static_cast<int32_t>(entry * 100 / count));
            if (IsKeyDown(kEscapeKey, false) != 0) {
                stopped = true;
                break;
            }
            UnpitchedTransferNote(index, layers);
        }
        if (!stopped) UnpitchedUpdate();
    }
    TrackCommandEndProgress();
    // Sent after a cancelled run as well, since notes may already have changed by then.
    AnnounceDocumentChange({DocumentChange::NoteImagesStale});
    AnnounceDocumentChange({DocumentChange::TrackChanged, -1});
    return true;
}
