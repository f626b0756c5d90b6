// Adding and removing layers (see layer_changes.h). Main thread.
#include "recognition/layer_changes.h"

#include <cstring>

#include "document/document_changes.h"
#include "document/tracks/layer_record.h"
#include "document/tracks/track_change_mark.h"
#include "document/tracks/track_command_hooks.h"
#include "document/tracks/track_table.h"
#include "platform/wide_string.h"
#include "recognition/instrument_definitions.h"
#include "recognition/instrument_types.h"
#include "recognition/layer_new_mark.h"
#include "document/tracks/layer_operations.h"
#include "document/effects/effect_list.h"
#include "document/effects/effect_list_copies.h"

namespace {

// The id of the track's first layer whose name is exactly `name`; -1 when none or for an empty name.
int32_t TrackLayerNamed(int32_t track, const char16_t* name) {
    if (name[0] == 0) return -1;
    const DLTrack& record = DLTracks[track];
    const DLTrackTables* tables = record.tables;
    for (uint32_t i = 0; tables != nullptr && i < record.layerCount; ++i) {
        const char16_t* own = tables->layers[i].name;
        uint32_t k = 0;
        while (k + 1 < kLayerNameUnits && own[k] != 0 && own[k] == name[k]) ++k;
        if (own[k] == name[k]) return tables->layers[i].id;
    }
    return -1;
}

// Copies a definition's recording list into a layer's empty list, each entry with slots and envelopes
// of its own. A list that cannot be copied whole is released, so the layer never shares entries.
void CopyRecordingList(const EffectEntry* source, uint16_t count, LayerEffectList* list) {
    if (!EffectListAppendCopies(source, count, &list->entries, nullptr, &list->count, &list->capacity,
                                kCopyEveryEffectType, -1.0f, -1.0f)) {
        EffectListFree(&list->entries, nullptr, &list->count, &list->capacity);
    }
}

}  // namespace

int32_t DLAddLayer(uint16_t id, bool storeUndo, int32_t track, int32_t copyFromTrack, bool unmuteExisting) {
    if (id == kLayerZeroId) id = 0;
    if (id >= kInstrumentTypeCount) return 1;
    EnsureInstrumentTables();
    const InstrumentDefinition& definition = InstrumentDefinitionTable[id];
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr || definition.name == nullptr) return 1;

    if (DLLayer* existing = DLLayerById(id, track); existing != nullptr) {
        if (unmuteExisting) {
            existing->flags &= ~kLayerHidden;
            if (DLAnyLayerSolo(track) && (existing->flags & kLayerSolo) == 0) existing->flags |= kLayerSolo;
        }
        return 1;
    }
    if (record->layerCount >= kLayerLimit) return 0;
    DLTrackTables* tables = DLTrackTablesOf(record);
    if (tables == nullptr) return 0;

    // A layer change saves the track's state without note data: no note changes.
    if (storeUndo) TrackCommandStoreUndoStep();
    const bool anySolo = DLAnyLayerSolo(track);
    DLLayer& layer = tables->layers[record->layerCount];
    layer = DLLayer{};
    layer.id = id;
    layer.flags = definition.flags;
    layer.colour = definition.colour;
    layer.size = definition.height;
    layer.option = definition.playbackVisuals;
    WideCopy(layer.name, kLayerNameUnits, definition.name);
    layer.settingWord = definition.inputDeviceId;
    CopyRecordingList(definition.recordingSounds, definition.recordingSoundsCount, &layer.effectLists[0]);
    CopyRecordingList(definition.recordingEffects, definition.recordingEffectsCount, &layer.effectLists[1]);
    if (copyFromTrack >= 0) {
        if (const DLLayer* model = DLLayerById(id, copyFromTrack); model != nullptr && model != &layer) {
            layer.colour = model->colour;
            layer.size = model->size;
            layer.option = model->option;
        }
    }
    // A layer added while another is solo would otherwise be silent the moment it appears.
    if (anySolo) layer.flags |= kLayerSolo;
    ++record->layerCount;
    if (DLResolveTrack(track) == DLCurrentTrack) LayerRequestRevealById(id);
    AnnounceDocumentChange({DocumentChange::SidePanelsRebuild});
    if (storeUndo) DLTrackMarkChanged(0, track);
    return 1;
}

bool DLRemoveLayer(uint16_t id, bool storeUndo, int32_t track) {
    DLTrack* record = DLTrackRecord(track);
    const uint16_t index = DLLayerIndexById(id, track);
    if (record == nullptr || index == kNoLayerIndex) return false;
    // A layer change saves the track's state without note data: no note changes.
    if (storeUndo) TrackCommandStoreUndoStep();
    DLLayer* layers = record->tables->layers;
    DLLayerFreeEffects(&layers[index]);
    const uint32_t later = record->layerCount - index - 1u;
    std::memmove(&layers[index], &layers[index + 1], later * sizeof(DLLayer));
    --record->layerCount;
    // The vacated record must not keep pointers to lists that moved down.
    layers[record->layerCount] = DLLayer{};
    AnnounceDocumentChange({DocumentChange::SidePanelsRebuild});
    if (storeUndo) DLTrackMarkChanged(0, track);
    return true;
}

int32_t LayerApplyDefaults(int32_t track, bool noUndo) {
    constexpr uint16_t kDefaultLayerType = 3;
    if (!noUndo) TrackCommandStoreUndoStep();
    DLAddLayer(kDefaultLayerType, false, track, -1, false);
    DLLayer* layer = DLLayerById(kDefaultLayerType, track);
    if (layer != nullptr) layer->flags |= kLayerSelected;
    return kDefaultLayerType;
}

uint16_t DLLayerIdForName(const char16_t* name, int32_t track) {
    const int32_t index = DLResolveTrack(track);
    if (name == nullptr || index < 0) return 0;
    const int32_t named = TrackLayerNamed(index, name);
    if (named >= 0) return static_cast<uint16_t>(named);
    return DLRegisterInstrumentType(name, RandomLayerColour(), 0, 0, index, kNoInstrumentType, 0);
}
