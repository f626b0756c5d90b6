// Layer sounds and the preload of a track's sounds (see layer_sounds.h).
#include "sounds/layer_sounds.h"

#include <algorithm>
#include <vector>

#include "document/tracks/layer_record.h"
#include "document/notes/note_data.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "platform/collation.h"
#include "render/effects/effect_key.h"
#include "render/effects/effect_value_edits.h"
#include "sounds/effect_list_types.h"
#include "document/effects/palette_entry.h"
#include "document/effects/palette_table.h"
#include "sounds/sound_lookup.h"
#include "storage/fep_list_lookup.h"

namespace {

// Finds a palette sound for a layer that has none and looks up the sounds a track uses ahead of
// time. DLEnsureLayerSound searches only when the layer's sound list holds no sound;
// DLFindSoundForInstrument then chooses a name, and BestSoundForName scores it against every sound
// in the palette. The preload works separately: it gathers distinct sound keys from the track, its
// notes and its groups, opening combos on the way, and then looks up each key's source.
constexpr uint32_t kComboDepthLimit = 16;
constexpr float kLayerSoundLevel = 100.0f;

struct DefaultName {
    uint16_t id;
    const char16_t* name;
};

// Ids missing here have no default name, so the search falls back on the layer's own name.
constexpr DefaultName kDefaultNames[] = {
    {1, u"Mellotron Vox"}, {3, u"Piano"},       {4, u"LesPaul"},        {7, u"Bass"},
    {30, u"Voice Alien"},  {31, u"Kick 1"},     {32, u"Tom 808"},       {33, u"Tubular Bells"},
    {36, u"Snare 808"},    {39, u"Mellotron Vox"}, {40, u"Synthetic"},  {41, u"Cimbalom"},
    {42, u"Hi-Hat 808"},   {43, u"Cymbal 808"}, {44, u"TubeSubKick"},   {kMetronomeLayerId, u"Hi-Hat - Closed"},
};

size_t Length(const char16_t* text) {
    size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

bool SameCharacter(char16_t a, char16_t b) {
    const char16_t left[2] = {a, 0};
    const char16_t right[2] = {b, 0};
    // The comparison takes terminated strings, hence the one-character arrays; it ignores case.
    return _wcsicoll(left, right) == 0;
}

void CollectKey(EffectKey key, uint32_t depth, std::vector<EffectKey>* keys) {
    const uint32_t type = EffectKeyType(key);
    if (type == kEffectTypeSound) {
        // Keeps each key once, in the order found. Once the limit is reached further sounds are
        // dropped, which also bounds the linear search.
        if (keys->size() < kPreloadSoundLimit && std::find(keys->begin(), keys->end(), key) == keys->end()) {
            keys->push_back(key);
        }
        return;
    }
    // The depth limit ends the recursion when combos contain each other; a combo reached at depth
    // 16 is not opened.
    if (type != kEffectTypeCombo || depth >= kComboDepthLimit) return;
    const PaletteEntry* combo = PaletteEntryFind(key);
    if (combo == nullptr || combo->steps == nullptr) return;
    for (uint16_t s = 0; s < combo->stepCount; ++s) CollectKey(combo->steps[s].key, depth + 1, keys);
}

void CollectList(const EffectEntry* entries, uint16_t count, std::vector<EffectKey>* keys) {
    // The null test sits in the loop condition, so a null list with a non-zero count is skipped.
    for (uint16_t i = 0; entries != nullptr && i < count; ++i) CollectKey(entries[i].key, 0, keys);
}

}  // namespace

const char16_t* DefaultSoundNameForInstrument(uint16_t id) {
    for (const DefaultName& row : kDefaultNames) {
        if (row.id == id) return row.name;
    }
    return nullptr;
}

EffectKey BestSoundForName(const char16_t* target) {
    // A null target counts as empty: nothing matches, so the sound with the shortest name wins.
    const size_t targetLength = target != nullptr ? Length(target) : 0;
    EffectKey best = 0;
    size_t bestCount = 0;
    size_t bestUnmatched = 99999;
    bool found = false;
    for (uint32_t e = 0; e < PaletteCount; ++e) {
        const PaletteEntry& entry = PaletteTable[e];
        if (EffectKeyType(entry.key) != kEffectTypeSound) continue;
        const size_t n = Length(entry.name);
        // Start offsets leave at least four characters of the name to compare: 8 characters allow
        // offsets 0 to 4. Names of up to four characters get offset 0 only.
        const size_t offsets = std::max<size_t>(1, n > 3 ? n - 3 : 0);
        for (size_t k = 0; k < offsets; ++k) {
            const size_t span = std::min(n > k ? n - k : 0, targetLength);
            size_t c = 0;
            // Counts equal characters place by place, and they need not be adjacent. Target "Bass"
            // against "Brass" scores 2 at offset 0 and 3 at offset 1, where "rass" lines up.
            for (size_t i = 0; i < span; ++i) c += SameCharacter(entry.name[k + i], target[i]) ? 1 : 0;
            const size_t unmatched = n > c ? n - c : 0;
            // More matches win, then fewer characters left over: for "Bass", "Bass" beats "Bass 2"
            // with 0 left against 2. Full ties keep the earlier palette entry. The first sound is
            // taken even with no match, so any sound in the palette gives a result.
            if (!found || c > bestCount || (c == bestCount && unmatched < bestUnmatched)) {
                found = true;
                best = entry.key;
                bestCount = c;
                bestUnmatched = unmatched;
            }
        }
    }
    return best;
}

bool DLFindSoundForInstrument(DLLayer* layer, bool apply, bool resolve) {
    if (layer == nullptr || PaletteCount == 0) return false;
    const char16_t* own = DefaultSoundNameForInstrument(layer->id);
    // The default name wins over the layer's own: id 3 looks for "Piano" whatever the layer is
    // called.
    const EffectKey key = BestSoundForName(own != nullptr ? own : layer->name);
    if (key == 0) return false;
    if (resolve) {
        // A temporary entry that only carries the key, so the source can be resolved without
        // touching the layer.
        EffectEntry probe{};
        probe.key = key;
        DLResolveSoundSource(&probe);
    }
    // Without apply the result is false even if a sound was found; true can only come from the
    // edit.
    if (!apply) return false;
    return DLLayerEffectsEditValues(layer, key, true, true, resolve, kLayerSoundLevel, EffectValueUnset,
                                    EffectValueUnset);
}

bool DLEnsureLayerSound(DLLayer* layer, bool resolve) {
    if (layer == nullptr) return false;
    const LayerEffectList& sounds = layer->effectLists[0];
    // A sound inside a combo counts too, so no second one is added. The search is told not to
    // resolve because the loop below does that for the whole list.
    if (!DLEffectListHasType(sounds.entries, sounds.count, kEffectTypeSound) &&
        !DLFindSoundForInstrument(layer, true, false)) {
        return false;
    }
    if (resolve) {
        // Runs after the possible edit, so a sound just added is resolved as well.
        for (uint16_t i = 0; i < layer->effectLists[0].count; ++i) DLResolveSoundSource(&layer->effectLists[0].entries[i]);
    }
    return true;
}

bool DLPreloadTrackSounds() {
    const DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr) return false;
    std::vector<EffectKey> keys;
    CollectList(record->effects, record->effectCount, &keys);
    const DLNoteList& list = record->noteLists[0];
    for (uint32_t n = 0; n < list.count; ++n) {
        // A note without a body has no effect list to read.
        const DLNoteData* body = list.notes[n].part.body;
        if (body != nullptr) CollectList(body->effects, body->effectCount, &keys);
    }
    for (const NoteGroupNode* group = record->groupHead; group != nullptr; group = group->next) {
        CollectList(group->effects, group->effectCount, &keys);
    }
    // Looked up only after everything is collected, so a sound used by many notes costs one
    // lookup.
    for (const EffectKey key : keys) {
        const PaletteEntry* sound = PaletteEntryFind(key);
        // A key can outlive its palette entry in the track's lists; such a sound is skipped and
        // the rest go on.
        if (sound == nullptr) continue;
        int32_t track = 0x7fffffff;
        FepIdToTrack(sound->sourceFepId, &track, 0);
    }
    // True even when the track uses no sounds; false means only that there is no current track.
    return true;
}
