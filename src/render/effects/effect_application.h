// Applying effect entries to a render body (the per-voice copy of a note body that rendering owns):
// the time effects that warp the per-frame durations, and the fixed pass structure that hands every
// other entry to the applier of its type (phase pass, sound passes around the synthesis of the voice's
// sounds, repair pass on summed amplitudes), with combos expanded into their active steps. Neutral
// entries are skipped; an entry that cannot be applied is skipped silently.
// Relies on render/effects/ (class tests, gathering, dispatch, scratch table), sounds/sound_synthesis.h,
// document/timing/chord_track.h and document/ (body copies, phase refresh). Takes no lock but the scratch
// table's; main thread (edits, previews) or an export render task, each on its own render body.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

struct DLNote;
struct DLNoteData;
struct EffectEnvelope;
struct SoundSource;

// Combos nest at most this deep; deeper steps are ignored.
constexpr uint32_t kEffectDepthLimit = 8;

// What one call of DLApplyNoteEffects is asked to do, beyond the list itself.
struct NoteEffectParameters {
    bool levelOnly;                   // only level types act, no phase pass (the amplitude preview)
    int32_t firstFrame;               // body-relative; negative = 0
    int32_t endFrame;                 // exclusive; negative = the body's frame count
    int32_t frameStep;                // 1 in rendering; previews sample every n-th frame
    bool keepDataPitchCopy;           // save the data pitch for the sounds' synthesis
    uint8_t* refreshed;               // out: set to 1 when the phases were refreshed; may be null
    SoundSource* sounds;              // the voice's sounds, null when none
    uint16_t soundCount;
    const uint8_t* ownLayerCounts;    // 48 values: layers the note's own data takes per harmonic
    const EffectEntry* voiceEffect;   // the voice's added-sound entry; null for the main voice
    uint8_t voiceIndex;               // which voice of voiceEffect, 0-based
    bool changed;                     // the preceding DLApplyTimeEffects changed the body
};

// The state one entry is dispatched with: where in the pass structure it is, what the voice is, and
// the flags the appliers raise.
struct EffectPassState {
    const DLNote* note;             // may be null
    float noteStart;                // track seconds of the note's start
    uint8_t phasePass;              // 0, or 1 for Shift Phase
    uint8_t soundPass;              // 0 before the voice's sounds are synthesised, 1 after
    uint8_t repairPass;             // 1 while the summed amplitudes are in repairBuffer
    bool hasSound;                  // the voice has at least one sound
    bool levelOnly;
    int32_t firstFrame;             // body-relative frame range [firstFrame, endFrame)
    int32_t endFrame;
    int32_t frameStep;
    int32_t mode;                   // the render mode (modes 0 and 8 move harmonic frequencies with pitch)
    float voiceParameter;           // Reverb/Delay: (voice + 1) / voices; Chord: semitone offset
    const EffectEntry* voiceEffect; // the voice's added-sound entry; null for the main voice
    uint8_t voiceIndex;
    float* repairBuffer;            // summed amplitudes (DLRepairBufferFill) in repair pass 1, else null
    float* repairSecond;            // the buffer's second array
    uint32_t depth;                 // combo nesting of the entry being dispatched
    // Raised by appliers:
    bool changed;                   // the body's pitch or frames changed
    bool pitchMoved;                // the target pitch moved
    bool snapped;                   // the note was snapped to a scale or chord
    bool wholeRange;                // the change reaches beyond the frame range
};

// Gives each entry with both times negative the note's span, then prepares each entry for the body's
// frame durations (DLPrepareWarpEffect at depth 0). With makeReferenceCopy, the body's reference copy
// is made first when it has none. Returns true when an entry changed the body. False for a null body.
bool DLApplyTimeEffects(DLNoteData* body, const DLNote* note, EffectEntry* entries, uint16_t count,
                        bool makeReferenceCopy);

// Applies one time entry to the body's per-frame durations: Warp Time and Fit To Bars go to their
// warps; a combo recurses into its active steps at the combo's position (first constant / 100) with
// depth + 1. Skips a neutral entry of constants; nothing at depth kEffectDepthLimit or more. noteStart:
// track seconds. Returns true when the body changed.
bool DLPrepareWarpEffect(DLNoteData* body, const EffectEntry* entry, uint32_t depth, float noteStart);

// Applies the list to the render body through the pass structure (track -1 = current; nothing for a
// bad track or a null body; an empty list only runs for a pitched body on a track that follows its
// chord track). makeReferenceCopy: make the body's reference copy first when the entries reshape it
// (not in levelOnly), and refresh the phases at the end when something changed. mode and
// voiceParameter go to the appliers. parameters may not be null.
void DLApplyNoteEffects(DLNoteData* body, const DLNote* note, int32_t track, EffectEntry* entries, uint16_t count,
                        bool makeReferenceCopy, int32_t mode, float voiceParameter, NoteEffectParameters* parameters);

// Dispatches one entry to the applier of its type when the type acts in the state's passes; expands a
// combo into its steps. Skips a neutral entry of constants; nothing at depth kEffectDepthLimit or more.
void DLApplyEffectEntry(DLNoteData* body, int32_t track, const EffectEntry* entry, EffectPassState* state);

// Applies a temporary entry of type (3 Pitch To Scale, 61440, or 1 Vibrato) whose first value is
// value x envelopeScale and, when envelope is given, a copy of its points each scaled by envelopeScale;
// range: {start, end} in track seconds, or null for the note's span. Frames [firstFrame, endFrame) of
// the body. Returns true when the applier changed the body. False when the entry cannot be made.
bool DLApplyPitchEffectOnce(uint32_t type, DLNoteData* body, int32_t track, const EffectEnvelope* envelope,
                            const float* range, int32_t mode, int32_t firstFrame, int32_t endFrame, float noteStart,
                            float value, float envelopeScale);

// Options of DLVisitComboSteps.
constexpr uint32_t kComboStepsConstantsOnly = 1;   // step entries without envelopes
constexpr uint32_t kComboStepsActiveOnly = 2;      // only steps active at the combo's position
constexpr uint32_t kComboStepsUntilSound = 4;      // stop at the first step that adds sound

// Calls visit(context, stepKey, stepEntry) for each step, in order, of the combo entry's palette item
// whose type is one of the typeCount wanted types (typeCount 0: any type), with the options above:
// stepEntry is the step made into an entry (DLEffectFromPaletteStep at the combo's own position,
// first constant / 100, released after the call), or null when it cannot be made. Nothing for an
// entry without a palette item or steps.
void DLVisitComboSteps(const EffectEntry* combo, const uint32_t* types, uint32_t typeCount, uint32_t options,
                       void (*visit)(void* context, EffectKey stepKey, const EffectEntry* stepEntry), void* context);
