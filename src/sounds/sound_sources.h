// The sound sources of a rendered note: for every sound (a type-224 entry, directly or inside a combo)
// acting on the note, the track of the sound's FepCut, the note set of the sound note group used, the
// sound's reference frequency, frame span and loudness; collected per note into at most
// kSoundSourceLimit records and released with it. Relies on sounds/sound_lookup.h (finding and loading
// the sound's track), sounds/sound_measures.h, the palette table and document/ (groups, note sets).
// Main thread or a render task, under the caller's render lock; loading a category Fep takes
// SoundLoadMutex (sound_lookup.h). A note group's cached loudness and reference frequency are written
// without a lock (every writer stores the same values).
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

struct DLNote;
struct DLNoteData;
struct NoteSet;

// Most sources one note gathers.
constexpr uint32_t kSoundSourceLimit = 16;

// Render modes as the sample playback reads them: 1 loads sounds trying the loading lock once and uses
// only the first note of each sound group; 9 loads waiting for the lock and writes frequencies.
constexpr int32_t kSoundModeTryLoad = 1;
constexpr int32_t kSoundModeWaitLoad = 9;

// One sound feeding a note. The array of sources and its 16-bit count belong to the renderer's note
// plan; each record owns its note set and, with fromCombo or ownsCopy, its entry.
struct SoundSource {
    uint32_t track;              // track index of the sound's FepCut
    NoteSet* notes;              // note indexes of the sound note group used (or one note); owned
    const EffectEntry* entry;    // the sound's entry: the caller's, or a copy or temporary owned here
    float referenceFrequency;    // Hz the sound's notes are taken to sound at; 0 = each note's own
    float step;                  // seconds per frame of the sound's first note
    int32_t firstFrame;          // frame span of the set's notes on that step: min of starts
    int32_t lastFrame;           // max of ends (exclusive)
    float weight;                // set per frame during synthesis, 0..1
    float loudness;              // DLSoundSetLoudness of the set
    uint8_t layerBudget;         // layers per harmonic this source may add (DLAllocateSoundLayers)
    uint8_t fromCombo;           // 1: entry is a temporary made from a combo step, freed with the source
    uint8_t ownsCopy;            // 1: entry is a shallow copy (shares the values of the entry it copies)
};

// Fills sources (kSoundSourceLimit records) for one note and returns their count (0..16): the body's
// own entries, then, while there is room, the track-level and group-level entries acting on the note
// (copies). track: -1 = the current track; a bad track gives 0. allowedType: the one sound-adding type
// (Harmony, Reverb, Delay, Chord) a combo may hold before its sounds are cut off; null = none. mode:
// the render mode. Sources without notes are dropped at the end. body and note must not be null.
uint16_t DLCollectNoteSounds(const DLNoteData* body, const DLNote* note, SoundSource* sources, int32_t track,
                             const uint16_t* allowedType, int32_t mode);

// Appends the sources of one effect entry to sources (*count records in use; nothing past 16). A combo
// walks its steps in order and stops at a sound-adding step other than *allowedType (earlier steps'
// sources stay) and answers false; a sound at level 0 (constant 0 without envelope), a sound whose
// track cannot be had in this mode, or one with no suitable note gives false. unpitchedOnly: choose an
// unpitched sound note (the target is percussion). fromCombo: the entry is a temporary the source takes
// over; copy: the source keeps a shallow copy of entry. pitch: the target's MIDI pitch; duration in
// seconds (informative). True when a source was appended.
bool DLCollectSoundSources(const EffectEntry* entry, bool unpitchedOnly, SoundSource* sources, uint16_t* count,
                           bool fromCombo, bool copy, const uint16_t* allowedType, int32_t mode, float pitch,
                           float duration);

// The note of the track nearest to pitch (MIDI): among the first members of the track's non-empty note
// groups when it has groups, else among all notes of list 0; bodiless candidates are skipped. The best
// unpitched one with unpitchedOnly, else the best pitched one or, failing that, the best unpitched one.
// -1 when none. Ties keep the earlier candidate.
int32_t DLNearestSoundNote(int32_t track, bool unpitchedOnly, float pitch);

// Releases what the source owns: its note set, and its entry when it made or copied it.
void DLFreeSoundSource(SoundSource* source);
// Releases sources 0 .. *count - 1 and sets *count to 0.
void DLFreeSoundSources(SoundSource* sources, uint16_t* count);
