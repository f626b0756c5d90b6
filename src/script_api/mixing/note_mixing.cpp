// Mixing notes into notes (see note_mixing.h). In order: the checks and every refusal that needs no
// frame work; the reference and working bodies; this volume; the layer growth; the frame loop; the
// re-basing of added layers, percussion pitch and transposition; the remove-to note; the fades and the
// write-back into the destination; the phase refresh. Main thread, inside a script call under the edit
// lock.
#include "script_api/mixing/note_mixing.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "document/selection/edit_lock.h"
#include "document/feps/fep_list_queries.h"
#include "document/feps/fep_list_table.h"
#include "document/harmonics/harmonic_layout.h"
#include "document/harmonics/harmonic_phase_refresh.h"
#include "document/tracks/level_pan_conversions.h"
#include "document/notes/note_access.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/note_shape_records.h"
#include "document/selection/script_note_edits.h"
#include "document/tracks/track_table.h"
#include "script_api/mixing/effect_function_call.h"
#include "script_api/mixing/mixing_internal.h"
#include "script_api/mixing/note_mix_bodies.h"
#include "script_api/mixing/note_mix_frame.h"
#include "script_api/note_mean_pan.h"
#include "script_api/script_shape_recording.h"

namespace {

// The two copies of the destination a mix may make, freed on every return.
class MixCopies {
public:
    MixCopies() = default;
    ~MixCopies() {
        // Both pointers stay null when the mix works in place or on the multi-edit's bodies, so
        // only copies made by this call are freed. If the second copy fails, the first is still
        // released here.
        Free(reference);
        Free(working);
    }
    // Copying is deleted because two owners would free the same bodies twice.
    MixCopies(const MixCopies&) = delete;
    MixCopies& operator=(const MixCopies&) = delete;
    DLNoteData* reference = nullptr;
    DLNoteData* working = nullptr;

private:
    static void Free(DLNoteData* body) {
        if (body == nullptr) return;
        // Two steps: the body's contents are released first, then the record that held them.
        DLNoteDataDestroy(body);
        delete body;
    }
};

// 0 dB is answered with exactly 1.0, so an unchanged volume cannot alter amplitudes through
// conversion rounding.
double GainOf(float dB) { return dB == 0.0f ? 1.0 : static_cast<double>(DecibelsToGain(dB)); }

// The source frame mapped to destination frame i by time.
int32_t MappedFrame(int32_t i, int32_t first, int32_t sourceFirst, double stepD, double stepS) {
    // Adding 0.5 before the truncation rounds to the nearest source frame. With stepD 0.005, stepS
    // 0.01, first 100 and sourceFirst 20, frame 110 lies 0.05 s into the range and maps to 25.
    // Callers must keep stepS above 0.
    return sourceFirst + static_cast<int32_t>(stepD * (i - first) / stepS + 0.5);
}

// Whether layer l of harmonic k has a frame among `frames` (an index range) in which it sounds both in
// the reference and in the working body as this volume will have left it (frames of the range of the
// harmonics it scales hold reference x gain there).
bool SoundsInBoth(const DLNoteData* reference, const DLNoteData* working, uint32_t k, uint32_t l, int32_t from,
                  int32_t to, int32_t first, int32_t end, bool scaled, double gain) {
    if (l >= BodyLayers(reference, k) || l >= BodyLayers(working, k)) return false;
    const int32_t last = std::min({to, NoteDataFrameCount(reference), NoteDataFrameCount(working)});
    for (int32_t t = std::max(0, from); t < last; ++t) {
        const uint16_t held = reference->harmonics[k]->amplitude[SampleAt(reference, l, t)];
        if (held == 0) continue;
        // The caller asks before DLScaleNoteAmplitudes has run, so the scaled value is predicted
        // with the same rounding. A sample of 400 at gain 0.001 rounds to 0 and counts as silent.
        const uint16_t now = scaled && t >= first && t < end ? RoundedAmplitude(held * gain)
                                                             : working->harmonics[k]->amplitude[SampleAt(working, l, t)];
        if (now != 0) return true;
    }
    return false;
}

// Grows the body to the harmonic count and 48 layer counts (never shrinking either). 1, or 0 when
// memory failed.
int GrowBody(DLNoteData* body, uint32_t harmonics, const uint8_t* layers) {
    uint8_t counts[kMaxHarmonics];
    // Added harmonics are detected here, added layers of existing harmonics in the loop; without
    // either, the rebuild is skipped and the call succeeds.
    bool grow = harmonics > body->harmonicCount;
    harmonics = std::max<uint32_t>(harmonics, body->harmonicCount);
    for (uint32_t k = 0; k < kMaxHarmonics; ++k) {
        // Taking the larger count is what prevents shrinking: zero entries in the wanted list
        // leave the body's layers as they are.
        counts[k] = static_cast<uint8_t>(std::max<uint32_t>(BodyLayers(body, k), k < harmonics ? layers[k] : 0));
        if (k < body->harmonicCount && counts[k] > body->layerCounts[k]) grow = true;
    }
    if (!grow) return 1;
    return NoteDataRebuildHarmonics(body, kFramesOfBody, harmonics, counts, kKeepPercussion, 0.0);
}

// The destination body grown to the working body's shape; the new layers get frequencies and phases.
int GrowDestination(DLNoteData* body, const DLNoteData* working, double step) {
    // Remembers the old counts so that only new layers are filled below. Harmonics the body did
    // not have stay at 0 here, so all their layers count as new.
    uint8_t before[kMaxHarmonics] = {};
    for (uint32_t k = 0; k < body->harmonicCount; ++k) before[k] = body->layerCounts[k];
    if (GrowBody(body, working->harmonicCount, working->layerCounts) == 0) return 0;
    for (uint32_t k = 0; k < body->harmonicCount; ++k) {
        for (uint32_t l = before[k]; l < body->layerCounts[k]; ++l) NoteLayerFillPhases(body, k, l, step);
    }
    return 1;
}

// Writes the blend of reference and working into the destination over the range (the fades and the
// never-overshooting rule), handing what the amplitudes lose to the remove-to body.
void WriteBack(DLNoteData* body, const DLNoteData* reference, const DLNoteData* working, int32_t first, int32_t end,
               const uint8_t* mask, int32_t fadeIn, int32_t fadeOut, DLNoteData* removeTo,
               const uint8_t* removeToMask) {
    const bool percussion = NoteDataIsPercussion(body);
    const int32_t referenceFrames = NoteDataFrameCount(reference);
    const int32_t last = std::min(end, NoteDataFrameCount(working));
    // v is the destination now, y the reference, x the working value and w the fade weight. With v
    // = y = 1000, x = 400 and w = 0.5 the blend is 700 and v drops to it; a v already at 600
    // stays, so an earlier change in the same direction is not undone.
    const auto settle = [](double v, double y, double x, double w) {
        const double b = (1.0 - w) * y + w * x;
        return x < y ? std::min(v, b) : std::max(v, b);
    };
    for (int32_t i = first; i < last; ++i) {
        // The weight is measured against the requested end, even if the loop stops sooner at the
        // working body's last frame. A fade-in of 3 frames gives 0.25, 0.5 and 0.75 before
        // reaching 1.
        const double w = FadeWeight(i - first, end - i, fadeIn, fadeOut);
        const bool inside = i < referenceFrames;
        if (!percussion) {
            const float x = TargetPitchAt(working, i);
            body->pitch[i] = static_cast<float>(settle(body->pitch[i], inside ? TargetPitchAt(reference, i) : x, x, w));
            if (body->formant != nullptr && working->formant != nullptr) {
                const float xf = DataPitchAt(working, i);
                body->formant[i] = static_cast<float>(settle(body->formant[i], inside ? DataPitchAt(reference, i) : xf, xf, w));
            }
        }
        const uint32_t harmonics = std::min(body->harmonicCount, working->harmonicCount);
        for (uint32_t k = 0; k < harmonics; ++k) {
            if (!MaskTakes(mask, k)) continue;
            DLHarmonicData* to = body->harmonics[k];
            const DLHarmonicData* from = working->harmonics[k];
            const uint32_t layers = std::min(body->layerCounts[k], working->layerCounts[k]);
            for (uint32_t l = 0; l < layers; ++l) {
                // Tells whether the reference has this very sample; where it does not, each value
                // below needs another starting point.
                const bool held = inside && l < BodyLayers(reference, k);
                const DLHarmonicData* was = held ? reference->harmonics[k] : nullptr;
                uint16_t& a = to->amplitude[SampleAt(body, l, i)];
                // A sample the reference lacks starts from silence, so an added layer fades in
                // from 0.
                const double y = held ? was->amplitude[SampleAt(reference, l, i)] : 0.0;
                const uint16_t blended = RoundedAmplitude(settle(a, y, from->amplitude[SampleAt(working, l, i)], w));
                // Only a loss is collected, and only where the remove-to body has the frame and
                // layer. A drop from 1000 to 700 adds 300 there, held to 65535.
                if (blended < a && removeTo != nullptr && MaskTakes(removeToMask, k) &&
                    i < NoteDataFrameCount(removeTo) && l < BodyLayers(removeTo, k)) {
                    uint16_t& collected = removeTo->harmonics[k]->amplitude[SampleAt(removeTo, l, i)];
                    collected = static_cast<uint16_t>(std::min(65535, collected + (a - blended)));
                }
                a = blended;
                float& f = to->frequency[FrequencyAt(body, l, i)];
                const float xf = from->frequency[FrequencyAt(working, l, i)];
                // A percussion body keeps one frequency per layer for all its frames, so a weight
                // that varies by frame has no meaning for it and the value is copied.
                if (percussion) {
                    f = xf;
                } else {
                    // A layer without a reference frequency blends from the harmonic's nominal
                    // one; NominalFrequency falls back to k + 1 if the reference lacks the
                    // harmonic too.
                    const float yf = held ? was->frequency[FrequencyAt(reference, l, i)]
                                          : NominalFrequency(reference, k, inside ? TargetPitchAt(reference, i)
                                                                                  : TargetPitchAt(working, i));
                    f = static_cast<float>(settle(f, yf, xf, w));
                }
                int16_t& p = to->pan[SampleAt(body, l, i)];
                const double xp = from->pan[SampleAt(working, l, i)];
                const double yp = held ? was->pan[SampleAt(reference, l, i)] : xp;
                p = static_cast<int16_t>(std::round(std::clamp(settle(p, yp, xp, w), -32767.0, 32767.0)));
                // The packed phase pair is copied whole, as a weighted mean of packed values would
                // not be a phase.
                to->phase[SampleAt(body, l, i)] = from->phase[SampleAt(working, l, i)];
            }
        }
    }
}

}  // namespace

// Picks a reference body that is read and a working body that is written, scales and grows the
// working one, mixes frame by frame, and finally blends the result into the note. When both are
// the note's own body the mixing happens in place and the write-back is skipped.
int DLMixNoteInto(int32_t track, DLNote* note, int32_t first, int32_t end, const uint8_t* mask, int32_t sourceTrack,
                  const DLNote* sourceNote, int32_t sourceFirst, int32_t sourceEnd, const uint8_t* sourceMask,
                  uint8_t mixFlags, uint8_t stretch, _object* effectFunction, _object* effectContext,
                  int32_t removeToTrack, DLNote* removeToNote, int32_t /*removeToFirst*/, int32_t /*removeToEnd*/,
                  const uint8_t* removeToMask, float thisVolume, float volume, float fadeIn, float fadeOut,
                  float transposeBy) {
    assert(MutexHeldByThisThread(&EditMutex));
    // 1. Checks.
    if (DLTrackRecord(track) == nullptr || note == nullptr) return kMixMissing;
    if (first >= end) return kMixEmptyRange;
    if (stretch != 0) return kMixStretchAsked;
    DLNoteData* body = note->part.body;
    if (body == nullptr) return kMixMissing;
    // Clamping can empty a range that looked valid: frames 120 to 130 of a 100-frame body become
    // 120 to 100. Hence the second test.
    first = std::max(0, first);
    end = std::min(end, NoteDataFrameCount(body));
    if (first >= end) return kMixEmptyRange;
    const double stepD = DLNoteTimeStep(note, track);
    const bool withHarmonics = (mixFlags & kMixHarmonics) != 0;
    const bool withPitch = (mixFlags & kMixPitch) != 0;

    // The source, when it overlaps its body.
    const DLNoteData* source = nullptr;
    // A source that is missing or lies outside its body is not refused: source stays null, the
    // steps that need it are passed over, and this volume, the transposition and the fades can
    // still apply.
    if (sourceNote != nullptr && DLTrackRecord(sourceTrack) != nullptr && sourceNote->part.body != nullptr &&
        sourceEnd > 0 && sourceFirst < NoteDataFrameCount(sourceNote->part.body)) {
        source = sourceNote->part.body;
    }
    const bool sourceIsDestination = source == body;
    // The two kinds keep frequencies differently, one per layer against one per frame, so they are
    // not mixed with each other. The remove-to note must match for the same reason.
    if (source != nullptr && NoteDataIsPercussion(source) != NoteDataIsPercussion(body)) return kMixKindsDiffer;
    DLNoteData* removeTo = nullptr;
    if (removeToNote != nullptr) {
        if (DLTrackRecord(removeToTrack) == nullptr || removeToNote->part.body == nullptr) return kMixRemoveToFailed;
        removeTo = removeToNote->part.body;
        if (NoteDataIsPercussion(removeTo) != NoteDataIsPercussion(body)) return kMixKindsDiffer;
    }

    // 2. Reference and working body.
    MixCopies copies;
    // The default is to work in place. It holds for a mix without the harmonics bit, from another
    // note and outside a multi-edit.
    DLNoteData* reference = body;
    DLNoteData* working = body;
    const bool session = NoteMultiEdit.workingCopy != nullptr && NoteMultiEdit.referenceCopy != nullptr &&
                         NoteMultiEdit.workingCopy->id == body->id;
    if (session) {
        // The multi-edit's copy taken at its start is read as it was; its second copy gathers the mixes.
        reference = NoteMultiEdit.workingCopy;
        working = NoteMultiEdit.referenceCopy;
    } else if (withHarmonics || sourceIsDestination) {
        // Copies are needed when layers are added, since the earlier state must remain readable,
        // and when a note is mixed into itself, since frames already written would otherwise be
        // read back as source.
        if (NoteDataCopy(body, &copies.reference, false, false, false, 0, nullptr, true, -1.0f, -1.0f, true) == 0 ||
            NoteDataCopy(body, &copies.working, false, false, false, 0, nullptr, true, -1.0f, -1.0f, true) == 0) {
            return kMixNoMemory;
        }
        reference = copies.reference;
        working = copies.working;
    }
    // A note mixed into itself is read from the unchanged reference and not from the body being
    // written.
    if (sourceIsDestination) source = reference;
    // The multi-edit's working body may have fewer frames than the destination, so the range is
    // held and tested once more.
    end = std::min(end, NoteDataFrameCount(working));
    if (first >= end) return kMixEmptyRange;
    // A mask that takes every harmonic becomes null, which lets noMask below allow the blends of
    // pitch, formant and pan.
    mask = NormalisedMask(mask, body);
    if (source != nullptr) sourceMask = NormalisedMask(sourceMask, source);
    const double thisGain = GainOf(thisVolume);

    // The destination's own layers (the reference's) and, with the harmonics bit, the layers each
    // harmonic needs; -6 is decided before anything is written.
    uint8_t referenceLayers[kMaxHarmonics] = {};
    uint8_t ownLayers[kMaxHarmonics] = {};
    // referenceLayers keeps the counts from before growth, because the reference itself is grown
    // later and its own counts then no longer tell which layers were added. ownLayers starts equal
    // and is lowered below.
    for (uint32_t k = 0; k < reference->harmonicCount; ++k) referenceLayers[k] = ownLayers[k] = reference->layerCounts[k];
    uint8_t needed[kMaxHarmonics] = {};
    uint32_t neededHarmonics = 0;
    bool ownRemained = false;
    if (withHarmonics && source != nullptr) {
        const uint32_t top = std::max(reference->harmonicCount, source->harmonicCount);
        // In a multi-edit a layer sounding at any frame counts as occupied. Otherwise only the
        // range matters, since mixed amplitudes are written inside it alone.
        const int32_t from = session ? 0 : first;
        const int32_t to = session ? NoteDataFrameCount(reference) : end;
        for (uint32_t k = 0; k < top; ++k) {
            if (!MaskTakes(mask, k) || !MaskTakes(sourceMask, k)) continue;
            // Silent layers are dropped from the top until one sounds, freeing them for the
            // source. If only layers 0 and 2 of four sound, own becomes 3: the silent layer 1
            // stays because it lies beneath a sounding one.
            uint32_t own = ownLayers[k];
            while (own > 0 && !SoundsInBoth(reference, working, k, own - 1, from, to, first, end, true, thisGain)) --own;
            ownLayers[k] = static_cast<uint8_t>(own);
            ownRemained = ownRemained || own > 0;
            const uint32_t sourceLayers = BodyLayers(source, k);
            uint32_t need = own + sourceLayers;
            // A pitched destination stacks the layers, so 2 own and 3 from the source need 5.
            // Percussion mixes into its own layers and needs just one when it has none: 0 own and
            // 3 from the source give 1.
            if (NoteDataIsPercussion(body)) need = std::max(own, sourceLayers > 0 ? 1u : 0u);
            // Tested on the 32-bit sum before it is narrowed to a byte, and before any body has
            // been changed.
            if (need > kMaxHarmonicLayers) return kMixTooManyLayers;
            needed[k] = static_cast<uint8_t>(need);
            if (need > 0) neededHarmonics = std::max(neededHarmonics, k + 1);
        }
    }
    // Brings the gathered body up to the destination's present harmonics and layers, so that the
    // steps below can reach all of them.
    if (session && GrowBody(working, body->harmonicCount, body->layerCounts) == 0) return kMixNoMemory;

    // 3. This volume.
    if (withHarmonics) DLScaleNoteAmplitudes(working, reference, first, end, mask, static_cast<float>(thisGain));

    // 5. Layer growth.
    if (withHarmonics && source != nullptr) {
        // A track no Fep owns has no id (0 or kNoFepId): no shape is recorded for it.
        const uint32_t fepId = FepIdOfTrack(track);
        // The shape is recorded before the growth, while the note still has its old harmonic and
        // layer counts.
        if (ownRemained && fepId != 0 && fepId != kNoFepId) {
            DLNoteShapeRecord(fepId, note, kShapeHarmonicCount | kShapeLayerCounts, true);
        }
        // The reference grows along with the working body, and both get nominal frequencies in the
        // new layers, so later blends find a usable value for an added layer on either side.
        for (DLNoteData* grown : {working, reference}) {
            if (GrowBody(grown, neededHarmonics, needed) == 0) return kMixNoMemory;
            NoteDataFillPhases(grown, stepD);
        }
    }

    // 6. The frame loop.
    const double transpose = std::pow(2.0, transposeBy / 12.0);
    const bool twoPitched = source != nullptr && !NoteDataIsPercussion(source) && !NoteDataIsPercussion(body);
    if (source != nullptr) {
        const double volumeGain = GainOf(volume);
        const double stepS = DLNoteTimeStep(sourceNote, sourceTrack);
        const int32_t sourceStop = std::min(NoteDataFrameCount(source), sourceEnd);
        const int32_t sourceStart = std::max(0, sourceFirst);
        // Pitch, formant and pan belong to the whole frame, so a mask on single harmonics rules
        // their blending out. The destination mask matters here only with the harmonics bit.
        const bool noMask = sourceMask == nullptr && (mask == nullptr || !withHarmonics);
        const int32_t referenceFrames = NoteDataFrameCount(reference);
        // The test on stepS guards the division in MappedFrame; with a step of 0 no frame is
        // mixed.
        for (int32_t i = first; i < end && stepS > 0.0; ++i) {
            const int32_t j = MappedFrame(i, first, sourceFirst, stepD, stepS);
            // The mapped frame never goes back as i rises, so the first one past the source's end
            // finishes the loop. Frames before the source's start are only skipped, because later
            // ones may still fall inside.
            if (j >= sourceStop) break;
            if (j < sourceStart) continue;
            double level = 0.0;
            if (i < referenceFrames) {
                for (uint32_t k = 0; k < working->harmonicCount; ++k) {
                    if (!MaskTakes(mask, k)) continue;
                    const uint32_t own = std::min<uint32_t>(ownLayers[k], working->layerCounts[k]);
                    for (uint32_t l = 0; l < own; ++l) level += working->harmonics[k]->amplitude[SampleAt(working, l, i)];
                }
            }
            const double levelD = thisGain * level;
            const double levelBefore = withHarmonics ? levelD : level;

            EffectSliceRecord record = {};
            // The pitch goes in untransposed and is transposed after the call, whereas the
            // harmonics below already carry the volume gain and the transposition when the effect
            // function sees them.
            record.pitch = TargetPitchAt(source, j);
            record.formantPitch = DataPitchAt(source, j);
            // DLNoteMeanPan is given note frames, so the body index j is shifted by the body's
            // first frame; the equal bounds ask for this one frame.
            record.pan = static_cast<float>(DLNoteMeanPan(sourceNote, source->firstFrame + j, source->firstFrame + j,
                                                          nullptr, -1, true));
            record.harmonicCount = source->harmonicCount;
            for (uint32_t k = 0; k < source->harmonicCount; ++k) {
                // A harmonic the source mask leaves out keeps its place with zeros, so list
                // positions still match harmonic indexes and the volume sums only the harmonics
                // taken.
                if (!MaskTakes(sourceMask, k)) continue;
                const uint32_t layers = source->layerCounts[k];
                double amplitude = 0.0;
                double frequency = 0.0;
                for (uint32_t l = 0; l < layers; ++l) {
                    amplitude += source->harmonics[k]->amplitude[SampleAt(source, l, j)];
                    frequency += source->harmonics[k]->frequency[FrequencyAt(source, l, j)];
                }
                record.harmonics[k].amplitude = static_cast<float>(volumeGain * amplitude);
                record.harmonics[k].frequency = layers > 0 ? static_cast<float>(transpose * frequency / layers) : 0.0f;
                record.volume += record.harmonics[k].amplitude;
            }
            // The low five mix flags are the include flags, so the function sees just the parts
            // being mixed. The time counts from the source body's first frame: frame 25 at 0.01 s
            // is 0.25.
            if (effectFunction != nullptr &&
                DLCallEffectFunction(&record, effectFunction, effectContext, mixFlags & 31u, stepS * j) == 0) {
                return kMixEffectFailed;
            }
            const double sum = levelD + record.volume;
            // r is the source's share of the joint level: 2000 against a destination of 6000 gives
            // 0.25, a quarter of the way toward the source. Two silent sides meet in the middle.
            const double r = sum > 0.0 ? record.volume / sum : 0.5;
            if (noMask) {
                if (twoPitched && withPitch) {
                    DLBlendFramePitch(working, reference, i, static_cast<float>(record.pitch * transpose), r);
                }
                if (twoPitched && (mixFlags & kMixFormant) != 0) {
                    DLBlendFrameFormant(working, reference, i, record.formantPitch, r);
                }
                if ((mixFlags & kMixPanning) != 0) DLBlendFramePan(working, reference, i, record.pan, r);
            }
            // Runs after the pitch blend, so the pitch gate compares against the blended pitch,
            // and before the frequency blend, which touches only the own layers.
            DLMixHarmonicsAtFrame(working, reference, i, mask, ownLayers, source, j, sourceMask, record, mixFlags,
                                  levelBefore, volumeGain, transpose);
            // With the harmonics bit and a mask the target pitch was left alone above, so the own
            // layers' frequencies must not move either.
            if (withPitch && (noMask || !withHarmonics) && twoPitched) {
                DLBlendHarmonicFrequencies(working, reference, i, source, j, record, r, transpose, mask, sourceMask,
                                           ownLayers);
            }
        }
    }

    // 7. Added layers re-based from the source's pitch to the destination's.
    if (withHarmonics && !withPitch && twoPitched) {
        for (uint32_t k = 0; k < working->harmonicCount; ++k) {
            if (!MaskTakes(mask, k) || !MaskTakes(sourceMask, k)) continue;
            // Layers the destination had before the growth keep their tuning; the loop starts with
            // the first added one.
            const uint32_t from = std::max(ownLayers[k], referenceLayers[k]);
            for (uint32_t l = from; l < working->layerCounts[k]; ++l) {
                for (int32_t i = first; i < end; ++i) {
                    const int32_t j = sourceFirst + (i - first);
                    if (j < 0) continue;
                    if (j >= NoteDataFrameCount(source)) break;
                    float& f = working->harmonics[k]->frequency[FrequencyAt(working, l, i)];
                    const float nominalD = NominalFrequency(working, k, TargetPitchAt(working, i));
                    const float nominalS = NominalFrequency(source, k, TargetPitchAt(source, j));
                    // Keeps a layer's detuning while moving its base: 442 Hz over a source nominal
                    // of 440 becomes 221 at a destination nominal of 220. Without a source nominal
                    // the destination's is used directly.
                    f = nominalS != 0.0f ? f * nominalD / nominalS : nominalD;
                }
                // The stored phases were taken along with the source's frequencies; now that these
                // have changed, the phases over the range are refreshed to follow.
                NoteLayerRefreshPhases(working, k, l, first, end, nullptr, 0);
            }
        }
    }

    // 8. Percussion pitch taken from a pitched percussion source.
    if (withPitch && source != nullptr && NoteDataIsPercussion(source) && NoteDataIsPercussion(body) &&
        TargetPitchAt(working, 0) == 0.0f && TargetPitchAt(source, 0) != 0.0f && working->pitch != nullptr) {
        // Reached only when the destination has no pitch of its own and the source has one, so an
        // existing percussion pitch is never replaced. Entry 0 is enough because percussion keeps
        // a single value.
        working->pitch[0] = TargetPitchAt(source, 0);
        if (working->formant != nullptr) working->formant[0] = DataPitchAt(source, 0);
        const double stepS = DLNoteTimeStep(sourceNote, sourceTrack);
        const uint32_t harmonics = std::min(working->harmonicCount, source->harmonicCount);
        for (uint32_t k = 0; k < harmonics; ++k) {
            if (!MaskTakes(mask, k) || !MaskTakes(sourceMask, k)) continue;
            const uint32_t layers = std::min(working->layerCounts[k], source->layerCounts[k]);
            for (uint32_t l = 0; l < layers; ++l) {
                working->harmonics[k]->frequency[FrequencyAt(working, l, 0)] =
                    source->harmonics[k]->frequency[FrequencyAt(source, l, 0)];
                for (int32_t i = first; i < end && stepS > 0.0; ++i) {
                    const int32_t j = MappedFrame(i, first, sourceFirst, stepD, stepS);
                    // The same time mapping and limits as the frame loop, so each phase comes from
                    // the source frame that was mixed into frame i.
                    if (j >= std::min(NoteDataFrameCount(source), sourceEnd)) break;
                    if (j < std::max(0, sourceFirst)) continue;
                    working->harmonics[k]->phase[SampleAt(working, l, i)] = source->harmonics[k]->phase[SampleAt(source, l, j)];
                }
            }
        }
    }

    // 9. Transposition.
    if (transposeBy != 0.0f && !withPitch && !NoteDataIsPercussion(reference)) {
        const int32_t last = std::min(end, NoteDataFrameCount(reference));
        for (int32_t i = first; i < last; ++i) {
            // Computed from the reference, so a separate working body is set to the transposed
            // value and not multiplied again. It is written before the layers because those the
            // reference lacks take their nominal frequency from this new pitch.
            working->pitch[i] = static_cast<float>(transpose * TargetPitchAt(reference, i));
            for (uint32_t k = 0; k < working->harmonicCount; ++k) {
                if (!MaskTakes(mask, k)) continue;
                for (uint32_t l = 0; l < working->layerCounts[k]; ++l) {
                    float& f = working->harmonics[k]->frequency[FrequencyAt(working, l, i)];
                    f = l < BodyLayers(reference, k)
                            ? static_cast<float>(transpose * reference->harmonics[k]->frequency[FrequencyAt(reference, l, i)])
                            : NominalFrequency(working, k, working->pitch[i]);
                }
            }
        }
    }

    // 10. The remove-to note.
    if (removeTo != nullptr && DLPrepareRemoveTo(removeTo, working, first, end, mask) != 0) return kMixRemoveToFailed;

    // 11. Fades and write-back.
    if (reference != body || working != body) {
        // Growth must come first: WriteBack stops at the smaller layer count of the two bodies and
        // would leave out the added layers.
        if (GrowDestination(body, working, stepD) == 0) return kMixNoMemory;
        // The remove-to body was readied beforehand, so the layers that receive removed amplitude
        // already exist and are tuned. Fades are counted in destination frames: 0.05 s at a step
        // of 0.01 s is 5.
        WriteBack(body, reference, working, first, end, mask, FadeFrames(fadeIn, static_cast<float>(stepD)),
                  FadeFrames(fadeOut, static_cast<float>(stepD)), removeTo, removeToMask);
    }

    // 12. Phase refresh.
    if ((transposeBy != 0.0f || withPitch) && !NoteDataIsPercussion(reference)) {
        if (session) {
            // Widens the multi-edit's changed span, whose upper bound is inclusive: a range of 10
            // to 20 reports 10 and 19. first was held to 0 or more, so the unsigned comparison is
            // sound.
            NoteMultiEdit.lowestChangedFrame = std::min<uint32_t>(NoteMultiEdit.lowestChangedFrame, first);
            NoteMultiEdit.highestChangedFrame = std::max<uint32_t>(NoteMultiEdit.highestChangedFrame, end - 1);
        }
        for (uint32_t k = 0; k < body->harmonicCount; ++k) {
            if (!MaskTakes(mask, k)) continue;
            for (uint32_t l = 0; l < body->layerCounts[k]; ++l) {
                // The reference is handed on only for layers it has; for others the refresh gets
                // null.
                const bool held = l < BodyLayers(reference, k);
                NoteLayerRefreshPhases(body, k, l, first, end, held ? reference : nullptr, l);
            }
        }
    }
    // Set for each mix that gets this far, whether the body was changed in place or through the
    // write-back.
    body->flags |= kNoteDataRefreshRender;
    if (removeTo != nullptr) removeTo->flags |= kNoteDataRefreshRender;
    return kMixDone;
}
