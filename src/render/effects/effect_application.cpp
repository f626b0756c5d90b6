// Applying effect entries to a render body (see effect_application.h). The pass structure, the combo
// expansion and the chord snap live here; the per-type work is the appliers' (effect_applier_table.h).
#include "render/effects/effect_application.h"

#include <cstdlib>
#include <cstring>

#include "document/timing/chord_track.h"
#include "document/effect_type_constants.h"
#include "document/harmonics/harmonic_phase_refresh.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "render/effects/effect_applier_table.h"
#include "render/effects/effect_class_tests.h"
#include "render/effects/effect_entry_dispatch.h"
#include "render/effects/effect_gathering.h"
#include "render/effects/effect_key.h"
#include "document/effects/effect_neutrality.h"
#include "render/effects/effect_scratch_table.h"
#include "render/effects/palette_step_entry.h"
#include "document/effects/palette_entry.h"
#include "document/effects/palette_steps.h"
#include "sounds/sound_synthesis.h"

namespace {

// A type no entry has: the added-sound type of the main voice.
constexpr uint32_t kNoVoiceType = 0xFFFFFFFF;

// Without a note, times count from 0, so the spans built from this start are relative to the body.
float NoteStartOf(const DLNote* note) { return note != nullptr ? note->placementStart : 0.0f; }

// Gives entries whose times are both unset the note's span.
void GiveNoteSpan(EffectEntry* entries, uint16_t count, const DLNoteData* body, float noteStart) {
    if (entries == nullptr) return;
    // Start 3.0 with 200 frames of 0.01 s gives an end of 5.0. The span rests on the single time
    // step of the body, not on per-frame durations.
    const float spanEnd = noteStart + static_cast<float>(NoteDataFrameCount(body)) * body->timeStep;
    for (uint16_t i = 0; i < count; ++i) {
        // One time of 0 or more is enough to leave the entry as it is. The span is written into
        // the caller's list, so a list that has been through here once keeps its first span on a
        // later call.
        if (entries[i].start >= 0.0f || entries[i].end >= 0.0f) continue;
        entries[i].start = noteStart;
        entries[i].end = spanEnd;
    }
}

// The body's copy from before its effects: all options off, frame durations kept.
void MakeReferenceCopy(DLNoteData* body) {
    // An existing copy stays. When DLApplyTimeEffects has made one, DLApplyNoteEffects therefore
    // keeps working against the body from before the warps.
    if (body->preEffectCopy != nullptr) return;
    NoteDataCopy(body, &body->preEffectCopy, false, false, false, 0, nullptr, false, -1.0f, -1.0f, true);
}

// The first constant of an entry's current slots; 0 without slots.
float FirstConstant(const EffectEntry* entry) {
    return entry->currentSlots != nullptr ? entry->currentSlots[0].value : 0.0f;
}

// Whether an entry (or combo step) of the key takes part in the state's passes, by its classes.
bool TakesPart(EffectKey key, const DLNoteData* body, const EffectPassState* state) {
    // The phase and repair tests are equalities, so a key passes for one value of each pass
    // counter and its work is not repeated in the other. The sound pass is not tested here but in
    // DLApplyEffectEntry.
    if (DLEffectIsPhaseShift(key) != (state->phasePass == 1)) return false;
    if (DLEffectIsRepair(key) != (state->repairPass == 1)) return false;
    if (state->levelOnly && !DLEffectIsLevel(key)) return false;
    if (NoteDataIsPercussion(body) && !EffectKeyAppliesToPercussion(key)) return false;
    return true;
}

// Builds a temporary entry from a combo step, dispatches it one level deeper and frees it.
void DispatchStep(DLNoteData* body, int32_t track, const EffectEntry* combo, const PaletteEntry* palette,
                  uint32_t step, float position, EffectPassState* state) {
    // Zeroed first because the free below runs whether or not the step could be built.
    EffectEntry temporary{};
    if (DLEffectFromPaletteStep(&temporary, combo, palette, step, false, position)) {
        // Raised only around the call, so the next step of the same combo starts from the same
        // depth while a nested combo counts towards kEffectDepthLimit.
        ++state->depth;
        DLApplyEffectEntry(body, track, &temporary, state);
        --state->depth;
    }
    DLEffectEntryFree(&temporary);
}

// Among the steps after m, the ordinal of step s among those of its type, and how many there are.
void LaterOccurrences(const PaletteEntry* palette, int32_t m, uint32_t s, uint32_t* ordinal, uint32_t* total) {
    const uint32_t type = EffectKeyType(palette->steps[s].key);
    *ordinal = 0;
    *total = 0;
    // Counting starts after m and includes s itself. For step types A, B, C, B, B with m = 0 and s
    // = 3, the ordinal is 1 and the total 3.
    for (uint32_t i = static_cast<uint32_t>(m) + 1; i < palette->stepCount; ++i) {
        if (EffectKeyType(palette->steps[i].key) != type) continue;
        if (i < s) ++*ordinal;
        ++*total;
    }
}

// Expands a combo into its steps for the current voice: the walk ends at a step that adds sound
// other than the voice's own; from the voice's own added-sound step m on, steps of a type that occurs
// more than once take turns from voice to voice, and an echo voice's steps grow with its parameter.
void ApplyCombo(DLNoteData* body, int32_t track, const EffectEntry* combo, EffectPassState* state) {
    const PaletteEntry* palette = PaletteEntryFind(combo->key);
    if (palette == nullptr || palette->steps == nullptr) return;
    // The main voice gets a type that no step matches, so m stays -1 and the first step that adds
    // sound ends its walk.
    const uint32_t voiceType = state->voiceEffect != nullptr ? EffectKeyType(state->voiceEffect->key) : kNoVoiceType;
    const bool echoVoice = voiceType == kEffectReverb || voiceType == kEffectDelay;
    int32_t m = -1;
    // The first step of the voice's type wins when the combo holds several.
    for (uint32_t s = 0; s < palette->stepCount && m < 0; ++s) {
        if (EffectKeyType(palette->steps[s].key) == voiceType) m = static_cast<int32_t>(s);
    }
    const float position = FirstConstant(combo) / 100.0f;
    for (uint32_t s = 0; s < palette->stepCount; ++s) {
        const EffectKey stepKey = palette->steps[s].key;
        const uint32_t stepType = EffectKeyType(stepKey);
        const bool addsSound = DLEffectAddsSound(stepType);
        // This returns rather than skips, so what follows another voice's sound step is left out
        // too. With steps Low Pass, Reverb, High Pass, the main voice gets Low Pass alone, while a
        // Reverb voice goes on to High Pass.
        if (addsSound && stepType != voiceType) return;
        if (m >= 0 && static_cast<int32_t>(s) > m) {
            uint32_t ordinal = 0;
            uint32_t total = 0;
            LaterOccurrences(palette, m, s, &ordinal, &total);
            // With two steps of one type after m, voices 0 and 2 take the first and voices 1 and 3
            // the second. The turn is settled before TakesPart, so the count covers steps that sit
            // out this pass and a voice keeps its choice from pass to pass.
            if (total > 1 && ordinal != state->voiceIndex % total) continue;
        }
        if (!TakesPart(stepKey, body, state)) continue;
        float stepPosition = position;
        // At position 0.8, the second of four echo voices has parameter 0.5 and gets 0.4. Steps
        // before m and steps that add sound keep the full position.
        if (m >= 0 && static_cast<int32_t>(s) >= m && echoVoice && !addsSound) stepPosition *= state->voiceParameter;
        // Tested at the scaled position, so a step can be inactive for an early echo and active
        // for a later one.
        if (!PaletteStepIsActive(palette, s, stepPosition)) continue;
        DispatchStep(body, track, combo, palette, s, stepPosition, state);
    }
}

// The chord snap after the sounds: a pitched note on a track that follows its chord track is pulled to
// the chord in force unless an entry already snapped it.
void SnapToChordTrack(DLNoteData* body, const DLTrack* record, int32_t track, EffectPassState* state) {
    if (state->levelOnly || NoteDataIsPercussion(body)) return;
    // A body with this flag is left at its own pitch.
    if ((body->flags & kNoteDataShiftFrequencies) != 0) return;
    if ((record->flags & kTrackFlagAutoScale) == 0 || state->snapped) return;
    if (!DLChordTrackActiveAt(track, body->layerBlock[0].layerId, state->noteStart)) return;
    // The call runs on a state of its own, so flags raised there do not reach this one. Its result
    // only tells whether the body changed, and the flags below are set by hand on success.
    if (!DLApplyPitchEffectOnce(kEffectPitchToScale, body, track, nullptr, nullptr, state->mode, state->firstFrame,
                                state->endFrame, state->noteStart, 100.0f, 1.0f)) {
        return;
    }
    state->changed = true;
    state->snapped = true;
    // Makes the closing phase refresh cover the whole body instead of the frame range.
    state->wholeRange = true;
}

// Runs one pass over the list.
void RunPass(DLNoteData* body, int32_t track, EffectEntry* entries, uint16_t count, EffectPassState* state) {
    for (uint16_t i = 0; i < count; ++i) {
        if (!TakesPart(entries[i].key, body, state)) continue;
        // Each list entry starts at the top level; only DispatchStep raises the depth.
        state->depth = 0;
        DLApplyEffectEntry(body, track, &entries[i], state);
    }
}

}  // namespace

bool DLApplyTimeEffects(DLNoteData* body, const DLNote* note, EffectEntry* entries, uint16_t count,
                        bool makeReferenceCopy) {
    if (body == nullptr) return false;
    // Comes before the test for a missing list, so a body without entries still gets its copy, and
    // before any warp, so the copy holds the unwarped durations.
    if (makeReferenceCopy) MakeReferenceCopy(body);
    if (entries == nullptr) return false;
    const float noteStart = NoteStartOf(note);
    GiveNoteSpan(entries, count, body, noteStart);
    bool changed = false;
    for (uint16_t i = 0; i < count; ++i) {
        // Entries run in list order, each on the durations the previous one left, and an earlier
        // change does not stop the later ones. The result is meant for
        // NoteEffectParameters::changed.
        if (DLPrepareWarpEffect(body, &entries[i], 0, noteStart)) changed = true;
    }
    return changed;
}

bool DLPrepareWarpEffect(DLNoteData* body, const EffectEntry* entry, uint32_t depth, float noteStart) {
    if (depth >= kEffectDepthLimit || body == nullptr || entry == nullptr) return false;
    if (EffectEntryIsNeutral(entry, true)) return false;
    const uint32_t type = EffectKeyType(entry->key);
    if (type != kEffectTypeCombo) {
        const EffectWarpApplier warp = DLEffectWarpApplierFor(type);
        // A type without a warp applier reports no change, so a mixed list can be passed in whole.
        return warp != nullptr && warp(body, entry, noteStart);
    }
    const PaletteEntry* palette = PaletteEntryFind(entry->key);
    if (palette == nullptr || palette->steps == nullptr) return false;
    const float position = FirstConstant(entry) / 100.0f;
    bool changed = false;
    // Unlike ApplyCombo, this walk knows no voice: it goes on past steps that add sound, takes no
    // turns and uses the combo's position unscaled.
    for (uint32_t s = 0; s < palette->stepCount; ++s) {
        if (!PaletteStepIsActive(palette, s, position)) continue;
        EffectEntry temporary{};
        if (DLEffectFromPaletteStep(&temporary, entry, palette, s, false, position) &&
            DLPrepareWarpEffect(body, &temporary, depth + 1, noteStart)) {
            changed = true;
        }
        DLEffectEntryFree(&temporary);
    }
    return changed;
}

// Up to four passes run in a fixed order: entries before the sounds, then synthesis and chord
// snap, entries after the sounds, repairs on summed amplitudes, and last the phase shifts. The
// phase refresh follows once all passes are done, since it compares the finished body with the
// reference copy.
void DLApplyNoteEffects(DLNoteData* body, const DLNote* note, int32_t track, EffectEntry* entries, uint16_t count,
                        bool makeReferenceCopy, int32_t mode, float voiceParameter, NoteEffectParameters* parameters) {
    if (body == nullptr || parameters == nullptr) return;
    const int32_t resolved = DLResolveTrack(track);
    if (resolved < 0) return;
    const DLTrack* record = &DLTracks[resolved];
    // A null list counts as empty, so the loops below never index it.
    if (entries == nullptr) count = 0;
    const bool followsChord = (record->flags & kTrackFlagAutoScale) != 0;
    // An empty list still matters for a pitched body on a chord-following track, because of the
    // snap. Otherwise the call ends here, before any synthesis.
    if (count == 0 && (NoteDataIsPercussion(body) || !followsChord)) return;
    const NoteEffectParameters& p = *parameters;

    // The reference copy keeps the body as it was, so that refreshed phases continue from it.
    const bool keepsReference =
        makeReferenceCopy && !p.levelOnly && DLNoteNeedsReferenceCopy(body, note, true, resolved);
    if (keepsReference) MakeReferenceCopy(body);

    const bool hasSound = p.sounds != nullptr && p.soundCount > 0;
    float* dataPitchCopy = nullptr;
    const size_t pitchFrames = static_cast<size_t>(NoteDataPitchFrameCount(body));
    // Taken before the first pass, since appliers may change the data pitch before synthesis reads
    // it. If the allocation fails, synthesis simply receives null.
    if (p.keepDataPitchCopy && hasSound && body->formant != nullptr && pitchFrames != 0) {
        dataPitchCopy = static_cast<float*>(std::malloc(pitchFrames * sizeof(float)));
        if (dataPitchCopy != nullptr) std::memcpy(dataPitchCopy, body->formant, pitchFrames * sizeof(float));
    }

    const float noteStart = NoteStartOf(note);
    GiveNoteSpan(entries, count, body, noteStart);
    const int32_t frames = NoteDataFrameCount(body);

    EffectPassState state{};
    state.note = note;
    state.noteStart = noteStart;
    state.hasSound = hasSound;
    state.levelOnly = p.levelOnly;
    state.firstFrame = p.firstFrame < 0 ? 0 : p.firstFrame;
    // A negative end becomes the frame count; any other value is passed on without clamping, so
    // the caller keeps it within the body.
    state.endFrame = p.endFrame < 0 ? frames : p.endFrame;
    state.frameStep = p.frameStep;
    state.mode = mode;
    state.voiceParameter = voiceParameter;
    state.voiceEffect = p.voiceEffect;
    state.voiceIndex = p.voiceIndex;
    // Seeded with the outcome of the time effects, so that a warp alone is enough to cause the
    // phase refresh.
    state.changed = p.changed;

    const bool repairs = DLNoteHasRepairEffects(body, note, p.frameStep, resolved);
    // The counter triples (phase, sound, repair) run as 0,0,0, then 0,1,0, then 0,1,1, then 1,0,0.
    // Appliers in the phase pass therefore see soundPass 0 although the sounds are already in the
    // body.
    const uint8_t phasePasses = p.levelOnly ? 1 : 2;
    for (uint8_t phase = 0; phase < phasePasses; ++phase) {
        const uint8_t soundPasses = phase == 0 ? 2 : 1;
        for (uint8_t sound = 0; sound < soundPasses; ++sound) {
            const uint8_t repairPasses = (phase == 0 && sound == 1) ? 2 : 1;
            for (uint8_t repair = 0; repair < repairPasses; ++repair) {
                state.phasePass = phase;
                state.soundPass = sound;
                state.repairPass = repair;
                if (repair == 1) {
                    if (!repairs) continue;
                    // Filled only now, so the sums include the synthesised sounds and the work of
                    // the ordinary entries.
                    state.repairBuffer = DLRepairBufferFill(body, &state.repairSecond);
                    // Without a free scratch slot the repairs are skipped for this call.
                    if (state.repairBuffer == nullptr) continue;
                }
                RunPass(body, resolved, entries, count, &state);
                if (repair == 1) {
                    // The sums must go back into the body before the phase pass. The pointers are
                    // then cleared because the state promises null outside the repair pass.
                    DLRepairBufferWriteBack(body, state.repairBuffer);
                    state.repairBuffer = nullptr;
                    state.repairSecond = nullptr;
                }
            }
            // Synthesis and snap happen once per call, between the two sound passes.
            if (phase != 0 || sound != 0) continue;
            if (hasSound) {
                DLSynthesiseSoundNote(body, p.sounds, p.soundCount, p.ownLayerCounts, dataPitchCopy,
                                      p.levelOnly ? kSoundSynthesisLevelsOnly : 0, body->preEffectCopy, mode,
                                      state.firstFrame, state.endFrame, p.frameStep, noteStart);
                // Set whatever the synthesis did, so a voice with sounds counts as changed.
                state.changed = true;
            }
            // Follows synthesis so that the snap finds the sounds in the body. An entry of the
            // first sound pass that raised snapped prevents it.
            SnapToChordTrack(body, record, resolved, &state);
        }
    }
    std::free(dataPitchCopy);

    if (!keepsReference || !state.changed) return;
    // A pair of -1 asks for the whole body; otherwise only the edited frames are refreshed.
    const int32_t first = state.wholeRange ? -1 : state.firstFrame;
    const int32_t end = state.wholeRange ? -1 : state.endFrame;
    NoteDataRefreshPhases(body, state.pitchMoved, body->preEffectCopy, nullptr, resolved, first, end);
    if (p.refreshed != nullptr) *p.refreshed = 1;
}

void DLApplyEffectEntry(DLNoteData* body, int32_t track, const EffectEntry* entry, EffectPassState* state) {
    if (body == nullptr || entry == nullptr || state == nullptr) return;
    if (state->depth >= kEffectDepthLimit) return;
    if (EffectEntryIsNeutral(entry, true)) return;
    const uint32_t type = EffectKeyType(entry->key);
    // Combos branch off before the pass test, as each step comes back through this function and is
    // judged by its own type.
    if (type == kEffectTypeCombo) {
        ApplyCombo(body, track, entry, state);
        return;
    }
    if (!DLEffectTypeActsInPass(type, state)) return;
    const EffectApplier applier = DLEffectApplierFor(type);
    if (applier != nullptr) applier(body, track, entry, state);
}

// Calls the applier directly, without the neutral and pass tests of DLApplyEffectEntry, so a value
// that would count as neutral still reaches it.
bool DLApplyPitchEffectOnce(uint32_t type, DLNoteData* body, int32_t track, const EffectEnvelope* envelope,
                            const float* range, int32_t mode, int32_t firstFrame, int32_t endFrame, float noteStart,
                            float value, float envelopeScale) {
    if (body == nullptr) return false;
    EffectEntry temporary{};
    temporary.key = type;
    // Without a range both times stay negative and go to the applier like that; GiveNoteSpan is
    // not involved.
    temporary.start = range != nullptr ? range[0] : -1.0f;
    temporary.end = range != nullptr ? range[1] : -1.0f;
    if (!EffectEntryAllocSlots(&temporary, DLEffectValueCount(type), 0)) return false;
    // Current and base slots get the same scaled constant: value 50 with scale 0.5 gives 25 in
    // both.
    temporary.currentSlots[0].value = value * envelopeScale;
    temporary.baseSlots[0].value = value * envelopeScale;
    if (envelope != nullptr && envelope->count > 0 && envelope->points != nullptr) {
        EffectSlot& slot = temporary.currentSlots[0];
        if (!EffectEnvelopeReserve(&slot.envelope, envelope->count)) {
            DLEffectEntryFree(&temporary);
            return false;
        }
        for (uint32_t i = 0; i < envelope->count; ++i) {
            // Points are copied, so freeing the temporary entry leaves the caller's envelope
            // alone. Only values are scaled, not times: a point of 80 at scale 0.5 becomes 40 at
            // the same time.
            slot.envelope->points[i] = EffectPoint{envelope->points[i].time, envelope->points[i].value * envelopeScale};
        }
        slot.envelope->count = envelope->count;
        slot.envelope->scale = envelope->scale;
    }
    EffectPassState state{};
    state.noteStart = noteStart;
    state.firstFrame = firstFrame < 0 ? 0 : firstFrame;
    state.endFrame = endFrame < 0 ? NoteDataFrameCount(body) : endFrame;
    state.frameStep = 1;
    state.mode = mode;
    // Presents the body as one whose sounds are already synthesised, which places the applier in
    // the later sound pass.
    state.soundPass = 1;
    state.hasSound = true;
    const EffectApplier applier = DLEffectApplierFor(type);
    if (applier != nullptr) applier(body, track, &temporary, &state);
    DLEffectEntryFree(&temporary);
    // Only this flag leaves the function; a caller that needs the others sets them itself.
    return state.changed;
}

// Visits a single level: a nested combo is handed over as a step, not expanded.
void DLVisitComboSteps(const EffectEntry* combo, const uint32_t* types, uint32_t typeCount, uint32_t options,
                       void (*visit)(void* context, EffectKey stepKey, const EffectEntry* stepEntry), void* context) {
    if (combo == nullptr || visit == nullptr) return;
    const PaletteEntry* palette = PaletteEntryFind(combo->key);
    if (palette == nullptr || palette->steps == nullptr) return;
    const float position =
        combo->currentSlots != nullptr ? combo->currentSlots[0].value / 100.0f : 0.0f;
    for (uint32_t s = 0; s < palette->stepCount; ++s) {
        const EffectKey stepKey = palette->steps[s].key;
        const uint32_t stepType = EffectKeyType(stepKey);
        // Tested before the wanted types, so a step that adds sound ends the walk even when its
        // type was not asked for, and is not visited itself.
        if ((options & kComboStepsUntilSound) != 0 && DLEffectAddsSound(stepType)) return;
        bool wanted = typeCount == 0;
        for (uint32_t i = 0; i < typeCount; ++i) wanted = wanted || types[i] == stepType;
        if (!wanted) continue;
        if ((options & kComboStepsActiveOnly) != 0 && !PaletteStepIsActive(palette, s, position)) continue;
        EffectEntry step{};
        const bool made =
            DLEffectFromPaletteStep(&step, combo, palette, s, (options & kComboStepsConstantsOnly) != 0, -1.0f);
        // The visitor is told of a step that could not be built by a null entry. A built one lives
        // only until the free below, so the visitor must copy what it wants to keep.
        visit(context, stepKey, made ? &step : nullptr);
        DLEffectEntryFree(&step);
    }
}
