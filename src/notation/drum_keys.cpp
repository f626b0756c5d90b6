// Drum keys and percussion hits of the standard MIDI file export (see drum_keys.h).
#include "notation/drum_keys.h"

#include "document/notes/note_data.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "notation/general_midi_list.h"
#include "platform/collation.h"
#include "recognition/instrument_definitions.h"
#include "recognition/layer_display.h"
#include "document/tracks/layer_flags_by_id.h"

namespace {

// Layer ids that settle the key without the layer's name; DrumKeyForLayerName tests them before it
// consults the instrument list.
constexpr uint16_t kKickTypeId = 31;
constexpr uint16_t kSnareTypeId = 32;
constexpr uint16_t kCymbalTypeId = 33;
// A lookup result below this is a program number, or the 1 returned for no match, and no
// percussion map was read with it.
constexpr int32_t kFirstPercussionEntry = 1000;
// Index of staff position 16 in a percussion map, and what it holds when the entry leaves it alone.
constexpr int kDecidingPosition = 15;
// The default map holds 71 at index 15 and DrumKeyForLayerName subtracts 1, so 70 is taken to mean
// that the entry set nothing there.
constexpr int32_t kUndecidedKey = 70;
// The key that stands for "choose by the hit's length".
constexpr int32_t kByOpenness = -1;

struct DrumWord {
    const char16_t* word;
    int32_t key;
};

// Tried in this order; the first found anywhere in the name decides.
constexpr DrumWord kDrumWords[] = {
    {u"kick", 35},        {u"bass", 35},       {u"snare", 38},    {u"side", 38},
    {u"bongo", 61},       {u"conga", 64},      {u"tom", 45},      {u"drum", 38},
    {u"perc", kByOpenness}, {u"tambourine", 54}, {u"cymbal", 49}, {u"closed hi", 42},
    {u"open hi", 46},     {u"hat", 42},        {u"bell", 53},     {u"claves", 75},
    {u"block", 76},       {u"triangle", 81},
};

// Uses the first layer block of the note's body. A missing body and the id 65535 both count as
// layer 0.
uint16_t NoteLayerId(const DLNote& note) {
    if (note.part.body == nullptr) return 0;
    const uint16_t id = note.part.body->layerBlock[0].layerId;
    return id == 65535 ? 0 : id;
}

}  // namespace

// The exact 0 has to be tested first, or it would fall under the 0.1 limit and give 42 instead of
// 46. A value on a limit belongs to the next step, so 0.3 gives 49.
int32_t HiHatKeyForOpenness(float openness) {
    if (openness == 0.0f) return 46;
    if (openness < 0.1f) return 42;
    if (openness < 0.3f) return 46;
    return 49;
}

int32_t DrumKeyForLayerName(uint16_t layerId, int32_t track, float openness) {
    // The class flag outranks the id: even layer 31 gives 0 when its drum flag is missing.
    if ((DLLayerFlagsById(layerId, track) & kLayerClassDrum) == 0) return 0;
    if (layerId == kKickTypeId) return 35;
    if (layerId == kCymbalTypeId) return HiHatKeyForOpenness(openness);
    if (layerId == kSnareTypeId) return 38;
    const char16_t* name = DLLayerNameById(layerId, track);
    if (name == nullptr || name[0] == u'\0') return 0;
    PercussionMap map{};
    // A name that matches no percussion entry ends here with 0, so the word table below refines
    // list matches and does not replace them.
    if (LookupGMInstrument(name, nullptr, &map, nullptr, nullptr) < kFirstPercussionEntry) return 0;
    const int32_t mapped = map.keys[kDecidingPosition] - 1;
    if (mapped != kUndecidedKey) return mapped;
    // Table order matters because words overlap: "bass drum" gives 35 from "bass" before "drum"
    // could give 38, and "open hi-hat" gives 46 before "hat" could give 42.
    for (const DrumWord& w : kDrumWords) {
        if (FindWideSubstring(name, w.word, 0, 0, nullptr) != 0) {
            return w.key == kByOpenness ? HiHatKeyForOpenness(openness) : w.key;
        }
    }
    return 0;
}

// The end value is only ever raised, so the caller must set it first; an ungrouped note leaves it
// untouched.
bool IsExportedPercussionHit(const DLNote* note, int32_t track, float* end) {
    if (note == nullptr) return false;
    DLTrack* record = DLTrackRecord(track);
    if (note->groupId == 0) {
        const uint16_t layer = NoteLayerId(*note);
        return layer != kCymbalTypeId && !NameHasPercussionWord(DLLayerNameById(layer, track));
    }
    const NoteGroupNode* group = NoteGroupFind(record, note->groupId);
    if (group == nullptr || record == nullptr) return false;
    const DLNoteList& list = record->noteLists[0];
    const DLNote* hit = nullptr;
    for (uint32_t m = 0; m < group->memberCount; ++m) {
        const uint32_t index = group->members[m];
        if (index >= list.count) continue;  // nested groups and removed slots are no notes
        const DLNote& member = list.notes[index];
        // Done before the body test, so members without a body still extend the end.
        if (end != nullptr && member.placementEnd > *end) *end = member.placementEnd;
        if (member.part.body == nullptr) continue;
        // The strict comparison keeps the earlier listed member when two start together.
        if (hit == nullptr || member.placementStart < hit->placementStart) hit = &member;
    }
    // A group without members (or without bodies) compares the note with its first listed member.
    if (hit == nullptr) {
        return group->memberCount > 0 && group->members[0] < list.count && &list.notes[group->members[0]] == note;
    }
    // Compares addresses: the note must be the element in the track's own list, as a copy with
    // equal contents would not match.
    return hit == note;
}

const char16_t* DrumLayerNameForKey(uint32_t key) {
    switch (key) {
        case 35: case 36: return u"Kick Drum";
        case 37: case 38: case 40: return u"Snare Drum";
        case 39: return u"Hand Clap";
        case 41: case 43: case 45: case 47: case 48: case 50: return u"Toms";
        case 42: case 44: case 46: return u"Hi-Hat";
        case 49: case 51: case 52: case 55: case 57: case 59: return u"Cymbals";
        case 54: return u"Tambourine";
        case 56: return u"Cowbell";
        case 60: case 61: return u"Bongos";
        case 62: case 63: case 64: return u"Congas";
        case 69: case 70: return u"Shaker";
        case 75: return u"Claves";
        case 76: case 77: return u"Wood Block";
        case 80: case 81: return u"Triangle";
        default: return u"Percussion";
    }
}
