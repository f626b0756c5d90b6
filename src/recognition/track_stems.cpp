// The stems of a track and of its layers (see track_stems.h).
#include "recognition/track_stems.h"

#include <initializer_list>
#include <string>

#include "document/tracks/layer_record.h"
#include "document/tracks/track_table.h"
#include "platform/wide_format.h"
#include "recognition/instrument_definitions.h"
#include "recognition/instrument_types.h"

namespace {

// The types whose colours the stems take by default, in stem order.
constexpr uint16_t kStemColourTypes[kTrackStemCount] = {1, 7, 4, 32};
// Indexed by stem class 0 to 3, so this order must match kStemColourTypes and the kStem constants
// in the header.
constexpr const char16_t* kStemNames[kTrackStemCount] = {u"Vocals", u"Bass", u"Other", u"Drums"};
// Layer ids from this one on are named layers.
constexpr uint16_t kFirstNamedLayer = 128;

// The layer name in lower case (ASCII letters only: the words looked for are ASCII).
std::u16string LowerName(const DLLayer& layer) {
    // Reading stops at the first zero or after kLayerNameUnits units, so a name that fills its
    // buffer with no terminator is still read within bounds.
    std::u16string name;
    for (uint32_t k = 0; k < kLayerNameUnits && layer.name[k] != 0; ++k) {
        const char16_t unit = layer.name[k];
        name.push_back(unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit - u'A' + u'a') : unit);
    }
    return name;
}

// Matches substrings, not whole words: "contrabass" contains "bass". The words must be lower case,
// because the name has already been through LowerName.
bool HasAny(const std::u16string& name, std::initializer_list<const char16_t*> words) {
    for (const char16_t* word : words) {
        if (name.find(word) != std::u16string::npos) return true;
    }
    return false;
}

uint16_t BuiltInStem(uint16_t id) {
    if (id > 33) return kStemOther;
    switch (id) {
        case 7: case 8: case 15: case 26: return kStemBass;
        case 31: case 32: case 33: return kStemDrums;
        case 1: case 2: return kStemVocals;
        default: return kStemOther;
    }
}

}  // namespace

const char16_t* StemName(uint32_t stemClass) { return stemClass < kTrackStemCount ? kStemNames[stemClass] : u""; }

RGBColor StemDefaultColour(uint32_t stemClass) {
    if (stemClass >= kTrackStemCount) return MakeRGBColor(0, 0, 0);
    return InstrumentTypeColour(kStemColourTypes[stemClass]);
}

void DLResetStems(int32_t track) {
    DLTrack* record = DLTrackRecord(track);
    DLTrackTables* tables = DLTrackTablesOf(record);
    // Both lookups pass a failure on as null, so this one test covers the record and its tables.
    if (tables == nullptr) return;
    for (uint32_t i = 0; i < kTrackStemCount; ++i) {
        TrackStem& stem = tables->stems[i];
        fb_swprintf(stem.name, kTrackNameUnits, u"%s", kStemNames[i]);
        stem.colour = StemDefaultColour(i);
    }
}

void LayerAssignStem(DLLayer* layer) {
    if (layer == nullptr) return;
    // Only named layers are judged by their words; a built-in id settles the stem whatever the
    // layer's name says.
    if (layer->id < kFirstNamedLayer) {
        layer->stem = BuiltInStem(layer->id);
        return;
    }
    const std::u16string name = LowerName(*layer);
    // The first match wins, so the order of the tests is part of the result: "Bass Voice" becomes
    // "bass voice", matches "voice" here and never reaches the bass test.
    if (HasAny(name, {u"voice", u"vocal"})) {
        layer->stem = kStemVocals;
    } else if (HasAny(name, {u"bass", u"tuba"})) {
        layer->stem = kStemBass;
    } else if (NameHasDrumWord(name.c_str()) || NameHasPercussionWord(name.c_str())) {
        layer->stem = kStemDrums;
    } else {
        layer->stem = kStemOther;
    }
}
