// Frame range changes and joining of note bodies (see frame_ranges.h). Relies on the body layout of
// document/notes/note_data.h: harmonic k's samples of layer l at frame position t sit at l x F + t, and
// its frequencies at l x PF + t. Callers hold the edit lock; the note passes take it themselves.
#include "document/analysis/frame_ranges.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "document/analysis/analysis_frames.h"
#include "document/document_changes.h"
#include "document/selection/edit_lock.h"
#include "document/harmonics/harmonic_access.h"
#include "document/harmonics/harmonic_layout.h"
#include "document/harmonics/harmonic_phases.h"
#include "document/notes/note_access.h"
#include "document/notes/note_data.h"
#include "document/notes/note_frame_pitch.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_track.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_table.h"

namespace {

// The pitch-frame count of a body of `frames` frames.
int32_t PitchFramesFor(const DLNoteData* body, int32_t frames) {
    if (!NoteDataIsPercussion(body)) return frames;
    return std::min<int32_t>(1, frames);
}

// Moves one of the four per-harmonic arrays of every harmonic from stride `from` to stride `to`
// (to < from), keeping the first `to` samples of each layer. Each harmonic's run of layers starts
// layersBefore x stride into its store; it moves to layersBefore x to, so the body keeps the layout a
// fresh allocation of `to` frames would have. Harmonics are handled in store order, front to back:
// every destination lies at or before its source and before every source not yet read.
template <typename T>
void RestrideStore(DLNoteData* body, T* store, T* DLHarmonicData::*array, int32_t from, int32_t to) {
    if (store == nullptr || from <= 0 || to == from) return;
    uint32_t order[kMaxHarmonics];
    uint32_t count = 0;
    for (uint32_t k = 0; k < body->harmonicCount && k < kMaxHarmonics; ++k) {
        if (body->harmonics[k] != nullptr && body->harmonics[k]->*array != nullptr) order[count++] = k;
    }
    std::sort(order, order + count,
              [&](uint32_t a, uint32_t b) { return body->harmonics[a]->*array < body->harmonics[b]->*array; });
    for (uint32_t i = 0; i < count; ++i) {
        DLHarmonicData* harmonic = body->harmonics[order[i]];
        const uint32_t layers = body->layerCounts[order[i]];
        const size_t layersBefore = static_cast<size_t>((harmonic->*array) - store) / static_cast<size_t>(from);
        T* moved = store + layersBefore * static_cast<size_t>(to);
        for (uint32_t l = 0; l < layers; ++l) {
            std::memmove(moved + static_cast<size_t>(l) * to, harmonic->*array + static_cast<size_t>(l) * from,
                         static_cast<size_t>(to) * sizeof(T));
        }
        harmonic->*array = moved;
    }
}

// The last non-zero fundamental of the body's first `frames` pitch frames, searching backwards; 0 when
// every one is 0.
float LastNonZeroFundamental(const DLNoteData* body, int32_t frames) {
    if (body->pitch == nullptr) return 0.0f;
    for (int32_t t = PitchFramesFor(body, frames) - 1; t >= 0; --t) {
        if (body->pitch[t] != 0.0f) return body->pitch[t];
    }
    return 0.0f;
}

// Notes placed over more than this multiple of their body's length are resampled after a stretch drag.
constexpr float kUpsampleRatio = 1.5f;
// Notes stretched by no more than this are not halved.
constexpr float kHalveRatio = 0.501f;

// v(j) + (v(j + 1) - v(j)) i / k for the i-th of k new frames made from old frame j; the old value itself
// for i = 0, for the last old frame and where the next value is 0 (a silent frame is not faded into).
float Interpolated(float value, float next, int32_t i, int32_t k, bool last) {
    if (i == 0 || last || next == 0.0f) return value;
    return value + (next - value) * static_cast<float>(i) / static_cast<float>(k);
}

// Resamples the body of one stretched note to k times its frames; false when the body cannot be rebuilt.
bool UpsampleBody(DLNote& note, DLNoteData* body, int32_t k, int32_t track) {
    const int32_t frames = NoteDataFrameCount(body);
    const int32_t newFrames = frames * k;
    if (NoteDataRebuildHarmonics(body, static_cast<uint32_t>(newFrames), kKeepHarmonicCount, nullptr, kKeepPercussion,
                                 0.0) == 0) {
        return false;
    }
    body->endFrame = body->firstFrame + newFrames;
    note.sourceEnd = note.sourceStart + (note.sourceEnd - note.sourceStart) * static_cast<float>(k);

    // The old frames sit at positions 0 .. F - 1. Filling from the last one backwards writes each new
    // frame at or after position j k >= j + 1 (j >= 1), so old frames not yet used are never overwritten.
    const int32_t first = body->firstFrame;
    for (int32_t j = frames - 1; j >= 0; --j) {
        const bool last = j == frames - 1;
        const float pitch = body->pitch[j];
        const float nextPitch = last ? 0.0f : body->pitch[j + 1];
        const float formant = body->formant != nullptr ? body->formant[j] : 0.0f;
        const float nextFormant = body->formant != nullptr && !last ? body->formant[j + 1] : 0.0f;
        for (int32_t i = k - 1; i >= 0; --i) {
            const int32_t position = j * k + i;
            NoteFrameSetF0(body, first + position, false, Interpolated(pitch, nextPitch, i, k, last));
            if (body->formant != nullptr) body->formant[position] = Interpolated(formant, nextFormant, i, k, last);
        }
        for (uint32_t h = 0; h < body->harmonicCount; ++h) {
            DLHarmonicData* harmonic = body->harmonics[h];
            for (uint32_t l = 0; l < body->layerCounts[h]; ++l) {
                const size_t base = static_cast<size_t>(l) * newFrames;
                const float amplitude = harmonic->amplitude[base + j];
                const float nextAmplitude = last ? 0.0f : harmonic->amplitude[base + j + 1];
                const float frequency = harmonic->frequency[base + j];
                const float nextFrequency = last ? 0.0f : harmonic->frequency[base + j + 1];
                for (int32_t i = k - 1; i >= 0; --i) {
                    const int32_t t = first + j * k + i;
                    const int32_t layer = static_cast<int32_t>(l);
                    NoteDataSetHarmonicAmplitude(body, h, t, layer, Interpolated(amplitude, nextAmplitude, i, k, last));
                    NoteDataSetHarmonicFreq(body, h, t, layer, Interpolated(frequency, nextFrequency, i, k, last));
                }
            }
        }
    }
    body->timeStep /= static_cast<float>(k);
    NoteDataRebuildPhases(body, track, false, body->timeStep);
    return true;
}

// Keeps every second frame of a body of F >= 1 frames: position j takes position 2 j.
void HalveBody(DLNote& note, DLNoteData* body) {
    const int32_t frames = NoteDataFrameCount(body);
    const int32_t half = frames / 2;
    const int32_t first = body->firstFrame;
    if (frames >= 2) {
        for (int32_t j = 0; j < half; ++j) NoteFrameSetF0(body, first + j, false, body->pitch[2 * j]);
    }
    // Each destination l n + j lies before its source l F + 2 j and after every source already read.
    for (uint32_t h = 0; h < body->harmonicCount; ++h) {
        DLHarmonicData* harmonic = body->harmonics[h];
        for (uint32_t l = 0; l < body->layerCounts[h]; ++l) {
            for (int32_t j = 0; j < half; ++j) {
                const size_t to = static_cast<size_t>(l) * half + j;
                const size_t from = static_cast<size_t>(l) * frames + 2 * j;
                harmonic->amplitude[to] = harmonic->amplitude[from];
                harmonic->frequency[to] = harmonic->frequency[from];
                harmonic->phase[to] = harmonic->phase[from];
                harmonic->pan[to] = harmonic->pan[from];
            }
        }
    }
    body->endFrame = first + half;
    note.sourceEnd = note.sourceStart + (note.sourceEnd - note.sourceStart) / 2.0f;
}

}  // namespace

void NoteDataRestrideFrames(DLNoteData* body, int32_t newFrames) {
    if (body == nullptr) return;
    const int32_t frames = NoteDataFrameCount(body);
    if (newFrames < 0 || newFrames >= frames) return;
    const int32_t pitchFrames = NoteDataPitchFrameCount(body);
    const int32_t newPitchFrames = PitchFramesFor(body, newFrames);
    RestrideStore(body, body->amplitudeStore, &DLHarmonicData::amplitude, frames, newFrames);
    RestrideStore(body, body->phaseStore, &DLHarmonicData::phase, frames, newFrames);
    RestrideStore(body, body->panStore, &DLHarmonicData::pan, frames, newFrames);
    RestrideStore(body, body->frequencyStore, &DLHarmonicData::frequency, pitchFrames, newPitchFrames);
}

void NoteDataDeleteFrames(DLNoteData* body, int32_t frame, int32_t count) {
    if (body == nullptr || count < 1) return;
    if (frame < body->firstFrame || frame >= body->endFrame) return;
    const int32_t frames = NoteDataFrameCount(body);
    const int32_t n = std::min(body->endFrame - frame, count);
    const bool pitched = !NoteDataIsPercussion(body);
    // Positions from `from` on take the samples n positions later, all at the old stride.
    const int32_t from = frame - body->firstFrame;
    const int32_t moved = frames - n - from;
    if (moved > 0) {
        const auto shift = [&](auto* samples, size_t base) {
            if (samples == nullptr) return;
            std::memmove(samples + base + from, samples + base + from + n, static_cast<size_t>(moved) * sizeof(*samples));
        };
        if (pitched) {
            shift(body->pitch, 0);
            shift(body->formant, 0);
        }
        for (uint32_t k = 0; k < body->harmonicCount; ++k) {
            DLHarmonicData* harmonic = body->harmonics[k];
            if (harmonic == nullptr) continue;
            for (uint32_t l = 0; l < body->layerCounts[k]; ++l) {
                const size_t base = static_cast<size_t>(l) * frames;
                shift(harmonic->amplitude, base);
                shift(harmonic->phase, base);
                if (pitched) shift(harmonic->frequency, base);
                shift(harmonic->pan, base);
            }
        }
    }
    NoteDataRestrideFrames(body, frames - n);
    if (frame == body->firstFrame) {
        body->firstFrame += n;
    } else {
        body->endFrame -= n;
    }
}

int NoteDataJoin(DLNoteData* a, DLNoteData* b) {
    if (a == nullptr || b == nullptr || a == b) return 0;
    DLNoteData* early = b->firstFrame < a->firstFrame ? b : a;
    DLNoteData* late = early == a ? b : a;
    if (late->endFrame <= early->endFrame) {
        DLNoteDataDestroy(late);
        return 1;
    }

    // The joined body holds every layer either body has.
    uint8_t layerCounts[kMaxHarmonics] = {};
    for (uint32_t k = 0; k < kMaxHarmonics; ++k) {
        const uint8_t earlyLayers = k < early->harmonicCount ? early->layerCounts[k] : 0;
        const uint8_t lateLayers = k < late->harmonicCount ? late->layerCounts[k] : 0;
        layerCounts[k] = std::max(earlyLayers, lateLayers);
    }
    const int32_t oldEnd = early->endFrame;
    const int32_t oldFrames = NoteDataFrameCount(early);
    const float heldFundamental = LastNonZeroFundamental(early, oldFrames);
    const int32_t frames = late->endFrame - early->firstFrame;
    const uint32_t harmonics = std::max(early->harmonicCount, late->harmonicCount);
    if (NoteDataRebuildHarmonics(early, static_cast<uint32_t>(frames), harmonics, layerCounts, kKeepPercussion,
                                 0.0) == 0) {
        DLNoteDataDestroy(late);
        return 0;
    }

    // Within a short overlap the later body's frames are the better analysed ones; within a long one
    // the earlier body keeps its own frames up to half a block before its end.
    const int32_t half = static_cast<int32_t>(DLBlockFrames / 2);
    const int32_t seam = std::max(oldEnd - half, std::min(late->firstFrame, oldEnd));
    const int32_t lateFrames = NoteDataFrameCount(late);
    const int32_t latePitchFrames = NoteDataPitchFrameCount(late);
    const int32_t pitchFrames = PitchFramesFor(early, frames);
    const bool earlyPercussion = NoteDataIsPercussion(early);
    const bool latePercussion = NoteDataIsPercussion(late);
    for (int32_t t = seam; t < late->endFrame; ++t) {
        const int32_t at = t - early->firstFrame;
        const int32_t pitchAt = earlyPercussion ? 0 : at;
        if (t < late->firstFrame) {
            // A gap after the earlier body's end: silence that holds its pitch.
            if (early->pitch != nullptr && pitchAt < pitchFrames) early->pitch[pitchAt] = heldFundamental;
            if (early->formant != nullptr && pitchAt < pitchFrames) early->formant[pitchAt] = 0.0f;
            for (uint32_t k = 0; k < early->harmonicCount; ++k) {
                DLHarmonicData* to = early->harmonics[k];
                for (uint32_t l = 0; l < early->layerCounts[k]; ++l) {
                    const size_t sample = static_cast<size_t>(l) * frames + at;
                    to->amplitude[sample] = 0;
                    to->phase[sample] = 0;
                    to->pan[sample] = 0;
                    to->frequency[static_cast<size_t>(l) * pitchFrames + pitchAt] = 0.0f;
                }
            }
            continue;
        }
        const int32_t from = t - late->firstFrame;
        const int32_t pitchFrom = latePercussion ? 0 : from;
        if (pitchAt < pitchFrames && pitchFrom < latePitchFrames) {
            if (early->pitch != nullptr) early->pitch[pitchAt] = late->pitch != nullptr ? late->pitch[pitchFrom] : 0.0f;
            if (early->formant != nullptr) {
                early->formant[pitchAt] = late->formant != nullptr ? late->formant[pitchFrom] : 0.0f;
            }
        }
        for (uint32_t k = 0; k < early->harmonicCount; ++k) {
            DLHarmonicData* to = early->harmonics[k];
            const DLHarmonicData* source = k < late->harmonicCount ? late->harmonics[k] : nullptr;
            const uint32_t sourceLayers = source != nullptr ? late->layerCounts[k] : 0;
            for (uint32_t l = 0; l < early->layerCounts[k]; ++l) {
                const size_t sample = static_cast<size_t>(l) * frames + at;
                const size_t pitchSample = static_cast<size_t>(l) * pitchFrames + pitchAt;
                if (l >= sourceLayers) {
                    to->amplitude[sample] = 0;
                    to->phase[sample] = 0;
                    to->pan[sample] = 0;
                    if (pitchAt < pitchFrames) to->frequency[pitchSample] = 0.0f;
                    continue;
                }
                const size_t fromSample = static_cast<size_t>(l) * lateFrames + from;
                const size_t fromPitch = static_cast<size_t>(l) * latePitchFrames + pitchFrom;
                to->amplitude[sample] = source->amplitude != nullptr ? source->amplitude[fromSample] : 0;
                to->phase[sample] = source->phase != nullptr ? source->phase[fromSample] : 0;
                to->pan[sample] = source->pan != nullptr ? source->pan[fromSample] : 0;
                if (pitchAt < pitchFrames) {
                    to->frequency[pitchSample] = source->frequency != nullptr ? source->frequency[fromPitch] : 0.0f;
                }
            }
        }
    }
    early->endFrame = late->endFrame;
    DLNoteDataDestroy(late);
    assert(NoteDataLayoutIsValid(early));
    return 1;
}

void SelectionUpsampleStretchedNotes() {
    const NoteSet* selection = NoteSelectionSet;
    if (selection == nullptr || selection->count == 0) return;
    const int32_t track = DLTargetTrack(selection);
    if (track < 0 || static_cast<uint32_t>(track) >= DLNumTracks) return;
    bool changed = false;
    {
        EditLockGuard lock;
        DLNoteList& list = DLTracks[track].noteLists[0];
        for (uint32_t s = 0; s < selection->count; ++s) {
            const uint32_t index = selection->indexes[s];
            if (index >= list.count) continue;
            DLNote& note = list.notes[index];
            DLNoteData* body = note.part.body;
            if (body == nullptr || NoteDataIsPercussion(body) || NoteDataFrameCount(body) <= 0) continue;
            if ((body->flags & (kNoteDataShiftFrequencies | kNoteDataNoJoin)) != 0) continue;
            const float ratio = DLNoteStretchRatio(&note, track);
            if (!(ratio > kUpsampleRatio)) continue;
            const int32_t k = static_cast<int32_t>(ratio + 0.5001f);
            if (UpsampleBody(note, body, k, track)) changed = true;
        }
    }
    // The cached images show the old frames.
    if (changed) AnnounceDocumentChange({DocumentChange::NoteImagesStale, -1, -1, kNoteImagesDropNow});
}

void TrackHalveNoteBodies(int32_t track) {
    const int32_t index = DLResolveTrack(track);
    if (index < 0) return;
    bool changed = false;
    {
        EditLockGuard lock;
        DLNoteList& list = DLTracks[index].noteLists[0];
        for (uint32_t i = 0; i < list.count; ++i) {
            DLNote& note = list.notes[i];
            DLNoteData* body = note.part.body;
            if (body == nullptr || DLNoteIsPercussion(&note) || NoteDataFrameCount(body) <= 0) continue;
            if (!(DLNoteStretchRatio(&note, index) > kHalveRatio)) continue;
            HalveBody(note, body);
            changed = true;
        }
    }
    if (changed) AnnounceDocumentChange({DocumentChange::NoteImagesStale, -1, -1, kNoteImagesDropNow});
}
