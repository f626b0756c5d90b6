// The sound sources of a rendered note (see sound_sources.h).
#include "sounds/sound_sources.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "document/effect_type_constants.h"
#include "document/notes/note_access.h"
#include "document/notes/note_data.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_list.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_of_group.h"
#include "document/tracks/track_table.h"
#include "render/effects/effect_gathering.h"
#include "render/effects/effect_key.h"
#include "render/effects/palette_step_entry.h"
#include "document/effects/palette_entry.h"
#include "sounds/sound_lookup.h"
#include "sounds/sound_measures.h"

namespace {

constexpr int16_t kUnpitchedBits = static_cast<int16_t>(0x8080);
// Combos nest at most this deep when their sounds are collected.
constexpr uint32_t kComboDepthLimit = 16;

bool IsUnpitched(const DLNoteData* body) { return (body->flags & kUnpitchedBits) != 0; }

// A constant 0 with an envelope is not silent, as the envelope can raise the level; an entry
// without slots is not silent either.
bool IsSilentSound(const EffectEntry* entry) {
    return entry->currentSlots != nullptr && entry->currentSlots[0].value == 0.0f &&
           entry->currentSlots[0].envelope == nullptr;
}

// Render tasks can reach the same group at the same time, so its cached floats are read and
// written atomically instead of as plain fields.
float LoadRelaxed(float& field) { return std::atomic_ref<float>(field).load(std::memory_order_relaxed); }
void StoreRelaxed(float& field, float value) {
    std::atomic_ref<float>(field).store(value, std::memory_order_relaxed);
}

// For entries built from a combo step, which own their values. A shallow copy must not come here,
// because its values belong to the entry it was copied from.
void FreeTemporaryEntry(EffectEntry* entry) {
    DLEffectEntryFree(entry);
    delete entry;
}

// Declared ahead because combos and sounds call each other: Collect hands a combo to CollectCombo,
// which calls Collect for each sound or combo step with depth + 1.
bool Collect(const EffectEntry* entry, bool unpitchedOnly, SoundSource* sources, uint16_t* count, bool fromCombo,
             bool copy, const uint16_t* allowedType, int32_t mode, float pitch, uint32_t depth);

// The sources of a combo's steps; always false (the steps' own sources stay appended).
bool CollectCombo(const EffectEntry* entry, bool unpitchedOnly, SoundSource* sources, uint16_t* count,
                  const uint16_t* allowedType, int32_t mode, float pitch, uint32_t depth) {
    const PaletteEntry* combo = PaletteEntryFind(entry->key);
    // The depth limit ends the recursion when combos contain one another; the outermost combo has
    // depth 0, so the steps of depths 0 to 15 are walked.
    if (combo == nullptr || combo->steps == nullptr || combo->stepCount == 0 || depth >= kComboDepthLimit) return false;
    for (uint16_t s = 0; s < combo->stepCount; ++s) {
        const uint32_t type = EffectKeyType(combo->steps[s].key);
        if (DLEffectAddsSound(type) && (allowedType == nullptr || type != *allowedType)) return false;
        if (type != kEffectTypeSound && type != kEffectTypeCombo) continue;
        auto* temporary = new (std::nothrow) EffectEntry{};
        if (temporary == nullptr) return false;
        // When Collect answers true, the new source has taken over the temporary and frees it
        // later. In the other cases it is freed here, including for a nested combo, which answers
        // false even when its steps added sources.
        if (!DLEffectFromPaletteStep(temporary, entry, combo, s, false, -1.0f) ||
            !Collect(temporary, unpitchedOnly, sources, count, true, false, allowedType, mode, pitch, depth + 1)) {
            FreeTemporaryEntry(temporary);
        }
        if (*count >= kSoundSourceLimit) break;
    }
    return false;
}

bool Collect(const EffectEntry* entry, bool unpitchedOnly, SoundSource* sources, uint16_t* count, bool fromCombo,
             bool copy, const uint16_t* allowedType, int32_t mode, float pitch, uint32_t depth) {
    if (entry == nullptr || sources == nullptr || count == nullptr || *count >= kSoundSourceLimit) return false;
    const uint32_t type = EffectKeyType(entry->key);
    if (type == kEffectTypeCombo) {
        return CollectCombo(entry, unpitchedOnly, sources, count, allowedType, mode, pitch, depth);
    }
    if (type != kEffectTypeSound || IsSilentSound(entry)) return false;

    // The slot is not counted until the very end, so after a failure the next call starts over in
    // it. Nothing would release a note set left in an uncounted slot, which is why the failing
    // paths below free it themselves.
    SoundSource& source = sources[*count];
    source = SoundSource{};
    EffectKey key = entry->key;
    // Masking out bit 8 treats modes 1 and 9 alike, so both may load the sound; mode 0 just finds
    // a track that is already there. The key is a local copy because the call takes its address.
    const int32_t track = DLSoundSourceTrack(&key, (mode & ~8) == kSoundModeTryLoad, mode, nullptr);
    DLTrack* record = DLTrackRecord(track);
    if (track < 0 || record == nullptr) return false;
    source.track = static_cast<uint32_t>(track);

    // The sound note, and the note set of its group (or itself).
    int32_t chosen = DLNearestSoundNote(track, unpitchedOnly, pitch);
    DLNoteList& list = record->noteLists[0];
    if (chosen < 0) {
        // For an unpitched target the first note stands in, pitched or not. With an empty list the
        // source is still appended without notes: DLCollectNoteSounds drops it later, while
        // callers that need just the track can use it.
        if (!unpitchedOnly) return false;
        if (list.count != 0) chosen = 0;
    }
    DLNote* note = chosen >= 0 ? &list.notes[chosen] : nullptr;
    if (note != nullptr && note->part.body == nullptr && !unpitchedOnly) return false;
    if (note != nullptr) {
        if (note->groupId == 0) {
            source.notes = NoteSetSingle(track, static_cast<uint32_t>(chosen));
        } else {
            // The group has to be resolved before groupNode is read here and again for the cached
            // loudness.
            if (!DLNoteResolveGroup(record, note)) return false;
            source.notes = NoteSetFromGroup(track, note->groupNode);
        }
        if (source.notes == nullptr) return false;
        if (source.notes->count == 0) {
            NoteSetFree(source.notes);
            source.notes = nullptr;
            return false;
        }

        source.step = DLNoteTimeStep(note, track);
        int32_t first = 0x7FFFFFFF;
        int32_t last = -0x7FFFFFFF;
        // A step that is not positive skips the loop, which avoids the division; first then stays
        // above last and the span becomes 0..0. With step 0.25, a note from 0.5 to 1.25 gives
        // frames 2 and 5.
        for (uint32_t i = 0; i < source.notes->count && source.step > 0.0f; ++i) {
            const uint32_t index = source.notes->indexes[i];
            if (index >= list.count) continue;
            first = std::min(first, static_cast<int32_t>(list.notes[index].start / source.step + 0.5f));
            last = std::max(last, static_cast<int32_t>(list.notes[index].end / source.step + 0.5f));
        }
        source.firstFrame = first <= last ? first : 0;
        source.lastFrame = first <= last ? last : 0;

        NoteGroupNode* group = note->groupId != 0 ? note->groupNode : nullptr;
        // Loudness 0 means not measured yet, so a group that really measures 0 is measured again
        // each time. Notes without a group have nowhere to keep the result.
        if (group != nullptr && LoadRelaxed(group->soundLoudness) != 0.0f) {
            source.loudness = LoadRelaxed(group->soundLoudness);
            source.referenceFrequency = LoadRelaxed(group->soundReferenceFrequency);
        } else {
            // The measurement receives the source itself, so its notes, step and frame span are
            // filled in beforehand.
            source.loudness = DLSoundSetLoudness(&source);
            source.referenceFrequency = DLSoundReferenceFrequency(source.notes);
            if (group != nullptr) {
                StoreRelaxed(group->soundReferenceFrequency, source.referenceFrequency);
                StoreRelaxed(group->soundLoudness, source.loudness);
            }
        }
    }

    // Without copy the source points at the caller's entry, which must then outlive it.
    source.entry = entry;
    if (copy) {
        auto* shallow = new (std::nothrow) EffectEntry(*entry);
        if (shallow == nullptr) {
            NoteSetFree(source.notes);
            source.notes = nullptr;
            return false;
        }
        source.entry = shallow;
        source.ownsCopy = 1;
    }
    source.fromCombo = fromCombo ? 1 : 0;
    // Done after the span and loudness were taken, so those still describe the whole set although
    // one note is left to play.
    if (mode == kSoundModeTryLoad && source.notes != nullptr && source.notes->count >= 2) source.notes->count = 1;
    ++*count;
    return true;
}

}  // namespace

bool DLCollectSoundSources(const EffectEntry* entry, bool unpitchedOnly, SoundSource* sources, uint16_t* count,
                           bool fromCombo, bool copy, const uint16_t* allowedType, int32_t mode, float pitch,
                           float /*duration*/) {
    // The duration is not used; the nesting depth starts at 0.
    return Collect(entry, unpitchedOnly, sources, count, fromCombo, copy, allowedType, mode, pitch, 0);
}

int32_t DLNearestSoundNote(int32_t track, bool unpitchedOnly, float pitch) {
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return -1;
    const DLNoteList& list = record->noteLists[0];
    int32_t bestPitched = -1;
    int32_t bestUnpitched = -1;
    float pitchedDistance = 0.0f;
    float unpitchedDistance = 0.0f;
    const auto consider = [&](uint32_t index) {
        if (index >= list.count) return;
        const DLNote& note = list.notes[index];
        if (note.part.body == nullptr) return;
        // Distance is in semitones. The strict comparisons below keep the earlier of two equally
        // near notes.
        const float d = std::fabs(note.part.pitch - pitch);
        if (IsUnpitched(note.part.body)) {
            if (bestUnpitched < 0 || d < unpitchedDistance) {
                bestUnpitched = static_cast<int32_t>(index);
                unpitchedDistance = d;
            }
        } else if (bestPitched < 0 || d < pitchedDistance) {
            bestPitched = static_cast<int32_t>(index);
            pitchedDistance = d;
        }
    };
    // Once a track has groups, a note outside them is not considered.
    if (record->groupHead != nullptr) {
        for (const NoteGroupNode* group = record->groupHead; group != nullptr; group = group->next) {
            for (uint32_t m = 0; m < group->memberCount && group->members != nullptr; ++m) {
                const uint32_t member = group->members[m];
                // Subgroups and removed members are passed over. The first real note speaks for
                // its group, and the loop ends there even if that note has no body.
                if ((member & kGroupMemberIsGroup) != 0 || member == kGroupMemberRemoved) continue;
                consider(member);
                break;
            }
        }
    } else {
        for (uint32_t n = 0; n < list.count; ++n) consider(n);
    }
    // The two cases differ: an unpitched request gets no pitched substitute and may yield -1,
    // which Collect then handles with the first note.
    if (unpitchedOnly) return bestUnpitched;
    return bestPitched >= 0 ? bestPitched : bestUnpitched;
}

uint16_t DLCollectNoteSounds(const DLNoteData* body, const DLNote* note, SoundSource* sources, int32_t track,
                             const uint16_t* allowedType, int32_t mode) {
    if (body == nullptr || note == nullptr || sources == nullptr) return 0;
    const int32_t t = DLResolveTrack(track);
    if (t < 0) return 0;
    const float f0 = body->pitch != nullptr && NoteDataPitchFrameCount(body) > 0 ? body->pitch[0] : 0.0f;
    // Turns the first pitch frame into a MIDI number; the factor 32 adds five octaves, so 440 Hz
    // gives 12 x 5 + 9 = 69. A missing or zero pitch becomes 0.
    const float pitch = f0 > 0.0f ? 12.0f * std::log10(f0 * 32.0f / 440.0f) / std::log10(2.0f) + 9.0f : 0.0f;
    const float duration = static_cast<float>(NoteDataFrameCount(body)) * body->timeStep;
    const bool unpitched = IsUnpitched(body);

    uint16_t count = 0;
    for (uint16_t e = 0; e < body->effectCount && body->effects != nullptr && count < kSoundSourceLimit; ++e) {
        // These sources point straight into the body's effects, so the body and that array must
        // stay in place until the sources are released.
        DLCollectSoundSources(&body->effects[e], unpitched, sources, &count, false, false, allowedType, mode, pitch,
                              duration);
    }
    if (count < kSoundSourceLimit) {
        EffectEntry* gathered = nullptr;
        const uint16_t n = DLGatherTrackEffects(body, note, t, &gathered, false, true);
        for (uint16_t e = 0; e < n && count < kSoundSourceLimit; ++e) {
            // The gathered array is freed right after this loop, so each source keeps a copy of
            // its entry.
            DLCollectSoundSources(&gathered[e], unpitched, sources, &count, false, true, allowedType, mode, pitch,
                                  duration);
        }
        std::free(gathered);
    }

    // Sources that found no note are dropped, keeping the order of the others.
    uint16_t kept = 0;
    for (uint16_t i = 0; i < count; ++i) {
        if (sources[i].notes == nullptr || sources[i].notes->count == 0) {
            DLFreeSoundSource(&sources[i]);
            continue;
        }
        // Plain assignment hands over ownership, and the old slot keeps the same pointers. Of A,
        // empty, C the result is A, C with a count of 2, while slot 2 still names C's data;
        // releasing past the returned count would free it twice.
        if (kept != i) sources[kept] = sources[i];
        ++kept;
    }
    return kept;
}

void DLFreeSoundSource(SoundSource* source) {
    if (source == nullptr) return;
    NoteSetFree(source->notes);
    source->notes = nullptr;
    auto* entry = const_cast<EffectEntry*>(source->entry);
    // The order matters: a temporary owns its values and is freed with them, while a copy shares
    // them, so just the struct is deleted. An entry that belongs to the caller is left alone.
    if (entry != nullptr && source->fromCombo != 0) {
        FreeTemporaryEntry(entry);
    } else if (entry != nullptr && source->ownsCopy != 0) {
        delete entry;
    }
    // With these fields and the note set cleared, a second release of the same source finds
    // nothing left to free.
    source->entry = nullptr;
    source->fromCombo = 0;
    source->ownsCopy = 0;
}

void DLFreeSoundSources(SoundSource* sources, uint16_t* count) {
    if (count == nullptr) return;
    for (uint16_t i = 0; sources != nullptr && i < *count && i < kSoundSourceLimit; ++i) DLFreeSoundSource(&sources[i]);
    *count = 0;
}
