// Sample playback of sounds (see sound_synthesis.h).
#include "sounds/sound_synthesis.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "document/feps/fep_name_kinds.h"
#include "document/notes/note_data.h"
#include "document/notes/note_frame_transposition.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_list.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/tracks/track_table.h"
#include "document/effects/effect_envelope.h"
#include "document/effects/palette_entry.h"
#include "sounds/sound_measures.h"
#include "sounds/sound_sources.h"
#include "storage/fep_list_lookup.h"

namespace {

// Blends the notes of a note's sounds into that note's own harmonic data. DLAllocateSoundLayers
// first works out how many layer rows a harmonic needs and sets the sources' layerBudget; the
// caller grows the body, and DLSynthesiseSoundNote then fills the rows frame by frame. Both ask
// DLNoteKeepsOwnHarmonics, so sources and flags must not change between the two calls, or rows and
// counts disagree. In a pitched body the own layers shrink to the share the sources' weights leave
// over, WriteLayerFrame adds frequency and phase for the sounds' layers, and the frame's total is
// matched to sums taken before any change.
constexpr int16_t kUnpitchedBits = static_cast<int16_t>(0x8080);
constexpr int16_t kSoundNoteBit = 0x0800;
constexpr int16_t kShiftFrequenciesBit = 0x0080;
constexpr int16_t kNoOnsetMatchBits = 0x0880;
// Layer caps per harmonic by render mode, and a loop sound's own budget.
constexpr uint32_t kCapWaitLoad = 254;
constexpr uint32_t kCapOtherModes = 8;
constexpr uint32_t kCapPlain = 24;
constexpr uint32_t kLoopBudget = 48;
constexpr uint32_t kCapExtraWithLoop = 24;
// Onset matching: the sound's attack is kept fully before this time and fades out by the next.
constexpr float kOnsetKeptSeconds = 0.1f;
constexpr float kOnsetEndSeconds = 0.3f;
// A target within this fraction of its reference frequency (about one cent) keeps the sound's frequencies.
constexpr float kOneCentDivisor = 17.317154f * 100.0f;
// Frame durations within this of the sound's own step need no phase correction.
constexpr float kStepTolerance = 0.0001f;

// Adding 0.5 before the cast rounds to the nearest integer, so 99.6 becomes 100; the clamp keeps
// the result within 0 to 32767.
uint16_t ClampAmplitude(float value) { return static_cast<uint16_t>(std::clamp(value + 0.5f, 0.0f, 32767.0f)); }

// The index starts at -1 and is tested after the lookup, so an id that is not found counts as no
// loop sound.
bool IsLoopSound(const SoundSource& source) {
    if (source.entry == nullptr) return false;
    const PaletteEntry* entry = PaletteEntryFind(source.entry->key);
    if (entry == nullptr) return false;
    int32_t index = -1;
    FepListFindById(entry->sourceFepId, &index, nullptr);
    return index >= 0 && FepListEntryIsPalette(index);
}

// A frame outside the step array, or a body without one, falls back to the uniform timeStep.
float FrameDuration(const DLNoteData* body, int32_t frame) {
    if (body->stepArray != nullptr && frame >= 0 && frame < NoteDataFrameCount(body)) return body->stepArray[frame];
    return body->timeStep;
}

// The frequency of layer l of a body's harmonic at frame position f (the single value of a percussion body).
float LayerFrequency(const DLNoteData* body, const DLHarmonicData* harmonic, uint32_t l, int32_t f) {
    const int32_t frames = NoteDataFrameCount(body);
    const int32_t pitchFrames = NoteDataPitchFrameCount(body);
    return harmonic->frequency[static_cast<size_t>(l) * pitchFrames + (pitchFrames == frames ? f : 0)];
}

float PitchAt(const DLNoteData* body, int32_t f) {
    if (body->pitch == nullptr) return 0.0f;
    return NoteDataPitchFrameCount(body) == NoteDataFrameCount(body) ? body->pitch[f] : body->pitch[0];
}

// The source's level at a time: slot 0's constant or its envelope's value; 100 for an entry without slots.
float SourceWeight(const SoundSource& source, float time) {
    const EffectEntry* entry = source.entry;
    if (entry == nullptr) return 0.0f;
    // An end of 0 or less means no time window. Otherwise the window is half open: a frame exactly
    // at start sounds, one exactly at end does not.
    if (entry->end > 0.0f && (time < entry->start || time >= entry->end)) return 0.0f;
    float level = 100.0f;
    if (entry->currentSlots != nullptr) {
        level = entry->currentSlots[0].value;
        if (entry->currentSlots[0].envelope != nullptr) {
            // The envelope result replaces the slot's constant, which goes in as the starting
            // value of the array.
            float values[kEffectValueSlotLimit] = {level, 0.0f};
            EffectEnvelopeEvaluate(entry, values, 0, false, time, 1.0f);
            level = values[0];
        }
    }
    return std::clamp(level / 100.0f, 0.0f, 1.0f);
}

// Counting stops at 2 because the caller only asks whether there are at least two groups.
uint32_t GroupCount(uint32_t track) {
    const DLTrack* record = DLTrackRecord(static_cast<int32_t>(track));
    uint32_t groups = 0;
    const NoteGroupNode* group = record != nullptr ? record->groupHead : nullptr;
    for (; group != nullptr && groups < 2; group = group->next) ++groups;
    return groups;
}

// Everything one synthesis call shares between its frames.
struct Synthesis {
    DLNoteData* body;
    DLNoteData* copy;
    int32_t frames;
    int32_t firstFrame;
    int32_t mode;
    bool levelsOnly;
    bool soundNote;
    const uint8_t* ownCounts;
    // Per-frame sum of the own layers' amplitudes, taken before the frame loop overwrites them;
    // onset matching and the scale of sound notes depend on these untouched values.
    std::vector<float> ownSum;
    std::vector<int16_t> ownPan;
};

// One member note of a source as it is written into the body at one frame.
struct MemberWrite {
    const SoundSource* source;
    const DLNote* member;
    const DLNoteData* memberBody;
    int32_t offset;      // source frame = body frame + offset
    float reference;     // b
    float followR;       // d of DLMapSoundFrequency
    bool unpitched;
};

// Writes frequency, phase and the rendered copy's cells of body layer j for body frame f from member
// layer l of harmonic h.
void WriteLayerFrame(const Synthesis& run, const MemberWrite& m, uint32_t h, uint32_t l, uint32_t j, int32_t i,
                     int32_t f) {
    // The member may start later or end earlier than the body, so body frames without a matching
    // member frame are left unwritten.
    const int32_t sf = f + m.offset;
    const int32_t memberFrames = NoteDataFrameCount(m.memberBody);
    if (sf < 0 || sf >= memberFrames) return;
    const DLHarmonicData* source = m.memberBody->harmonics[h];
    DLHarmonicData* target = run.body->harmonics[h];
    const float a = LayerFrequency(m.memberBody, source, l, sf);
    const float b = m.reference;
    // The test uses the pitch at output frame i, not at f, so all frames filled in one back-fill
    // make the same choice. At a reference of 440 Hz the limit is 440 / 1731.7, about 0.25 Hz.
    const bool near = std::fabs(PitchAt(run.body, i) - b) < b / kOneCentDivisor;
    target->frequency[static_cast<size_t>(j) * run.frames + f] =
        DLMapSoundFrequency(m.unpitched, near, a, b, PitchAt(run.body, f), m.followR);

    uint32_t phase = source->phase[static_cast<size_t>(l) * memberFrames + sf];
    DLNoteData* copy = run.copy;
    const bool copyHas = copy != nullptr && h < copy->harmonicCount && j < copy->layerCounts[h] &&
                         f < NoteDataFrameCount(copy);
    if (copyHas) {
        const int32_t copyFrames = NoteDataFrameCount(copy);
        // Until frame f is written, its cell in this row holds the running phase correction left
        // by frame f - 1, as a plain number in 1/10000 radian and not as a packed pair. Frames
        // must therefore be handled in ascending order, and the cell must be read before the final
        // phase replaces it.
        uint32_t* copyPhase = copy->harmonics[h]->phase + static_cast<size_t>(j) * copyFrames;
        if (!m.unpitched) {
            const float d = FrameDuration(copy, f);
            const float step = m.memberBody->timeStep;
            // The first frame of the body or of the member starts with no correction, so whatever
            // the cell holds is ignored.
            const bool fresh = f == 0 || sf == 0;
            if (std::fabs(d - step) > kStepTolerance) {
                const double correction = fresh ? 0.0 : copyPhase[f] / 10000.0;
                if (correction != 0.0) {
                    double left = 0.0;
                    double right = 0.0;
                    DLUnpackPhasePair(phase, &left, &right);
                    DLPackPhasePair(&phase, left + correction, right + correction);
                }
                if (f + 1 < run.frames && f + 1 < copyFrames) {
                    // A frame that lasts longer or shorter than the member's step moves the phase
                    // by the time difference times the angular frequency. With d = 0.006, step =
                    // 0.005 and a = 100 Hz this adds 0.001 * 2 pi * 100 = 0.628, stored for the
                    // next frame as 6283.
                    const double next = WrapPhase(correction + (d - step) * kTwoPi * a);
                    copyPhase[f + 1] = static_cast<uint32_t>(next * 10000.0 + 0.5001);
                }
            } else if (f + 1 < run.frames && f + 1 < copyFrames) {
                // Equal durations add no drift, but a correction gathered earlier must still be
                // handed on, or the phase would jump back at the next frame of different length.
                copyPhase[f + 1] = fresh ? 0 : copyPhase[f];
            }
        }
        // This overwrites the carried correction, so it has to come after both branches above have
        // read it.
        copyPhase[f] = phase;
        const float unmapped = m.unpitched ? source->frequency[l] : a;
        copy->harmonics[h]->frequency[static_cast<size_t>(j) * NoteDataPitchFrameCount(copy) +
                                      (NoteDataPitchFrameCount(copy) == copyFrames ? f : 0)] = unmapped;
    }
    // The body's own phase row is written only under this flag; the copy receives the phase in
    // either case.
    if ((run.body->flags & kShiftFrequenciesBit) != 0) target->phase[static_cast<size_t>(j) * run.frames + f] = phase;
}

}  // namespace

// For example, a = 880, b = 440 and c = 220 give 440 for a pitched sound, keeping the ratio to the
// reference. An unpitched layer shifts by the difference instead: a = 3000, b = 440, c = 880 and d
// = 1 give 3440. A zero reference returns a, which avoids the division.
float DLMapSoundFrequency(bool unpitched, bool near, float a, float b, float c, float d) {
    if (unpitched && d > 0.0f) return std::clamp(a + (c - b) * d, 5.0f, 24000.0f);
    if (unpitched || near || b == 0.0f) return a;
    return a * c / b;
}

bool DLNoteKeepsOwnHarmonics(const SoundSource* sources, const uint16_t* count, const DLNoteData* body) {
    if (body != nullptr && (body->flags & kSoundNoteBit) != 0) return false;
    if (sources == nullptr || count == nullptr || *count == 0) return true;
    for (uint16_t i = 0; i < *count && i < kSoundSourceLimit; ++i) {
        const EffectEntry* entry = sources[i].entry;
        if (entry == nullptr || entry->currentSlots == nullptr) continue;
        const EffectSlot& first = entry->currentSlots[0];
        // An envelope keeps the own harmonics even if its constant is 100, since the level is then
        // worked out per frame and can leave a remainder for them.
        if (first.envelope == nullptr && first.value >= 100.0f) return false;
    }
    return true;
}

uint8_t DLAllocateSoundLayers(const DLNoteData* body, SoundSource* sources, const uint16_t* count,
                              uint8_t* newCounts, uint8_t* ownCounts, int32_t mode) {
    if (body == nullptr || newCounts == nullptr || ownCounts == nullptr) return 0;
    // The own counts are saved here because the body's layerCounts no longer tell own layers from
    // added ones once the body has been grown.
    std::memcpy(ownCounts, body->layerCounts, kMaxHarmonics);
    const bool keep = DLNoteKeepsOwnHarmonics(sources, count, body);
    if (keep) {
        std::memcpy(newCounts, body->layerCounts, kMaxHarmonics);
    } else {
        std::memset(newCounts, 0, kMaxHarmonics);
    }
    uint32_t harmonics = keep ? body->harmonicCount : 0;
    const uint16_t n = (sources != nullptr && count != nullptr) ? std::min<uint16_t>(*count, kSoundSourceLimit) : 0;

    int32_t loop = -1;
    // Only mode 0 looks for a loop sound, and the search stops at the first; later loop sounds
    // share the budget of the others.
    for (uint16_t i = 0; mode == 0 && i < n && loop < 0; ++i) {
        if (IsLoopSound(sources[i])) loop = i;
    }
    uint32_t cap = kCapPlain;
    if (mode == kSoundModeWaitLoad) {
        cap = kCapWaitLoad;
    } else if (mode != 0) {
        cap = kCapOtherModes;
    } else if (loop >= 0) {
        cap = kLoopBudget + (n > 1 ? kCapExtraWithLoop : 0);
    }
    const uint32_t others = n - (loop >= 0 ? 1u : 0u);
    const uint32_t shared = cap - (loop >= 0 ? kLoopBudget : 0);
    // With one loop sound and two others in mode 0 the cap is 48 + 24 = 72, so the others get 24 /
    // 2 = 12 each. Three sources without a loop sound get 24 / 3 = 8 each. The test avoids
    // dividing by zero when the loop sound is alone.
    const uint32_t otherBudget = others > 0 ? shared / others : 0;

    for (uint16_t i = 0; i < n; ++i) {
        SoundSource& source = sources[i];
        const uint32_t budget = static_cast<int32_t>(i) == loop ? kLoopBudget : otherBudget;
        source.layerBudget = static_cast<uint8_t>(std::min<uint32_t>(budget, 255));
        const DLTrack* record = DLTrackRecord(static_cast<int32_t>(source.track));
        if (record == nullptr || source.notes == nullptr) continue;
        // Usage restarts for each source and is kept per harmonic, so the budget limits the layers
        // one source adds to one harmonic, summed over its member notes.
        uint32_t usage[kMaxHarmonics] = {};
        for (uint32_t k = 0; k < source.notes->count; ++k) {
            const uint32_t index = source.notes->indexes[k];
            // The source holds note indexes rather than notes, so an index beyond the track's
            // current list is passed over.
            if (index >= record->noteLists[0].count) continue;
            const DLNoteData* member = record->noteLists[0].notes[index].part.body;
            if (member == nullptr) continue;
            for (uint32_t h = 0; h < member->harmonicCount; ++h) {
                const auto layers = static_cast<int32_t>(member->layerCounts[h]);
                // Usage never exceeds the budget, so the unsigned subtraction cannot wrap. With a
                // budget of 12, 10 used and 5 layers offered, 2 are taken.
                const int32_t byBudget = usage[h] + layers > budget ? static_cast<int32_t>(budget - usage[h]) : layers;
                // This goes negative when the kept own layers already exceed the cap, such as 30
                // own layers under a cap of 24; the max with 0 below then adds nothing and leaves
                // the own count as it is.
                const int32_t byCap = static_cast<int32_t>(cap) - newCounts[h];
                const int32_t add = std::max(0, std::min({layers, byBudget, byCap}));
                usage[h] += add;
                newCounts[h] = static_cast<uint8_t>(newCounts[h] + add);
            }
            harmonics = std::max<uint32_t>(harmonics, member->harmonicCount);
        }
    }
    return static_cast<uint8_t>(std::min<uint32_t>(harmonics, kMaxHarmonics));
}

bool DLSynthesiseSoundNote(DLNoteData* body, SoundSource* sources, uint16_t count, const uint8_t* ownCounts,
                           const float* referencePitch, uint32_t options, DLNoteData* renderedCopy, int32_t mode,
                           int32_t firstFrame, int32_t endFrame, int32_t loudnessStride, float startTime) {
    if (count == 0 || sources == nullptr || body == nullptr || ownCounts == nullptr) return false;
    count = std::min<uint16_t>(count, kSoundSourceLimit);
    const int32_t frames = NoteDataFrameCount(body);
    const int32_t first = std::max(0, firstFrame);
    const int32_t end = endFrame < 0 ? frames : std::min(endFrame, frames);
    const bool keep = DLNoteKeepsOwnHarmonics(sources, &count, body);

    Synthesis run{};
    run.body = body;
    run.copy = renderedCopy;
    run.frames = frames;
    run.firstFrame = first;
    run.mode = mode;
    run.levelsOnly = (options & kSoundSynthesisLevelsOnly) != 0;
    run.soundNote = (body->flags & kSoundNoteBit) != 0;
    run.ownCounts = ownCounts;
    // Measured before the frame loop rescales the amplitudes. A sound note takes its level from
    // ownSum instead, so it needs no measure here.
    const float ownLoudness = run.soundNote ? 0.0f : DLNoteBodyLoudness(body, ownCounts, loudnessStride);

    // The own layers' sums and pans, before anything changes.
    run.ownSum.assign(static_cast<size_t>(std::max(frames, 0)), 0.0f);
    run.ownPan.assign(run.ownSum.size(), 0);
    std::vector<float> panSum(run.ownSum.size(), 0.0f);
    for (uint32_t h = 0; h < body->harmonicCount; ++h) {
        const DLHarmonicData* harmonic = body->harmonics[h];
        // Rows from the own count on belong to the sounds and must not enter the note's own level;
        // the smaller count also keeps the loop inside the body's rows.
        const uint32_t layers = std::min(ownCounts[h], body->layerCounts[h]);
        for (uint32_t l = 0; l < layers; ++l) {
            const size_t row = static_cast<size_t>(l) * frames;
            for (int32_t f = first; f < end; ++f) {
                const float a = harmonic->amplitude[row + f];
                run.ownSum[f] += a;
                panSum[f] += a * harmonic->pan[row + f];
            }
        }
    }
    for (int32_t f = first; f < end && !run.levelsOnly; ++f) {
        // The amplitude-weighted mean pan, later given to the sounds' layers. Amplitudes 300 at
        // pan 100 and 100 at pan -100 give 20000 / 400 = 50. The floor of 0.1 avoids dividing by
        // zero in a silent frame.
        const float pan = std::round(panSum[f] / std::max(0.1f, run.ownSum[f]));
        run.ownPan[f] = static_cast<int16_t>(std::clamp(pan, -32767.0f, 32767.0f));
    }
    float elapsed = 0.0f;
    // A run that starts in mid-note still needs the time since frame 0, because the onset ramp is
    // measured from there.
    for (int32_t f = 0; f < first; ++f) elapsed += FrameDuration(body, f);

    std::vector<float> scratch;
    // An empty scratch buffer doubles as the sign that no transposition adjustment is wanted; the
    // frame loop tests it before reading referencePitch or formant.
    if (referencePitch != nullptr && body->formant != nullptr) scratch.assign(kTranspositionScratchFloats, 0.0f);
    const bool percussionTarget = NoteDataIsPercussion(body);
    const bool writesFrequencies = !run.levelsOnly && (mode == 0 || mode == kSoundModeWaitLoad);
    uint32_t groupCounts[kSoundSourceLimit];
    for (uint16_t s = 0; s < count; ++s) groupCounts[s] = GroupCount(sources[s].track);

    for (int32_t i = first; i < end; ++i) {
        float weightSum = 0.0f;
        for (uint16_t s = 0; s < count; ++s) {
            // Envelope time advances by the source's own step per frame, not by the body's frame
            // durations.
            sources[s].weight = SourceWeight(sources[s], startTime + static_cast<float>(i) * sources[s].step);
            weightSum += sources[s].weight;
        }
        // What the sounds leave to the own layers: weights 0.3 and 0.5 leave 0.2, and a sum of 1
        // or more leaves nothing.
        const float rest = std::clamp(1.0f - weightSum, 0.0f, 1.0f);

        // A percussion body only has its own layers faded or silenced; no member notes are written
        // into it.
        if (percussionTarget) {
            for (uint32_t h = 0; h < body->harmonicCount; ++h) {
                const uint32_t layers = std::min(ownCounts[h], body->layerCounts[h]);
                for (uint32_t l = 0; l < layers; ++l) {
                    uint16_t& a = body->harmonics[h]->amplitude[static_cast<size_t>(l) * frames + i];
                    if (!keep) a = 0;
                    else if (rest < 1.0f) a = ClampAmplitude(rest * a);
                }
            }
            elapsed += FrameDuration(body, i);
            continue;
        }

        // Own layers, and the sound layers after them cleared for this frame.
        float total = 0.0f;
        uint32_t next[kMaxHarmonics];
        for (uint32_t h = 0; h < body->harmonicCount; ++h) {
            DLHarmonicData* harmonic = body->harmonics[h];
            const uint32_t own = std::min(ownCounts[h], body->layerCounts[h]);
            // The next free row per harmonic. Without own harmonics the sounds start at row 0 and
            // reuse the own rows.
            next[h] = keep ? own : 0;
            for (uint32_t l = 0; l < body->layerCounts[h]; ++l) {
                uint16_t& a = harmonic->amplitude[static_cast<size_t>(l) * frames + i];
                // Clearing the rows first matters because a member may not cover this frame, and a
                // row nobody fills would otherwise keep an old amplitude.
                if (!keep || l >= own) {
                    a = 0;
                    continue;
                }
                a = ClampAmplitude(rest * a);
                total += a;
            }
        }
        if (weightSum == 0.0f) continue;

        for (uint16_t s = 0; s < count; ++s) {
            const SoundSource& source = sources[s];
            const DLTrack* record = DLTrackRecord(static_cast<int32_t>(source.track));
            // Loudness and step are both used as divisors below. The negated comparison also
            // rejects a step that is not a number.
            if (source.weight == 0.0f || record == nullptr || source.notes == nullptr || source.loudness == 0.0f ||
                !(source.step > 0.0f)) {
                continue;
            }
            uint32_t used[kMaxHarmonics] = {};
            uint32_t startOfSource[kMaxHarmonics];
            // Remembers where this source's rows begin, so that the transposition adjustment is
            // given this source's rows and not those of the sources before it.
            std::memcpy(startOfSource, next, sizeof(next));
            float pitchedReference = 0.0f;
            for (uint32_t k = 0; k < source.notes->count; ++k) {
                const uint32_t index = source.notes->indexes[k];
                if (index >= record->noteLists[0].count) continue;
                const DLNote& member = record->noteLists[0].notes[index];
                const DLNoteData* memberBody = member.part.body;
                if (memberBody == nullptr) continue;
                MemberWrite m{};
                m.source = &source;
                m.member = &member;
                m.memberBody = memberBody;
                // With a step of 0.005, a member starting at 0.5 s lies 100 frames in; with a
                // firstFrame of 120 the offset is 20, so body frame 0 reads member frame 20.
                m.offset = source.firstFrame - static_cast<int32_t>(std::lround(member.start / source.step));
                const int32_t sf = i + m.offset;
                const int32_t memberFrames = NoteDataFrameCount(memberBody);
                if (sf < 0 || sf >= memberFrames) continue;
                // Dividing by weightSum shares the level out between the sources. Weights 0.3 and
                // 0.5 give the first 0.375 * 0.8 = 0.3, its plain weight, while two weights of 0.9
                // give 0.5 each instead of overshooting. The loudness ratio brings the sound to
                // the note's level; a sound note uses its own sum over 4000 in place of that.
                const float scale = run.soundNote
                                        ? source.weight / weightSum * (run.ownSum[i] / 4000.0f)
                                        : source.weight / weightSum * ownLoudness * (1.0f - rest) / source.loudness;
                m.reference = source.referenceFrequency != 0.0f ? source.referenceFrequency : member.part.frequency;
                // Either of the two bits is enough to make the member unpitched.
                m.unpitched = (memberBody->flags & kUnpitchedBits) != 0;
                // Unpitched members follow the pitch fully in a sound note, unless their track has
                // two or more groups. Otherwise they follow by the remaining own share, so at rest
                // 0 they keep their frequencies.
                m.followR = run.soundNote && !(m.unpitched && groupCounts[s] >= 2) ? 1.0f : rest;
                if (!m.unpitched && pitchedReference == 0.0f) pitchedReference = m.reference;

                const uint32_t harmonics = std::min<uint32_t>(memberBody->harmonicCount, body->harmonicCount);
                for (uint32_t h = 0; h < harmonics; ++h) {
                    const DLHarmonicData* from = memberBody->harmonics[h];
                    DLHarmonicData* to = body->harmonics[h];
                    for (uint32_t l = 0; l < memberBody->layerCounts[h]; ++l) {
                        // The budget counts across all members of the source in this frame, and
                        // the row limit guards against writing past the body's allocated layers.
                        // Further layers of this harmonic are dropped.
                        if (used[h] >= source.layerBudget || next[h] >= body->layerCounts[h]) break;
                        const uint32_t j = next[h]++;
                        ++used[h];
                        const float a = scale * from->amplitude[static_cast<size_t>(l) * memberFrames + sf];
                        to->amplitude[static_cast<size_t>(j) * frames + i] = ClampAmplitude(a);
                        total += a;
                        if (run.levelsOnly) continue;
                        to->pan[static_cast<size_t>(j) * frames + i] = run.ownPan[i];
                        if (!writesFrequencies) continue;
                        const bool backFill = i == first && first > 0;
                        // When a run starts in mid-note, its first frame also fills frequency and
                        // phase from renderedFrames up to i. With renderedFrames 80 and first 100,
                        // frames 80 to 100 are written in ascending order, as the phase correction
                        // carried from cell to cell requires.
                        const int32_t from0 = backFill ? std::clamp(body->renderedFrames, 0, i) : i;
                        for (int32_t f = from0; f <= i; ++f) WriteLayerFrame(run, m, h, l, j, i, f);
                    }
                }
            }
            if (!scratch.empty() && pitchedReference > 0.0f && referencePitch[i] > 0.0f) {
                uint8_t startCounts[kMaxHarmonics] = {};
                uint8_t endCounts[kMaxHarmonics] = {};
                for (uint32_t h = 0; h < body->harmonicCount; ++h) {
                    startCounts[h] = static_cast<uint8_t>(startOfSource[h]);
                    endCounts[h] = static_cast<uint8_t>(next[h]);
                }
                // The source's reference is scaled by formant over referencePitch at this frame:
                // 440 with formant 300 and referencePitch 200 gives 660. The reference comes from
                // the first pitched member that covers the frame, so a source with only unpitched
                // members is not adjusted.
                const float from = pitchedReference * body->formant[i] / referencePitch[i];
                NoteFrameAdjustForTransposition(body, i, scratch.data(), startCounts, endCounts, from,
                                                PitchAt(body, i));
            }
        }

        // Onset matching: the sound's attack stands over the first 0.1 s, then the frame's total follows
        // the note's own by 0.3 s.
        if ((body->flags & kNoOnsetMatchBits) == 0 && total != 0.0f) {
            float ramp = 0.0f;
            if (elapsed < kOnsetKeptSeconds) {
                ramp = 1.0f;
            } else if (elapsed < kOnsetEndSeconds) {
                ramp = (kOnsetEndSeconds - elapsed) / (kOnsetEndSeconds - kOnsetKeptSeconds);
            }
            const float kept = ramp * (1.0f - rest);
            // At 0.2 s the ramp is 0.5. With rest 0, a total of 2000 and an own sum of 1000, the
            // target is 0.5 * 2000 + 0.5 * 1000 = 1500, so the factor is 0.75. The check for a
            // zero total above protects this division.
            const float factor = (kept * total + (1.0f - kept) * run.ownSum[i]) / total;
            for (uint32_t h = 0; h < body->harmonicCount && factor != 1.0f; ++h) {
                // A cut applies to all rows, but a raise starts after the own count, so kept own
                // layers are not lifted above their remaining share.
                const uint32_t from = factor < 1.0f ? 0 : std::min(ownCounts[h], body->layerCounts[h]);
                for (uint32_t l = from; l < body->layerCounts[h]; ++l) {
                    uint16_t& a = body->harmonics[h]->amplitude[static_cast<size_t>(l) * frames + i];
                    a = ClampAmplitude(factor * a);
                }
            }
        }
        elapsed += FrameDuration(body, i);
    }
    return keep;
}
