// The layer commands' services (see layer_command_services.h). Relies on
// recognition/instrument_definitions.h, instrument_types.h, instrument_list_file.h, layer_changes.h,
// layer_operations.h, layer_note_selection.h and layer_assignment.h, editor/side_panels.h and
// layer_new_mark.h, the input devices' layer bindings and panel (audio_io/), the Sounds panel
// (sounds/sounds_panel.h), the effect lists' merge (render/effects/), the colour panel and
// app/shell/yes_no_question.h. Main thread.
#include "app/layer_command_services.h"

#include <cstdlib>
#include <cstring>

#include "app/dialogs/colour_panel.h"
#include "app/shell/yes_no_question.h"
#include "audio_io/input_device_layers.h"
#include "audio_io/input_layers/input_devices.h"
#include "document/layer_commands.h"
#include "document/layer_record.h"
#include "editor/layer_new_mark.h"
#include "editor/side_panels.h"
#include "recognition/instrument_definitions.h"
#include "recognition/instrument_list_file.h"
#include "recognition/instrument_types.h"
#include "recognition/layer_assignment.h"
#include "recognition/layer_changes.h"
#include "recognition/layer_note_selection.h"
#include "recognition/layer_operations.h"
#include "render/effects/effect_list.h"
#include "render/effects/effect_list_merge.h"
#include "sounds/sounds_panel.h"

namespace {

// Bits 16 and 17 of an instrument entry's and a layer's flags. A reset replaces these two from
// InstrumentTypeClassFlags and leaves the other flag bits alone.
constexpr uint32_t kClassBits = 0x30000;

// Returns false for an id outside the table and then leaves values untouched. An entry that was
// not defined yet is read as well, so true does not mean that the entry has a name.
bool ReadEntry(uint16_t id, InstrumentEntryValues* values) {
    if (id >= kInstrumentTypeCount) return false;
    const InstrumentDefinition& entry = InstrumentDefinitionTable[id];
    *values = {entry.name, entry.colour, entry.height, entry.playbackVisuals, entry.flags};
    return true;
}

// The copy comes from malloc because UpdateEntryFromLayer gives names back with std::free. The
// name must not be null. One unit is added for the terminator: "Bass" has 4 units and takes 10
// bytes.
char16_t* CopyName(const char16_t* name) {
    size_t n = 0;
    while (name[n] != 0) ++n;
    auto* copy = static_cast<char16_t*>(std::malloc(sizeof(char16_t) * (n + 1)));
    if (copy != nullptr) std::memcpy(copy, name, sizeof(char16_t) * (n + 1));
    return copy;
}

// A non-null name marks an entry as taken, so defining one that already has a name fails and
// changes nothing.
bool DefineEntry(uint16_t id, const char16_t* name) {
    if (id >= kInstrumentTypeCount || InstrumentDefinitionTable[id].name != nullptr) return false;
    InstrumentDefinitionClear(id);
    InstrumentDefinition& entry = InstrumentDefinitionTable[id];
    entry.name = CopyName(name);
    // Without memory for the name the entry stays cleared and nameless, so it still counts as
    // undefined and can be defined later.
    if (entry.name == nullptr) return false;
    entry.colour = RandomLayerColour();
    entry.height = kNewLayerSize;
    entry.playbackVisuals = 0;
    entry.flags = InstrumentTypeClassFlags(id);
    return true;
}

bool AddLayer(uint16_t id, int32_t track) { return DLAddLayer(id, false, track, -1, false) != 0; }
void RemoveLayer(uint16_t id) { DLRemoveLayer(id, false, -1); }
void SelectLayerNotes(uint16_t id) { DLSelectNotesOfLayer(id, false); }
void AssignSelection(uint16_t id) { DLAssignSelectedNotesToLayer(id, -1); }

// The side panels are rebuilt at once; the input layer panel and the Sounds panel are only
// invalidated, and only when soundsToo is set.
void RebuildPanels(bool soundsToo) {
    SidePanelsRebuild();
    if (!soundsToo) return;
    DLInvalidateInputLayerPanel();
    DLInvalidateSoundsPanel();
}

void ResyncInputs() {
    DLSyncInputDeviceLayers();
    DLResetControllerPositions(255, false);
}

// The colour panel opens on the layer's colour, packed 16 bits a component (red lowest).
void PickColour(uint16_t id, RGBColor current) {
    // The components are widened before the shifts because a 32-bit value cannot be shifted by 32.
    // Red 1, green 2 and blue 3 give 0x300020001.
    const uint64_t packed = static_cast<uint64_t>(current.red) | (static_cast<uint64_t>(current.green) << 16) |
                            (static_cast<uint64_t>(current.blue) << 32);
    ShowColourPanel(id, packed);
}

// Appends deep copies of the source list's entries to a list without companions (over the whole time).
void MergeInto(const EffectEntry* source, uint16_t sourceCount, EffectEntry** entries, uint16_t* count,
               uint16_t* capacity) {
    DLEffectListMerge(source, sourceCount, entries, nullptr, count, capacity, kEffectMergeAppend, false, -1.0f, -1.0f);
}

// Any answer other than yes counts as a refusal.
bool AskYes(const char16_t* text) { return AskYesNo(text) == kAnswerYes; }

// The id must lie below kInstrumentTypeCount: the table is indexed without the test that ReadEntry
// and DefineEntry make.
void UpdateEntryFromLayer(uint16_t id, const DLLayer* layer) {
    InstrumentDefinition& entry = InstrumentDefinitionTable[id];
    // The new name is made before the old one is freed, so a failed allocation keeps the old name;
    // a null name would make the entry look undefined.
    char16_t* name = CopyName(layer->name);
    if (name != nullptr) {
        std::free(entry.name);
        entry.name = name;
    }
    entry.colour = layer->colour;
    entry.height = layer->size;
    entry.playbackVisuals = layer->option;
    entry.inputDeviceId = layer->settingWord;
    // Effect list 0 of a layer pairs with the entry's recording sounds and list 1 with its
    // recording effects. StartFromEntry relies on the same pairing in the other direction.
    MergeInto(layer->effectLists[0].entries, layer->effectLists[0].count, &entry.recordingSounds,
              &entry.recordingSoundsCount, &entry.recordingSoundsCapacity);
    MergeInto(layer->effectLists[1].entries, layer->effectLists[1].count, &entry.recordingEffects,
              &entry.recordingEffectsCount, &entry.recordingEffectsCapacity);
    // Saved last, so that the file receives the finished entry.
    SaveInstrumentList(false);
}

// Puts size, option, class bits and effects of both the entry and the layer back to the start
// values. The name, the colour and the input device keep their values.
void ResetEntryAndLayer(uint16_t id, DLLayer* layer) {
    InstrumentDefinition& entry = InstrumentDefinitionTable[id];
    const uint32_t classBits = InstrumentTypeClassFlags(id);
    entry.height = kNewLayerSize;
    entry.playbackVisuals = 0;
    // Swaps the class bits only: flags 0x20005 with class bits 0x10000 become 0x10005.
    entry.flags = (entry.flags & ~kClassBits) | classBits;
    layer->size = kNewLayerSize;
    layer->option = 0;
    layer->flags = (layer->flags & ~kClassBits) | classBits;
    DLLayerFreeEffects(layer);
    EffectListFree(&entry.recordingSounds, nullptr, &entry.recordingSoundsCount, &entry.recordingSoundsCapacity);
    EffectListFree(&entry.recordingEffects, nullptr, &entry.recordingEffectsCount, &entry.recordingEffectsCapacity);
    DLInvalidateSoundsPanel();
    SaveInstrumentList(false);
}

// Gives the layer the entry's input device and copies of its sounds and effects; name, colour and
// size are not touched here. As the copies are deep, freeing the layer's effects later leaves the
// entry's lists intact.
void StartFromEntry(uint16_t id, DLLayer* layer) {
    const InstrumentDefinition& entry = InstrumentDefinitionTable[id];
    layer->settingWord = entry.inputDeviceId;
    LayerEffectList& sounds = layer->effectLists[0];
    LayerEffectList& effects = layer->effectLists[1];
    MergeInto(entry.recordingSounds, entry.recordingSoundsCount, &sounds.entries, &sounds.count, &sounds.capacity);
    MergeInto(entry.recordingEffects, entry.recordingEffectsCount, &effects.entries, &effects.count,
              &effects.capacity);
}

}  // namespace

// The hooks start out value-initialised, so one that gets no function here keeps its default.
// Functions whose signature already fits are installed directly, without an adapter.
void InstallLayerCommandServices() {
    LayerCommandHooks hooks = {};
    hooks.instrumentEntry = ReadEntry;
    hooks.defineInstrument = DefineEntry;
    hooks.freeInstrument = InstrumentDefinitionClear;
    hooks.addLayer = AddLayer;
    hooks.removeLayer = RemoveLayer;
    hooks.selectNotesOfLayer = SelectLayerNotes;
    hooks.assignSelectedNotes = AssignSelection;
    hooks.markLayerAdded = LayerRequestRevealById;
    hooks.rebuildPanels = RebuildPanels;
    hooks.resyncInputs = ResyncInputs;
    hooks.pickColour = PickColour;
    hooks.askYesNo = AskYes;
    hooks.updateInstrumentFromLayer = UpdateEntryFromLayer;
    hooks.resetInstrument = ResetEntryAndLayer;
    hooks.startLayerFromInstrument = StartFromEntry;
    SetLayerCommandHooks(hooks);
}
