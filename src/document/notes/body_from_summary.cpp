// Note body upkeep: synthetic bodies from summaries, phase continuation across legato notes and the
// inharmonicity estimate (see body_from_summary.h). Relies on document/notes/note_data.h for the body layout,
// document/notes/note_record.h for phase packing, document/harmonics/fundamental_fit.h, the track table, the note sets
// (document/notes/note_set.h), the undo log (storage/undo_note_log.h) and the instrument-layer calls of
// recognition/instrument_types.h and recognition/layer_changes.h. Callers hold the edit lock.
#include "document/notes/body_from_summary.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "document/harmonics/fundamental_fit.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/tracks/track_table.h"
#include "document/tracks/layer_record.h"
#include "document/selection/range_edit_hooks.h"

namespace {

// Layer entries of a body that name no layer.
constexpr uint16_t kUnusedLayerEntry = 65535;
// The body origin id meaning "made here, not copied from another note".
constexpr uint32_t kNoOrigin = 0xFFFFFFFF;

// Accepts a null body, so callers can pass an optional predecessor directly. The order of the
// tests matters: h is checked against the count before it indexes the harmonics.
bool HasLayer(const DLNoteData* body, uint32_t h, uint32_t l) {
    return body != nullptr && h < body->harmonicCount && body->harmonics[h] != nullptr && l < body->layerCounts[h];
}

// Seconds of frame t (absolute) of the body: its step-array entry when it has one, else its time step.
double FrameStep(const DLNoteData* body, int32_t t) {
    // Frame numbers are absolute while the array starts at the body's first frame: with firstFrame
    // = 20, frame 23 reads entry 3.
    if (body->stepArray != nullptr && t >= body->firstFrame && t < body->endFrame) {
        return body->stepArray[t - body->firstFrame];
    }
    return body->timeStep;
}

// The frequency of layer l of harmonic h at absolute frame t (the one pitch frame of a percussion body).
float LayerFrequency(const DLNoteData* body, uint32_t h, uint32_t l, int32_t t) {
    const int32_t pitchFrames = NoteDataPitchFrameCount(body);
    // Layers lie one after another, each as long as the pitch frame count, which can differ from
    // the amplitude and phase frame count. The caller must pass a frame inside the body, as
    // nothing is checked here.
    const int32_t at = NoteDataIsPercussion(body) ? 0 : t - body->firstFrame;
    return body->harmonics[h]->frequency[static_cast<size_t>(l) * pitchFrames + at];
}

// Returns a reference so that DLPackPhasePair can write straight into the body. Phases are laid
// out with the full frame count per layer, unlike the frequencies in LayerFrequency.
uint32_t& PhasePair(DLNoteData* body, uint32_t h, uint32_t l, int32_t t) {
    return body->harmonics[h]->phase[static_cast<size_t>(l) * NoteDataFrameCount(body) + (t - body->firstFrame)];
}
uint32_t PhasePair(const DLNoteData* body, uint32_t h, uint32_t l, int32_t t) {
    return body->harmonics[h]->phase[static_cast<size_t>(l) * NoteDataFrameCount(body) + (t - body->firstFrame)];
}

// Bodies in this mode get no inharmonicity fit in NoteDataContinuePhases, and
// NoteHarmonicContinuePhases does not correct their phases for changed time steps.
bool InShiftMode(const DLNoteData* body) {
    return NoteDataIsPercussion(body) || (body->flags & kNoteDataShiftFrequencies) != 0;
}

// The inharmonicity that best explains the body's mean harmonic frequencies, each frame weighted by its
// total amplitude; 0 when no frame has both a fundamental and some amplitude.
float FitInharmonicity(const DLNoteData* body) {
    // Sums are kept per harmonic over the frames and divided by the total frame weight at the end,
    // so loud frames shape the result more than quiet ones. Frequencies are indexed here with the
    // amplitude frame count, which relies on the caller having excluded percussion bodies.
    double frequencySums[kFitHarmonics] = {};
    double weightSums[kFitHarmonics] = {};
    double totalWeight = 0.0;
    const int32_t frames = NoteDataFrameCount(body);
    const uint32_t fitted = std::min<uint32_t>(body->harmonicCount, kFitHarmonics);
    for (int32_t position = 0; position < frames; ++position) {
        if (body->pitch == nullptr || body->pitch[position] == 0.0f) continue;
        double weight = 0.0;
        for (uint32_t h = 0; h < body->harmonicCount; ++h) {
            for (uint32_t l = 0; l < body->layerCounts[h]; ++l) {
                weight += body->harmonics[h]->amplitude[static_cast<size_t>(l) * frames + position];
            }
        }
        if (weight <= 0.0) continue;
        for (uint32_t h = 0; h < fitted; ++h) {
            double amplitudes = 0.0;
            double weightedFrequencies = 0.0;
            double squares = 0.0;
            for (uint32_t l = 0; l < body->layerCounts[h]; ++l) {
                const double amplitude = body->harmonics[h]->amplitude[static_cast<size_t>(l) * frames + position];
                // Within a harmonic, stronger layers count more: amplitudes 300 at 440 Hz and 100
                // at 444 Hz give a mean frequency of 441 Hz and a mean amplitude of (90000 +
                // 10000) / 400 = 250.
                amplitudes += amplitude;
                weightedFrequencies += amplitude * body->harmonics[h]->frequency[static_cast<size_t>(l) * frames + position];
                squares += amplitude * amplitude;
            }
            // A harmonic that is silent in this frame has no mean frequency, and dividing by its
            // amplitude sum would be a division by zero.
            if (amplitudes <= 0.0) continue;
            frequencySums[h] += weight * weightedFrequencies / amplitudes;
            weightSums[h] += weight * squares / amplitudes;
        }
        totalWeight += weight;
    }
    if (totalWeight <= 0.0) return 0.0f;
    float frequencies[kFitHarmonics] = {};
    float amplitudes[kFitHarmonics] = {};
    for (uint32_t h = 0; h < kFitHarmonics; ++h) {
        frequencies[h] = static_cast<float>(frequencySums[h] / totalWeight);
        amplitudes[h] = static_cast<float>(weightSums[h] / totalWeight);
    }
    // The fit needs a place for a fundamental, but only its return value is used here.
    float fundamental = 0.0f;
    return InharmonicityFit(&fundamental, frequencies, amplitudes, true);
}

// Legato notes meet within this many seconds.
constexpr float kLegatoTolerance = 0.001f;
// Predecessors are looked for among notes starting at most this long before the note.
constexpr float kPredecessorWindow = 30.0f;
// Two fundamentals continue one another when they differ by less than max(6 Hz, f / 25.97573): about
// two thirds of a semitone.
constexpr float kLegatoMinimumHz = 6.0f;
constexpr float kLegatoRatio = 25.97573f;
// A body that exists, is pitched and has frames.
const DLNoteData* PitchedBody(const DLNote& note) {
    const DLNoteData* body = note.part.body;
    // Callers rely on this test before they read the first or last pitch entry, since neither
    // FirstFundamental nor LastFundamental checks for a missing pitch array.
    if (body == nullptr || NoteDataIsPercussion(body) || NoteDataFrameCount(body) <= 0 || body->pitch == nullptr) {
        return nullptr;
    }
    return body;
}

float FirstFundamental(const DLNoteData* body) { return body->pitch[0]; }
float LastFundamental(const DLNoteData* body) { return body->pitch[NoteDataPitchFrameCount(body) - 1]; }

// The ratio takes over above about 156 Hz: a fundamental of 100 Hz allows 6 Hz, one of 440 Hz
// allows about 16.9 Hz.
float LegatoLimit(float fundamental) { return std::max(kLegatoMinimumHz, fundamental / kLegatoRatio); }

// The legato predecessor of note i (see NoteLinkPhases), or -1.
int32_t FindPredecessor(const DLNoteList& list, uint32_t i, bool wholeList, const NoteSet* preferred, int32_t start) {
    const DLNote& note = list.notes[i];
    const DLNoteData* body = note.part.body;
    if (body == nullptr || NoteDataIsPercussion(body) || PitchedBody(note) == nullptr) return -1;
    const float first = FirstFundamental(body);
    const float limit = LegatoLimit(first);
    int32_t from = start;
    // A given start makes both ends of the search the same index, so just that note is tried. A
    // start past the end of the list is clamped below `to` by the loop's first value, and nothing
    // is tried.
    if (from < 0) from = wholeList ? static_cast<int32_t>(list.count) - 1 : static_cast<int32_t>(i) - 1;
    const int32_t to = start >= 0 ? start : 0;
    int32_t best = -1;
    float bestDistance = 0.0f;
    bool bestPreferred = false;
    for (int32_t j = std::min(from, static_cast<int32_t>(list.count) - 1); j >= to; --j) {
        if (static_cast<uint32_t>(j) == i) continue;
        const DLNote& candidate = list.notes[j];
        // The break is right only while lower indexes start no later than higher ones; a
        // whole-list search makes no such assumption and skips instead. A note held for more than
        // 30 s before this one is not found even if it ends exactly here.
        if (candidate.placementStart < note.placementStart - kPredecessorWindow) {
            if (wholeList) continue;
            break;
        }
        if (!(candidate.placementEnd > note.placementStart - kLegatoTolerance &&
              candidate.placementEnd < note.placementStart + kLegatoTolerance)) {
            continue;
        }
        const DLNoteData* candidateBody = PitchedBody(candidate);
        if (candidateBody == nullptr) continue;
        const float distance = std::fabs(first - LastFundamental(candidateBody));
        // Written as a negated comparison so that a NaN distance is rejected along with one that
        // equals the limit.
        if (!(distance < limit)) continue;
        const bool inPreferred = NoteSetContains(preferred, static_cast<uint32_t>(j), -1, nullptr, 0);
        // Of equally close candidates the one met first stays, which is the one with the higher
        // index because the search runs downward.
        if (best >= 0 && (distance >= bestDistance || (bestPreferred && !inPreferred))) continue;
        best = j;
        bestDistance = distance;
        bestPreferred = inPreferred;
    }
    return best;
}

// The next note of a legato chain after note `current` (see NoteLinkPhases), or -1.
int32_t FindSuccessor(const DLNoteList& list, uint32_t current, bool wholeList, const NoteSet* preferred) {
    const DLNote& note = list.notes[current];
    const DLNoteData* body = PitchedBody(note);
    if (body == nullptr) return -1;
    const float last = LastFundamental(body);
    int32_t best = -1;
    float bestDistance = 0.0f;
    for (uint32_t j = wholeList ? 0 : current + 1; j < list.count; ++j) {
        if (j == current) continue;
        const DLNote& candidate = list.notes[j];
        // Stopping here relies on notes after `current` being in order of placement start; with
        // wholeList the search starts at 0 and looks at the full list.
        if (!wholeList && candidate.placementStart > note.placementEnd + kLegatoTolerance) break;
        if (std::fabs(candidate.placementStart - note.placementEnd) > kLegatoTolerance) continue;
        // Notes of the set are left out of the chain, so their phases are not rewritten as
        // successors.
        if (NoteSetContains(preferred, j, -1, nullptr, 0)) continue;
        const DLNoteData* candidateBody = PitchedBody(candidate);
        if (candidateBody == nullptr) continue;
        const float distance = std::fabs(last - FirstFundamental(candidateBody));
        if (best >= 0 && distance >= bestDistance) continue;
        best = static_cast<int32_t>(j);
        bestDistance = distance;
    }
    // The limit can wait until the end because the closest candidate is the one most likely to
    // pass: if it fails, so would the rest. It is taken from the current note's last fundamental,
    // while the later call to NoteLinkPhases tests the pair again with the successor's first.
    if (best < 0 || bestDistance > LegatoLimit(last)) return -1;
    return best;
}

}  // namespace

int DLAddNoteFromData(DLNote* note, uint32_t part, const DLNoteData* templateBody, int32_t track, uint16_t layerId,
                      double step) {
    const int32_t index = DLResolveTrack(track);
    if (note == nullptr || part != 0 || index < 0) return 0;
    if (step == 0.0) step = DLTracks[index].timeStep;
    // The negated test turns away a NaN step as well as a negative one, before it is used as a
    // divisor.
    if (!(step > 0.0)) return 0;

    // Adding 0.5 before truncating rounds to the nearest frame. A note from 0 to 0.504 s with a
    // step of 0.01 s gives trunc(50.9) = 50 frames, and its end is then moved to 0.50 s so that it
    // agrees with the frame count.
    double frames = std::trunc((static_cast<double>(note->end) - note->start) / step + 0.5);
    if (frames < 0.0) {
        frames = 0.0;
        note->end = note->start;
        note->placementEnd = note->placementStart;
        note->sortedEnd = note->sortedStart;
    }
    // Converting a larger value to int32_t would be undefined, and a very small step can produce
    // one.
    if (frames > static_cast<double>(INT32_MAX)) return 0;
    const int32_t n = static_cast<int32_t>(frames);
    note->end = static_cast<float>(note->start + step * n);

    DLNoteData* body = note->part.body;
    if (body == nullptr) {
        body = new (std::nothrow) DLNoteData{};
        if (body == nullptr) return 0;
        note->part.body = body;
    } else {
        // The body object is kept and refilled, so pointers to it stay valid while its old
        // contents go. The template must therefore not be this note's own body, since its flags
        // and counts are read further down.
        DLNoteDataDestroy(body);
        *body = DLNoteData{};
    }
    body->id = NoteDataIdCounter++;
    body->originId = kNoOrigin;
    note->placementStart = note->start;
    note->placementEnd = note->end;

    // The frame range is set before NoteDataAllocate because that call passes no frame count of
    // its own, only kFramesOfBody.
    body->firstFrame = 0;
    body->endFrame = n;
    body->flags = templateBody != nullptr ? templateBody->flags : int16_t{0};
    const uint32_t harmonics = templateBody != nullptr ? templateBody->harmonicCount : kMaxHarmonics;
    if (NoteDataAllocate(body, kFramesOfBody, harmonics, templateBody != nullptr ? templateBody->layerCounts : nullptr) ==
        0) {
        return 0;
    }
    body->harmonicCount = static_cast<uint8_t>(harmonics);
    body->timeStep = static_cast<float>(step);
    body->inharmonicity = 0.0f;

    const float frequency = note->part.frequency;
    const bool pitched = !NoteDataIsPercussion(body);
    const int32_t pitchFrames = NoteDataPitchFrameCount(body);
    for (int32_t t = 0; t < pitchFrames; ++t) {
        body->pitch[t] = frequency;
        if (body->formant != nullptr) body->formant[t] = frequency;
    }
    // Amplitudes are stored in 16 bits, so a larger volume is capped rather than allowed to wrap
    // round to a small one.
    const uint16_t volume = static_cast<uint16_t>(std::min<uint32_t>(note->part.volume, 65535));
    for (uint32_t k = 0; k < body->harmonicCount; ++k) {
        DLHarmonicData* harmonic = body->harmonics[k];
        harmonic->harmonicNumber = static_cast<uint8_t>(k + 1);
        // With an inharmonicity of 0, matching the value stored in the body, this is a plain
        // multiple: at 220 Hz the third harmonic (k = 2) gets 660 Hz.
        const float layerFrequency = pitched && frequency != 0.0f
                                         ? DLHarmonicFrequency(kPartialHarmonic, static_cast<float>(k + 1), 0.0f, frequency)
                                         : 0.0f;
        for (uint32_t l = 0; l < body->layerCounts[k]; ++l) {
            for (int32_t t = 0; t < pitchFrames; ++t) harmonic->frequency[static_cast<size_t>(l) * pitchFrames + t] = layerFrequency;
            // Amplitude goes to harmonic 0 alone, and each of its layers gets the full volume
            // rather than a share. The upper harmonics still have their model frequencies, so they
            // are ready for later edits.
            if (k != 0) continue;
            for (int32_t t = 0; t < n; ++t) harmonic->amplitude[static_cast<size_t>(l) * n + t] = volume;
        }
    }

    body->layerBlock[0].layerId = layerId;
    // The remaining entries are marked as unused, since 0 is itself a layer value and would not
    // read as empty.
    for (uint32_t e = 1; e < kNoteLayerEntryCount; ++e) body->layerBlock[e].layerId = kUnusedLayerEntry;
    if (layerId != 0 && layerId != kLayerZeroId) {
        RangeEditAddCopiedLayer(layerId, index, index, false, false);
    }
    return 1;
}

void NoteDataContinuePhases(DLNoteData* body, bool fit, const DLNoteData* preEdit, const DLNoteData* predecessor,
                            int32_t track, int32_t first, int32_t end) {
    if (body == nullptr) return;
    if (preEdit != nullptr && body->firstFrame != 0) return;
    int32_t preFirst = first;
    if (first == -1) {
        first = body->firstFrame;
        // By default the two bodies are matched from their own first frames: if the earlier body
        // starts at frame 20, its frame 20 pairs with frame 0 here. An explicit first uses the
        // same frame number in both.
        preFirst = preEdit != nullptr ? preEdit->firstFrame : first;
    }
    if (end == -1) end = body->endFrame;

    // The fit comes before the track test, so an invalid track still gets a new inharmonicity but
    // no phase change.
    if (fit && !InShiftMode(body)) body->inharmonicity = FitInharmonicity(body);
    if (DLResolveTrack(track) < 0) return;
    for (uint32_t h = 0; h < body->harmonicCount; ++h) {
        for (uint32_t l = 0; l < body->layerCounts[h]; ++l) {
            NoteHarmonicContinuePhases(body, h, l, first, end, preEdit, h, l, preFirst, predecessor);
        }
    }
}

void NoteHarmonicContinuePhases(DLNoteData* body, uint32_t h, uint32_t l, int32_t first, int32_t end,
                                const DLNoteData* preEdit, uint32_t preH, uint32_t preL, int32_t preFirst,
                                const DLNoteData* predecessor) {
    if (body == nullptr || NoteDataFrameCount(body) == 0 || !HasLayer(body, h, l)) return;
    if (preEdit != nullptr && !HasLayer(preEdit, preH, preL)) return;
    first = std::max(first, body->firstFrame);
    end = std::min(end, body->endFrame);
    if (first >= end) return;
    const auto preFrameOf = [&](int32_t t) { return t - first + preFirst; };
    // This reads preEdit without a null test, so each use must first make sure that there is one.
    const auto insidePre = [&](int32_t t) { return t >= preEdit->firstFrame && t < preEdit->endFrame; };

    double offsetA = 0.0;
    double offsetB = 0.0;
    // Normally the first frame keeps its phase, or is written by the predecessor branch, and the
    // loop begins one later. Only the join below rewrites the first frame in the loop.
    int32_t writeFrom = first + 1;
    if (preEdit != nullptr && first > body->firstFrame && preFirst > preEdit->firstFrame && insidePre(preFirst - 1)) {
        // Join the rewritten frames onto the untouched frame before them.
        double bodyA, bodyB, preA, preB;
        DLUnpackPhasePair(PhasePair(body, h, l, first - 1), &bodyA, &bodyB);
        DLUnpackPhasePair(PhasePair(preEdit, preH, preL, preFirst - 1), &preA, &preB);
        // The offset is how far the body already stands from the earlier phases just before the
        // edit: 1.2 rad in the body against 0.9 rad before gives 0.3 rad, which the following
        // frames then carry on.
        offsetA = bodyA - preA;
        offsetB = bodyB - preB;
        writeFrom = first;
    } else if (HasLayer(predecessor, h, l) && NoteDataFrameCount(predecessor) > 0 && first == body->firstFrame &&
               (preEdit == nullptr || (preFirst == preEdit->firstFrame && insidePre(preFirst)))) {
        // The note starts where the predecessor's last frame ends: its first phase is that phase advanced
        // by one frame of the predecessor's frequency.
        const int32_t last = predecessor->endFrame - 1;
        double lastA, lastB;
        DLUnpackPhasePair(PhasePair(predecessor, h, l, last), &lastA, &lastB);
        // A frame's frequency carries its phase to the next frame. At 440 Hz and 0.01 s that is
        // 4.4 turns, so after wrapping the phase moves on by 0.4 turn, about 2.513 rad.
        const double advance = kTwoPi * LayerFrequency(predecessor, h, l, last) * FrameStep(predecessor, last);
        const double startA = WrapPhase(lastA + advance);
        const double startB = WrapPhase(lastB + advance);
        double ownA, ownB;
        // The note's own first phase has to be read before the pack below, because without a
        // pre-edit body both use the same stored pair.
        DLUnpackPhasePair(preEdit != nullptr ? PhasePair(preEdit, preH, preL, preFirst) : PhasePair(body, h, l, first),
                          &ownA, &ownB);
        offsetA = startA - ownA;
        offsetB = startB - ownB;
        DLPackPhasePair(&PhasePair(body, h, l, first), startA, startB);
    }

    // The frequencies of the frame before the first one written.
    const auto preFrequencyAt = [&](int32_t t) -> float {
        // Without a pre-edit body the old and new frequencies are equal, so the offset does not
        // grow and the layer is shifted by a constant amount until a frame of frequency 0 resets
        // it.
        if (preEdit == nullptr) return LayerFrequency(body, h, l, t);
        const int32_t at = preFrameOf(t);
        return insidePre(at) ? LayerFrequency(preEdit, preH, preL, at) : 0.0f;
    };
    float previousNew = 0.0f;
    float previousPre = 0.0f;
    if (writeFrom - 1 >= body->firstFrame) {
        // These belong to the frame just before the loop: first itself in the usual case, or the
        // untouched frame before it when the edit is joined on.
        previousNew = LayerFrequency(body, h, l, writeFrom - 1);
        previousPre = preFrequencyAt(writeFrom - 1);
    }
    const bool followSteps = preEdit != nullptr && !InShiftMode(body);

    for (int32_t t = writeFrom; t < end; ++t) {
        const int32_t at = preFrameOf(t);
        // Frames with no counterpart in the pre-edit body keep their phases; the offset and
        // previous frequencies carry across the gap unchanged.
        if (preEdit != nullptr && !insidePre(at)) continue;
        const float newFrequency = LayerFrequency(body, h, l, t);
        const float preFrequency = preEdit != nullptr ? LayerFrequency(preEdit, preH, preL, at) : newFrequency;
        // Clearing the previous frequencies as well keeps growth at 0 for the next sounding frame,
        // so that frame starts again from its stored phase.
        if (newFrequency == 0.0f || preFrequency == 0.0f) {
            offsetA = offsetB = 0.0;
            previousNew = previousPre = 0.0f;
            continue;
        }
        const double step = FrameStep(body, t);
        double growth = 0.0;
        // The phase drifts by the difference between the two frequencies: going from 440 to 442 Hz
        // with a 0.01 s step adds 2 pi x 2 x 0.01, about 0.126 rad, to the offset in that frame.
        if (previousNew != 0.0f && previousPre != 0.0f) growth += kTwoPi * (previousNew - previousPre) * step;
        if (followSteps) {
            const double preStep = FrameStep(preEdit, at);
            // Together with the frequency term this makes 2 pi (new frequency x new step - old
            // frequency x old step), the whole difference in phase advance. At an unchanged 440
            // Hz, a step going from 0.010 to 0.011 s adds about 2.76 rad.
            if (preStep != 0.0) growth += kTwoPi * previousPre * (step - preStep);
        }
        // Wrapping on each frame stops the offset from growing over a long note; a value of -1 rad
        // becomes about 5.283 rad. The sum with the stored phase may pass one turn again, which
        // DLPackPhasePair wraps.
        offsetA = WrapPhase(offsetA + growth);
        offsetB = WrapPhase(offsetB + growth);
        double storedA, storedB;
        // The stored pair comes from the pre-edit body when there is one, so phases already
        // changed in the body do not enter the result. Otherwise each pair is read once and then
        // replaced, so no offset is applied twice.
        DLUnpackPhasePair(preEdit != nullptr ? PhasePair(preEdit, preH, preL, at) : PhasePair(body, h, l, t), &storedA,
                          &storedB);
        DLPackPhasePair(&PhasePair(body, h, l, t), storedA + offsetA, storedB + offsetB);
        previousNew = newFrequency;
        previousPre = preFrequency;
    }
}

void NoteLinkPhases(uint32_t noteIndex, bool fit, const DLNoteData* preEdit, bool followSuccessors, int32_t track,
                    bool wholeList, const NoteSet* preferred, int32_t start) {
    const int32_t index = DLResolveTrack(track);
    if (index < 0) return;
    const DLNoteList& list = DLTracks[index].noteLists[0];
    if (noteIndex >= list.count || list.notes[noteIndex].part.body == nullptr) return;
    // Both searches and the calls for later notes then use the same set, whether it was passed in
    // or is the selection.
    if (preferred == nullptr) preferred = NoteSelectionSet;

    const int32_t predecessor = FindPredecessor(list, noteIndex, wholeList, preferred, start);
    // The first and end of -1 cover the whole body; without a predecessor the phases are rebuilt
    // with no legato join.
    NoteDataContinuePhases(list.notes[noteIndex].part.body, fit, preEdit,
                           predecessor >= 0 ? list.notes[predecessor].part.body : nullptr, index, -1, -1);
    if (!followSuccessors || PitchedBody(list.notes[noteIndex]) == nullptr) return;

    // Each link moves on to a later-starting legato note; the count bounds a chain of notes that meet
    // in a circle (possible only with zero-length notes).
    uint32_t current = noteIndex;
    for (uint32_t links = 0; links < list.count; ++links) {
        const int32_t next = FindSuccessor(list, current, wholeList, preferred);
        if (next < 0) return;
        // The note is logged before its phases change, so that undo gets the state from before the
        // link.
        RangeEditLogNote(index, static_cast<uint32_t>(next));
        // Passing current as start restricts the predecessor search to the note just finished,
        // whose last phase is already final; this is why the chain must run forward. Successor
        // following is off in this call, so the recursion stays one level deep, and the loop does
        // the walking.
        NoteLinkPhases(static_cast<uint32_t>(next), false, nullptr, false, index, wholeList, preferred,
                       static_cast<int32_t>(current));
        current = static_cast<uint32_t>(next);
    }
}
