// Note access (see note_access.h).
#include "document/notes/note_access.h"

#include <cmath>

#include "document/harmonics/frequency_limits.h"
#include "document/harmonics/harmonic_access.h"
#include "document/notes/note_body_measurements.h"
#include "document/notes/note_body_readers.h"
#include "document/notes/note_data.h"
#include "document/notes/note_frame_pitch.h"
#include "document/notes/note_pitch_estimation.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"

namespace {

// The body of an existing part (only part 0 exists), or null.
DLNoteData* PartBody(const DLNote* note, uint32_t part) {
    // A null note is accepted, which lets the accessors below pass theirs on unchecked. The body
    // comes back writable even from a const note, and the setters rely on this function too.
    if (note == nullptr || part >= note->partCount || part > 0) return nullptr;
    return note->part.body;
}

// The track's time step (-1 = current), 0 for a bad track.
double TrackTimeStep(int32_t track) {
    // The 0 for a bad track is what callers test for or guard against before they divide by a time
    // step.
    const DLTrack* record = DLTrackRecord(track);
    return record == nullptr ? 0.0 : record->timeStep;
}

// A frame count as an i32, held at the type's limits.
int32_t FrameToInt(double frame) {
    // The negated comparison also catches NaN, which fails every ordering test and then becomes 0.
    // The limits must be checked before the cast, because converting an out-of-range double to an
    // integer is undefined in C++.
    if (!(frame < 2147483647.0)) return frame != frame ? 0 : INT32_MAX;
    if (!(frame > -2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(frame);
}

}  // namespace

int32_t DLTimeToFrame(int32_t track, double seconds) {
    const double step = TrackTimeStep(track);
    if (step == 0.0) return 0;
    // The extra half millisecond keeps a time just short of a frame boundary from falling into the
    // frame before: at a step of 0.01, 0.0299 s gives 3.04 and so frame 3, where the plain
    // quotient 2.99 would give 2. Truncation goes toward zero, so -0.005 s gives frame 0.
    return FrameToInt(std::trunc((seconds + 0.0005) / step));
}

float DLNoteTimeStep(const DLNote* note, int32_t track) {
    const DLNoteData* body = PartBody(note, 0);
    if (body != nullptr) return body->timeStep;
    return static_cast<float>(TrackTimeStep(track));
}

float DLNoteStretchRatio(const DLNote* note, int32_t track) {
    if (note == nullptr) return 1.0f;
    const double length = static_cast<double>(note->placementEnd) - static_cast<double>(note->placementStart);
    // Stays 1.0 whenever the length to divide by is missing or not positive, so neither branch
    // below divides by zero.
    double ratio = 1.0;
    const DLNoteData* body = PartBody(note, 0);
    if (body != nullptr) {
        // Widened before subtracting so that extreme frame numbers cannot overflow 32 bits.
        const int64_t frames = static_cast<int64_t>(body->endFrame) - body->firstFrame;
        // Measured with the track's time step, not the body's own, so a body with another step
        // counts as stretched: 100 frames on a track step of 0.01 span 1 s, and a placement of 2 s
        // gives a ratio of 2.
        const double span = TrackTimeStep(track) * static_cast<double>(frames);
        if (frames >= 1 && span > 0.0) ratio = length / span;
    } else {
        const double source = static_cast<double>(note->sourceEnd) - static_cast<double>(note->sourceStart);
        if (source > 0.0) ratio = length / source;
    }
    const float result = static_cast<float>(ratio);
    // Snapping to exactly 1 keeps float rounding in the stored times from making an unstretched
    // note look stretched: 1.00005 becomes 1.
    if (std::fabs(result - 1.0f) <= kStretchUnityTolerance) return 1.0f;
    return result;
}

void NoteFrameRange(const DLNote* note, uint32_t part, int32_t* first, int32_t* end, bool applyStretch,
                    int32_t track) {
    // These zeros are the answer when there is no body; they are still written out below, where
    // either output pointer may be null.
    int32_t firstFrame = 0;
    int32_t endFrame = 0;
    const DLNoteData* body = PartBody(note, part);
    if (body != nullptr) {
        const int32_t start = DLTimeToFrame(track, note->placementStart);
        // A placement that starts before the track's beginning is held at frame 0 here, whereas
        // NoteFrameAtTrackFrame subtracts the start frame without this limit. The 64-bit type also
        // lets the sums below exceed 32 bits before FrameToInt holds them.
        const int64_t f = start > 0 ? start : 0;
        firstFrame = FrameToInt(static_cast<double>(f + body->firstFrame));
        if (applyStretch) {
            // The ratio scales the body's end frame, not its frame count, and the first frame
            // stays unscaled. With f = 200, an end frame of 100 and a ratio of 1.5, trunc(150.5)
            // gives 150 and the range ends at 350.
            const double stretched =
                std::trunc(static_cast<double>(body->endFrame) * DLNoteStretchRatio(note, track) + 0.5);
            endFrame = FrameToInt(static_cast<double>(f) + stretched);
        } else {
            endFrame = FrameToInt(static_cast<double>(f + body->endFrame));
        }
    }
    if (first != nullptr) *first = firstFrame;
    if (end != nullptr) *end = endFrame;
}

void NoteFrameRangeCurrent(const DLNote* note, uint32_t part, int32_t* first, int32_t* end, bool applyStretch,
                           int32_t track) {
    // Resolving the track once gives the start frame and the stretch ratio below the same explicit
    // index.
    NoteFrameRange(note, part, first, end, applyStretch, track == -1 ? DLCurrentTrack : track);
}

int32_t NoteFrameAtTrackFrame(const DLNote* note, int32_t trackFrame) {
    if (note == nullptr) return trackFrame;
    // The start is always taken on the current track's grid, so the accessors built on this expect
    // a note of that track. With a start at frame 200, track frame 230 gives 30 and 190 gives -10;
    // the result is not limited to the body's frames.
    const int64_t frame = static_cast<int64_t>(trackFrame) - DLTimeToFrame(-1, note->placementStart);
    return FrameToInt(static_cast<double>(frame));
}

float NoteHarmonicFreqAtTrackFrame(const DLNote* note, uint32_t part, uint32_t k, int32_t trackFrame) {
    const DLNoteData* body = PartBody(note, part);
    if (body == nullptr) return 0.0f;
    return NoteHarmonicFreqAtFrame(body, k, NoteFrameAtTrackFrame(note, trackFrame), -1);
}

float NoteF0AtTrackFrame(const DLNote* note, uint32_t part, int32_t trackFrame, const DLNoteData* body) {
    // A body passed in replaces only the data that is read; the frame still comes from the note's
    // placement. With a null note, trackFrame is used unchanged as the body's own frame.
    if (body == nullptr) body = PartBody(note, part);
    if (body == nullptr) return 0.0f;
    return NotePitchAtFrame(body, NoteFrameAtTrackFrame(note, trackFrame));
}

float NoteHarmonicAmplitudeAtTrackFrame(const DLNote* note, uint32_t part, uint32_t k, int32_t trackFrame) {
    const DLNoteData* body = PartBody(note, part);
    if (body == nullptr) return 0.0f;
    return NoteDataHarmonicAmplitude(body, k, NoteFrameAtTrackFrame(note, trackFrame), kAllLayers);
}

float NoteHarmonicEnergyAtTrackFrame(const DLNote* note, uint32_t part, int32_t trackFrame, uint32_t layer,
                                     uint32_t firstHarmonic, uint32_t endHarmonic, float* harmonicSums,
                                     const DLNoteData* body) {
    // Same substitution as in NoteF0AtTrackFrame: the caller's body is read at the frame derived
    // from the note.
    if (body == nullptr) body = PartBody(note, part);
    if (body == nullptr) return 0.0f;
    return NoteDataHarmonicEnergy(body, NoteFrameAtTrackFrame(note, trackFrame), layer, firstHarmonic, endHarmonic,
                                  harmonicSums);
}

void NoteSetHarmonicFreqAtTrackFrame(DLNote* note, uint32_t part, uint32_t k, int32_t trackFrame, float value) {
    DLNoteData* body = PartBody(note, part);
    if (body == nullptr) return;
    NoteDataSetHarmonicFreq(body, k, NoteFrameAtTrackFrame(note, trackFrame), -1, value);
}

void NoteSetF0AtTrackFrame(DLNote* note, uint32_t part, int32_t trackFrame, bool rescaleHarmonics, float value) {
    DLNoteData* body = PartBody(note, part);
    if (body == nullptr) return;
    NoteFrameSetF0(body, NoteFrameAtTrackFrame(note, trackFrame), rescaleHarmonics, value);
}

void NoteSetHarmonicAmplitudeAtTrackFrame(DLNote* note, uint32_t part, uint32_t k, int32_t trackFrame,
                                          float value) {
    DLNoteData* body = PartBody(note, part);
    // The harmonic is checked before layerCounts is indexed with it; one outside either limit is
    // ignored without a write.
    if (body == nullptr || k >= body->harmonicCount || k >= kMaxHarmonics) return;
    const int32_t frame = NoteFrameAtTrackFrame(note, trackFrame);
    // Each layer receives the full value, not a share of it, so a later read that sums the layers
    // gives a multiple: 0.2 written to three layers reads back as 0.6.
    for (uint32_t l = 0; l < body->layerCounts[k]; ++l) {
        NoteDataSetHarmonicAmplitude(body, k, frame, static_cast<int32_t>(l), value);
    }
}

// Takes a frame of the body itself, not a track frame, so callers holding a track frame convert it
// first.
bool NoteScaleF0AtFrame(DLNoteData* body, int32_t frame, float factor) {
    // Returns before the pitch is read, so a factor of 1 reports success even at a frame whose
    // fundamental is 0.
    if (factor == 1.0f) return true;
    const float fundamental = NotePitchAtFrame(body, frame);
    // A fundamental of 0 cannot be scaled to anything else, and false tells the caller that
    // nothing was written.
    if (fundamental == 0.0f) return false;
    float scaled = fundamental * factor;
    if (scaled < FrequencyLimitLow) scaled = FrequencyLimitLow;
    if (scaled > FrequencyLimitHigh) scaled = FrequencyLimitHigh;
    // The harmonics follow the clamped fundamental, so at a frequency limit they move by less than
    // the factor asked for and keep their ratios to the fundamental.
    NoteFrameSetF0(body, frame, true, scaled);
    return true;
}

float NoteVolumeAtFrame(const DLNote* note, int32_t firstFrame, int32_t endFrame, const uint8_t* harmonicMask) {
    const DLNoteData* body = PartBody(note, 0);
    if (body == nullptr) return 255.0f;
    // The frames are passed on as given, without the placement start being subtracted as in the
    // track-frame accessors above.
    return NoteDataVolumeLevel(body, note, firstFrame, endFrame, harmonicMask);
}

float NoteFormantAtFrame(const DLNote* note, int32_t firstFrame, int32_t endFrame, bool useFormant,
                         int32_t track) {
    if (note == nullptr) return 0.0f;
    const DLNoteData* body = PartBody(note, 0);
    // Without a body there is one stored frequency, so the frame range, useFormant and track have
    // no effect. A null note gives 0 instead.
    if (body == nullptr) return note->part.frequency;
    return NoteDataMeanFrequency(body, 1, firstFrame, endFrame, useFormant, track);
}

float NoteMeanFrequencyCurrent(const DLNote* note, int32_t firstFrame, int32_t endFrame) {
    return NoteFormantAtFrame(note, firstFrame, endFrame, false, -1);
}

int32_t NotePanOverFrames(const DLNote* note, int32_t firstFrame, int32_t endFrame) {
    const DLNoteData* body = PartBody(note, 0);
    // A null note and a note without a body both give 0 here, which cannot be told apart from a
    // mean pan of 0.
    if (body == nullptr) return 0;
    return NoteDataMeanPan(body, firstFrame, endFrame);
}
