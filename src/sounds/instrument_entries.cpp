// The instrument table's steps of the layer commands (see instrument_entries.h). Relies on
// recognition/instrument_definitions.h, instrument_types.h, instrument_list_file.h and layer_operations.h,
// the effect lists' merge (render/effects/) and the Sounds panel (sounds/sounds_panel.h). Main thread.
#include "sounds/instrument_entries.h"

#include <cstdlib>
#include <cstring>

#include "document/notes/note_visibility.h"
#include "document/tracks/layer_record.h"
#include "recognition/instrument_definitions.h"
#include "recognition/instrument_list_file.h"
#include "recognition/instrument_types.h"
#include "document/tracks/layer_operations.h"
#include "document/effects/effect_list.h"
#include "render/effects/effect_list_merge.h"
#include "sounds/sounds_panel.h"

namespace {

// Carries a layer's setup to and from the instrument table. A name and effect lists are copied,
// never shared, so layer and entry can each free their own. Only InstrumentEntryRead and
// InstrumentEntryDefine check the id; the update, reset and start steps index the table directly
// and need an id below kInstrumentTypeCount and a valid layer. Updating and resetting save the
// instrument list as their last step, while defining an entry leaves saving to the caller.
constexpr uint32_t kClassBits = 0x30000;

// Copies the terminator too. The name must not be null; the copy is from malloc, so its owner
// releases it with free, and null means the allocation failed.
char16_t* CopyName(const char16_t* name) {
    size_t n = 0;
    while (name[n] != 0) ++n;
    auto* copy = static_cast<char16_t*>(std::malloc(sizeof(char16_t) * (n + 1)));
    if (copy != nullptr) std::memcpy(copy, name, sizeof(char16_t) * (n + 1));
    return copy;
}

// Appends deep copies of the source list's entries to a list without companions (over the whole time).
void MergeInto(const EffectEntry* source, uint16_t sourceCount, EffectEntry** entries, uint16_t* count,
               uint16_t* capacity) {
    DLEffectListMerge(source, sourceCount, entries, nullptr, count, capacity, kEffectMergeAppend, false, -1.0f, -1.0f);
}

}  // namespace

bool InstrumentEntryRead(uint16_t id, InstrumentEntryValues* values) {
    if (id >= kInstrumentTypeCount) return false;
    // The name handed out is the table's own pointer, not a copy: InstrumentEntryUpdateFromLayer
    // frees it, so it must not be kept across an update.
    const InstrumentDefinition& entry = InstrumentDefinitionTable[id];
    *values = {entry.name, entry.colour, entry.height, entry.playbackVisuals, entry.flags};
    return true;
}

bool InstrumentEntryDefine(uint16_t id, const char16_t* name) {
    // A non-null name is what marks an entry as taken.
    if (id >= kInstrumentTypeCount || InstrumentDefinitionTable[id].name != nullptr) return false;
    InstrumentDefinitionClear(id);
    InstrumentDefinition& entry = InstrumentDefinitionTable[id];
    entry.name = CopyName(name);
    // On a failed copy the name is null, so the entry still counts as free and can be tried again.
    if (entry.name == nullptr) return false;
    entry.colour = RandomLayerColour();
    entry.height = kNewLayerSize;
    entry.playbackVisuals = 0;
    entry.flags = InstrumentTypeClassFlags(id);
    return true;
}

void InstrumentEntryUpdateFromLayer(uint16_t id, const DLLayer* layer) {
    InstrumentDefinition& entry = InstrumentDefinitionTable[id];
    char16_t* name = CopyName(layer->name);
    // The old name is freed only once the copy exists, so a failed allocation keeps the previous
    // name while the other fields still update.
    if (name != nullptr) {
        std::free(entry.name);
        entry.name = name;
    }
    entry.colour = layer->colour;
    entry.height = layer->size;
    entry.playbackVisuals = layer->option;
    entry.inputDeviceId = layer->settingWord;
    // List 0 holds the layer's sounds and list 1 its effects; LayerStartFromInstrument relies on
    // the same order.
    MergeInto(layer->effectLists[0].entries, layer->effectLists[0].count, &entry.recordingSounds,
              &entry.recordingSoundsCount, &entry.recordingSoundsCapacity);
    MergeInto(layer->effectLists[1].entries, layer->effectLists[1].count, &entry.recordingEffects,
              &entry.recordingEffectsCount, &entry.recordingEffectsCapacity);
    SaveInstrumentList(false);
}

void InstrumentEntryResetWithLayer(uint16_t id, DLLayer* layer) {
    InstrumentDefinition& entry = InstrumentDefinitionTable[id];
    const uint32_t classBits = InstrumentTypeClassFlags(id);
    entry.height = kNewLayerSize;
    entry.playbackVisuals = 0;
    // Only the two class bits are replaced: flags 0x10005 with class bits 0x20000 become 0x20005.
    // The layer's flags get the same treatment below.
    entry.flags = (entry.flags & ~kClassBits) | classBits;
    layer->size = kNewLayerSize;
    layer->option = 0;
    layer->flags = (layer->flags & ~kClassBits) | classBits;
    DLLayerFreeEffects(layer);
    // Pointer, count and capacity go by address, so the entry's list can be emptied along with its
    // memory. The null stands for the companions these lists do not have.
    EffectListFree(&entry.recordingSounds, nullptr, &entry.recordingSoundsCount, &entry.recordingSoundsCapacity);
    EffectListFree(&entry.recordingEffects, nullptr, &entry.recordingEffectsCount, &entry.recordingEffectsCapacity);
    DLInvalidateSoundsPanel();
    SaveInstrumentList(false);
}

void LayerStartFromInstrument(uint16_t id, DLLayer* layer) {
    const InstrumentDefinition& entry = InstrumentDefinitionTable[id];
    layer->settingWord = entry.inputDeviceId;
    LayerEffectList& sounds = layer->effectLists[0];
    LayerEffectList& effects = layer->effectLists[1];
    // The merge makes deep copies, so later edits of the layer's lists leave the instrument's
    // defaults alone. The layer's name, colour and size are not touched.
    MergeInto(entry.recordingSounds, entry.recordingSoundsCount, &sounds.entries, &sounds.count, &sounds.capacity);
    MergeInto(entry.recordingEffects, entry.recordingEffectsCount, &effects.entries, &effects.count,
              &effects.capacity);
}

void InstrumentDefSyncFromLayer(uint16_t id) {
    DLLayer* layer = DLFindLayerRecord(id, -1);
    InstrumentEntryValues values;
    // The order matters: values is filled only if InstrumentEntryRead succeeds, so its name may be
    // tested only after that call. User ids and free entries are left unchanged.
    if (id >= kFirstUserLayerId || layer == nullptr || !InstrumentEntryRead(id, &values) || values.name == nullptr) {
        return;
    }
    // Takes over the layer's whole setup, name and effect lists included, not just its setting
    // word.
    InstrumentEntryUpdateFromLayer(id, layer);
}
