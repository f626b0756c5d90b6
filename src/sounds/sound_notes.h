// Sound notes: notes that exist to play a sound. Their body is one harmonic of one layer whose amplitude
// carries the note's level (4000 for full level) and their effect entries name the sound; a sound whose
// track holds one pitched note (or none) gives the note its pitch. This file makes and refills them and
// measures how long a sound lasts. Relies on document/ (note lists and bodies, DLAddNoteFromData),
// render/effects/ (putting entries on a note, re-timing it), sounds/sound_sources.h (the tracks of a
// sound) and sounds/palette_sounds.h (the layer's effects). Main thread, under the caller's edit lock.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

struct DLNote;

// Lowest and highest pitch (MIDI numbers) of a sound note.
constexpr float kSoundNoteLowestPitch = 25.0f;
constexpr float kSoundNoteHighestPitch = 96.0f;
// Body flags of a sound note, and of one whose pitch came from its sound.
constexpr int16_t kSoundNoteFlag = 0x0800;
constexpr int16_t kSoundNotePitchTaken = 0x0900;
// `which` of DLMakeSoundNote that counts no layer list.
constexpr int32_t kSoundNoteNoLayerList = 2;

// For a sound (type 224) or combo (240) entry: raises *longest to the latest note end (script end) of
// its sounds' tracks that are loaded; true when one such track holds more than one pitched note (a body
// without the percussion bits 0x8080). False for other types.
bool DLSoundExtent(const EffectEntry* entry, float* longest);

// Makes a sound note at time (seconds) with pitch (a MIDI number, held to 25..96) in the track's first
// note list, or refills existingNote. Its length is *defaultDuration, raised to the longest extent of the
// sounds of listA and listB (and, when which is 0 or 1, of effect list `which` of the track's layers and
// metronome layer of layerId), then cut to maxDuration when that is not 0. New notes go at the end, or
// with insertSorted before the first note starting at or after time (stored indexes follow). The note
// gets a one-harmonic body at level 4000 in layer layerId (flag 0x0800); extendTrack lengthens a new
// note's track to its end. Then the entries of listA (those whose key listB has are skipped) and listB
// are put on it with their constants (a failure skips the rest of that list); a sound or combo whose
// loaded track holds one pitched note gives the note that note's pitch, one without pitched notes its
// strongest frequency (flag 0x0900, *pitchTakenOut 1). Without any sound or combo and with which 0 or 1,
// the layer's effects are merged in. Finally the note is re-timed. Returns the new note's index, 0 when
// existingNote was refilled, -1 when no note could be added (nothing changes). A note whose body cannot
// be made stays without body, flags and effects.
int32_t DLMakeSoundNote(int32_t track, const float* defaultDuration, uint8_t* pitchTakenOut, uint16_t layerId,
                        const EffectEntry* listA, uint16_t countA, const EffectEntry* listB, uint16_t countB,
                        int32_t which, bool insertSorted, DLNote* existingNote, bool extendTrack, float time,
                        float maxDuration, float pitch);
