// The layer record of project files (see project_layer_record.h).
#include "storage/project_layer_record.h"

#include <cmath>

#include "platform/byte_order_io.h"
#include "platform/file_string_io.h"
#include "document/tracks/layer_operations.h"
#include "recognition/track_stems.h"
#include "document/effects/effect_list_record.h"
#include "storage/level_field.h"
#include "platform/record_fields.h"

namespace {

// Used for records below version 73, which store no size, and for a stored size of 0.
constexpr int32_t kDefaultLayerSize = 6;

// Reads one effect list of a layer; false when the list is refused (a null list with a count).
bool ReadLayerList(FILE* file, LayerEffectList* list, int32_t version) {
    ReadEffectList(file, &list->entries, nullptr, &list->count, &list->capacity, kEffectListOfLayer, version);
    // A null list with a count is how a refused read shows itself. Clearing the count and capacity
    // leaves a consistent empty list for whoever frees or writes the layer next.
    if (list->entries == nullptr && list->count != 0) {
        list->count = 0;
        list->capacity = 0;
        return false;
    }
    return true;
}

}  // namespace

int WriteProjectLayer(FILE* file, const DLLayer* layer) {
    if (file == nullptr || layer == nullptr) return 0;
    FieldWriter out{file};
    // The cast keeps the bit pattern of a negative level, so it survives the unsigned field.
    out.U16(static_cast<uint16_t>(layer->level));
    for (int16_t level : layer->levels) out.U16(static_cast<uint16_t>(level));
    out.U16(layer->levelSetting);
    out.U32(layer->flags);
    out.Note(WriteRGBColor8(file, layer->colour));
    out.Note(WriteWideLine(file, layer->name));
    out.U16(layer->id);
    out.I32(layer->size);
    out.I32(layer->option);
    out.U16(layer->stem);
    for (const LayerEffectList& list : layer->effectLists) {
        // A failed list does not stop the loop; the failure is remembered and returned at the end.
        if (WriteEffectList(file, list.entries, nullptr, &list.count, kEffectListOfLayer) == 0) out.failed = true;
    }
    out.U32(layer->settingWord);
    return out.Result();
}

int ReadProjectLayer(FILE* file, DLLayer* layer, int32_t version, uint16_t* storedId) {
    if (file == nullptr || layer == nullptr) return 0;
    if (version <= 71) {
        const uint32_t gain = ReadFieldByte(file);
        // The byte is a linear gain with 255 as full level: 255 gives 0 dB and 128 gives about -6
        // dB. Zero needs its own branch because its logarithm is not finite.
        layer->level = gain == 0 ? static_cast<int16_t>(-kLevelLimit128)
                                 : LevelDecibelsTo128(20.0 * std::log10(gain / 255.0));
    } else {
        layer->level = ReadLevel128(file);
    }
    // Older records hold neither of these, so the layer keeps the values the caller put there.
    if (version >= 93) {
        for (int16_t& level : layer->levels) level = ReadLevel128(file);
        layer->levelSetting = ReadUInt16(file);
    }
    layer->flags = static_cast<uint32_t>(ReadInt32(file));
    // Stays 65535 for versions 70 to 74 as well, which store a colour and a name but no id.
    uint16_t stored = 65535;
    if (version >= 70) {
        layer->colour = ReadRGBColor8(file);
        ReadWideLine(file, layer->name, kLayerNameUnits);
        if (version >= 75) stored = ReadUInt16(file);
        if (version >= 73) {
            layer->size = ReadInt32(file);
            layer->option = ReadInt32(file);
            if (layer->size == 0) layer->size = kDefaultLayerSize;
        } else {
            layer->size = kDefaultLayerSize;
            layer->option = 0;
        }
    }
    layer->id = 65535;
    if (storedId != nullptr) *storedId = stored;
    // Records below version 97 end here. The effect lists and the setting word stay as the caller
    // left them.
    if (version < 97) {
        LayerAssignStem(layer);
        return 1;
    }
    layer->stem = ReadUInt16(file);
    if (version >= 105 && !ReadLayerList(file, &layer->effectLists[0], version)) return 0;
    // When the second list is refused the first may already hold entries, so the layer's effects
    // are freed. A refused first list needs no such step, since ReadLayerList has emptied it.
    if (version >= 106 && !ReadLayerList(file, &layer->effectLists[1], version)) {
        DLLayerFreeEffects(layer);
        return 0;
    }
    if (version >= 107) layer->settingWord = static_cast<uint32_t>(ReadInt32(file));
    return 1;
}
