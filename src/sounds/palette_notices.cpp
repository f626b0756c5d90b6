// Notices to the Sound Palette (see palette_notices.h); DLCancelPaletteDrag is built beside the arming
// in sounds/palette_apply.cpp. Main thread.
#include "sounds/palette_notices.h"

#include "document/note_data.h"
#include "document/note_group_tree.h"
#include "document/note_record.h"
#include "document/track_table.h"
#include "storage/palette_block.h"
#include "document/effects/palette_entry.h"

namespace {

// Rewrites the palette ids in a track's type-240 effect keys from the current remap list, in
// place. DLRemapTrackCombos passes the track's own effects, then those of its notes, then those of
// its groups through one helper, which looks each entry up once: with pairs 5 to 7 and 7 to 9, a
// key with id 5 ends as 7.
void RemapList(EffectEntry* entries, uint16_t count) {
    if (entries == nullptr) return;
    for (uint16_t i = 0; i < count; ++i) {
        const EffectKey key = entries[i].key;
        uint32_t newId = 0;
        if (EffectKeyType(key) != 240 || !PaletteRemapLookup(PaletteKeyId(key), &newId)) continue;
        // Only the id changes; the sub-key is carried over.
        entries[i].key = MakePaletteKey(240, PaletteKeySubKey(key), newId);
    }
}

}  // namespace

void DLRemapTrackCombos(int32_t track) {
    // A negative track is refused here, so -1 does not stand for the current track as it does
    // elsewhere.
    if (track < 0 || PaletteRemapIsEmpty()) return;
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return;
    RemapList(record->effects, record->effectCount);
    for (uint32_t l = 0; l < record->listCount && l < 2; ++l) {
        DLNoteList& list = record->noteLists[l];
        for (uint32_t j = 0; j < list.count; ++j) {
            DLNoteData* body = list.notes[j].part.body;
            if (body != nullptr) RemapList(body->effects, body->effectCount);
        }
    }
    for (NoteGroupNode* group = record->groupHead; group != nullptr; group = group->next) {
        RemapList(group->effects, group->effectCount);
    }
}
