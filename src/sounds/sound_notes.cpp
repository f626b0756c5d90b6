// Sound notes (see sound_notes.h).
#include "sounds/sound_notes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "document/notes/body_from_summary.h"
#include "document/tracks/layer_record.h"
#include "document/notes/note_body_measurements.h"
#include "document/notes/note_data.h"
#include "document/notes/note_frame_pitch.h"
#include "document/notes/note_index_upkeep.h"
#include "document/notes/note_list.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"
#include "render/effects/effect_key.h"
#include "render/effects/effect_value_edits.h"
#include "render/effects/note_time_effects.h"
#include "sounds/effect_list_types.h"
#include "document/effect_type_constants.h"
#include "sounds/palette_sounds.h"
#include "sounds/sound_note_frames.h"
#include "sounds/sound_measures.h"
#include "sounds/sound_sources.h"

namespace {

// Body flags that make a note unpitched for a sound: percussion, or percussion rebuilt as pitched.
constexpr int16_t kUnpitchedBits = static_cast<int16_t>(0x8080);

bool IsSoundOrCombo(const EffectEntry& entry) {
    const uint32_t type = EffectKeyType(entry.key);
    return type == kEffectTypeSound || type == kEffectTypeCombo;
}

bool IsPitched(const DLNote& note) {
    return note.part.body != nullptr && (note.part.body->flags & kUnpitchedBits) == 0;
}

// Equal temperament around A4: pitch 69 gives 440 Hz, 81 gives 880 and 57 gives 220.
float FrequencyOfPitch(float pitch) { return 440.0f * std::pow(2.0f, (pitch - 69.0f) / 12.0f); }

// The loaded tracks of the sounds of a sound or combo entry, in source order (at most kSoundSourceLimit;
// tracks may repeat). Nothing is loaded.
uint16_t SoundTracksOf(const EffectEntry& entry, uint32_t* tracks) {
    SoundSource sources[kSoundSourceLimit];
    uint16_t count = 0;
    // Asking for unpitched notes is the lenient choice here: the collector then falls back to the
    // first note, or to a source without notes, so a track with nothing but pitched notes, or an
    // empty one, is still reported. Mode 0 keeps it from loading, and pitch 60 affects just which
    // note is chosen, which is not used here.
    DLCollectSoundSources(&entry, true, sources, &count, false, false, nullptr, 0, 60.0f, 0.0f);
    // Kept apart because releasing the sources sets count to 0. The tracks are copied out first
    // for the same reason.
    const uint16_t found = count;
    for (uint16_t i = 0; i < found; ++i) tracks[i] = sources[i].track;
    DLFreeSoundSources(sources, &count);
    return found;
}

void ExtendByList(const EffectEntry* list, uint16_t count, float* longest) {
    for (uint16_t i = 0; list != nullptr && i < count; ++i) DLSoundExtent(&list[i], longest);
}

// Gives the note the pitch p: its pitch, frequency and every frame of its body.
void SetNotePitch(DLNote* note, float p) {
    // The note must already have a body, since its frames are written without a check;
    // DLMakeSoundNote returns early when the body could not be made.
    note->part.pitch = p;
    note->part.frequency = FrequencyOfPitch(p);
    DLNoteData* body = note->part.body;
    for (int32_t f = body->firstFrame; f < body->endFrame; ++f) NoteFrameSetPitch(body, f, true, note->part.frequency);
}

// Takes the note's pitch from the sources of a sound or combo entry; later sources win.
void TakePitchFromSounds(const EffectEntry& entry, DLNote* note, uint8_t* pitchTakenOut) {
    uint32_t tracks[kSoundSourceLimit];
    const uint16_t count = SoundTracksOf(entry, tracks);
    for (uint16_t i = 0; i < count; ++i) {
        const DLTrack* record = DLTrackRecord(static_cast<int32_t>(tracks[i]));
        if (record == nullptr || record->noteLists[0].count == 0) continue;
        const DLNoteList& list = record->noteLists[0];
        uint32_t pitched = 0;
        for (uint32_t n = 0; n < list.count; ++n) pitched += IsPitched(list.notes[n]) ? 1 : 0;
        // A track with several pitched notes has no single pitch to give, so the note keeps the
        // pitch it has and is not flagged for this track.
        if (pitched > 1) continue;
        if (pitchTakenOut != nullptr) *pitchTakenOut = 1;
        // The flag is set before a pitch is found, so it is also there when the strongest
        // frequency is 0 and the pitch stays as it was. Its value 0x0900 includes the sound note
        // bit 0x0800.
        note->part.body->flags |= kSoundNotePitchTaken;
        if (pitched == 1) {
            // The search cannot run off the end of the list: the count above found one pitched
            // note, which matches at the latest.
            const DLNote* first = std::find_if(list.notes, list.notes + list.count, [](const DLNote& candidate) {
                return candidate.part.body == nullptr || IsPitched(candidate);
            });
            SetNotePitch(note, first->part.pitch);
        } else if (const float strongest = DLTrackStrongestFrequency(static_cast<int32_t>(tracks[i]));
                   strongest != 0.0f) {
            // A measured frequency can lie outside the range of sound notes, so the result is held
            // to 25..96; a pitch copied from a note above goes in as it is.
            const auto p = static_cast<float>(DLFrequencyToPitch(strongest, 440.0));
            SetNotePitch(note, std::clamp(p, kSoundNoteLowestPitch, kSoundNoteHighestPitch));
        }
    }
}

// Puts the entries of one list on the note; true when one of them was a sound or a combo.
bool PutEntries(const EffectEntry* list, uint16_t count, const EffectEntry* skipKeysOf, uint16_t skipCount,
                DLNote* note, uint8_t* pitchTakenOut) {
    bool sounds = false;
    for (uint16_t i = 0; list != nullptr && i < count; ++i) {
        const EffectEntry& entry = list[i];
        // An entry whose key the other list also has is left to that list, so the other list's
        // value is the one that counts.
        if (DLEffectListHasKey(skipKeysOf, skipCount, entry.key)) continue;
        // A value left unset tells the edit that the entry has no constant there; the third one
        // stays unset for every type.
        float values[3] = {EffectValueUnset, EffectValueUnset, EffectValueUnset};
        if (entry.currentSlots != nullptr) {
            values[0] = entry.currentSlots[0].value;
            if (DLEffectValueCount(EffectKeyType(entry.key)) == 2) values[1] = entry.currentSlots[1].value;
        }
        // Leaving the loop instead of returning keeps the answer for sounds already put on the
        // note, which decides whether the layer's effects are merged later.
        if (!DLNoteEffectsEdit(note, entry.key, false, true, true, values, -1.0f, -1.0f)) break;
        if (!IsSoundOrCombo(entry)) continue;
        sounds = true;
        TakePitchFromSounds(entry, note, pitchTakenOut);
    }
    return sounds;
}

}  // namespace

bool DLSoundExtent(const EffectEntry* entry, float* longest) {
    if (entry == nullptr || !IsSoundOrCombo(*entry)) return false;
    uint32_t mostPitched = 0;
    uint32_t tracks[kSoundSourceLimit];
    const uint16_t count = SoundTracksOf(*entry, tracks);
    for (uint16_t i = 0; i < count; ++i) {
        const DLTrack* record = DLTrackRecord(static_cast<int32_t>(tracks[i]));
        if (record == nullptr) continue;
        const DLNoteList& list = record->noteLists[0];
        uint32_t pitched = 0;
        for (uint32_t n = 0; n < list.count; ++n) {
            // Notes without a body count for the length too, though not as pitched.
            if (longest != nullptr) *longest = std::max(*longest, list.notes[n].end);
            pitched += IsPitched(list.notes[n]) ? 1 : 0;
        }
        // The largest count of one track, not the sum: two tracks with one pitched note each still
        // give false.
        mostPitched = std::max(mostPitched, pitched);
    }
    return mostPitched > 1;
}

int32_t DLMakeSoundNote(int32_t track, const float* defaultDuration, uint8_t* pitchTakenOut, uint16_t layerId,
                        const EffectEntry* listA, uint16_t countA, const EffectEntry* listB, uint16_t countB,
                        int32_t which, bool insertSorted, DLNote* existingNote, bool extendTrack, float time,
                        float maxDuration, float pitch) {
    // Cleared ahead of the first return, so the caller reads 0 when no note is made.
    if (pitchTakenOut != nullptr) *pitchTakenOut = 0;
    const int32_t t = DLResolveTrack(track);
    if (t < 0) return -1;
    DLTrack& record = DLTracks[t];

    // How long the sounds last.
    float longest = 0.0f;
    if (listB == nullptr) {
        ExtendByList(listA, countA, &longest);
    } else {
        for (uint16_t i = 0; listA != nullptr && i < countA; ++i) {
            // Skips the same entries that PutEntries will skip, so a sound that listB overrides
            // cannot lengthen the note.
            if (!DLEffectListHasKey(listB, countB, listA[i].key)) DLSoundExtent(&listA[i], &longest);
        }
        ExtendByList(listB, countB, &longest);
    }
    if (which == 0 || which == 1) {
        // The metronome layer is held outside the layer table and is therefore looked up
        // separately below.
        for (uint32_t l = 0; record.tables != nullptr && l < record.layerCount; ++l) {
            const DLLayer& layer = record.tables->layers[l];
            if (layer.id != layerId) continue;
            ExtendByList(layer.effectLists[which].entries, layer.effectLists[which].count, &longest);
        }
        if (record.metronomeLayer.id == layerId) {
            const LayerEffectList& effects = record.metronomeLayer.effectLists[which];
            ExtendByList(effects.entries, effects.count, &longest);
        }
    }
    float duration = defaultDuration != nullptr ? *defaultDuration : 0.0f;
    // The limit applies only when a sound has a length: default 0.5, longest 2.0 and maximum 1.5
    // give 1.5, but without sounds a default of 3.0 stays 3.0.
    if (longest > 0.0f) {
        duration = std::max(duration, longest);
        if (maxDuration != 0.0f) duration = std::min(duration, maxDuration);
    }

    // The record: a new one (sorted in or appended) or the one to refill.
    int32_t result = 0;
    DLNote* note = existingNote;
    if (note == nullptr) {
        // Makes room before the move below, which writes one record past the last note. The list's
        // count is raised further down, once the slot is filled.
        if (DLAddNotes(static_cast<uint32_t>(t), 0, 1) == 0) return -1;
        DLNoteList& list = record.noteLists[0];
        uint32_t index = list.count;
        if (insertSorted) {
            for (uint32_t n = 0; n < list.count; ++n) {
                // Relies on the list being in order of start. With starts 0, 1, 2 and time 1 the
                // index is 1, so the new note goes before the one that starts at the same time.
                if (!(list.notes[n].start < time)) {
                    index = n;
                    break;
                }
            }
            std::memmove(&list.notes[index + 1], &list.notes[index], sizeof(DLNote) * (list.count - index));
        }
        // After the move this slot still holds the bytes of the note that went up by one, pointers
        // included; clearing it keeps two records from owning the same data.
        std::memset(static_cast<void*>(&list.notes[index]), 0, sizeof(DLNote));
        ++list.count;
        NoteIndexesShift(t, index, 1);
        note = &list.notes[index];
        result = static_cast<int32_t>(index);
        DLNoteInit(note, 1);
    } else {
        DLNoteFreeNotation(note);
        // The body pointer is carried across the init so that the refilled note still has it when
        // its data is set below.
        DLNoteData* body = note->part.body;
        DLNoteInit(note, 1);
        note->part.body = body;
    }
    note->sourceStart = note->start = note->placementStart = note->sortedStart = time;
    note->sourceEnd = note->end = note->placementEnd = note->sortedEnd = time + duration;
    const float p = std::clamp(pitch, kSoundNoteLowestPitch, kSoundNoteHighestPitch);
    note->part.pitch = p;
    note->part.frequency = FrequencyOfPitch(p);
    note->part.volume = kSoundNoteFullLevel;

    // Its body: one harmonic of one layer.
    DLNoteData shape{};
    shape.harmonicCount = 1;
    shape.layerCounts[0] = 1;
    // A new note stays in the list in this case and its index is returned. Everything further down
    // writes to the body, so it has to stop here.
    if (DLAddNoteFromData(note, 0, &shape, t, 0, 0.0) == 0 || note->part.body == nullptr) return result;
    note->part.body->layerBlock[0].layerId = layerId;
    note->part.body->flags |= kSoundNoteFlag;
    if (existingNote == nullptr && extendTrack) DLTrackUpdateExtent(static_cast<uint16_t>(t), note->end);

    // Its sounds and effects.
    bool sounds = PutEntries(listA, countA, listB, listB != nullptr ? countB : 0, note, pitchTakenOut);
    // The call stands left of the || on purpose: the other way round, a sound in listA would keep
    // listB from being put on the note.
    sounds = PutEntries(listB, countB, nullptr, 0, note, pitchTakenOut) || sounds;
    if ((which == 0 || which == 1) && !sounds) NoteMergeLayerEffects(note, static_cast<uint32_t>(which), t);
    // Comes last because the re-timing depends on the effects just put on. A refilled note leaves
    // without this step.
    if (existingNote == nullptr) DLNoteApplyTimeEffects(note, t, nullptr, 0);
    return result;
}
