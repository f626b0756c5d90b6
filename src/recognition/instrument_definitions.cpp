// Instrument definitions (see instrument_definitions.h). Main thread: the table is not guarded.
#include "recognition/instrument_definitions.h"

#include <cstdlib>
#include <cstring>

#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "platform/collation.h"
#include "platform/wide_string.h"
#include "recognition/instrument_list_file.h"
#include "recognition/instrument_types.h"
#include "document/effects/effect_list.h"

namespace {

// Gives every layer name an id in one shared table and keeps the built-in ids filled from their
// types. A null name marks an id as free, and the filling, the search and the registration all go
// by that mark. Registration walks the table once, preferring an existing definition of the same
// name over a free id, and only a newly made definition is written to the list file. Class flags
// come from the name held in the table, so a name has to be stored before its flags are worked
// out.
constexpr const char16_t* kDrumWords[] = {u"drum", u"kick", u"snare", u"darbuka", u"timpani",
                                          u"tabla", u"bongo", u"conga", u"tom"};
constexpr const char16_t* kPercussionWords[] = {u"perc", u"ride", u"rattle", u"clap", u"clave",
                                                u"tambourin", u"cymbal", u"hat", u"bell", u"claves",
                                                u"steel", u"block", u"triangle"};

// Taking the list by array reference lets the compiler deduce N, so a word can be added to either
// list without keeping a count.
template <size_t N>
bool NameHasAnyWord(const char16_t* name, const char16_t* const (&words)[N]) {
    if (name == nullptr) return false;
    for (const char16_t* word : words) {
        if (FindWideSubstring(name, word, 0, 0, nullptr) == 1) return true;
    }
    return false;
}

// The copy comes from malloc because InstrumentDefinitionClear and SaveInstrumentList release
// names with free. It includes the terminator and is null when memory runs out. The name itself
// must not be null.
char16_t* CopyName(const char16_t* name) {
    const size_t length = WideLength(name);
    auto* copy = static_cast<char16_t*>(std::malloc((length + 1) * sizeof(char16_t)));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, name, (length + 1) * sizeof(char16_t));
    return copy;
}

// Whether a layer of the track carries the id.
bool TrackHasLayer(const DLTrack* record, uint16_t id) {
    if (record == nullptr || record->tables == nullptr) return false;
    for (uint32_t i = 0; i < record->layerCount && i < kMaxTrackLayers; ++i) {
        if (record->tables->layers[i].id == id) return true;
    }
    return false;
}

// Whether a note of the track's first list has a body on the id.
bool TrackNotesUse(const DLTrack* record, uint16_t id) {
    const DLNoteList& list = record->noteLists[0];
    for (uint32_t i = 0; i < list.count; ++i) {
        // The body is read only when the note has a part, and only the first candidate of its
        // layer list counts as use of the id.
        const DLNoteData* body = list.notes[i].partCount > 0 ? list.notes[i].part.body : nullptr;
        if (body != nullptr && body->layerBlock[0].layerId == id) return true;
    }
    return false;
}

// The first later id defined with the same name and colour that the track's layers do not use
// (without a track, the first one); -1 when none.
int32_t FindColourTwin(uint16_t after, const char16_t* name, RGBColor colour, const DLTrack* record) {
    // The search starts above the given id, so calling it with the last id, 1023, finds nothing.
    for (uint32_t id = after + 1u; id < kInstrumentTypeCount; ++id) {
        const InstrumentDefinition& twin = InstrumentDefinitionTable[id];
        if (twin.name == nullptr || _wcscoll(twin.name, name) != 0 || ColoursDiffer(twin.colour, colour)) continue;
        if (record == nullptr || !TrackHasLayer(record, static_cast<uint16_t>(id))) return static_cast<int32_t>(id);
    }
    return -1;
}

}  // namespace

int32_t DefaultLayerHeight(uint16_t id) {
    if (id == 19) return 10;
    if (id == 20) return 13;
    return kDefaultLayerHeight;
}

bool NameHasDrumWord(const char16_t* name) { return NameHasAnyWord(name, kDrumWords); }

bool NameHasPercussionWord(const char16_t* name) { return NameHasAnyWord(name, kPercussionWords); }

uint32_t InstrumentTypeClassFlags(uint16_t typeId) {
    if (typeId >= kInstrumentTypeCount) return 0;
    const char16_t* name = InstrumentDefinitionTable[typeId].name;
    if (name == nullptr) return 0;
    // Percussion is tested before drums because a name can match both lists: "Steel Drum" holds
    // "steel" and "drum" and gets 0x30000, which already contains the drum bit 0x10000. With the
    // tests swapped it would get 0x10000 only.
    if (typeId == 33 || NameHasPercussionWord(name)) return kClassPercussion;
    if (typeId == 31 || typeId == 32 || NameHasDrumWord(name)) return kClassDrum;
    return 0;
}

const char16_t* InstrumentDefinitionName(uint16_t id) {
    return id < kInstrumentTypeCount ? InstrumentDefinitionTable[id].name : nullptr;
}

void InstrumentDefinitionClear(uint16_t id) {
    if (id >= kInstrumentTypeCount) return;
    InstrumentDefinition& definition = InstrumentDefinitionTable[id];
    // The definition owns its name and both lists, so they are released before the record is
    // overwritten below; the assignment alone would lose the pointers.
    std::free(definition.name);
    EffectListFree(&definition.recordingSounds, nullptr, &definition.recordingSoundsCount,
                   &definition.recordingSoundsCapacity);
    EffectListFree(&definition.recordingEffects, nullptr, &definition.recordingEffectsCount,
                   &definition.recordingEffectsCapacity);
    definition = InstrumentDefinition{};
}

void InstrumentDefinitionFillBuiltIn(uint16_t id) {
    // A name means the id is taken, so a built-in definition read from the list file is not
    // replaced by its type's defaults.
    if (id >= kInstrumentTypeCount || InstrumentDefinitionTable[id].name != nullptr) return;
    // A free id may still hold a colour, flags or recording lists, since the list file stores
    // those for nameless ids too. They go before the type's values are set.
    InstrumentDefinitionClear(id);
    const InstrumentType* type = id < kBuiltInTypeSlots ? InstrumentTypeTable[id] : nullptr;
    if (type == nullptr) return;
    InstrumentDefinition& definition = InstrumentDefinitionTable[id];
    definition.name = CopyName(type->name);
    // Without a name the id stays free, with the other fields still zero from the clearing.
    if (definition.name == nullptr) return;
    definition.colour = InstrumentTypeColour(id);
    definition.height = DefaultLayerHeight(id);
    // Comes after the name is set, because the flags are found from the name in the table; any
    // earlier and the result would be 0.
    definition.flags = InstrumentTypeClassFlags(id);
}

void EnsureInstrumentDefinitions() {
    for (uint16_t id = 0; id < kBuiltInTypeSlots; ++id) InstrumentDefinitionFillBuiltIn(id);
}

uint16_t DLRegisterInstrumentType(const char16_t* name, RGBColor colour, int32_t height, int32_t playbackVisuals,
                                  int32_t track, uint16_t reusableId, uint32_t extraFlags) {
    if (name == nullptr || name[0] == 0) return kNoInstrumentType;
    EnsureInstrumentTables();
    // A negative track means no document here, unlike the calls where -1 stands for the current
    // track; the checks against layers and notes then fall away.
    const DLTrack* record = track >= 0 ? DLTrackRecord(track) : nullptr;
    int32_t chosen = -1;
    // The scan goes on after a free id is found, so a matching name at a higher id still wins over
    // it. The free id in chosen is used only when the whole table yields no match.
    for (uint32_t scan = 0; scan < kInstrumentTypeCount; ++scan) {
        const auto id = static_cast<uint16_t>(scan);
        InstrumentDefinition& definition = InstrumentDefinitionTable[id];
        if (definition.name == nullptr) {
            if (id < kFirstUserInstrumentType || chosen >= 0) continue;
            // A free id that notes of the document still carry would give those notes a new meaning.
            const bool notesUseIt = record != nullptr && reusableId != kNoInstrumentType && id != reusableId &&
                                    TrackNotesUse(record, id);
            if (!notesUseIt) chosen = id;
            continue;
        }
        if (_wcscoll(definition.name, name) != 0) continue;
        // A colour mismatch looks for a later twin first. If there is none, this definition can
        // still be returned below, keeping its own colour: asking for a red "Lead" when only a
        // blue one exists gives the blue one's id.
        if (ColoursDiffer(definition.colour, colour) && id < kInstrumentTypeCount - 1) {
            const int32_t twin = FindColourTwin(id, name, colour, record);
            if (twin >= 0) {
                InstrumentDefinitionTable[twin].flags |= extraFlags;
                return static_cast<uint16_t>(twin);
            }
        }
        // An id already on one of the track's layers is passed over, so a second layer of the same
        // name gets another id: with "Lead" on 128, the scan continues and may end by defining
        // "Lead" again at a free id.
        if (record == nullptr || record->layerCount == 0 || !TrackHasLayer(record, id)) {
            definition.flags |= extraFlags;
            return id;
        }
    }
    if (chosen < 0) return kNoInstrumentType;

    const auto id = static_cast<uint16_t>(chosen);
    InstrumentDefinitionClear(id);
    InstrumentDefinition& definition = InstrumentDefinitionTable[id];
    definition.name = CopyName(name);
    if (definition.name == nullptr) return kNoInstrumentType;
    definition.colour = colour;
    // The chosen id is at least 128, so a height of 0 becomes 6; the special heights belong to ids
    // 19 and 20.
    definition.height = height != 0 ? height : DefaultLayerHeight(id);
    definition.playbackVisuals = playbackVisuals;
    definition.flags = InstrumentTypeClassFlags(id) | extraFlags;
    // The result is not checked: the new id is valid in memory whether or not the list reached the
    // disk.
    SaveInstrumentList(false);
    return id;
}
