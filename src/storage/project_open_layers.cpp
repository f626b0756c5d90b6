// Layer placement while a project file is opened (see project_open_layers.h).
// Main thread, under the caller's edit lock.
#include "storage/project_open_layers.h"

#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "platform/wide_string.h"
#include "recognition/instrument_definitions.h"
#include "recognition/instrument_types.h"

namespace {

// Files before this version store no usable layer names or ids: layer i stands for instrument type i.
constexpr int32_t kVersionNamedLayers = 70;
// From this version on every named layer is registered; version 70 only registers layers without
// flag bit 0.
constexpr int32_t kVersionAllLayersRegistered = 71;
constexpr uint32_t kLayerFlagUnnamedType = 0x1;

// The id of a layer of a file before version 70: the built-in type of its stored index.
uint16_t OldLayerId(DLLayer* layer, uint32_t storedIndex) {
    if (storedIndex >= kBuiltInTypeSlots || (layer->flags & kLayerFlagUnnamedType) != 0) return kNoInstrumentType;
    EnsureInstrumentTables();
    layer->colour = InstrumentTypeColour(static_cast<uint16_t>(storedIndex));
    const InstrumentType* type = InstrumentTypeTable[storedIndex];
    if (type == nullptr || type->name == nullptr || type->name[0] == 0) return kNoInstrumentType;
    WideCopy(layer->name, kLayerNameUnits, type->name);
    return DLRegisterInstrumentType(layer->name, layer->colour, 0, 0, -1, kNoInstrumentType, 0);
}

// The id of a layer of a newer file, registering its name; moves the bodies of the stored id.
uint16_t NamedLayerId(OpenLayerPlacement* placement, uint32_t track, DLLayer* layer, uint16_t storedId) {
    if (placement->restore && storedId != kNoInstrumentType) return storedId;
    uint16_t id = kNoInstrumentType;
    const bool registers = placement->version >= kVersionAllLayersRegistered ||
                           (layer->flags & kLayerFlagUnnamedType) == 0;
    if (registers && layer->name[0] != 0 && !placement->restore) {
        const int32_t owner = storedId == kNoInstrumentType ? -1 : static_cast<int32_t>(track);
        id = DLRegisterInstrumentType(layer->name, layer->colour, layer->size, layer->option, owner, storedId, 0);
    }
    // A layer that gets no id leaves its notes alone: moving them to 65535 would put them on layer 0,
    // and a marked 65535 would turn into a layer that does not exist when the marks are taken off.
    if (storedId != kNoInstrumentType && storedId != id && id != kNoInstrumentType && !placement->restore) {
        if (OpenRewriteNoteLayers(track, placement->mergeBase, storedId, id, true) > 0) placement->rewritten = true;
    }
    return id;
}

// Index of the first of the track's first `count` layers named name; -1 when none.
int32_t LayerNamed(const DLTrackTables* tables, uint32_t count, const char16_t* name) {
    for (uint32_t i = 0; i < count; ++i) {
        if (WideCompare(tables->layers[i].name, name) == 0) return static_cast<int32_t>(i);
    }
    return -1;
}

}  // namespace

void OpenLayerPlacementBegin(OpenLayerPlacement* placement, int32_t version, bool restore, bool merge,
                             uint32_t mergeBase) {
    *placement = OpenLayerPlacement{version, restore, merge, merge ? mergeBase : 0, 0, false};
}

bool OpenPlaceLayer(uint32_t track, uint32_t slot, uint16_t storedId, void* context) {
    OpenLayerPlacement* placement = static_cast<OpenLayerPlacement*>(context);
    const uint32_t storedIndex = placement->storedIndex++;
    DLTrack* record = DLTrackRecord(static_cast<int32_t>(track));
    if (record == nullptr || record->tables == nullptr || slot >= kMaxTrackLayers) return false;
    DLLayer* layer = &record->tables->layers[slot];
    const uint16_t id = placement->version < kVersionNamedLayers
                            ? OldLayerId(layer, storedIndex)
                            : NamedLayerId(placement, track, layer, storedId);
    if (placement->merge) {
        const int32_t existing = LayerNamed(record->tables, slot, layer->name);
        if (existing >= 0) {
            const uint16_t existingId = record->tables->layers[existing].id;
            // The file's bodies of this layer carry the new id, or the marked new id when their
            // stored id was rewritten just before; both go to the track's layer of that name.
            if (existingId != id && id != kNoInstrumentType) {
                const uint16_t markedId = static_cast<uint16_t>(id | kOpenLayerIdMark);
                uint32_t moved = OpenRewriteNoteLayers(track, placement->mergeBase, id, existingId, true);
                moved += OpenRewriteNoteLayers(track, placement->mergeBase, markedId, existingId, true);
                if (moved > 0) placement->rewritten = true;
            }
            return false;
        }
    }
    if (id == kNoInstrumentType) return false;
    layer->id = id;
    return true;
}

void OpenLayerPlacementEnd(const OpenLayerPlacement* placement, uint32_t track) {
    DLTrack* record = DLTrackRecord(static_cast<int32_t>(track));
    if (record == nullptr) return;
    for (uint32_t i = 0; record->tables != nullptr && i < record->layerCount; ++i) {
        record->tables->layers[i].flags &= ~kLayerPicked;
    }
    if (!placement->rewritten) return;
    const DLNoteList& list = record->noteLists[0];
    for (uint32_t j = placement->mergeBase; list.notes != nullptr && j < list.count; ++j) {
        DLNoteData* body = list.notes[j].part.body;
        if (body == nullptr) continue;
        uint16_t& id = body->layerBlock[0].layerId;
        // Only ids that carry a mark lose it; layer 0 (65535) and the metronome id stay as they are.
        if (id >= kOpenLayerIdMark && id < kOpenLayerIdMark + kInstrumentTypeCount) {
            id = static_cast<uint16_t>(id & ~kOpenLayerIdMark);
        }
    }
}

uint32_t OpenRewriteNoteLayers(uint32_t track, uint32_t from, uint16_t oldId, uint16_t newId, bool mark) {
    DLTrack* record = DLTrackRecord(static_cast<int32_t>(track));
    if (record == nullptr) return 0;
    const uint16_t target = mark ? static_cast<uint16_t>(newId | kOpenLayerIdMark) : newId;
    const DLNoteList& list = record->noteLists[0];
    uint32_t moved = 0;
    for (uint32_t j = from; list.notes != nullptr && j < list.count; ++j) {
        DLNoteData* body = list.notes[j].part.body;
        if (body == nullptr || body->layerBlock[0].layerId != oldId) continue;
        body->layerBlock[0].layerId = target;
        ++moved;
    }
    return moved;
}
