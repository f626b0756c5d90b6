// The layer for a Sound Palette sound (see layer_for_sound.h). Main thread.
#include "editor/layer_for_sound.h"

#include <initializer_list>

#include "document/tracks/track_table.h"
#include "platform/collation.h"
#include "recognition/instrument_definitions.h"
#include "recognition/layer_changes.h"
#include "document/tracks/layer_operations.h"

namespace {

// Maps a sound's category and name to a layer id for the current track. A selected layer wins,
// then the loop type, then fixed category rules. Names those rules leave open go to Search, which
// tries the track's own layers before the instrument definitions and the drum and percussion
// words.
constexpr uint16_t kNoLayer = 65535;

// Null equals nothing, so a null category fails every category test and ends in the last Search.
bool Same(const char16_t* a, const char16_t* b) { return a != nullptr && b != nullptr && _wcsicoll(a, b) == 0; }
bool Contains(const char16_t* text, const char16_t* part, bool wholeWord = false) {
    return FindWideSubstring(text, part, 0, wholeWord ? 1 : 0, nullptr) != 0;
}
bool Any(const char16_t* name, std::initializer_list<const char16_t*> names) {
    for (const char16_t* candidate : names) {
        if (Same(name, candidate)) return true;
    }
    return false;
}

// The instrument type doubles as the layer id handed back.
uint16_t Add(uint16_t type) {
    DLAddLayer(type, true, -1, -1, false);
    return type;
}

// Steps 4 (a) to (d): the search by name.
uint16_t Search(const char16_t* category, const char16_t* name, bool wholeWord) {
    const DLTrack* track = DLTrackRecord(-1);
    if (track != nullptr && track->tables != nullptr) {
        // Exact names get a full pass first: with layers "Bass" and "Bass Guitar", the sound "Bass
        // Guitar" takes the second, where the partial pass would stop at "Bass".
        for (uint16_t i = 0; i < track->layerCount; ++i) {
            if (Same(track->tables->layers[i].name, name)) return track->tables->layers[i].id;
        }
        for (uint16_t i = 0; i < track->layerCount; ++i) {
            const DLLayer& layer = track->tables->layers[i];
            if (layer.name[0] == 0) continue;
            // wholeWord limits only the search for the layer's name inside the sound's; the
            // reverse test accepts any part of a word.
            if (Contains(name, layer.name, wholeWord) || Contains(layer.name, name)) {
                if (layer.id != kNoLayer) return layer.id;
            }
        }
    }
    // The first fitting type ends the loop, so the lowest number wins when several fit.
    for (uint16_t type = 0; type < kInstrumentTypeCount; ++type) {
        const char16_t* typeName = InstrumentDefinitionName(type);
        if (typeName == nullptr || typeName[0] == 0) continue;
        if (Contains(name, typeName, wholeWord) || Contains(typeName, name)) return Add(type);
    }
    if (Same(category, u"#Instrument One Shots Instruments#")) return 38;
    if (NameHasDrumWord(name)) return Add(32);
    if (NameHasPercussionWord(name)) return Add(33);
    return Add(38);
}

}  // namespace

uint16_t LayerForSoundCategory(const char16_t* category, const char16_t* name, bool loops) {
    if (DLTrackRecord(-1) == nullptr || name == nullptr || name[0] == 0) return kNoLayer;
    // Comes before the loop and category rules, so a selection overrides both and no layer is
    // added.
    if (const DLLayer* selected = DLFirstSelectedLayer(-1); selected != nullptr) return selected->id;
    if (loops) return Add(44);
    if (Same(category, u"#Virtual Instruments#")) return Search(category, name, false);
    // Compares the whole name: "Bass Guitar" is not "Bass" and gets 4.
    if (Same(category, u"#Guitars#")) return Add(Same(name, u"Bass") ? 7 : 4);
    if (Same(category, u"#Instrument One Shots#")) {
        return Contains(name, u"Lead") ? Add(4) : Search(category, name, false);
    }
    if (Same(category, u"#Kicks#")) return Add(31);
    if (Same(category, u"#Snares#")) return Add(36);
    if (Same(category, u"#Toms#")) return Add(37);
    if (Same(category, u"#Hi-Hats & Cymbals#")) {
        // Tested first, so a name holding both "HiHat" and "Cymbal" gets 42.
        if (Contains(name, u"HiHat")) return Add(42);
        if (Contains(name, u"Cymbal") || Contains(name, u"Ride")) return Add(43);
        return Search(category, name, true);
    }
    if (Same(category, u"#Claps#") || Same(category, u"#Percussion One Shots#")) return Add(33);
    if (Same(category, u"#SFX One Shots#")) return Add(30);
    if (Same(category, u"#Classic Drum Kit#")) {
        if (Any(name, {u"Bass Drum", u"Kick"})) return Add(31);
        // Whole names are compared, hence both spellings; "Hi-Hat - Closed 2" would go on to
        // Search.
        if (Any(name, {u"Hi Hat - Closed", u"Hi-Hat - Closed", u"Hi Hat - Open", u"Hi-Hat - Open"})) return Add(42);
        if (Any(name, {u"Tom Tom - Hi", u"Tom - Hi", u"Tom Tom - Low", u"Tom - Low"})) return Add(37);
        return Search(category, name, true);
    }
    if (Same(category, u"#Classic#")) {
        if (Same(name, u"Bass Guitar")) return Add(7);
        if (Same(name, u"Cellos")) return Add(14);
        if (Same(name, u"Violins")) return Add(13);
        return Search(category, name, true);
    }
    return Search(category, name, true);
}
