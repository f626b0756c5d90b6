// Display attributes of layers (see layer_display.h).
#include "recognition/layer_display.h"

#include "document/notes/note_data.h"
#include "document/tracks/track_table.h"
#include "recognition/instrument_definitions.h"
#include "recognition/instrument_types.h"
#include "document/tracks/layer_operations.h"

namespace {

// The definition of an id (65535 meaning 0) when it has a name, else null.
const InstrumentDefinition* DefinitionOf(uint16_t id) {
    // Must come before the range test, which would reject 65535.
    if (id == kLayerZeroId) id = 0;
    if (id >= kInstrumentTypeCount || InstrumentDefinitionTable[id].name == nullptr) return nullptr;
    return &InstrumentDefinitionTable[id];
}

}  // namespace

const char16_t* DLLayerNameById(uint16_t id, int32_t track) {
    // The pointer leads into the layer record itself. DLRemoveLayer moves later records down, so
    // the text behind it can become another layer's name.
    if (const DLLayer* layer = DLLayerById(id, track); layer != nullptr) return layer->name;
    const InstrumentDefinition* definition = DefinitionOf(id);
    return definition != nullptr ? definition->name : u"";
}

const char16_t* DLLayerNameByIndex(uint32_t index, int32_t track) {
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr || record->tables == nullptr || index >= record->layerCount || index >= kMaxTrackLayers) {
        return u"";
    }
    const uint16_t id = record->tables->layers[index].id;
    // The scan starts at the front so that layers sharing an id all answer with the first one's
    // name: with ids 3, 7, 3, index 2 gives the name of layer 0.
    for (uint32_t i = 0; i <= index; ++i) {
        if (record->tables->layers[i].id == id) return record->tables->layers[i].name;
    }
    const InstrumentDefinition* definition = DefinitionOf(id);
    return definition != nullptr ? definition->name : u"";
}

RGBColor DLLayerColourById(uint16_t id) {
    // The track's own colour comes first because it may differ from the definition's, for example
    // when DLAddLayer took it from a model track.
    if (const DLLayer* layer = DLLayerById(id, -1); layer != nullptr) return layer->colour;
    const InstrumentDefinition* definition = DefinitionOf(id);
    return definition != nullptr ? definition->colour : RGBColor{0, 0, 0};
}

RGBColor NoteBodyLayerColour(const DLNoteData* body) {
    if (body == nullptr) return MakeRGBColor(192, 192, 192);
    // Only entry 0 counts, the others being lower-ranked candidates.
    return DLLayerColourById(body->layerBlock[0].layerId);
}

int32_t DLLayerHeightById(uint16_t id) {
    // The layer's size field holds the row height; DLAddLayer fills it from the definition's
    // height.
    if (const DLLayer* layer = DLLayerById(id, -1); layer != nullptr) return layer->size;
    const InstrumentDefinition* definition = DefinitionOf(id);
    return definition != nullptr ? definition->height : kDefaultLayerHeight;
}

int32_t DLLayerPlaybackVisualsById(uint16_t id) {
    // The layer's option field holds the playback visuals, filled from the definition in the same
    // way.
    if (const DLLayer* layer = DLLayerById(id, -1); layer != nullptr) return layer->option;
    const InstrumentDefinition* definition = DefinitionOf(id);
    return definition != nullptr ? definition->playbackVisuals : 0;
}

// Sums each channel over the layers that pass both filters and divides at the end, so rounding
// happens once. Red values of 255 and 100 add up to 355 and give 177.
RGBColor DLSelectedLayersColour(int32_t track, bool accompanimentOnly) {
    const DLTrack* record = DLTrackRecord(track);
    uint32_t red = 0;
    uint32_t green = 0;
    uint32_t blue = 0;
    uint32_t counted = 0;
    if (record != nullptr && record->tables != nullptr) {
        for (uint32_t i = 0; i < record->layerCount && i < kMaxTrackLayers; ++i) {
            const DLLayer& layer = record->tables->layers[i];
            if ((layer.flags & kLayerSelected) == 0) continue;
            // Tested on the id alone, so a selected layer of another type adds neither to the sums
            // nor to the divisor.
            if (accompanimentOnly && !IsAccompanimentType(layer.id)) continue;
            red += RGBColorRed8(layer.colour);
            green += RGBColorGreen8(layer.colour);
            blue += RGBColorBlue8(layer.colour);
            ++counted;
        }
    }
    // Also keeps the divisions below from dividing by zero, and covers a track without a layer
    // table.
    if (counted == 0) return MakeRGBColor(255, 255, 255);
    return MakeRGBColor(red / counted, green / counted, blue / counted);
}

// Works like DLSelectedLayersColour but on the current track only and with the mute flag as its
// filter. Solo is not looked at: a layer that is silent only because another one is solo still
// counts.
RGBColor DLLayersAverageColour() {
    const DLTrack* record = DLTrackRecord(-1);
    uint32_t sum[3] = {0, 0, 0};
    uint32_t counted = 0;
    if (record != nullptr && record->tables != nullptr) {
        for (uint32_t i = 0; i < record->layerCount && i < kMaxTrackLayers; ++i) {
            const DLLayer& layer = record->tables->layers[i];
            if ((layer.flags & kLayerHidden) != 0) continue;
            sum[0] += RGBColorRed8(layer.colour);
            sum[1] += RGBColorGreen8(layer.colour);
            sum[2] += RGBColorBlue8(layer.colour);
            ++counted;
        }
    }
    if (counted == 0) return MakeRGBColor(255, 255, 255);
    return MakeRGBColor(sum[0] / counted, sum[1] / counted, sum[2] / counted);
}

// Uses the layer only to find its id and passes over the layer's own colour, unlike
// DLLayerColourById. The result therefore stays the same when the layer is recoloured.
RGBColor DLLayerDefinitionColour(uint32_t index, int32_t track) {
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr || record->tables == nullptr || index >= record->layerCount || index >= kMaxTrackLayers) {
        return RGBColor{0, 0, 0};
    }
    const InstrumentDefinition* definition = DefinitionOf(record->tables->layers[index].id);
    return definition != nullptr ? definition->colour : RGBColor{0, 0, 0};
}
